#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/kve_interface.h"

namespace check {

struct EngineMessage {
    int32_t severity;
    std::string source;
    std::string text;
};

// Collects the engine's messages for as long as it lives: it installs its own
// error callback and puts back the one it found. One at a time per process;
// the messages may come from any thread.
class EngineMessages {
  public:
    EngineMessages();
    ~EngineMessages();
    EngineMessages(const EngineMessages&) = delete;
    EngineMessages& operator=(const EngineMessages&) = delete;

    // The messages so far, in order; the collection starts again empty.
    std::vector<EngineMessage> Take();

  private:
    KVE_ErrorCallback previous_;
};

}  // namespace check
