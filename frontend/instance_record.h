#pragma once

// The front end's per-instance record: made at set-up in a zero-filled block
// from the renderer's allocator, found through the instance's user-pointer
// slot, released at tear-down.

#include <atomic>
#include <cstdint>
#include <type_traits>

#include "engine/kve_interface.h"
#include "quintrel/mi_shader.h"

namespace frontend {

inline constexpr int32_t kTweakSlots = kParameterTweakSlots;

struct InstanceRecord {
    KVE_Instance* instance;
    int32_t kind;  // texture kind 0 to 4 as the front end knows it
    int32_t source;
    int32_t alpha;
    float bumpSampleSize;  // bumpSize * 0.01
    int32_t useShadingPoint;
    int32_t space;
    float frame;
    int32_t verbosity;
    int32_t dynamicIndices[kTweakSlots];
    int32_t dynamicTypes[kTweakSlots];
    int32_t dynamicSlots[kTweakSlots];
    // Written again only to switch dynamic overrides off (to 0), from any
    // sampling thread; hence atomic.
    std::atomic<int32_t> dynamicCount;
};

static_assert(std::is_standard_layout_v<InstanceRecord>);
static_assert(std::is_trivially_destructible_v<InstanceRecord>);
static_assert(std::atomic<int32_t>::is_always_lock_free);

// The address of the current instance's user-pointer slot, or null when the
// renderer does not answer the query.
void** UserPointerSlot(miState* state);

// The record stored in the user-pointer slot, or null.
InstanceRecord* FindRecord(miState* state);

}  // namespace frontend
