#pragma once

#include <string>
#include <string_view>
#include <vector>

// What the renderer shows the user on standard error. Every line carries a
// prefix that tells its kind: "info: " for the shader's information lines,
// "warning: " for its warnings and "quintrel-render: " for the host's own
// notes. A text with several lines is printed as several prefixed lines.
// Lines from several threads never interleave, and a progress bar on a
// terminal is wiped before a line is printed (it comes back with the next
// update).
namespace host {

enum class MessageKind { kInfo, kWarning, kHost };

void PrintMessage(MessageKind kind, std::string_view text);

// While one lives, the shader's information and warning lines printed on
// this thread are kept in it instead of being shown: the host sets up
// instances of its own (probes, extra outputs) whose set-up talk is not the
// user's. Captures nest; the innermost one takes the lines.
class MessageCapture {
  public:
    struct Line {
        MessageKind kind;
        std::string text;
    };

    MessageCapture();
    ~MessageCapture();
    MessageCapture(const MessageCapture&) = delete;
    MessageCapture& operator=(const MessageCapture&) = delete;

    const std::vector<Line>& Lines() const { return lines_; }

  private:
    friend void PrintMessage(MessageKind kind, std::string_view text);
    std::vector<Line> lines_;
    MessageCapture* outer_;
};

// Where lines go that no capture takes, for a host that has no terminal of
// its own (the image plug-in): null prints them on standard error. The sink
// may be called from any thread at once.
using MessageSink = void (*)(MessageKind kind, std::string_view text);
void SetMessageSink(MessageSink sink);

// Draws the progress bar line in place (only call when standard error is a
// terminal); FinishProgress ends it with a newline.
void ShowProgress(std::string_view bar);
void FinishProgress();

}  // namespace host
