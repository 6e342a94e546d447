/*
 * Gathers engine messages from any thread into one process-wide list behind a mutex. The
 * constructor routes the engine's error callback to that list, Take empties it, and the destructor
 * restores the earlier callback.
 */
#include "check/engine_messages.h"

#include <mutex>
#include <utility>

#include "engine/kve_log.h"

namespace check {
namespace {

std::mutex g_mutex;
std::vector<EngineMessage> g_messages;

void Collect(void* /*object*/, int32_t severity, const char* source, const char* message) {
    try {
        const std::lock_guard<std::mutex> lock(g_mutex);
        g_messages.push_back(
            {severity, source != nullptr ? source : "", message != nullptr ? message : ""});
    } catch (...) {
        // A message that cannot be kept is dropped, as without a callback.
    }
}

}  // namespace

EngineMessages::EngineMessages() : previous_(KVE_GetErrorCallback()) {
    // Discards messages left by an earlier collector before new ones can arrive.
    Take();
    KVE_SetErrorCallback(Collect);
}

EngineMessages::~EngineMessages() {
    KVE_SetErrorCallback(previous_);
}

std::vector<EngineMessage> EngineMessages::Take() {
    const std::lock_guard<std::mutex> lock(g_mutex);
    return std::exchange(g_messages, {});
}

}  // namespace check
