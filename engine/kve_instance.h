#pragma once

#include <cstdint>

#include "engine/evaluation_adapters.h"
#include "engine/kve_interface.h"
#include "engine/texture_cache.h"

// One loaded texture for one shader instance. The operations on it are the
// flat instance functions of kve_interface.h.
//
// The document does not exist yet, so no texture can be loaded: Load opens
// the file and then reports that it cannot read it, and every operation that
// needs a clone answers its failure result after the cache's report.
struct KVE_Instance {
    // slots >= 1; seconds >= 1.
    KVE_Instance(int32_t slots, int32_t seconds);
    ~KVE_Instance() = default;
    KVE_Instance(const KVE_Instance&) = delete;
    KVE_Instance& operator=(const KVE_Instance&) = delete;

    int32_t slotCount;
    int32_t secondCount;  // recorded only
    TextureCache cache;
    const EvaluationAdapterTable* adapterTable;
    int32_t textureKind = KVE_NONE;
    float animStart = 1.0f;
    float animEnd = 1.0f;
};

// Most slots an instance may have: larger worker counts are refused rather
// than allocating without bound.
inline constexpr int32_t kMaxInstanceSlots = 4096;

// Worker count + 1, at least 1, computed without overflow; may exceed
// kMaxInstanceSlots.
int64_t SlotCountForWorkers(int32_t workerCount);
