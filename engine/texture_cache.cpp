#include "engine/texture_cache.h"

#include <atomic>
#include <new>

#include "components/component_abi.h"
#include "engine/global_lock.h"
#include "engine/kve_log.h"
#include "model/qm_texture.h"
#include "platform/wait_word.h"

namespace {

constexpr const char* kLockedNodeSource = "TextureCache::GetLockedTextureNode()";
constexpr const char* kCloneSource = "TextureCache::CloneTorvelle()";
constexpr const char* kSetSource = "TextureCache::SetTorvelle()";
constexpr const char* kRefreshSource = "TextureCache::RefreshCopyBuffer()";

// The slot a thread took last in each of the few caches it used last.
// Trying it first keeps each rendering thread on a slot of its own:
// scanning from slot 0 on every sample made all threads fight over slot 0's
// lock word, which cost more than the sample itself. More than one cache,
// because a host shades several instances with the same threads in turn.
// Caches are told apart by a number that is never reused, so a new cache at
// the address of a destroyed one does not inherit its hints. Nothing here
// outlives its use: a thread that ends leaves no slot behind.
struct SlotHint {
    uint64_t cache = 0;
    uint32_t slot = 0;
};
constexpr size_t kHints = 4;
// How often a sleeper that was woken for nothing looks at the slots again:
// the longest a slot can stay free while threads sleep for one.
constexpr uint32_t kLookAgainMicroseconds = 200;
struct ThreadHints {
    SlotHint hints[kHints];
    uint32_t next = 0;  // the entry a cache new to this thread replaces

    SlotHint* Find(uint64_t cache) {
        for (SlotHint& hint : hints) {
            if (hint.cache == cache) {
                return &hint;
            }
        }
        return nullptr;
    }
    void Remember(uint64_t cache, uint32_t slot) {
        SlotHint* hint = Find(cache);
        if (hint == nullptr) {
            hint = &hints[next];
            next = (next + 1) % kHints;
        }
        *hint = {cache, slot};
    }
};
thread_local ThreadHints tHints;
std::atomic<uint64_t> gNextCacheNumber{1};

}  // namespace

TextureCache::TextureCache(KVE_Instance* owner, uint32_t slotCount)
    : lockWords_(std::make_unique<LockWord[]>(slotCount)),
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

int32_t TextureCache::TryFreeSlot(bool ordered) {
    for (uint32_t slot = 0; slot < slotCount_; ++slot) {
        if (ordered ? lockWords_[slot].TryLockOrdered() : lockWords_[slot].TryLock()) {
            return static_cast<int32_t>(slot);
        }
    }
    return -1;
}

int32_t TextureCache::WaitForSlot() {
    Waiters& w = waiters_;
    w.sleepers.fetch_add(1);
    int32_t slot = -1;
    bool woken = false;
    bool looking = false;  // this thread is the looker (see Waiters)
    for (;;) {
        const uint32_t seen = w.wake.load();
        // Whoever looks from here on sees every slot given back before:
        // a wake-up on its way is no longer needed, and the next giver may
        // wake again.
        w.pending.store(0);
        // Counted, then look, each step sequentially consistent: a slot
        // given back after the look sees this thread counted and wakes a
        // sleeper (the giver's word store and its read of the count are
        // too), or leaves it to the looker's next look.
        slot = TryFreeSlot(true);
        if (slot >= 0) {
            break;
        }
        // Woken for nothing (the slot was taken again at once, as the
        // threads that hold the slots do sample after sample): rather than
        // have every giver wake a sleeper for nothing, one sleeper looks
        // again on its own from time to time.
        if (woken && !looking) {
            looking = w.looker.exchange(1) == 0;
        }
        if (looking) {
            platform::WaitWhileFor(w.wake, seen, kLookAgainMicroseconds);
        } else {
            platform::WaitWhile(w.wake, seen);
        }
        woken = true;
    }
    if (looking) {
        w.looker.store(0);
    }
    // Several slots may have come free while one wake-up was on its way, or
    // while the looker slept: the next sleeper looks too.
    if (w.sleepers.fetch_sub(1) > 1) {
        WakeSleeper(false);
    }
    return slot;
}

void TextureCache::WaitForOneSlot(uint32_t slot) {
    Waiters& w = waiters_;
    w.lockers.fetch_add(1);
    for (;;) {
        const uint32_t seen = w.lockerWake.load();
        if (lockWords_[slot].TryLockOrdered()) {
            break;
        }
        platform::WaitWhile(w.lockerWake, seen);
    }
    w.lockers.fetch_sub(1);
}

void TextureCache::WakeSleeper(bool all) {
    Waiters& w = waiters_;
    if (all) {
        w.wake.fetch_add(1);
        platform::WakeAll(w.wake);
        return;
    }
    // One wake-up at a time: every giver until the woken one has looked
    // would otherwise pay a system call for nothing.
    if (w.looker.load() != 0 || w.pending.load() != 0 || w.pending.exchange(1) != 0) {
        return;
    }
    w.wake.fetch_add(1);
    platform::WakeOne(w.wake);
}

void TextureCache::WakeWaiters(bool all) {
    Waiters& w = waiters_;
    if (w.sleepers.load() != 0) {
        WakeSleeper(all);
    }
    // Each LockAll waits for a slot of its own choosing: all of them look.
    if (w.lockers.load() != 0) {
        w.lockerWake.fetch_add(1);
        platform::WakeAll(w.lockerWake);
    }
}

void TextureCache::GiveBack(uint32_t slot) {
    lockWords_[slot].Release();
    WakeWaiters(false);
}

int32_t TextureCache::LockFirstFreeSlot() {
    if (slotCount_ == 0) {
        return -1;
    }
    ThreadHints& hints = tHints;
    if (const SlotHint* hint = hints.Find(number_);
        hint != nullptr && hint->slot < slotCount_ && lockWords_[hint->slot].TryLock()) {
        // A slot emptied by a new texture is not worth a clone of its own
        // while a lower one may be free: then the usual order decides.
        if (clones_[hint->slot] != nullptr) {
            return static_cast<int32_t>(hint->slot);
        }
        GiveBack(hint->slot);
    }
    int32_t slot = TryFreeSlot(false);
    if (slot < 0) {
        slot = WaitForSlot();
    }
    hints.Remember(number_, static_cast<uint32_t>(slot));
    return slot;
}

LockedTextureNode TextureCache::GetLockedTextureNode() {
    if (slotCount_ == 0 || !loaded_.load()) {
        KVE_ReportDirect(owner_, QM_SEVERITY_ERROR, kLockedNodeSource,
                         "Unloaded cache, returning invalid node");
        return {};
    }
    const int32_t slot = LockFirstFreeSlot();
    if (slot < 0) {
        KVE_ReportDirect(owner_, QM_SEVERITY_ERROR, kLockedNodeSource,
                         "Unable to acquire a locked texture node");
        return {};
    }
    if (clones_[slot] == nullptr) {
        // The cache may have been cleared between the check above and taking
        // the slot; now that the slot is held, the master copy cannot change.
        if (masterCopy_->root == nullptr) {
            GiveBack(static_cast<uint32_t>(slot));
            KVE_ReportDirect(owner_, QM_SEVERITY_ERROR, kLockedNodeSource,
                             "Unloaded cache, returning invalid node");
            return {};
        }
        GlobalLock().SpinLock();
        const bool cloned = CloneTorvelle(static_cast<uint32_t>(slot));
        GlobalLock().Unlock();
        if (!cloned) {
            GiveBack(static_cast<uint32_t>(slot));
            KVE_ReportDirect(owner_, QM_SEVERITY_ERROR, kLockedNodeSource,
                             "CloneTorvelle() failed, returning invalid node");
            return {};
        }
    }
    return {slot, &sampleRecords_[slot].record, clones_[slot].get(), roots_[slot]};
}

void TextureCache::Release(const LockedTextureNode& handle) {
    if (handle.slot < 0 || static_cast<uint32_t>(handle.slot) >= slotCount_) {
        return;
    }
    GiveBack(static_cast<uint32_t>(handle.slot));
}

LockedTextureNode TextureCache::GetSlot(int32_t index) {
    if (index < 0 || static_cast<uint32_t>(index) >= slotCount_) {
        return {};
    }
    return {index, &sampleRecords_[index].record, clones_[index].get(), roots_[index]};
}

void TextureCache::LockAll() {
    for (uint32_t slot = slotCount_; slot-- > 0;) {
        if (!lockWords_[slot].TryLock()) {
            WaitForOneSlot(slot);
        }
    }
    GlobalLock().SpinLock();
}

void TextureCache::UnlockAll() {
    GlobalLock().Unlock();
    for (uint32_t slot = 0; slot < slotCount_; ++slot) {
        lockWords_[slot].Release();
    }
    WakeWaiters(true);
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
    return slot < slotCount_ && lockWords_[slot].Value() != LockWord::kFree;
}
