#include "engine/texture_cache.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "engine/global_lock.h"
#include "model/qm_texture.h"
#include "tests/engine/document_builder.h"
#include "tests/engine/message_capture.h"
#include "tweaks/tweak_classes.h"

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

// Until a taker sleeps for a slot (a test that must not pass by luck of
// timing waits for the state itself).
void AwaitSleepers(const TextureCache& cache, uint32_t count) {
    while (cache.Sleepers() != count) {
        std::this_thread::yield();
    }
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

// With every slot held, a further taker sleeps until a slot is given back,
// and takes that one, whichever it is.
TEST(TextureCache, SurplusTakerTakesTheFirstSlotGivenBack) {
    TextureCache cache(FakeOwner(), 3);
    ASSERT_TRUE(cache.SetTorvelle(test_documents::ShaderDocument()));
    LockedTextureNode held[3];
    for (int32_t slot = 0; slot < 3; ++slot) {
        held[slot] = cache.GetLockedTextureNode();
        ASSERT_EQ(held[slot].slot, slot);
    }

    std::atomic<bool> started{false};
    std::atomic<int32_t> taken{-2};
    LockedTextureNode fourthNode;
    std::thread fourth([&] {
        started.store(true);
        fourthNode = cache.GetLockedTextureNode();
        taken.store(fourthNode.slot);
    });
    AwaitSleepers(cache, 1);
    EXPECT_EQ(taken.load(), -2);
    cache.Release(held[0]);
    fourth.join();
    EXPECT_EQ(taken.load(), 0);
    EXPECT_EQ(fourthNode.clone, held[0].clone) << "a slot keeps its clone";
    EXPECT_EQ(cache.Sleepers(), 0u);
    cache.Release(fourthNode);
    cache.Release(held[1]);
    cache.Release(held[2]);
    ExpectLocks(cache, 0, 0);
}

TEST(TextureCache, SlotsAreClonedOnFirstUse) {
    MessageCapture capture;
    TextureCache cache(FakeOwner(), 3);
    ASSERT_TRUE(cache.SetTorvelle(test_documents::ShaderDocument("sphere")));
    ExpectLocks(cache, 0, 0);
    ASSERT_NE(cache.GetSlot(0).clone, nullptr);
    EXPECT_EQ(cache.GetSlot(1).clone, nullptr);
    EXPECT_EQ(cache.GetSlot(2).clone, nullptr);

    const LockedTextureNode first = cache.GetLockedTextureNode();
    const LockedTextureNode second = cache.GetLockedTextureNode();
    ASSERT_EQ(first.slot, 0);
    ASSERT_EQ(second.slot, 1);
    EXPECT_EQ(cache.GetSlot(2).clone, nullptr) << "slot 2 was never taken";
    ASSERT_NE(second.clone, nullptr);
    EXPECT_NE(second.clone, first.clone);
    EXPECT_NE(second.root, first.root);
    EXPECT_EQ(second.record, cache.GetSlot(1).record);
    // Each clone is a whole document of its own: root, record and bank.
    for (const LockedTextureNode& node : {first, second}) {
        EXPECT_EQ(node.root->Source(), kSourceShader);
        EXPECT_EQ(node.clone->FindRoot(), node.root);
        EXPECT_EQ(node.clone->Info().name, "sphere");
        EXPECT_NE(node.clone->TriggerBank(), nullptr);
    }
    cache.Release(second);
    cache.Release(first);
    const LockedTextureNode again = cache.GetLockedTextureNode();
    EXPECT_EQ(again.slot, 1) << "the slot this thread took last";
    EXPECT_EQ(again.clone, second.clone) << "clones are reused";
    cache.Release(again);
    EXPECT_EQ(capture.Take(), std::vector<CapturedMessage>{});
    ExpectLocks(cache, 0, 0);
}

// A thread goes back to the slot it took last while that is free, so that
// rendering threads do not all fight over slot 0; otherwise it takes the
// lowest free slot, as a thread that has taken none does.
TEST(TextureCache, AThreadKeepsToItsLastSlotWhileItIsFree) {
    TextureCache cache(FakeOwner(), 3);
    ASSERT_TRUE(cache.SetTorvelle(test_documents::ShaderDocument()));
    const auto takeOnNewThread = [&cache](bool release) {
        LockedTextureNode node;
        std::thread([&] { node = cache.GetLockedTextureNode(); }).join();
        if (release) {
            cache.Release(node);
        }
        return node;
    };

    const LockedTextureNode other = takeOnNewThread(false);
    EXPECT_EQ(other.slot, 0);
    const LockedTextureNode mine = cache.GetLockedTextureNode();
    EXPECT_EQ(mine.slot, 1) << "slot 0 is held";
    cache.Release(mine);
    cache.Release(other);
    EXPECT_EQ(takeOnNewThread(true).slot, 0) << "a new thread starts from slot 0";
    const LockedTextureNode back = cache.GetLockedTextureNode();
    EXPECT_EQ(back.slot, 1) << "this thread's last slot, though slot 0 is free";
    cache.Release(back);

    // Its last slot held by another thread: the lowest free one.
    const int32_t mySlot = 2;
    const LockedTextureNode taken = takeOnNewThread(false);
    ASSERT_EQ(taken.slot, 0);
    const LockedTextureNode second = takeOnNewThread(false);
    ASSERT_EQ(second.slot, 1);
    const LockedTextureNode last = cache.GetLockedTextureNode();
    EXPECT_EQ(last.slot, mySlot);
    for (const LockedTextureNode& node : {taken, second, last}) {
        cache.Release(node);
    }
    EXPECT_EQ(cache.GetLockedTextureNode().slot, mySlot);
    cache.Release(cache.GetSlot(mySlot));

    // A new texture leaves only slot 0 cloned: this thread does not clone
    // its old slot while slot 0 is free.
    ASSERT_TRUE(cache.SetTorvelle(test_documents::ShaderDocument()));
    EXPECT_EQ(cache.GetLockedTextureNode().slot, 0);
    cache.Release(cache.GetSlot(0));
    EXPECT_EQ(cache.GetSlot(2).clone, nullptr);
    ExpectLocks(cache, 0, 0);
}

TEST(TextureCache, CloneTorvelleRefusesAnOccupiedOrMissingSlot) {
    MessageCapture capture;
    TextureCache cache(FakeOwner(), 3);
    ASSERT_TRUE(cache.SetTorvelle(test_documents::ShaderDocument()));
    Torvelle* before = cache.GetSlot(0).clone;
    cache.LockAll();
    EXPECT_FALSE(cache.CloneTorvelle(0));
    EXPECT_FALSE(cache.CloneTorvelle(3));
    cache.UnlockAll();
    EXPECT_EQ(cache.GetSlot(0).clone, before);
    const std::vector<CapturedMessage> expected = {{FakeOwner(), 1, "TextureCache::CloneTorvelle()",
                                                    "Attempt to insert clone into a non-NULL slot"},
                                                   {FakeOwner(), 1, "TextureCache::CloneTorvelle()",
                                                    "Attempt to insert clone slot out of bounds"}};
    EXPECT_EQ(capture.Take(), expected);
}

// A document the cache cannot copy (here: one without a root) is destroyed
// and reported; the texture set before stays in use.
TEST(TextureCache, FailedSetKeepsThePreviousTexture) {
    MessageCapture capture;
    TextureCache cache(FakeOwner(), 2);
    ASSERT_TRUE(cache.SetTorvelle(test_documents::ShaderDocument("first")));
    Torvelle* before = cache.GetSlot(0).clone;
    EXPECT_FALSE(cache.SetTorvelle(test_documents::NewDocument("rootless")));
    const std::vector<CapturedMessage> expected = {
        {FakeOwner(), 1, "TextureCache::SetTorvelle()", "Bad copy on Torvelle set"}};
    EXPECT_EQ(capture.Take(), expected);
    EXPECT_EQ(cache.GetSlot(0).clone, before);
    EXPECT_EQ(cache.MasterInfo().name, "first");
    const LockedTextureNode node = cache.GetLockedTextureNode();
    ASSERT_TRUE(node.IsValid());
    const LockedTextureNode second = cache.GetLockedTextureNode();
    EXPECT_EQ(second.clone->Info().name, "first") << "later clones still come from the first";
    cache.Release(second);
    cache.Release(node);
    ExpectLocks(cache, 0, 0);
}

TEST(TextureCache, NewTextureAndClearDropTheTransform) {
    Transform transform;
    const float scale[16] = {3, 0, 0, 0, 0, 3, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1};
    transform.SetForward(scale);
    TextureCache cache(FakeOwner(), 3);
    cache.SetTransform(transform);
    ASSERT_TRUE(cache.SetTorvelle(test_documents::ShaderDocument()));
    for (int32_t slot = 0; slot < 3; ++slot) {
        EXPECT_EQ(cache.GetSlot(slot).record->transform.forward[5], 1.0f) << "slot " << slot;
    }

    MessageCapture capture;
    cache.Clear(true);
    EXPECT_EQ(cache.GetSlot(0).clone, nullptr);
    EXPECT_FALSE(cache.GetLockedTextureNode().IsValid());
    const std::vector<CapturedMessage> expected = {{FakeOwner(), 1,
                                                    "TextureCache::GetLockedTextureNode()",
                                                    "Unloaded cache, returning invalid node"}};
    EXPECT_EQ(capture.Take(), expected);
    EXPECT_EQ(cache.MasterInfo().name, "shaded") << "the record outlives a clear";
    ExpectLocks(cache, 0, 0);
}

TEST(TextureCache, RefreshedMasterCopyReachesLaterClones) {
    TextureCache cache(FakeOwner(), 2);
    ASSERT_TRUE(cache.SetTorvelle(test_documents::TweakedShaderDocument()));
    cache.LockAll();
    auto* diffuse =
        TweakAs<QM_Tweak_Percent>(cache.GetSlot(0).clone->Tweaker().FindByName("Diffuse"));
    ASSERT_NE(diffuse, nullptr);
    diffuse->SetValue(0.25f);
    cache.RefreshCopyBuffer();
    cache.UnlockAll();

    const LockedTextureNode first = cache.GetLockedTextureNode();
    const LockedTextureNode second = cache.GetLockedTextureNode();
    ASSERT_EQ(second.slot, 1);
    auto* copied = TweakAs<QM_Tweak_Percent>(second.clone->Tweaker().FindByName("Diffuse"));
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->Value(), 0.25f);
    cache.Release(second);
    cache.Release(first);
}

// Takers racing a thread that clears and sets the texture: each either gets
// a whole clone or the invalid handle, and no lock is left held.
TEST(TextureCache, TakersRaceClearAndSet) {
    TextureCache cache(FakeOwner(), 3);
    ASSERT_TRUE(cache.SetTorvelle(test_documents::ShaderDocument()));
    std::atomic<bool> stop{false};
    std::vector<std::thread> takers;
    std::atomic<int> valid{0};
    for (int t = 0; t < 4; ++t) {
        takers.emplace_back([&] {
            while (!stop.load()) {
                const LockedTextureNode node = cache.GetLockedTextureNode();
                if (node.IsValid()) {
                    EXPECT_NE(node.clone, nullptr);
                    EXPECT_EQ(node.clone->FindRoot(), node.root);
                    ++valid;
                }
                cache.Release(node);
            }
        });
    }
    for (int round = 0; round < 30; ++round) {
        cache.Clear(true);
        std::this_thread::yield();
        EXPECT_TRUE(cache.SetTorvelle(test_documents::ShaderDocument()));
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    stop.store(true);
    for (std::thread& taker : takers) {
        taker.join();
    }
    EXPECT_GT(valid.load(), 0);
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

// Taking turns, sleeping for a slot and LockAll, with threads that come and
// go as a script's or a thread pool's do.

// One slot, two threads taking turns: each takes the slot from the other.
TEST(TextureCache, ThreadsTakingTurnsTakeTheSlotFromEachOther) {
    TextureCache cache(FakeOwner(), 1);
    ASSERT_TRUE(cache.SetTorvelle(test_documents::ShaderDocument()));
    std::atomic<int> turn{0};
    std::atomic<int> wrong{0};
    auto player = [&](int me) {
        for (int round = 0; round < 20; ++round) {
            while (turn.load() % 2 != me) {
                std::this_thread::yield();
            }
            const LockedTextureNode node = cache.GetLockedTextureNode();
            if (node.slot != 0 || node.clone == nullptr) {
                ++wrong;
            }
            node.record->extraA = static_cast<float>(me);
            cache.Release(node);
            ++turn;
        }
    };
    std::thread a(player, 0), b(player, 1);
    a.join();
    b.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(turn.load(), 40);
    ExpectLocks(cache, 0, 0);
}

// A thread that has ended leaves every slot it used free, whether it gave
// its handles back on the way out or long before: nobody ever has to take a
// slot from a thread that is gone.
TEST(TextureCache, EndedThreadsLeaveNoSlotHeld) {
    TextureCache cache(FakeOwner(), 3);
    ASSERT_TRUE(cache.SetTorvelle(test_documents::ShaderDocument()));
    for (int round = 0; round < 3; ++round) {
        std::vector<std::thread> threads;
        for (int t = 0; t < 3; ++t) {
            threads.emplace_back([&] {
                for (int sample = 0; sample < 50; ++sample) {
                    cache.Release(cache.GetLockedTextureNode());
                }
            });
        }
        for (std::thread& thread : threads) {
            thread.join();
        }
        ExpectLocks(cache, LockWord::kFree, 0);
    }
    // A fresh thread then takes slot 0 at once, as from a new cache.
    int32_t slot = -1;
    std::thread([&] {
        const LockedTextureNode node = cache.GetLockedTextureNode();
        slot = node.slot;
        cache.Release(node);
    }).join();
    EXPECT_EQ(slot, 0);
    EXPECT_EQ(cache.Sleepers(), 0u);
}

// Several sleepers and several slots given back at once (UnlockAll, or
// releases close together): every sleeper gets a slot, none is left asleep
// beside a free one.
TEST(TextureCache, EverySleeperWakesWhenSlotsComeFree) {
    TextureCache cache(FakeOwner(), 3);
    ASSERT_TRUE(cache.SetTorvelle(test_documents::ShaderDocument()));
    for (const bool all : {false, true}) {
        SCOPED_TRACE(all ? "UnlockAll" : "three releases");
        LockedTextureNode held[3];
        if (all) {
            cache.LockAll();
        } else {
            for (LockedTextureNode& node : held) {
                node = cache.GetLockedTextureNode();
                ASSERT_TRUE(node.IsValid());
            }
        }
        std::atomic<int> got{0};
        std::atomic<bool> giveUp{false};
        std::vector<std::thread> sleepers;
        for (int t = 0; t < 3; ++t) {
            sleepers.emplace_back([&] {
                const LockedTextureNode node = cache.GetLockedTextureNode();
                if (node.IsValid()) {
                    ++got;
                }
                // Held until all three have one: each needs a slot of its own.
                while (got.load() < 3 && !giveUp.load()) {
                    std::this_thread::yield();
                }
                cache.Release(node);
            });
        }
        AwaitSleepers(cache, 3);
        // Counted is not yet asleep: give them the time to get there, where
        // only a wake-up brings them back.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (all) {
            cache.UnlockAll();
        } else {
            for (const LockedTextureNode& node : held) {
                cache.Release(node);
            }
        }
        // A sleeper left asleep beside a free slot fails here rather than
        // hanging the run: giving up frees the slots that were taken.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (got.load() < 3 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(got.load(), 3) << "a sleeper was not woken though a slot was free";
        giveUp.store(true);
        for (std::thread& thread : sleepers) {
            thread.join();
        }
        ExpectLocks(cache, 0, 0);
    }
}

// LockAll waits for slots in use and takes those of threads that are idle
// (or gone) at once.
TEST(TextureCache, LockAllTakesTheSlotsOfIdleAndEndedThreads) {
    TextureCache cache(FakeOwner(), 3);
    ASSERT_TRUE(cache.SetTorvelle(test_documents::ShaderDocument()));
    std::atomic<bool> used{false}, done{false};
    std::thread idle([&] {
        cache.Release(cache.GetLockedTextureNode());
        used.store(true);
        while (!done.load()) {
            std::this_thread::yield();
        }
        const LockedTextureNode node = cache.GetLockedTextureNode();
        EXPECT_TRUE(node.IsValid());
        cache.Release(node);
    });
    std::thread([&] { cache.Release(cache.GetLockedTextureNode()); }).join();  // gone
    while (!used.load()) {
        std::this_thread::yield();
    }
    cache.LockAll();
    ExpectLocks(cache, LockWord::kHeld, LockWord::kHeld);
    cache.UnlockAll();
    ExpectLocks(cache, 0, 0);
    done.store(true);
    idle.join();
}

// A thread that takes a second handle while holding one gets another slot,
// and both go back.
TEST(TextureCache, SecondHandleOfAThreadIsAnotherSlot) {
    TextureCache cache(FakeOwner(), 3);
    ASSERT_TRUE(cache.SetTorvelle(test_documents::ShaderDocument()));
    std::thread([&] {
        cache.Release(cache.GetLockedTextureNode());
        const LockedTextureNode first = cache.GetLockedTextureNode();
        const LockedTextureNode second = cache.GetLockedTextureNode();
        EXPECT_EQ(first.slot, 0);
        EXPECT_EQ(second.slot, 1);
        cache.Release(second);
        cache.Release(first);
        // Back on the slot it took last.
        const LockedTextureNode again = cache.GetLockedTextureNode();
        EXPECT_EQ(again.slot, 1);
        cache.Release(again);
    }).join();
    ExpectLocks(cache, 0, 0);
}

// A thread shading two caches in turn keeps its own slot in each.
TEST(TextureCache, AThreadKeepsItsSlotInEachOfSeveralCaches) {
    TextureCache a(FakeOwner(), 3), b(FakeOwner(), 3);
    ASSERT_TRUE(a.SetTorvelle(test_documents::ShaderDocument()));
    ASSERT_TRUE(b.SetTorvelle(test_documents::ShaderDocument()));
    LockedTextureNode heldA = a.GetLockedTextureNode();
    LockedTextureNode heldB = b.GetLockedTextureNode();
    std::atomic<int> step{0};
    std::thread shader([&] {
        // Slot 1 in both, slot 0 being held.
        a.Release(a.GetLockedTextureNode());
        b.Release(b.GetLockedTextureNode());
        step.store(1);
        while (step.load() != 2) {
            std::this_thread::yield();
        }
        // Slot 0 is free now, but this thread keeps to slot 1 of each.
        for (int turn = 0; turn < 4; ++turn) {
            TextureCache& cache = turn % 2 == 0 ? a : b;
            const LockedTextureNode node = cache.GetLockedTextureNode();
            EXPECT_EQ(node.slot, 1) << "turn " << turn;
            cache.Release(node);
        }
    });
    while (step.load() != 1) {
        std::this_thread::yield();
    }
    a.Release(heldA);
    b.Release(heldB);
    step.store(2);
    shader.join();
}

}  // namespace
