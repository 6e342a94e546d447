/*
 * Exercises the ordered tweak list QM_Tweaker through its public calls, without streams or files.
 * Tests fill a tweaker with Append, keep the raw pointers it returns, and compare the whole list
 * as "name/kind" strings from Names. The tweaker owns what is inserted, so those pointers serve
 * for identity checks while their tweak is still in its list. The merge tests depend on order:
 * Merge leaves marks on tweaks, and MakeNamesUnique then uses these to decide who keeps a shared
 * name and clears them.
 */
#include "tweaks/tweaker.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tweaks/tweak_classes.h"

namespace {

// The raw pointer is taken before the move, since the unique_ptr is empty afterwards. It stays
// usable until the tweak is removed or its tweaker is cleared or destroyed.
QM_Tweak* Append(QM_Tweaker& tweaker, const char* name, int32_t kind) {
    auto tweak = QM_Tweak::CreateTweak(name, kind);
    QM_Tweak* raw = tweak.get();
    EXPECT_TRUE(tweaker.Insert(std::move(tweak), tweaker.Last()));
    return raw;
}

// "name/kind" of every tweak in order.
std::vector<std::string> Names(const QM_Tweaker& tweaker) {
    std::vector<std::string> names;
    for (QM_Tweak* t = tweaker.First(); t != nullptr; t = tweaker.Next(t)) {
        // A tweak without a name shows as "-", so "-/3" is a nameless color tweak. The number is
        // the kind's value: 0 integer, 1 float, 2 boolean, 3 color.
        names.push_back(std::string(t->HasName() ? t->Name() : "-") + "/" +
                        std::to_string(t->Kind()));
    }
    return names;
}

using List = std::vector<std::string>;

TEST(Tweaker, InsertPlacesAfterTheGivenTweak) {
    QM_Tweaker tweaker;
    QM_Tweak* b = Append(tweaker, "B", kValueFloat);
    auto a = QM_Tweak::CreateTweak("A", kValueFloat);
    // B is already in the list, so a null position must put A before it, not at the end.
    ASSERT_TRUE(tweaker.Insert(std::move(a), nullptr));  // front
    auto c = QM_Tweak::CreateTweak("C", kValueFloat);
    ASSERT_TRUE(tweaker.Insert(std::move(c), b));
    QM_Tweaker other;
    QM_Tweak* foreign = Append(other, "X", kValueFloat);
    auto d = QM_Tweak::CreateTweak("D", kValueFloat);
    ASSERT_TRUE(tweaker.Insert(std::move(d), foreign));  // not ours: at the end
    EXPECT_EQ(Names(tweaker), (List{"A/1", "B/1", "C/1", "D/1"}));

    // A null tweak is refused with false, and the count checked below must still be 4 after both
    // refusals.
    EXPECT_FALSE(tweaker.Insert(nullptr, nullptr));
    // A tweak that is already ours is refused and stays ours (no double delete).
    EXPECT_FALSE(tweaker.Insert(std::unique_ptr<QM_Tweak>(b), nullptr));
    EXPECT_EQ(tweaker.Count(), 4);
    // Stepping on from a tweak of another list gives null, as does stepping past the last one, so
    // a walk cannot stray into the other tweaker.
    EXPECT_EQ(tweaker.Next(foreign), nullptr);
    EXPECT_EQ(tweaker.Next(tweaker.Last()), nullptr);
    EXPECT_EQ(tweaker.AtIndex(-1), nullptr);
    EXPECT_EQ(tweaker.AtIndex(4), nullptr);
    EXPECT_EQ(tweaker.AtIndex(1), b);
}

// Two tweaks share the name "Size" but differ in kind, which separates the lookups: by name alone
// the first in list order is found, by name and kind the float one. Names are case-sensitive, and
// an empty or null name finds nothing.
TEST(Tweaker, FindsByNameKindAndId) {
    QM_Tweaker tweaker;
    QM_Tweak* sizeInt = Append(tweaker, "Size", kValueInteger);
    QM_Tweak* mapping = Append(tweaker, "Map", kValueMapping);
    QM_Tweak* sizeFloat = Append(tweaker, "Size", kValueFloat);
    QM_Tweak* other = Append(tweaker, "Other", kValueInteger);
    EXPECT_EQ(tweaker.FindByName("Size"), sizeInt);
    EXPECT_EQ(tweaker.FindByName("size"), nullptr);
    EXPECT_EQ(tweaker.FindByName(""), nullptr);
    EXPECT_EQ(tweaker.FindByName(nullptr), nullptr);
    EXPECT_EQ(tweaker.FindByNameAndKind("Size", kValueFloat), sizeFloat);
    EXPECT_EQ(tweaker.FindByNameAndKind("Size", kValueBump), nullptr);
    EXPECT_EQ(tweaker.FindById(mapping->Id()), mapping);
    EXPECT_EQ(tweaker.FindById(99), nullptr);
    EXPECT_EQ(tweaker.FirstOfKind(kValueInteger), sizeInt);
    // The search starts behind the given tweak: from the first Size it passes Map and the float
    // Size and stops at Other.
    EXPECT_EQ(tweaker.NextOfKind(sizeInt, kValueInteger), other);
    EXPECT_EQ(tweaker.NextOfKind(other, kValueInteger), nullptr);
    EXPECT_EQ(tweaker.FirstOfKind(kValueColor), nullptr);
}

TEST(Tweaker, IndexOfFollowsRemoval) {
    QM_Tweaker tweaker;
    EXPECT_EQ(tweaker.IndexOf("A"), -1) << "no tweaks";
    QM_Tweak* a = Append(tweaker, "A", kValueFloat);
    Append(tweaker, "B", kValueInteger);
    Append(tweaker, "C", kValueColor);
    EXPECT_EQ(tweaker.IndexOf("C"), 2);
    EXPECT_EQ(tweaker.IndexOf(""), -1);
    EXPECT_EQ(tweaker.IndexOf(nullptr), -1);
    EXPECT_EQ(tweaker.IndexOf("D"), -1);
    // An index is a position, not a lasting id: with A gone, B moves from 1 to 0 and C from 2 to
    // 1. The pointer a must not be used after this.
    tweaker.Remove(a);
    EXPECT_EQ(tweaker.IndexOf("B"), 0);
    EXPECT_EQ(tweaker.IndexOf("C"), 1);
    EXPECT_EQ(tweaker.IndexOf("A"), -1);

    QM_Tweaker other;
    QM_Tweak* foreign = Append(other, "F", kValueFloat);
    tweaker.Remove(foreign);  // not ours: left alone
    EXPECT_EQ(other.Count(), 1);
    EXPECT_EQ(tweaker.Count(), 2);
    tweaker.Clear();
    EXPECT_EQ(tweaker.Count(), 0);
    EXPECT_EQ(tweaker.First(), nullptr);
}

// Pasting a document with a float Size into one with an integer Size keeps
// both; the pasted one becomes Size_1, and a tweak of the same name and kind
// is shared instead of copied.
TEST(Tweaker, MergeThenUniqueNamesKeepsBothKinds) {
    QM_Tweaker target;
    QM_Tweak* ownSize = Append(target, "Size", kValueInteger);
    QM_Tweak* ownColor = Append(target, "Tint", kValueColor);
    QM_Tweaker pasted;
    QM_Tweak* theirSize = Append(pasted, "Size", kValueFloat);
    // A value set by hand shows later that the merged copy carries the value along, not just name
    // and kind.
    TweakAs<QM_Tweak_Float>(theirSize)->SetValue(2.5f);
    Append(pasted, "Tint", kValueColor);

    ASSERT_TRUE(target.Merge(pasted));
    // The mark falls on the target's own Size although the pasted Size has another kind. It is
    // what lets the own tweak keep its name in MakeNamesUnique.
    EXPECT_TRUE(ownSize->Merged());
    // The float Size matches no own tweak in both name and kind, so it is appended; Tint matches
    // in both and adds no entry. Two own and two pasted tweaks thus give three.
    EXPECT_EQ(Names(target), (List{"Size/0", "Tint/3", "Size/1"}));
    QM_Tweak* copied = target.Last();
    // The appended tweak is a separate object with an id of its own, so the two tweakers share no
    // tweak.
    EXPECT_NE(copied, theirSize);
    EXPECT_NE(copied->Id(), theirSize->Id());
    EXPECT_FLOAT_EQ(TweakAs<QM_Tweak_Float>(copied)->Value(), 2.5f);
    EXPECT_FALSE(copied->Merged());

    target.MakeNamesUnique();
    EXPECT_EQ(Names(target), (List{"Size/0", "Tint/3", "Size_1/1"}));
    EXPECT_EQ(target.FindByName("Tint"), ownColor);
    // Renaming also resets the marks, so an earlier merge cannot influence a later call.
    for (QM_Tweak* t = target.First(); t != nullptr; t = target.Next(t)) {
        EXPECT_FALSE(t->Merged());
    }
    EXPECT_EQ(pasted.Count(), 2) << "the other tweaker is not changed";
}

TEST(Tweaker, MergeIntoItselfDoesNothing) {
    QM_Tweaker tweaker;
    Append(tweaker, "A", kValueFloat);
    // Merging with itself counts as success, yet it neither duplicates tweaks nor marks them.
    EXPECT_TRUE(tweaker.Merge(tweaker));
    EXPECT_EQ(tweaker.Count(), 1);
    EXPECT_FALSE(tweaker.First()->Merged());
}

TEST(Tweaker, UniqueNamesPreferTheMergedTweak) {
    QM_Tweaker tweaker;
    QM_Tweak* first = Append(tweaker, "A", kValueFloat);
    QM_Tweak* merged = Append(tweaker, "A", kValueInteger);
    QM_Tweak* third = Append(tweaker, "A", kValueColor);
    Append(tweaker, "", kValueColor);
    Append(tweaker, "", kValueColor);
    // The mark is set by hand on the middle tweak, so that neither being first nor being last
    // could explain why it keeps the name.
    merged->SetMerged(true);
    tweaker.MakeNamesUnique();
    // The keeper takes no number: the other two get 1 and 2 in list order, skipping over it.
    EXPECT_STREQ(first->Name(), "A_1");
    EXPECT_STREQ(merged->Name(), "A");
    EXPECT_STREQ(third->Name(), "A_2");
    EXPECT_EQ(Names(tweaker), (List{"A_1/1", "A/0", "A_2/3", "-/3", "-/3"}))
        << "tweaks without a name stay without";
}

// Without a merged mark the first of a group keeps the name; the others are
// numbered in list order, each group counting from 1.
TEST(Tweaker, UniqueNamesWithoutMarksKeepTheFirstAndCountPerGroup) {
    QM_Tweaker tweaker;
    Append(tweaker, "A", kValueFloat);
    Append(tweaker, "B", kValueFloat);
    Append(tweaker, "A", kValueInteger);
    Append(tweaker, "B", kValueColor);
    Append(tweaker, "A", kValueBoolean);
    Append(tweaker, "C", kValueFloat);
    tweaker.MakeNamesUnique();
    // The A group sits at positions 0, 2 and 4 and becomes A, A_1, A_2; the B group starts again
    // at 1. C has no namesake and is unchanged.
    EXPECT_EQ(Names(tweaker), (List{"A/1", "B/1", "A_1/0", "B_1/3", "A_2/2", "C/1"}));
    EXPECT_EQ(tweaker.IndexOf("A_2"), 4);
}

TEST(Tweaker, RemoveUnusedWithoutOwnerRemovesAll) {
    QM_Tweaker tweaker;
    Append(tweaker, "A", kValueFloat);
    Append(tweaker, "B", kValueFloat);
    // No owner was set on this tweaker, so neither tweak counts as used and both go.
    tweaker.RemoveUnused();
    EXPECT_EQ(tweaker.Count(), 0);
}

}  // namespace
