/*
 * Passes component messages to two replaceable function pointers, dropping them while none is
 * installed. Exceptions from a sink are swallowed, so logging can't disturb the caller.
 */
#include "components/component_log.h"

#include <atomic>

namespace {

// Written at set-up, read from rendering threads (plug-ins post messages from
// their evaluate export).
std::atomic<decltype(ComponentLogSink::log)> g_log{nullptr};
std::atomic<decltype(ComponentLogSink::report)> g_report{nullptr};

}  // namespace

void SetComponentLogSink(const ComponentLogSink& sink) {
    g_log.store(sink.log);
    g_report.store(sink.report);
}

void ComponentLog(int32_t severity, const std::string& source, const std::string& message) {
    // Loaded once into a local, so the pointer tested for null is the one called even if another
    // thread changes the sink in between.
    const auto log = g_log.load();
    if (log == nullptr) {
        return;
    }
    try {
        log(severity, source, message);
    } catch (...) {
    }
}

void ComponentReport(int32_t severity, const char* source, const char* message) {
    const auto report = g_report.load();
    if (report == nullptr) {
        return;
    }
    try {
        report(nullptr, severity, source, message);
    } catch (...) {
    }
}
