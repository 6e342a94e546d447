#include "engine/texture_cache.h"

#include <atomic>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "components/component_abi.h"
#include "engine/global_lock.h"
#include "engine/kve_log.h"
#include "model/qm_texture.h"
#include "platform/memory_barrier.h"

namespace {

constexpr const char* kLockedNodeSource = "TextureCache::GetLockedTextureNode()";
constexpr const char* kCloneSource = "TextureCache::CloneTorvelle()";
constexpr const char* kSetSource = "TextureCache::SetTorvelle()";
constexpr const char* kRefreshSource = "TextureCache::RefreshCopyBuffer()";

// The slot this thread took last (or, where slots are parked, the slot it
// parks), and in which cache. Trying it first keeps each rendering thread on
// a slot of its own: scanning from slot 0 on every sample made all threads
// fight over slot 0's lock word, which cost more than the sample itself.
// Every slot holds a clone of the same texture. Caches are told apart by a
// number that is never reused, so a new cache at the address of a destroyed
// one does not inherit its hints.
struct SlotHint {
    uint64_t cache = 0;
    uint32_t slot = 0;
};
std::atomic<uint64_t> gNextCacheNumber{1};

// Parker records outlive their threads: a slot may still name the record of
// a thread that has ended, and its revoker then reads the record's busy
// flag. A record given back at a thread's end goes to the next new thread; a
// revoker that reads the new thread's flag at most waits out one of its
// samples.
class ParkerPool {
  public:
    SlotParker* Take();
    void Give(SlotParker* parker);

  private:
    std::mutex mutex_;
    std::vector<SlotParker*> free_;
};

ParkerPool& Pool() {
    // Never destroyed: threads may end after the statics.
    static ParkerPool* pool = new ParkerPool;
    return *pool;
}

// Gives this thread's record back when the thread ends. Kept apart from
// ThreadSlots so that the per-sample accesses of that one need no check of
// whether a destructor has been registered.
struct ParkerReturn {
    SlotParker* parker = nullptr;
    ~ParkerReturn() {
        if (parker != nullptr) {
            Pool().Give(parker);
        }
    }
};
thread_local ParkerReturn tParkerReturn;

struct ThreadSlots {
    SlotHint hint;
    SlotParker* parker = nullptr;

    // None when memory runs out: the slot is then unlocked, not parked.
    SlotParker* Parker() {
        if (parker == nullptr) {
            try {
                parker = Pool().Take();
            } catch (...) {
                parker = nullptr;
            }
            tParkerReturn.parker = parker;
        }
        return parker;
    }
};
thread_local ThreadSlots tThread;

}  // namespace

// A thread's busy flag: 1 while it evaluates on the slot it parks.
struct alignas(64) SlotParker {
    std::atomic<uint32_t> busy{0};
};

namespace {

SlotParker* ParkerPool::Take() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!free_.empty()) {
            SlotParker* parker = free_.back();
            free_.pop_back();
            return parker;
        }
    }
    return new SlotParker;
}

void ParkerPool::Give(SlotParker* parker) {
    try {
        std::lock_guard<std::mutex> lock(mutex_);
        free_.push_back(parker);
    } catch (...) {
        // Kept by no one: a record is small and threads end rarely.
    }
}

}  // namespace

bool TextureCache::Parking() {
    static const bool parking = platform::HeavyBarrierAvailable();
    return parking;
}

TextureCache::TextureCache(KVE_Instance* owner, uint32_t slotCount)
    : lockWords_(std::make_unique<LockWord[]>(slotCount)),
      parked_(std::make_unique<ParkedBy[]>(slotCount)),
      number_(gNextCacheNumber.fetch_add(1, std::memory_order_relaxed)),
      owner_(owner),
      slotCount_(slotCount),
      masterCopy_(std::make_unique<CopyBuffer>()),
      sampleRecords_(slotCount),
      clones_(slotCount),
      roots_(slotCount, nullptr) {}

TextureCache::~TextureCache() {
    Clear(true);
}

bool TextureCache::TakeParkedSlot(int32_t* slot) {
    ThreadSlots& t = tThread;
    SlotParker* me = t.parker;
    // A thread already busy on a parked slot (a second handle) takes
    // another one.
    if (t.hint.cache != number_ || t.hint.slot >= slotCount_ || me == nullptr ||
        me->busy.load(std::memory_order_relaxed) != 0) {
        return false;
    }
    // Busy first, then the check: a revoker marks first, then looks at busy,
    // with the heavy barrier between. One of the two sees the other.
    me->busy.store(1, std::memory_order_relaxed);
    platform::LightBarrier();
    if (parked_[t.hint.slot].parker.load(std::memory_order_relaxed) == me &&
        clones_[t.hint.slot] != nullptr) {
        *slot = static_cast<int32_t>(t.hint.slot);
        return true;
    }
    me->busy.store(0, std::memory_order_release);
    return false;
}

bool TextureCache::RevokeParking(uint32_t slot) {
    SlotParker* parker = parked_[slot].parker.load(std::memory_order_acquire);
    if (parker == nullptr ||
        !parked_[slot].parker.compare_exchange_strong(parker, nullptr, std::memory_order_acq_rel)) {
        return false;
    }
    platform::HeavyBarrier();
    while (parker->busy.load(std::memory_order_acquire) != 0) {
        std::this_thread::yield();
    }
    return true;
}

void TextureCache::WaitForSlot(uint32_t slot) {
    while (!lockWords_[slot].TryLock()) {
        if (Parking() && RevokeParking(slot)) {
            return;
        }
        std::this_thread::yield();
    }
}

int32_t TextureCache::LockFirstFreeSlot() {
    const bool parking = Parking();
    SlotHint& hint = tThread.hint;
    if (hint.cache == number_ && hint.slot < slotCount_ && lockWords_[hint.slot].TryLock()) {
        // A slot emptied by a new texture is not worth a clone of its own
        // while a lower one may be free: then the usual order decides.
        if (clones_[hint.slot] != nullptr) {
            return static_cast<int32_t>(hint.slot);
        }
        lockWords_[hint.slot].Release();
    }
    // Where slots are parked, the hint names the parked one and changes only
    // when a slot is parked.
    for (uint32_t slot = 0; slot < slotCount_; ++slot) {
        if (slot + 1 == slotCount_) {
            WaitForSlot(slot);
        } else if (!lockWords_[slot].TryLock()) {
            continue;
        }
        if (!parking) {
            hint = {number_, slot};
        }
        return static_cast<int32_t>(slot);
    }
    return -1;
}

LockedTextureNode TextureCache::GetLockedTextureNode() {
    if (slotCount_ == 0 || !loaded_.load()) {
        KVE_ReportDirect(owner_, QM_SEVERITY_ERROR, kLockedNodeSource,
                         "Unloaded cache, returning invalid node");
        return {};
    }
    int32_t slot = -1;
    if (Parking() && TakeParkedSlot(&slot)) {
        return {slot,         &sampleRecords_[slot].record, clones_[slot].get(),
                roots_[slot], LockedTextureNode::kParked,   tThread.parker};
    }
    slot = LockFirstFreeSlot();
    if (slot < 0) {
        KVE_ReportDirect(owner_, QM_SEVERITY_ERROR, kLockedNodeSource,
                         "Unable to acquire a locked texture node");
        return {};
    }
    if (clones_[slot] == nullptr) {
        // The cache may have been cleared between the check above and taking
        // the slot; now that the slot is held, the master copy cannot change.
        if (masterCopy_->root == nullptr) {
            lockWords_[slot].Unlock();
            KVE_ReportDirect(owner_, QM_SEVERITY_ERROR, kLockedNodeSource,
                             "Unloaded cache, returning invalid node");
            return {};
        }
        GlobalLock().SpinLock();
        const bool cloned = CloneTorvelle(static_cast<uint32_t>(slot));
        GlobalLock().Unlock();
        if (!cloned) {
            lockWords_[slot].Unlock();
            KVE_ReportDirect(owner_, QM_SEVERITY_ERROR, kLockedNodeSource,
                             "CloneTorvelle() failed, returning invalid node");
            return {};
        }
    }
    if (!Parking()) {
        return {slot, &sampleRecords_[slot].record, clones_[slot].get(), roots_[slot]};
    }
    return {slot,         &sampleRecords_[slot].record, clones_[slot].get(),
            roots_[slot], LockedTextureNode::kTaken,    tThread.Parker()};
}

void TextureCache::Release(const LockedTextureNode& handle) {
    if (handle.slot < 0 || static_cast<uint32_t>(handle.slot) >= slotCount_) {
        return;
    }
    ThreadSlots& t = tThread;
    if (handle.hold == LockedTextureNode::kParked) {
        handle.taker->busy.store(0, std::memory_order_release);
        return;
    }
    std::atomic<SlotParker*>& parkedBy = parked_[handle.slot].parker;
    if (handle.hold == LockedTextureNode::kTaken && handle.taker != nullptr &&
        handle.taker == t.parker) {
        const bool parksOne =
            t.hint.cache == number_ && t.hint.slot < slotCount_ &&
            parked_[t.hint.slot].parker.load(std::memory_order_relaxed) == t.parker;
        if (!parksOne) {
            // Release order: whoever revokes sees the sample's writes.
            parkedBy.store(t.parker, std::memory_order_release);
            t.hint = {number_, static_cast<uint32_t>(handle.slot)};
            return;
        }
    }
    // A plain handle may name this thread's parked slot (one from GetSlot):
    // then the parking ends with the word, unless a revoker has just taken
    // the slot, word and all.
    SlotParker* mine = t.parker;
    if (mine != nullptr && parkedBy.load(std::memory_order_relaxed) == mine) {
        const bool ended = parkedBy.compare_exchange_strong(mine, nullptr);
        t.parker->busy.store(0, std::memory_order_release);
        if (!ended) {
            return;
        }
    }
    lockWords_[handle.slot].Release();
}

LockedTextureNode TextureCache::GetSlot(int32_t index) {
    if (index < 0 || static_cast<uint32_t>(index) >= slotCount_) {
        return {};
    }
    return {index, &sampleRecords_[index].record, clones_[index].get(), roots_[index]};
}

void TextureCache::LockAll() {
    for (uint32_t slot = slotCount_; slot-- > 0;) {
        WaitForSlot(slot);
    }
    GlobalLock().SpinLock();
}

void TextureCache::UnlockAll() {
    GlobalLock().Unlock();
    for (uint32_t slot = 0; slot < slotCount_; ++slot) {
        lockWords_[slot].Unlock();
    }
}

std::unique_ptr<Torvelle> TextureCache::MakeClone(CopyBuffer& buffer, const QM_TriggerBank& bank,
                                                  const TorvelleInfo& info, QMTexture** root) {
    *root = nullptr;
    std::unique_ptr<Torvelle> clone;
    try {
        clone = std::make_unique<Torvelle>();
    } catch (const std::bad_alloc&) {
        KVE_ReportDirect(owner_, QM_SEVERITY_ERROR, kCloneSource, "New Torvelle failed");
        return nullptr;
    }
    // The bank and the record are copied before the paste, so that no
    // allocation can fail while pasted nodes still belong to nobody.
    try {
        clone->SetTriggerBank(std::make_unique<QM_TriggerBank>(bank));
        clone->Info() = info;
    } catch (const std::bad_alloc&) {
        KVE_ReportDirect(owner_, QM_SEVERITY_ERROR, kCloneSource, "New TriggerBank failed");
        return nullptr;
    }
    ZephNode* pasted = nullptr;
    const int32_t pasteStatus = Torvelle::PasteSubtree(&buffer, clone.get(), 0, &pasted);
    if (pasteStatus != 0 || pasted == nullptr) {
        KVE_ReportDirect(owner_, QM_SEVERITY_ERROR, kCloneSource, "Bad paste");
        return nullptr;
    }
    auto* texture = dynamic_cast<QMTexture*>(pasted);
    if (clone->AppendSubtree(pasted) != 0) {
        KVE_ReportDirect(owner_, QM_SEVERITY_ERROR, kCloneSource, "Append subtree failed");
        return nullptr;
    }
    if (texture == nullptr) {
        // A root is always a texture node; anything else cannot be evaluated.
        KVE_ReportDirect(owner_, QM_SEVERITY_ERROR, kCloneSource, "Bad paste");
        return nullptr;
    }
    clone->SetRoot(pasted);
    *root = texture;
    return clone;
}

bool TextureCache::CloneTorvelle(uint32_t slot) {
    if (slot >= slotCount_) {
        KVE_ReportDirect(owner_, QM_SEVERITY_ERROR, kCloneSource,
                         "Attempt to insert clone slot out of bounds");
        return false;
    }
    if (clones_[slot] != nullptr) {
        KVE_ReportDirect(owner_, QM_SEVERITY_ERROR, kCloneSource,
                         "Attempt to insert clone into a non-NULL slot");
        return false;
    }
    QMTexture* root = nullptr;
    std::unique_ptr<Torvelle> clone =
        MakeClone(*masterCopy_, masterTriggerBank_, masterInfo_, &root);
    if (clone == nullptr) {
        return false;
    }
    clones_[slot] = std::move(clone);
    roots_[slot] = root;
    if (slot == 0) {
        loaded_.store(true);
    }
    return true;
}

bool TextureCache::SetTorvelle(std::unique_ptr<Torvelle> document) {
    if (document == nullptr) {
        return false;
    }
    LockAll();
    bool result = false;
    try {
        // Everything new is built first and installed only when it is whole,
        // so that a failure leaves the texture held before in place.
        auto copy = std::make_unique<CopyBuffer>();
        const int32_t copyStatus =
            Torvelle::CopySubtree(copy.get(), document->FindRoot(), document.get());
        if (copyStatus != 0) {
            KVE_ReportDirect(owner_, QM_SEVERITY_ERROR, kSetSource, "Bad copy on Torvelle set");
        } else {
            const QM_TriggerBank bank =
                document->TriggerBank() != nullptr ? *document->TriggerBank() : QM_TriggerBank{};
            TorvelleInfo info = document->Info();
            document.reset();
            QMTexture* root = nullptr;
            std::unique_ptr<Torvelle> clone = MakeClone(*copy, bank, info, &root);
            if (clone != nullptr) {
                // The texture is swapped, never absent: takers that look
                // meanwhile wait for their slot and then find the new one.
                DropClones();
                masterCopy_ = std::move(copy);
                masterTriggerBank_ = bank;
                masterInfo_ = std::move(info);
                clones_[0] = std::move(clone);
                roots_[0] = root;
                loaded_.store(true);
                result = true;
            }
        }
    } catch (const std::bad_alloc&) {
        KVE_ReportDirect(owner_, QM_SEVERITY_ERROR, kSetSource, "Bad copy on Torvelle set");
        result = false;
    }
    document.reset();
    UnlockAll();
    return result;
}

void TextureCache::RefreshCopyBuffer() {
    if (clones_.empty() || clones_[0] == nullptr) {
        return;
    }
    try {
        // Copied aside first: a copy that fails empties its buffer, and the
        // master must stay usable for the slots that are cloned later.
        auto copy = std::make_unique<CopyBuffer>();
        if (Torvelle::CopySubtree(copy.get(), roots_[0], clones_[0].get()) != 0) {
            KVE_ReportDirect(owner_, QM_SEVERITY_ERROR, kRefreshSource, "Copy failed");
            return;
        }
        masterCopy_ = std::move(copy);
    } catch (const std::bad_alloc&) {
        KVE_ReportDirect(owner_, QM_SEVERITY_ERROR, kRefreshSource, "Copy failed");
    }
}

void TextureCache::SetTransform(const Transform& transform) {
    LockAll();
    for (SlotRecord& slot : sampleRecords_) {
        slot.record.transform = transform;
    }
    UnlockAll();
}

void TextureCache::DropClones() {
    for (uint32_t slot = 0; slot < slotCount_; ++slot) {
        clones_[slot].reset();
        roots_[slot] = nullptr;
        sampleRecords_[slot].record = SampleRecord{};
    }
}

void TextureCache::Clear(bool lock) {
    if (lock) {
        LockAll();
    }
    // Reset in place: clearing allocates nothing, so it cannot fail.
    loaded_.store(false);
    DropClones();
    masterCopy_->Clear();
    if (lock) {
        UnlockAll();
    }
}

uint32_t TextureCache::SlotLockValue(uint32_t slot) const {
    return slot < slotCount_ ? lockWords_[slot].Value() : 0;
}

bool TextureCache::SlotInUse(uint32_t slot) const {
    if (slot >= slotCount_ || lockWords_[slot].Value() == LockWord::kFree) {
        return false;
    }
    const SlotParker* parker = parked_[slot].parker.load();
    return parker == nullptr || parker->busy.load() != 0;
}
