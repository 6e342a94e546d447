#pragma once

#include <string_view>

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

// Draws the progress bar line in place (only call when standard error is a
// terminal); FinishProgress ends it with a newline.
void ShowProgress(std::string_view bar);
void FinishProgress();

}  // namespace host
