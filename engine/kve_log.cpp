#include "engine/kve_log.h"

#include <atomic>
#include <utility>

namespace {

// Written during set-up and read from rendering threads afterwards; atomics
// keep that free of data races at no cost worth measuring.
std::atomic<KVE_ErrorCallback> g_callback{nullptr};
std::atomic<QMLogBase*> g_logger{nullptr};

}  // namespace

QMLogBase::~QMLogBase() = default;

void KVE_Log::Log(int32_t severity, std::string source, std::string message) {
    KVE_ReportDirect(nullptr, severity, source.c_str(), message.c_str());
}

void KVE_SetErrorCallback(KVE_ErrorCallback callback) {
    g_callback.store(callback);
}

KVE_ErrorCallback KVE_GetErrorCallback() {
    return g_callback.load();
}

QMLogBase* KVE_GetLogger() {
    return g_logger.load();
}

QMLogBase* KVE_SetLogger(QMLogBase* logger) {
    return g_logger.exchange(logger);
}

void KVE_ReportDirect(void* object, int32_t severity, const char* source, const char* message) {
    const KVE_ErrorCallback callback = g_callback.load();
    if (callback == nullptr) {
        return;
    }
    // The callback is the embedder's code; whatever it throws stays here.
    try {
        callback(object, severity, source != nullptr ? source : "",
                 message != nullptr ? message : "");
    } catch (...) {
    }
}

void KVE_LogMessage(int32_t severity, const std::string& source, const std::string& message) {
    QMLogBase* logger = g_logger.load();
    if (logger == nullptr) {
        return;
    }
    try {
        logger->Log(severity, source, message);
    } catch (...) {
        // Copying the texts failed (out of memory): the message is lost.
    }
}
