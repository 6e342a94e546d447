/*
 * Gives each message to the first taker: the thread's innermost capture, then the sink, then
 * standard error. Text for standard error is built completely before the lock is taken and written
 * in one piece. The progress functions take the same lock, because they share the terminal line
 * and the progressShown flag.
 */
#include "host/host_messages.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>

namespace host {
namespace {

std::mutex& OutputMutex() {
    static std::mutex mutex;
    return mutex;
}

bool progressShown = false;  // guarded by OutputMutex()

// Innermost capture of this thread, not owned; outer_ links it to the one around it.
thread_local MessageCapture* currentCapture = nullptr;
std::atomic<MessageSink> messageSink{nullptr};

const char* PrefixOf(MessageKind kind) {
    switch (kind) {
        case MessageKind::kInfo:
            return "info: ";
        case MessageKind::kWarning:
            return "warning: ";
        case MessageKind::kHost:
            break;
    }
    return "quintrel-render: ";
}

}  // namespace

// Captures must end on their own thread in reverse order of creation, since the destructor puts
// back the outer_ saved here.
MessageCapture::MessageCapture() : outer_(currentCapture) {
    currentCapture = this;
}

MessageCapture::~MessageCapture() {
    currentCapture = outer_;
}

void SetMessageSink(MessageSink sink) {
    messageSink.store(sink);
}

void PrintMessage(MessageKind kind, std::string_view text) {
    if (currentCapture != nullptr && kind != MessageKind::kHost) {
        currentCapture->lines_.push_back({kind, std::string(text)});
        return;
    }
    // Loaded once, so the test and the call use the same pointer even if SetMessageSink runs
    // meanwhile. The sink gets the text unsplit and without prefix.
    if (const MessageSink sink = messageSink.load()) {
        sink(kind, text);
        return;
    }
    // A trailing newline ends the text; it does not start an empty line.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    std::string out;
    const char* prefix = PrefixOf(kind);
    size_t start = 0;
    // "a\nb" becomes two prefixed lines; an empty text still prints one line with the prefix
    // alone.
    while (true) {
        const size_t end = text.find('\n', start);
        out += prefix;
        out.append(text.substr(start, end == std::string_view::npos ? end : end - start));
        out += '\n';
        if (end == std::string_view::npos) {
            break;
        }
        start = end + 1;
    }
    std::lock_guard<std::mutex> lock(OutputMutex());
    if (progressShown) {
        // Returns to the first column and erases to the end of the line. With the flag cleared,
        // FinishProgress adds no newline for a bar that is gone.
        std::fputs("\r\033[K", stderr);
        progressShown = false;
    }
    std::fwrite(out.data(), 1, out.size(), stderr);
    std::fflush(stderr);
}

void ShowProgress(std::string_view bar) {
    std::lock_guard<std::mutex> lock(OutputMutex());
    std::fputc('\r', stderr);
    std::fwrite(bar.data(), 1, bar.size(), stderr);
    std::fflush(stderr);
    progressShown = true;
}

void FinishProgress() {
    std::lock_guard<std::mutex> lock(OutputMutex());
    if (progressShown) {
        std::fputc('\n', stderr);
        std::fflush(stderr);
        progressShown = false;
    }
}

}  // namespace host
