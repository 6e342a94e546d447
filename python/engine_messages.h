#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The engine's messages to a Python caller. The engine reports through one
// process-wide callback; the module installs it once, and each call into
// the engine that wants its messages collects them on its own thread.
namespace pyquintrel {

struct EngineMessage {
    int32_t severity = 0;
    std::string source;
    std::string text;
};

// Installs the module's error callback (once per process).
void InstallMessageCallback();

// Collects what the engine reports on this thread while it lives; messages
// from other threads (evaluation workers) are not collected.
class MessageCollector {
  public:
    MessageCollector();
    ~MessageCollector();
    MessageCollector(const MessageCollector&) = delete;
    MessageCollector& operator=(const MessageCollector&) = delete;

    const std::vector<EngineMessage>& Messages() const { return messages_; }
    void Add(EngineMessage message) { messages_.push_back(std::move(message)); }

  private:
    MessageCollector* previous_;
    std::vector<EngineMessage> messages_;
};

}  // namespace pyquintrel
