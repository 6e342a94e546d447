/*
 * Reads the worker count from the environment and falls back to the hardware default when the
 * variable is unset, empty or unusable. WorkerCountSetting is the way in: it asks the environment
 * on each call and keeps nothing between calls.
 */
#include "frontend/worker_setting.h"

#include <algorithm>
#include <cstdlib>
#include <thread>

#include "frontend/renderer_binding.h"

namespace frontend {

std::optional<int32_t> ParseWorkerCount(const char* text) {
    if (text == nullptr) {
        return std::nullopt;
    }
    const char* p = text;
    while (*p == ' ' || *p == '\t') {
        ++p;
    }
    int64_t value = 0;
    const char* digits = p;
    while (*p >= '0' && *p <= '9') {
        value = value * 10 + (*p - '0');
        // Testing after each digit keeps value at 40959 or less (4095 * 10 + 9), so a digit string
        // of any length cannot overflow.
        if (value > kMaxWorkers) {
            return std::nullopt;
        }
        ++p;
    }
    // No digit was read: blanks alone, or a sign as in "-1" or "+4".
    if (p == digits) {
        return std::nullopt;
    }
    while (*p == ' ' || *p == '\t') {
        ++p;
    }
    if (*p != '\0') {
        return std::nullopt;
    }
    return static_cast<int32_t>(value);
}

int32_t DefaultWorkerCount() {
    const unsigned threads = std::thread::hardware_concurrency();
    if (threads == 0) {
        return 2;
    }
    return static_cast<int32_t>(std::min<unsigned>(threads, kMaxWorkers));
}

int32_t WorkerCountSetting() {
    const char* text = std::getenv(kWorkersVariable);
    // An empty variable counts as unset and gives no warning, while one holding only blanks
    // reaches the parser and does.
    if (text == nullptr || text[0] == '\0') {
        return DefaultWorkerCount();
    }
    if (const std::optional<int32_t> count = ParseWorkerCount(text)) {
        return *count;
    }
    Warning("KVEworkers setting ignored:: %s=%s", kWorkersVariable, text);
    return DefaultWorkerCount();
}

}  // namespace frontend
