#pragma once

#include <cstdint>
#include <optional>

namespace frontend {

// The environment setting that gives the worker count of every texture
// instance: an instance has one slot more than it has workers.
inline constexpr const char* kWorkersVariable = "QUINTREL_WORKERS";
inline constexpr int32_t kMaxWorkers = 4095;

// The worker count a setting's text asks for: a whole number 0 to
// kMaxWorkers, blanks around it allowed. None for a missing, empty or bad
// text.
std::optional<int32_t> ParseWorkerCount(const char* text);

// The machine's hardware threads, 2 when the machine does not say.
int32_t DefaultWorkerCount();

// The worker count for a new instance: the setting when it is good, else the
// default; a bad setting is warned about once per instance set-up.
int32_t WorkerCountSetting();

}  // namespace frontend
