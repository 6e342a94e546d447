#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "model/sample_record.h"
#include "model/transform.h"
#include "platform/lock_word.h"

struct KVE_Instance;
class Torvelle;
class QMTexture;

// What taking a slot yields. The invalid handle is (-1, none, none, none).
struct LockedTextureNode {
    int32_t slot = -1;
    SampleRecord* record = nullptr;
    Torvelle* clone = nullptr;
    QMTexture* root = nullptr;

    bool IsValid() const { return slot >= 0; }
};

// One texture made usable from many rendering threads: a fixed number of
// slots, each with a lock word, a private SampleRecord and (once a document
// is set) a private clone of the document. Lock order: slots first (from the
// last slot down when taking all), then the GlobalLock.
//
// Not built yet, because they need the document: the master copy, trigger
// bank and information record, SetTorvelle, CloneTorvelle and
// RefreshCopyBuffer. Until they exist no slot ever holds a clone, so the
// cache stays empty and every GetLockedTextureNode gives the invalid handle.
class TextureCache {
  public:
    // owner is passed as the object of every message.
    TextureCache(KVE_Instance* owner, uint32_t slotCount);
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // A locked slot with its clone, or the invalid handle (reported). The
    // caller releases it. Never call this while holding a slot of this cache.
    LockedTextureNode GetLockedTextureNode();

    // Unlocks the handle's slot; the invalid handle is ignored.
    void Release(const LockedTextureNode& handle);

    // The slot's parts without locking (the caller holds all locks), or the
    // invalid handle for an index out of range.
    LockedTextureNode GetSlot(int32_t index);

    // Takes a slot: tries each slot once in order, waiting only on the last.
    // Returns the slot index, or -1 when there are no slots.
    int32_t LockFirstFreeSlot();

    // Every slot from the last to the first, then the GlobalLock.
    void LockAll();
    // The GlobalLock, then every slot from the first to the last.
    void UnlockAll();

    // Writes the transform into every slot's SampleRecord under all locks.
    void SetTransform(const Transform& transform);

    // Drops every clone and resets every SampleRecord (and with it any
    // transform set earlier); takes all locks when lock is true.
    void Clear(bool lock);

    uint32_t SlotCount() const { return slotCount_; }
    uint32_t SlotLockValue(uint32_t slot) const;

  private:
    std::unique_ptr<LockWord[]> lockWords_;
    KVE_Instance* owner_;
    uint32_t slotCount_;
    std::vector<SampleRecord> sampleRecords_;
    // Owned clones; always none until cloning exists, so Clear has nothing to
    // destroy yet.
    std::vector<Torvelle*> clones_;
    std::vector<QMTexture*> roots_;
};
