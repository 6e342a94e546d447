/*
 * Hands an engine message to the innermost collector alive on the thread that reports it, or drops
 * it when there is none. A thread's collectors form a stack linked through previous_, so they must
 * be destroyed in reverse order of construction.
 */
#include "engine_messages.h"

#include <mutex>

#include "engine/kve_interface.h"

namespace pyquintrel {
namespace {

thread_local MessageCollector* t_collector = nullptr;

void OnEngineMessage(void* /*object*/, int32_t severity, const char* source, const char* message) {
    MessageCollector* collector = t_collector;
    if (collector == nullptr) {
        return;
    }
    // No exception may leave this function, since its caller is the engine.
    try {
        collector->Add(
            {severity, source != nullptr ? source : "", message != nullptr ? message : ""});
    } catch (...) {
        // Out of memory: the message is lost, the engine carries on.
    }
}

}  // namespace

void InstallMessageCallback() {
    static std::once_flag once;
    std::call_once(once, [] { KVE_SetErrorCallback(OnEngineMessage); });
}

MessageCollector::MessageCollector() : previous_(t_collector) {
    t_collector = this;
}

MessageCollector::~MessageCollector() {
    t_collector = previous_;
}

}  // namespace pyquintrel
