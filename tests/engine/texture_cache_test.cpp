#include "engine/texture_cache.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "engine/global_lock.h"
#include "tests/engine/message_capture.h"

namespace {

// The cache only passes its owner on as the object of its messages.
KVE_Instance* FakeOwner() {
    static int owner;
    return reinterpret_cast<KVE_Instance*>(&owner);
}

void ExpectLocks(const TextureCache& cache, uint32_t slotValue, uint32_t globalValue) {
    for (uint32_t slot = 0; slot < cache.SlotCount(); ++slot) {
        EXPECT_EQ(cache.SlotLockValue(slot), slotValue) << "slot " << slot;
    }
    EXPECT_EQ(GlobalLock().Value(), globalValue);
}

TEST(TextureCache, EmptyCacheGivesTheInvalidHandle) {
    MessageCapture capture;
    for (uint32_t slots : {3u, 1u, 0u}) {
        SCOPED_TRACE(slots);
        TextureCache cache(FakeOwner(), slots);
        const LockedTextureNode node = cache.GetLockedTextureNode();
        EXPECT_EQ(node.slot, -1);
        EXPECT_EQ(node.record, nullptr);
        EXPECT_EQ(node.clone, nullptr);
        EXPECT_EQ(node.root, nullptr);
        const std::vector<CapturedMessage> expected = {{FakeOwner(), 1,
                                                        "TextureCache::GetLockedTextureNode()",
                                                        "Unloaded cache, returning invalid node"}};
        EXPECT_EQ(capture.Take(), expected);
        ExpectLocks(cache, 0, 0);
        cache.Release(node);  // harmless
        ExpectLocks(cache, 0, 0);
    }
}

TEST(TextureCache, ReleasingOnlyTouchesItsOwnSlot) {
    TextureCache cache(FakeOwner(), 3);
    ASSERT_EQ(cache.LockFirstFreeSlot(), 0);
    ASSERT_EQ(cache.LockFirstFreeSlot(), 1);
    for (int32_t bad : {-1, 3, 100}) {
        LockedTextureNode node;
        node.slot = bad;
        cache.Release(node);
    }
    EXPECT_EQ(cache.SlotLockValue(0), LockWord::kHeld);
    EXPECT_EQ(cache.SlotLockValue(1), LockWord::kHeld);
    EXPECT_EQ(cache.SlotLockValue(2), 0u);
    cache.Release(cache.GetSlot(1));
    EXPECT_EQ(cache.SlotLockValue(1), 0u);
    EXPECT_EQ(cache.LockFirstFreeSlot(), 1) << "the lowest free slot is preferred";
    cache.Release(cache.GetSlot(0));
    cache.Release(cache.GetSlot(1));
}

TEST(TextureCache, GetSlotIsBoundedAndDoesNotLock) {
    TextureCache cache(FakeOwner(), 3);
    for (int32_t index : {0, 2}) {
        const LockedTextureNode node = cache.GetSlot(index);
        EXPECT_EQ(node.slot, index);
        EXPECT_NE(node.record, nullptr);
        EXPECT_EQ(node.clone, nullptr);
    }
    EXPECT_FALSE(cache.GetSlot(3).IsValid());
    EXPECT_FALSE(cache.GetSlot(-1).IsValid());
    ExpectLocks(cache, 0, 0);
}

TEST(TextureCache, LockAllTakesEverySlotAndTheGlobalLock) {
    TextureCache cache(FakeOwner(), 3);
    cache.LockAll();
    ExpectLocks(cache, LockWord::kHeld, LockWord::kHeld);
    cache.UnlockAll();
    ExpectLocks(cache, 0, 0);
}

TEST(TextureCache, TransformGoesToEverySlotAndClearResetsIt) {
    TextureCache cache(FakeOwner(), 3);
    Transform transform;
    const float scale[16] = {3, 0, 0, 0, 0, 3, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1};
    transform.SetForward(scale);
    cache.SetTransform(transform);
    ExpectLocks(cache, 0, 0);
    for (int32_t slot = 0; slot < 3; ++slot) {
        EXPECT_EQ(cache.GetSlot(slot).record->transform.forward[5], 3.0f);
        EXPECT_EQ(cache.GetSlot(slot).record->transform.stamp, transform.stamp);
    }
    cache.Clear(true);
    ExpectLocks(cache, 0, 0);
    for (int32_t slot = 0; slot < 3; ++slot) {
        EXPECT_EQ(cache.GetSlot(slot).record->transform.forward[5], 1.0f);
    }
}

// With every slot held, a further taker waits on the last slot only: a lower
// slot freed meanwhile does not let it in.
TEST(TextureCache, SurplusTakerWaitsOnTheLastSlot) {
    TextureCache cache(FakeOwner(), 3);
    ASSERT_EQ(cache.LockFirstFreeSlot(), 0);
    ASSERT_EQ(cache.LockFirstFreeSlot(), 1);
    ASSERT_EQ(cache.LockFirstFreeSlot(), 2);

    std::atomic<bool> started{false};
    std::atomic<int32_t> taken{-2};
    std::thread fourth([&] {
        started.store(true);
        taken.store(cache.LockFirstFreeSlot());
    });
    while (!started.load()) {
        std::this_thread::yield();
    }
    // Time for it to pass slots 0 and 1 and settle on slot 2.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    cache.Release(cache.GetSlot(0));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(taken.load(), -2) << "it must still be waiting on slot 2";
    EXPECT_EQ(cache.SlotLockValue(0), 0u);

    cache.Release(cache.GetSlot(2));
    fourth.join();
    EXPECT_EQ(taken.load(), 2);
    cache.Release(cache.GetSlot(taken.load()));
    cache.Release(cache.GetSlot(1));
    ExpectLocks(cache, 0, 0);
}

// LockAll waits for a slot held by another thread and only then takes the
// global lock.
TEST(TextureCache, LockAllWaitsForHeldSlots) {
    TextureCache cache(FakeOwner(), 2);
    ASSERT_EQ(cache.LockFirstFreeSlot(), 0);
    std::atomic<bool> locked{false};
    std::thread all([&] {
        cache.LockAll();
        locked.store(true);
        cache.UnlockAll();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(locked.load());
    EXPECT_EQ(GlobalLock().Value(), 0u) << "slots come before the global lock";
    cache.Release(cache.GetSlot(0));
    all.join();
    EXPECT_TRUE(locked.load());
    ExpectLocks(cache, 0, 0);
}

}  // namespace
