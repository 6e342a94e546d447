#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "document/torvelle.h"
#include "model/sample_record.h"
#include "model/transform.h"
#include "platform/lock_word.h"
#include "tweaks/trigger_bank.h"

struct KVE_Instance;
class QMTexture;
struct SlotParker;

// What taking a slot yields. The invalid handle is (-1, none, none, none).
struct LockedTextureNode {
    int32_t slot = -1;
    SampleRecord* record = nullptr;
    Torvelle* clone = nullptr;
    QMTexture* root = nullptr;
    // How the slot was taken, which says how Release gives it back.
    enum Hold : uint8_t {
        kPlain,   // by its lock word; released, the word is free
        kTaken,   // by its lock word for a thread that may keep it (parked)
        kParked,  // the thread's own parked slot, with no lock word changed
    };
    Hold hold = kPlain;
    SlotParker* taker = nullptr;  // kTaken, kParked: the taking thread's record

    bool IsValid() const { return slot >= 0; }
};

// One texture made usable from many rendering threads: a master copy of the
// texture tree and a fixed number of slots, each with a lock word, a private
// SampleRecord and (once taken) a private clone of the document. Lock order:
// slots first (from the last slot down when taking all), then the
// GlobalLock.
//
// The master copy, trigger bank and information record change only while
// every slot and the GlobalLock are held, so holding any one slot is enough
// to read them.
//
// Parking: a thread that gives back a slot it took with GetLockedTextureNode
// keeps its lock word held and the slot marked as parked by it, so that its
// next GetLockedTextureNode takes the slot again without an atomic
// read-modify-write (which would make the processor wait for every earlier
// store, at every sample). Anyone who needs a parked slot (a thread waiting
// on the last slot, LockAll) revokes it: the parker's busy flag and the
// revoker's mark are ordered by an asymmetric barrier, and the revoker waits
// until the parker is out of its sample. A thread parks one slot per cache.
// Without the kernel's barrier (or under ThreadSanitizer) slots are never
// parked.
class TextureCache {
  public:
    // owner is passed as the object of every message.
    TextureCache(KVE_Instance* owner, uint32_t slotCount);
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // A locked slot with its clone (made on the slot's first use), or the
    // invalid handle (reported). The caller releases it. Never call this
    // while holding a slot of this cache.
    LockedTextureNode GetLockedTextureNode();

    // Gives the handle's slot back: unlocks it, or, released by the thread
    // that took it, parks it for that thread (see above); the invalid handle
    // is ignored.
    void Release(const LockedTextureNode& handle);

    // The slot's parts without locking (the caller holds all locks), or the
    // invalid handle for an index out of range.
    LockedTextureNode GetSlot(int32_t index);

    // Takes a slot: the one this thread took last when that is free, else
    // each slot once in order, waiting only on the last.
    // Returns the slot index, or -1 when there are no slots.
    int32_t LockFirstFreeSlot();

    // Every slot from the last to the first, then the GlobalLock.
    void LockAll();
    // The GlobalLock, then every slot from the first to the last.
    void UnlockAll();

    // Takes the document (always destroyed here) and makes it the cache's
    // texture, with slot 0 cloned at once. Takes all locks. On failure the
    // texture held before stays in place.
    bool SetTorvelle(std::unique_ptr<Torvelle> document);

    // Gives the slot its clone of the master copy. The caller holds the
    // slot's lock and the GlobalLock (or all locks).
    bool CloneTorvelle(uint32_t slot);

    // Copies slot 0's clone back into the master copy, so that clones made
    // later carry what was changed in it. The caller holds all locks. A
    // failed copy keeps the previous master copy.
    void RefreshCopyBuffer();

    // Writes the transform into every slot's SampleRecord under all locks.
    void SetTransform(const Transform& transform);

    // Drops every clone and the master tree and resets every SampleRecord
    // (and with it any transform set earlier); takes all locks when lock is
    // true. The master trigger bank and information record stay.
    void Clear(bool lock);

    // The master information record and trigger bank, for the getters that
    // read without a lock during set-up.
    const TorvelleInfo& MasterInfo() const { return masterInfo_; }
    const QM_TriggerBank& MasterTriggerBank() const { return masterTriggerBank_; }

    uint32_t SlotCount() const { return slotCount_; }
    uint32_t SlotLockValue(uint32_t slot) const;
    // Whether someone uses the slot: its word is held and it is not parked
    // by a thread that is out of its sample.
    bool SlotInUse(uint32_t slot) const;
    // Whether slots are parked at all on this system.
    static bool Parking();

  private:
    // This thread's parked slot when it is its own still, marked busy.
    bool TakeParkedSlot(int32_t* slot);
    // Revokes slot's parking and waits until its parker is out of its
    // sample; true when slot was parked (its word, still held, is now the
    // caller's).
    bool RevokeParking(uint32_t slot);
    // Takes slot's word, waiting (and revoking a parking) as long as it
    // takes.
    void WaitForSlot(uint32_t slot);

    // A new clone of buffer with copies of bank and info, its root in *root;
    // none (reported with the CloneTorvelle messages) on failure.
    std::unique_ptr<Torvelle> MakeClone(CopyBuffer& buffer, const QM_TriggerBank& bank,
                                        const TorvelleInfo& info, QMTexture** root);
    // Every clone, root and sample record back to none and the default; the
    // loaded flag is the caller's.
    void DropClones();

    std::unique_ptr<LockWord[]> lockWords_;
    // Each slot's parker, or none; on cache lines of their own.
    struct alignas(64) ParkedBy {
        std::atomic<SlotParker*> parker{nullptr};
    };
    std::unique_ptr<ParkedBy[]> parked_;
    const uint64_t number_;  // this cache's own, for the threads' slot hints
    KVE_Instance* owner_;
    uint32_t slotCount_;
    std::unique_ptr<CopyBuffer> masterCopy_;
    QM_TriggerBank masterTriggerBank_;
    TorvelleInfo masterInfo_;
    // Each slot's record on cache lines of its own: slots are written by
    // different threads at once.
    struct alignas(64) SlotRecord {
        SampleRecord record;
    };
    std::vector<SlotRecord> sampleRecords_;
    std::vector<std::unique_ptr<Torvelle>> clones_;
    std::vector<QMTexture*> roots_;
    // Whether slot 0 has a clone: lets an empty cache answer without taking
    // a slot. Written only under all locks; the slot lock taken afterwards
    // is what makes reading the slot sound.
    std::atomic<bool> loaded_{false};
};
