#pragma once

#include <atomic>
#include <cstdint>

#include "engine/evaluation_adapters.h"
#include "engine/kve_interface.h"
#include "engine/texture_cache.h"

// One loaded texture for one shader instance. The operations on it are the
// flat instance functions of kve_interface.h.
//
// The kind, adapter table and animation range are written when a texture is
// loaded or converted and may be read meanwhile by evaluating threads, so
// they are atomics.
struct KVE_Instance {
    // slots >= 1; seconds >= 1.
    KVE_Instance(int32_t slots, int32_t seconds);
    ~KVE_Instance() = default;
    KVE_Instance(const KVE_Instance&) = delete;
    KVE_Instance& operator=(const KVE_Instance&) = delete;

    int32_t slotCount;
    int32_t secondCount;  // recorded only
    TextureCache cache;
    std::atomic<const EvaluationAdapterTable*> adapterTable;
    std::atomic<int32_t> textureKind{KVE_NONE};
    std::atomic<float> animStart{1.0f};
    std::atomic<float> animEnd{1.0f};
};

// Most slots an instance may have: larger worker counts are refused rather
// than allocating without bound.
inline constexpr int32_t kMaxInstanceSlots = 4096;

// Worker count + 1, at least 1, computed without overflow; may exceed
// kMaxInstanceSlots.
int64_t SlotCountForWorkers(int32_t workerCount);

// Shared by the instance operations' files.
namespace kve_detail {

inline constexpr const char* kNoLockedNode = "Unable to get a locked texture node";

// A null handle is answered like an empty instance, reported without an object.
bool HaveInstance(KVE_Instance* instance, const char* source);

// Takes a locked clone, reporting message with source when none can be had.
bool TakeClone(KVE_Instance* instance, const char* source, const char* message,
               LockedTextureNode* node);

// A query on a held clone: answers ask(clone) or, when no clone can be had
// (reported with source) or memory runs out, the failure result.
template <typename T, typename Ask>
T AskClone(KVE_Instance* instance, const char* source, T failure, Ask ask) {
    LockedTextureNode node;
    if (!TakeClone(instance, source, kNoLockedNode, &node)) {
        return failure;
    }
    T answer = failure;
    try {
        answer = ask(node);
    } catch (...) {
        answer = failure;
    }
    instance->cache.Release(node);
    return answer;
}

// Reads the kind, adapter table and animation range from the loaded texture.
void DeriveKind(KVE_Instance* instance);

}  // namespace kve_detail
