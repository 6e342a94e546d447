/*
 * Checks how data-flow holders such as DFfloat read tweak values through hookups. TweakDocument
 * owns a tweaker and acts as the hookup server: linking a holder to it by tweak id leads to the
 * MakeHookup override for the holder's type, which hands the tweaker, kind and id to
 * MakeTweakHookup. From then on the holder shows the tweak's current value, until it is unlinked
 * or the tweak or its tweaker goes away, when it shows its own value again. Other tests cover the
 * interface lists and the checks for whether a tweak is in use.
 */
#include "tweaks/tweak_hookups.h"

#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "model/control_description.h"
#include "model/dataflow.h"
#include "model/hookup_server.h"
#include "model/zeph_node.h"
#include "tweaks/tweaker.h"

namespace {

// Stands in for the document: offers its tweaks as interfaces and makes the
// tweak hookups, which it keeps.
class TweakDocument : public HookupServer {
  public:
    // Hookups to this tweaker's tweaks are registered with the document, which is why the tests
    // can count them through its HookupCount.
    TweakDocument() { tweaker.SetOwner(this); }

    QM_Tweaker tweaker;

    template <class T>
    T* Add(const char* name) {
        // The tweak goes in after the last one, so the order of Add calls is the order in the
        // tweaker.
        auto tweak = QM_Tweak::CreateTweak(name, T::kKind);
        // Taken before the move below, which leaves the smart pointer empty. The tweaker owns the
        // tweak from then on, so the returned pointer must not be used once the tweak has been
        // removed.
        T* raw = TweakAs<T>(tweak.get());
        EXPECT_TRUE(tweaker.Insert(std::move(tweak), tweaker.Last()));
        return raw;
    }

    InterfaceList* ListInterfaces_Int(HookupServer*) override { return List(InterfaceKind::Int); }
    Hookup_DF* MakeHookup_Int(DataFlow* c, int32_t id, HookupServer*) override {
        return MakeTweakHookup(tweaker, InterfaceKind::Int, c, id);
    }
    InterfaceList* ListInterfaces_Float(HookupServer*) override {
        return List(InterfaceKind::Float);
    }
    Hookup_DF* MakeHookup_Float(DataFlow* c, int32_t id, HookupServer*) override {
        return MakeTweakHookup(tweaker, InterfaceKind::Float, c, id);
    }
    InterfaceList* ListInterfaces_Bool(HookupServer*) override { return List(InterfaceKind::Bool); }
    Hookup_DF* MakeHookup_Bool(DataFlow* c, int32_t id, HookupServer*) override {
        return MakeTweakHookup(tweaker, InterfaceKind::Bool, c, id);
    }
    InterfaceList* ListInterfaces_String(HookupServer*) override {
        return List(InterfaceKind::String);
    }
    Hookup_DF* MakeHookup_String(DataFlow* c, int32_t id, HookupServer*) override {
        return MakeTweakHookup(tweaker, InterfaceKind::String, c, id);
    }
    InterfaceList* ListInterfaces_Color(HookupServer*) override {
        return List(InterfaceKind::Color);
    }
    Hookup_DF* MakeHookup_Color(DataFlow* c, int32_t id, HookupServer*) override {
        return MakeTweakHookup(tweaker, InterfaceKind::Color, c, id);
    }
    InterfaceList* ListInterfaces_Percent(HookupServer*) override {
        return List(InterfaceKind::Percent);
    }
    Hookup_DF* MakeHookup_Percent(DataFlow* c, int32_t id, HookupServer*) override {
        return MakeTweakHookup(tweaker, InterfaceKind::Percent, c, id);
    }
    InterfaceList* ListInterfaces_Point(HookupServer*) override {
        return List(InterfaceKind::Point);
    }
    Hookup_DF* MakeHookup_Point(DataFlow* c, int32_t id, HookupServer*) override {
        return MakeTweakHookup(tweaker, InterfaceKind::Point, c, id);
    }

  private:
    // The caller owns the returned list and must delete it. Null means that the list could not be
    // allocated or filled, and a partly filled one is freed here; a kind without tweaks gives an
    // empty list instead.
    InterfaceList* List(InterfaceKind kind) {
        auto* list = new (std::nothrow) InterfaceList;
        if (list != nullptr && !AppendTweakInterfaces(tweaker, kind, list)) {
            delete list;
            return nullptr;
        }
        if (list != nullptr) {
            // Puts the position back on the first record, so that a caller can start walking at
            // once.
            list->Rewind();
        }
        return list;
    }
};

// "name:id" of every record.
std::vector<std::string> Entries(InterfaceList* list) {
    std::vector<std::string> entries;
    // The list must not be null. Rewinding here makes the result independent of where the position
    // was left.
    for (list->Rewind(); !list->AtEnd(); list->Next()) {
        entries.push_back(std::string(list->Current()->name) + ":" +
                          std::to_string(list->Current()->id));
    }
    // This helper takes over the list, so each list can be passed to it once.
    delete list;
    return entries;
}

std::string Entry(const QM_Tweak* tweak) {
    return std::string(tweak->Name()) + ":" + std::to_string(tweak->Id());
}

using List = std::vector<std::string>;

TEST(TweakHookups, InterfaceListsGroupTheCarriedKindsInOrder) {
    TweakDocument doc;
    auto* map = doc.Add<QM_Tweak_Mapping>("Map");
    auto* count = doc.Add<QM_Tweak_Int>("Count");
    auto* filter = doc.Add<QM_Tweak_Sampling>("Filter");
    auto* depth = doc.Add<QM_Tweak_Bump>("Depth");
    auto* count2 = doc.Add<QM_Tweak_Int>("Count2");
    auto* size = doc.Add<QM_Tweak_Float>("Size");
    auto* tint = doc.Add<QM_Tweak_Color>("Tint");
    auto* mix = doc.Add<QM_Tweak_Percent>("Mix");
    // The order is by kind first and by place in the tweaker second: Map was added before Count,
    // yet both integer tweaks come first, then the mapping, then the sampling. In the same way the
    // float Size comes before the bump Depth, which was added earlier.
    EXPECT_EQ(Entries(doc.ListInterfaces_Int(nullptr)),
              (List{Entry(count), Entry(count2), Entry(map), Entry(filter)}));
    EXPECT_EQ(Entries(doc.ListInterfaces_Float(nullptr)), (List{Entry(size), Entry(depth)}));
    EXPECT_EQ(Entries(doc.ListInterfaces_Color(nullptr)), (List{Entry(tint)}));
    EXPECT_EQ(Entries(doc.ListInterfaces_Percent(nullptr)), (List{Entry(mix)}));
    EXPECT_EQ(Entries(doc.ListInterfaces_Bool(nullptr)), List{}) << "empty, but a list";
    EXPECT_EQ(Entries(doc.ListInterfaces_Point(nullptr)), List{});
}

TEST(TweakHookups, HookupOnlyForATweakTheKindCarries) {
    TweakDocument doc;
    auto* tint = doc.Add<QM_Tweak_Color>("Tint");
    auto* depth = doc.Add<QM_Tweak_Bump>("Depth");
    DFfloat holder;
    struct Case {
        const char* what;
        InterfaceKind kind;
        DataFlow* consumer;
        int32_t id;
    };
    // PeekNextId gives an id that has not been handed out yet, so no tweak in the document can
    // have it.
    const Case refused[] = {
        {"a colour tweak through the float kind", InterfaceKind::Float, &holder, tint->Id()},
        {"a missing tweak", InterfaceKind::Float, &holder, QM_Tweak::PeekNextId()},
        {"a built-in id", InterfaceKind::Float, &holder, 1},
        {"no consumer", InterfaceKind::Float, nullptr, depth->Id()},
        {"the point kind", InterfaceKind::Point, &holder, depth->Id()},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        // Calls the function directly and not through Link, so that the null result itself is
        // seen.
        EXPECT_EQ(MakeTweakHookup(doc.tweaker, c.kind, c.consumer, c.id), nullptr);
    }
    // A refused request must not leave a hookup behind on the document.
    EXPECT_EQ(doc.HookupCount(), 0);
    QM_Tweaker ownerless;
    EXPECT_EQ(MakeTweakHookup(ownerless, InterfaceKind::Float, &holder, depth->Id()), nullptr);

    // The float kind carries bump tweaks as well as float ones. Link returns 0 on success, and
    // this is the first hookup the document counts.
    EXPECT_EQ(holder.Link(&doc, depth->Id(), nullptr), 0) << "a bump tweak through float";
    EXPECT_EQ(doc.HookupCount(), 1);
}

// Every kind reads its tweak's value as it is now, without relinking.
TEST(TweakHookups, HoldersReadTheCurrentValue) {
    TweakDocument doc;
    auto* count = doc.Add<QM_Tweak_Int>("Count");
    auto* map = doc.Add<QM_Tweak_Mapping>("Map");
    auto* filter = doc.Add<QM_Tweak_Sampling>("Filter");
    auto* size = doc.Add<QM_Tweak_Float>("Size");
    auto* depth = doc.Add<QM_Tweak_Bump>("Depth");
    auto* on = doc.Add<QM_Tweak_Bool>("On");
    auto* label = doc.Add<QM_Tweak_String>("Label");
    auto* tint = doc.Add<QM_Tweak_Color>("Tint");
    auto* mix = doc.Add<QM_Tweak_Percent>("Mix");

    // Integer, mapping and sampling tweaks are all read through DFint, and float and bump tweaks
    // through DFfloat; the other kinds have a holder type each.
    DFint countIn, mapIn, filterIn;
    DFfloat sizeIn, depthIn;
    DFbool onIn;
    DFstring labelIn;
    DFcolor tintIn;
    // Its own value of 0.1 differs from the 0.75 set later, so a holder that ignored its link
    // would be noticed.
    DFpercent mixIn(0.1f);
    ASSERT_EQ(countIn.Link(&doc, count->Id(), nullptr), 0);
    ASSERT_EQ(mapIn.Link(&doc, map->Id(), nullptr), 0);
    ASSERT_EQ(filterIn.Link(&doc, filter->Id(), nullptr), 0);
    ASSERT_EQ(sizeIn.Link(&doc, size->Id(), nullptr), 0);
    ASSERT_EQ(depthIn.Link(&doc, depth->Id(), nullptr), 0);
    ASSERT_EQ(onIn.Link(&doc, on->Id(), nullptr), 0);
    ASSERT_EQ(labelIn.Link(&doc, label->Id(), nullptr), 0);
    ASSERT_EQ(tintIn.Link(&doc, tint->Id(), nullptr), 0);
    ASSERT_EQ(mixIn.Link(&doc, mix->Id(), nullptr), 0);
    // Before anything is set, the holders show the values of new tweaks: white for the colour, and
    // an empty string for a string tweak that has no text yet.
    EXPECT_EQ(tintIn.GetColor(), (ColorRGB{255, 255, 255}));
    EXPECT_EQ(labelIn.GetString(), "");

    // All values change after the links were made, so a hookup that had stored the value at link
    // time would fail the checks below.
    count->SetValue(-3);
    map->SetValue(4);
    filter->SetValue(2);
    size->SetValue(1.5f);
    depth->SetValue(-0.25f);
    on->SetValue(true);
    label->SetText("hello");
    tint->SetValue({10, 20, 30});
    mix->SetValue(0.75f);
    EXPECT_EQ(countIn.GetInt(), -3);
    EXPECT_EQ(mapIn.GetInt(), 4);
    EXPECT_EQ(filterIn.GetInt(), 2);
    EXPECT_FLOAT_EQ(sizeIn.GetFloat(), 1.5f);
    EXPECT_FLOAT_EQ(depthIn.GetFloat(), -0.25f);
    EXPECT_TRUE(onIn.GetBool());
    EXPECT_EQ(labelIn.GetString(), "hello");
    EXPECT_EQ(tintIn.GetColor(), (ColorRGB{10, 20, 30}));
    EXPECT_FLOAT_EQ(mixIn.GetPercent(), 0.75f);
}

// A colour tweak keeps the 0 to 1 form beside its value, so a plug-in's read
// through the hookup converts nothing; it follows every way the tweak is set.
TEST(TweakHookups, AColourTweakAnswersOnBothScales) {
    TweakDocument doc;
    auto* tint = doc.Add<QM_Tweak_Color>("Tint");
    DFcolor tintIn;
    ASSERT_EQ(tintIn.Link(&doc, tint->Id(), nullptr), 0);
    // Checks the holder's 0 to 255 colour, the holder's 0 to 1 colour and the tweak's own 0 to 1
    // colour together. The comparison is exact, so the form kept in the tweak has to equal what
    // ColorToUnit gives for the same colour.
    auto expectBoth = [&](const ColorRGB& color) {
        EXPECT_EQ(tintIn.GetColor(), color);
        EXPECT_EQ(tintIn.GetUnitColor(), ColorToUnit(color));
        EXPECT_EQ(tint->UnitValue(), ColorToUnit(color));
    };
    {
        SCOPED_TRACE("new");
        expectBoth(ColorRGB{255, 255, 255});
    }
    {
        SCOPED_TRACE("set");
        // These components are 0.2, 0.4 and 0.8 of 255, all different, so swapped channels would
        // show.
        tint->SetValue({51, 102, 204});
        expectBoth(ColorRGB{51, 102, 204});
    }
    {
        SCOPED_TRACE("read");
        std::istringstream line("    Tweak                : 12, 24, 48\n");
        // Reading from a stream is a second way to set the value and has to refresh the 0 to 1
        // form as well.
        EXPECT_EQ(tint->Read(line, StreamContext{}), 0);
        expectBoth(ColorRGB{12, 24, 48});
    }
    {
        SCOPED_TRACE("copied");
        auto copy = QM_Tweak::CopyTweak(*tint);
        ASSERT_NE(copy, nullptr);
        // No holder is linked to the copy, so its 0 to 1 form is checked on the tweak itself.
        EXPECT_EQ(TweakAs<QM_Tweak_Color>(copy.get())->UnitValue(), ColorToUnit({12, 24, 48}));
    }
}

TEST(TweakHookups, RemovingATweakUnlinksItsControls) {
    TweakDocument doc;
    auto* size = doc.Add<QM_Tweak_Float>("Size");
    auto* other = doc.Add<QM_Tweak_Float>("Other");
    size->SetValue(2.0f);
    other->SetValue(7.0f);
    // Each holder starts with a different value of its own, so the checks after the removal can
    // tell which value has come back.
    DFfloat first(0.5f), second(0.25f), third(0.125f);
    ASSERT_EQ(first.Link(&doc, size->Id(), nullptr), 0);
    ASSERT_EQ(second.Link(&doc, size->Id(), nullptr), 0);
    ASSERT_EQ(third.Link(&doc, other->Id(), nullptr), 0);
    EXPECT_FLOAT_EQ(first.GetFloat(), 2.0f);

    // Two of the three hookups belong to this tweak and must go with it, so the count falls from 3
    // to 1 while the link to the other tweak stays.
    doc.tweaker.Remove(size);
    EXPECT_FALSE(first.IsLinked());
    EXPECT_FALSE(second.IsLinked());
    EXPECT_FLOAT_EQ(first.GetFloat(), 0.5f) << "its own value shows again";
    EXPECT_FLOAT_EQ(second.GetFloat(), 0.25f);
    EXPECT_TRUE(third.IsLinked());
    EXPECT_FLOAT_EQ(third.GetFloat(), 7.0f);
    EXPECT_EQ(doc.HookupCount(), 1);

    // Clearing the tweaker has to release hookups just as removing a single tweak does.
    doc.tweaker.Clear();
    EXPECT_FALSE(third.IsLinked());
    EXPECT_EQ(doc.HookupCount(), 0);
}

// A document deletes its tweaker before its own hookups: the tweak hookups
// must go with their tweaks, or the holders would read freed tweaks.
TEST(TweakHookups, DeletingTheTweakerUnlinksItsControls) {
    // Holds the tweaker by pointer and not as a member, so that the test can destroy the tweaker
    // while the server that keeps the hookups is still alive.
    class Owner : public HookupServer {
      public:
        Hookup_DF* MakeHookup_Float(DataFlow* c, int32_t id, HookupServer*) override {
            return tweaker != nullptr ? MakeTweakHookup(*tweaker, InterfaceKind::Float, c, id)
                                      : nullptr;
        }
        QM_Tweaker* tweaker = nullptr;
    };
    Owner owner;
    auto tweaker = std::make_unique<QM_Tweaker>();
    tweaker->SetOwner(&owner);
    owner.tweaker = tweaker.get();
    auto size = QM_Tweak::CreateTweak("Size", kValueFloat);
    TweakAs<QM_Tweak_Float>(size.get())->SetValue(3.0f);
    // Read before the move into the tweaker, after which the smart pointer is empty.
    const int32_t id = size->Id();
    ASSERT_TRUE(tweaker->Insert(std::move(size), nullptr));
    DFfloat holder(0.5f);
    ASSERT_EQ(holder.Link(&owner, id, nullptr), 0);
    EXPECT_FLOAT_EQ(holder.GetFloat(), 3.0f);

    // Cleared before the tweaker is destroyed, so that a request for a hookup would get null and
    // not reach a deleted tweaker.
    owner.tweaker = nullptr;
    tweaker.reset();
    EXPECT_EQ(owner.HookupCount(), 0);
    EXPECT_FALSE(holder.IsLinked());
    EXPECT_FLOAT_EQ(holder.GetFloat(), 0.5f);
}

TEST(TweakHookups, RemoveUnusedKeepsTweaksThatAreRead) {
    TweakDocument doc;
    // Unused tweaks stand on both sides of the used one, so the removal has to carry on past a
    // tweak that it keeps.
    doc.Add<QM_Tweak_Float>("Unused");
    auto* used = doc.Add<QM_Tweak_Color>("Used");
    doc.Add<QM_Tweak_Int>("AlsoUnused");
    DFcolor holder;
    ASSERT_EQ(holder.Link(&doc, used->Id(), nullptr), 0);
    doc.tweaker.RemoveUnused();
    ASSERT_EQ(doc.tweaker.Count(), 1);
    EXPECT_EQ(doc.tweaker.First(), used);
    EXPECT_TRUE(holder.IsLinked());
}

// A node with one linkable colour control and one plain number.
class ControlNode : public ZephNode {
  public:
    ControlNode() : ZephNode(KVE_COLOR, kSourceTexture) {}
    DFcolor color;
    int32_t plain = 0;

    // Adds both entries to the caller's description and returns it. If an entry cannot be added,
    // the description is deleted and null is returned, so a caller must go on with the result and
    // not with the pointer it passed in.
    ControlDescription* DescribeControls(ControlDescription* description) override {
        ControlDescriptionEntry linkable;
        linkable.name = "Color";
        // The same member also takes the address of a plain number, so it does not record the
        // type. The cast stores the address of the DataFlow base, which is what code that treats
        // the handle as a DataFlow needs.
        linkable.handle = static_cast<DataFlow*>(&color);
        linkable.kind = kValueColor;
        linkable.linkable = true;
        ControlDescriptionEntry number;
        number.name = "Number";
        number.handle = &plain;
        number.kind = kValueInteger;
        if (!description->AddEntry(linkable) || !description->AddEntry(number)) {
            delete description;
            return nullptr;
        }
        return description;
    }
};

TEST(TweakHookups, IsUsedByLooksAtTheNodesControls) {
    TweakDocument doc;
    auto* tint = doc.Add<QM_Tweak_Color>("Tint");
    auto* shade = doc.Add<QM_Tweak_Color>("Shade");
    ControlNode node;
    DFcolor elsewhere;
    // Gives the second tweak a reader outside the node, which separates being read anywhere from
    // being read by this node.
    ASSERT_EQ(elsewhere.Link(&doc, shade->Id(), nullptr), 0);
    EXPECT_FALSE(doc.tweaker.IsUsedBy(&node, tint));
    ASSERT_EQ(node.color.Link(&doc, tint->Id(), node.LinkContext()), 0);
    EXPECT_TRUE(doc.tweaker.IsUsedBy(&node, tint));
    EXPECT_FALSE(doc.tweaker.IsUsedBy(&node, shade)) << "read, but not by this node";
    // The answer follows the present link: once the control is unlinked, the tweak no longer
    // counts as used by the node.
    node.color.Unlink();
    EXPECT_FALSE(doc.tweaker.IsUsedBy(&node, tint));
    EXPECT_FALSE(doc.tweaker.IsUsedBy(nullptr, tint));
}

}  // namespace
