#pragma once

#include <cstdint>
#include <string>

// Where the component side's messages go. The engine lies above this layer,
// so it installs its two message paths here when it starts and whenever it
// hands out the registry; until then messages are dropped, as the engine's
// own log drops them before start-up.
struct ComponentLogSink {
    // The process logger: object none, source and message.
    void (*log)(int32_t severity, const std::string& source, const std::string& message) = nullptr;
    // The direct path to the error callback, without an instance.
    void (*report)(void* object, int32_t severity, const char* source,
                   const char* message) = nullptr;
};

void SetComponentLogSink(const ComponentLogSink& sink);

// Through the process logger. Never throws.
void ComponentLog(int32_t severity, const std::string& source, const std::string& message);
// Straight to the error callback with no object. Never throws.
void ComponentReport(int32_t severity, const char* source, const char* message);
