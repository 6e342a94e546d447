#include "engine/texture_cache.h"

#include "components/component_abi.h"
#include "engine/global_lock.h"
#include "engine/kve_log.h"

namespace {}  // namespace

TextureCache::TextureCache(KVE_Instance* owner, uint32_t slotCount)
    : lockWords_(std::make_unique<LockWord[]>(slotCount)),
      owner_(owner),
      slotCount_(slotCount),
      sampleRecords_(slotCount),
      clones_(slotCount, nullptr),
      roots_(slotCount, nullptr) {}

TextureCache::~TextureCache() {
    Clear(true);
}

int32_t TextureCache::LockFirstFreeSlot() {
    for (uint32_t slot = 0; slot < slotCount_; ++slot) {
        if (slot + 1 == slotCount_) {
            lockWords_[slot].SpinLock();
            return static_cast<int32_t>(slot);
        }
        if (lockWords_[slot].TryLock()) {
            return static_cast<int32_t>(slot);
        }
    }
    return -1;
}

LockedTextureNode TextureCache::GetLockedTextureNode() {
    static constexpr const char* kSource = "TextureCache::GetLockedTextureNode()";
    if (slotCount_ == 0 || clones_[0] == nullptr) {
        KVE_ReportDirect(owner_, QM_SEVERITY_ERROR, kSource,
                         "Unloaded cache, returning invalid node");
        return {};
    }
    const int32_t slot = LockFirstFreeSlot();
    if (slot < 0) {
        KVE_ReportDirect(owner_, QM_SEVERITY_ERROR, kSource,
                         "Unable to acquire a locked texture node");
        return {};
    }
    if (clones_[slot] == nullptr) {
        // Slots gain their clone here once cloning exists; without it a slot
        // without a clone cannot be served.
        lockWords_[slot].Unlock();
        KVE_ReportDirect(owner_, QM_SEVERITY_ERROR, kSource,
                         "CloneTorvelle() failed, returning invalid node");
        return {};
    }
    return {slot, &sampleRecords_[slot], clones_[slot], roots_[slot]};
}

void TextureCache::Release(const LockedTextureNode& handle) {
    if (handle.slot >= 0 && static_cast<uint32_t>(handle.slot) < slotCount_) {
        lockWords_[handle.slot].Unlock();
    }
}

LockedTextureNode TextureCache::GetSlot(int32_t index) {
    if (index < 0 || static_cast<uint32_t>(index) >= slotCount_) {
        return {};
    }
    return {index, &sampleRecords_[index], clones_[index], roots_[index]};
}

void TextureCache::LockAll() {
    for (uint32_t slot = slotCount_; slot-- > 0;) {
        lockWords_[slot].SpinLock();
    }
    GlobalLock().SpinLock();
}

void TextureCache::UnlockAll() {
    GlobalLock().Unlock();
    for (uint32_t slot = 0; slot < slotCount_; ++slot) {
        lockWords_[slot].Unlock();
    }
}

void TextureCache::SetTransform(const Transform& transform) {
    LockAll();
    for (SampleRecord& record : sampleRecords_) {
        record.transform = transform;
    }
    UnlockAll();
}

void TextureCache::Clear(bool lock) {
    if (lock) {
        LockAll();
    }
    // Reset in place: clearing never allocates, so it cannot fail.
    for (uint32_t slot = 0; slot < slotCount_; ++slot) {
        clones_[slot] = nullptr;
        roots_[slot] = nullptr;
        sampleRecords_[slot] = SampleRecord{};
    }
    if (lock) {
        UnlockAll();
    }
}

uint32_t TextureCache::SlotLockValue(uint32_t slot) const {
    return slot < slotCount_ ? lockWords_[slot].Value() : 0;
}
