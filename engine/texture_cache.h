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

// What taking a slot yields. The invalid handle is (-1, none, none, none).
struct LockedTextureNode {
    int32_t slot = -1;
    SampleRecord* record = nullptr;
    Torvelle* clone = nullptr;
    QMTexture* root = nullptr;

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
// A thread tries the slot it took last in this cache first, so that
// rendering threads each keep to a slot of their own. When every slot is
// held, a taker sleeps until one is given back and then takes whichever is
// free: it never waits on a slot that nobody uses, and never spins.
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

    // Gives the handle's slot back and wakes a taker that sleeps for one;
    // the invalid handle is ignored.
    void Release(const LockedTextureNode& handle);

    // The slot's parts without locking (the caller holds all locks), or the
    // invalid handle for an index out of range.
    LockedTextureNode GetSlot(int32_t index);

    // Takes a slot: the one this thread took last when that is free, else
    // the lowest free one, else (every slot held) the first given back.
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
    // Whether someone holds the slot's word.
    bool SlotInUse(uint32_t slot) const;
    // How many takers sleep until a slot is given back.
    uint32_t Sleepers() const { return waiters_.sleepers.load(); }

  private:
    // The lowest free slot, taken; -1 when every slot is held. Ordered:
    // by exchanges alone (LockWord::TryLockOrdered).
    int32_t TryFreeSlot(bool ordered);
    // Sleeps until a slot is given back and takes whichever is free.
    int32_t WaitForSlot();
    // Sleeps until that slot is given back and takes it (LockAll).
    void WaitForOneSlot(uint32_t slot);
    // Frees the slot's word and wakes whoever waits.
    void GiveBack(uint32_t slot);
    // Has a sleeper look at the slots again (every sleeper when all is
    // true), unless one is already on its way.
    void WakeSleeper(bool all);
    // WakeSleeper when someone sleeps, and every LockAll that waits.
    void WakeWaiters(bool all);

    // A new clone of buffer with copies of bank and info, its root in *root;
    // none (reported with the CloneTorvelle messages) on failure.
    std::unique_ptr<Torvelle> MakeClone(CopyBuffer& buffer, const QM_TriggerBank& bank,
                                        const TorvelleInfo& info, QMTexture** root);
    // Every clone, root and sample record back to none and the default; the
    // loaded flag is the caller's.
    void DropClones();

    std::unique_ptr<LockWord[]> lockWords_;
    // Takers that found every slot held (sleepers) and LockAlls waiting for
    // a slot (lockers), each on a word of its own. A giver bumps wake and
    // wakes one sleeper, unless pending says that a woken one has yet to
    // look at the slots (it will see this slot free too), or a looker is
    // there: a sleeper woken for nothing that looks again on its own every
    // little while, so that the holders of the slots, which give them back
    // and take them again at every sample, pay no wake-up for nothing. A
    // giver wakes every locker.
    struct alignas(64) Waiters {
        std::atomic<uint32_t> sleepers{0};
        std::atomic<uint32_t> pending{0};
        std::atomic<uint32_t> looker{0};
        std::atomic<uint32_t> wake{0};
        std::atomic<uint32_t> lockers{0};
        std::atomic<uint32_t> lockerWake{0};
    };
    Waiters waiters_;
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
