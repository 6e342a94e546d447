/*
 * Checks what a document offers other nodes to read, one list per value kind, and how a reader
 * stays tied to it. A test picks an interface by id or name, links a holder to it with the reading
 * node as context, then changes the sample, the trigger bank or the tweak and reads the same
 * holder again. Link answers 0 when it took and 1 when the id is not on offer for that kind, while
 * LinkByName yields the id it linked.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "document/torvelle.h"
#include "model/dataflow.h"
#include "model/hookups.h"
#include "model/interface_description.h"
#include "shader/basic_shader.h"
#include "tests/document/document_nodes.h"
#include "tweaks/tweak_classes.h"

namespace {

using quintrel_test::AddTweak;
using quintrel_test::LinkByName;

// Equality covers id and name, so comparing two vectors of these checks order, ids and names at
// once.
struct Listed {
    int32_t id;
    std::string name;
    friend bool operator==(const Listed&, const Listed&) = default;
};

// Takes ownership of the list. Null and an empty list both come back as an empty vector, so a test
// that must tell them apart has to look at the pointer itself.
std::vector<Listed> Entries(InterfaceList* raw) {
    std::unique_ptr<InterfaceList> list(raw);
    std::vector<Listed> entries;
    if (list == nullptr) {
        return entries;
    }
    // The names are copied into strings because the list is destroyed on return.
    for (list->Rewind(); !list->AtEnd(); list->Next()) {
        entries.push_back(Listed{list->Current()->id, list->Current()->name});
    }
    return entries;
}

// A node to own the holders that the tests link.
class Holders : public Tc_BasicShader {};

// Ids count per kind: 0 is XGrids among the integers but Current_Frame among the floats, so an id
// means something only together with its kind.
TEST(TorvelleInterfaces, NewDocumentListsItsBuiltInsPerKind) {
    Torvelle document;
    EXPECT_EQ(document.Type(), KVE_NONE);
    EXPECT_EQ(document.Source(), kSourceDocument);
    using List = std::vector<Listed>;
    EXPECT_EQ(Entries(document.ListInterfaces_Int(nullptr)), (List{{0, "XGrids"}, {1, "YGrids"}}));
    EXPECT_EQ(Entries(document.ListInterfaces_Float(nullptr)),
              (List{{0, "Current_Frame"}, {1, "Sample_Size"}}));
    EXPECT_EQ(Entries(document.ListInterfaces_Color(nullptr)),
              (List{{0, "Background_A"}, {1, "Background_B"}}));
    EXPECT_EQ(Entries(document.ListInterfaces_Point(nullptr)),
              (List{{0, "World_Point"}, {1, "Camera_Point"}}));
    EXPECT_EQ(Entries(document.ListInterfaces_Vector(nullptr)), (List{{0, "Incident_Vec"}}));
    std::unique_ptr<InterfaceList> booleans(document.ListInterfaces_Bool(nullptr));
    ASSERT_NE(booleans, nullptr) << "an empty list, not none";
    EXPECT_EQ(booleans->Count(), 0);

    const List percents = Entries(document.ListInterfaces_Percent(nullptr));
    // Triggers take ids 0 to 31 and the camera distance follows as 32, which makes 33. The
    // assertion has to stop the test on a shorter list, before the indexing below.
    ASSERT_EQ(percents.size(), 33u);
    EXPECT_EQ(percents[0], (Listed{0, "Trigger_0"}));
    EXPECT_EQ(percents[31], (Listed{31, "Trigger_31"}));
    EXPECT_EQ(percents[32], (Listed{32, "Camera_Distance_P"}));
}

TEST(TorvelleInterfaces, TweaksFollowTheBuiltInsGroupedByKind) {
    Torvelle document;
    // Map is added before Count and Depth before Size, yet both are expected after them: the lists
    // group by tweak type, not by order of creation.
    QM_Tweak* mapping = AddTweak<QM_Tweak_Mapping>(document, "Map");
    QM_Tweak* whole = AddTweak<QM_Tweak_Int>(document, "Count");
    QM_Tweak* bump = AddTweak<QM_Tweak_Bump>(document, "Depth");
    QM_Tweak* number = AddTweak<QM_Tweak_Float>(document, "Size");
    QM_Tweak* percent = AddTweak<QM_Tweak_Percent>(document, "Shine");
    using List = std::vector<Listed>;
    EXPECT_EQ(Entries(document.ListInterfaces_Int(nullptr)),
              (List{{0, "XGrids"}, {1, "YGrids"}, {whole->Id(), "Count"}, {mapping->Id(), "Map"}}));
    EXPECT_EQ(Entries(document.ListInterfaces_Float(nullptr)), (List{{0, "Current_Frame"},
                                                                     {1, "Sample_Size"},
                                                                     {number->Id(), "Size"},
                                                                     {bump->Id(), "Depth"}}));
    EXPECT_EQ(Entries(document.ListInterfaces_Percent(nullptr)).back(),
              (Listed{percent->Id(), "Shine"}));

    // A bump tweak through the float kind; a float tweak is no percent.
    Holders node;
    EXPECT_EQ(node.refraction.Link(&document, bump->Id(), node.LinkContext()), 0);
    EXPECT_EQ(node.alpha.Link(&document, number->Id(), node.LinkContext()), 1);
    EXPECT_FALSE(node.alpha.IsLinked());
}

TEST(TorvelleInterfaces, BuiltInValuesAreReadLive) {
    Torvelle document;
    Holders node;
    DFint grids;
    DFfloat frame;
    DFpercent distance;
    ASSERT_EQ(grids.Link(&document, 1, node.LinkContext()), 0);
    EXPECT_EQ(grids.GetInt(), 1) << "YGrids of a new document";
    ASSERT_EQ(frame.Link(&document, 0, node.LinkContext()), 0);
    EXPECT_EQ(frame.GetFloat(), 0.0f) << "Current_Frame of a new sample, without a trigger bank";
    ASSERT_EQ(distance.Link(&document, Torvelle::kCameraDistanceId, node.LinkContext()), 0);

    // Binding joins the node's own worldPoint, background, sampleSize and incidentVector holders
    // to the document, which is why none of them is linked by hand here.
    ASSERT_EQ(node.BindDocument(&document), 0);
    EXPECT_EQ(node.worldPoint.GetPoint(), (Vec3{0, 0, 0}));
    EXPECT_EQ(node.backgroundA.GetColor(), (ColorRGB{50, 50, 50}));
    EXPECT_EQ(node.backgroundB.GetColor(), (ColorRGB{100, 100, 100}));

    // The per-sample values are those of the consuming node's sample.
    SampleRecord& sample = node.CurrentSample();
    // The holders are linked already, so the reads below pass only if the value is fetched at each
    // read and not kept from the time of linking.
    sample.sampleSize = 0.25f;
    sample.cameraDistance = 0.6f;
    sample.incident = Vec3{0, 1, 0};
    sample.frame = 42.0f;
    EXPECT_EQ(node.sampleSize.GetFloat(), 0.25f);
    EXPECT_EQ(node.incidentVector.GetVector(), (Vec3{0, 1, 0}));
    // This holder is no member of the node; it sees the node's sample because it was linked with
    // that node's context.
    EXPECT_EQ(distance.GetPercent(), 0.6f);
    EXPECT_EQ(frame.GetFloat(), 42.0f);
    document.SetTriggerBank(std::make_unique<QM_TriggerBank>());
    EXPECT_EQ(frame.GetFloat(), 42.0f) << "the bank holds no frame";

    // A holder whose context is no texture node has no sample of its own.
    DFvec3 unsampled;
    ASSERT_EQ(unsampled.Link(&document, 0, nullptr), 0);
    EXPECT_EQ(unsampled.GetVector(), (Vec3{0, 0, 1})) << "a new record's";

    // Ids the document does not offer.
    DFpoint point;
    // Points and colours have built-ins 0 and 1, so 2 is the first id past the end, as 33 is for
    // the percents.
    EXPECT_EQ(point.Link(&document, 2, node.LinkContext()), 1);
    DFcolor color;
    EXPECT_EQ(color.Link(&document, 2, node.LinkContext()), 1);
    EXPECT_EQ(distance.Link(&document, 33, node.LinkContext()), 1);
}

// A trigger ramps by the frame of the sample of the node that reads it, so
// each consumer has a hookup of its own, tied to that sample.
TEST(TorvelleInterfaces, TriggerHookupsRampByTheirConsumersFrame) {
    Torvelle document;
    Holders first;
    Holders second;
    EXPECT_EQ(LinkByName(first.glossiness, first, document, "Trigger_3"), 3);
    EXPECT_EQ(LinkByName(second.alpha, second, document, "Trigger_3"), 3);
    EXPECT_NE(first.glossiness.LinkHookup(), second.alpha.LinkHookup());
    // Trigger n sets bit n, here 8 for trigger 3. Two readers of one trigger still give a single
    // bit.
    EXPECT_EQ(document.TriggerMask(), 1u << 3);
    EXPECT_EQ(first.glossiness.GetPercent(), 0.0f) << "no bank yet";

    auto bank = std::make_unique<QM_TriggerBank>();
    // Ramps from 0 to 1 over frames 10 to 20. Frame 15 gives (15 - 10) / 10 = 0.5, frame 12.5
    // gives 0.25, and frame 30 lies past the end and stays at 1.
    bank->SetTrigger(3, QM_Trigger{10, 20, 0.0f, 1.0f});
    document.SetTriggerBank(std::move(bank));
    first.CurrentSample().frame = 15.0f;
    second.CurrentSample().frame = 30.0f;
    EXPECT_FLOAT_EQ(first.glossiness.GetPercent(), 0.5f);
    EXPECT_FLOAT_EQ(second.alpha.GetPercent(), 1.0f);
    first.CurrentSample().frame = 12.5f;
    EXPECT_FLOAT_EQ(first.glossiness.GetPercent(), 0.25f);

    const int32_t hookups = document.HookupCount();
    // Unlinking drops this holder's hookup alone; the other reader of trigger 3 keeps its own and
    // its value.
    first.glossiness.Unlink();
    EXPECT_EQ(document.HookupCount(), hookups - 1);
    EXPECT_TRUE(second.alpha.IsLinked());
    EXPECT_FLOAT_EQ(second.alpha.GetPercent(), 1.0f);
    EXPECT_EQ(LinkByName(first.glossiness, first, document, "Trigger_31"), 31);
    // Bit 3 is still set, as the second node goes on reading trigger 3.
    EXPECT_EQ(document.TriggerMask(), (1u << 3) | (1u << 31));

    // A holder read at another node's sample goes unlinked with that node.
    DFpercent outliving;
    {
        // The inner scope destroys this node while the holder linked in its context lives on.
        Holders brief;
        ASSERT_EQ(outliving.Link(&document, 3, brief.LinkContext()), 0);
        brief.CurrentSample().frame = 20.0f;
        EXPECT_FLOAT_EQ(outliving.GetPercent(), 1.0f);
    }
    EXPECT_FALSE(outliving.IsLinked());
}

TEST(TorvelleInterfaces, TweakHookupsReadTheTweakAndGoWithIt) {
    Torvelle document;
    auto* tint = AddTweak<QM_Tweak_Color>(document, "Tint");
    Holders node;
    ASSERT_EQ(LinkByName(node.environment, node, document, "Tint"), tint->Id());
    EXPECT_EQ(node.environment.GetColor(), (ColorRGB{255, 255, 255}));
    // No new link follows, so the next read shows that the hookup looks at the tweak itself and
    // not at a copy of its colour.
    tint->SetValue(ColorRGB{1, 2, 3});
    EXPECT_EQ(node.environment.GetColor(), (ColorRGB{1, 2, 3}));
    document.Tweaker().Remove(tint);
    EXPECT_FALSE(node.environment.IsLinked());
    EXPECT_EQ(node.environment.GetColor(), (ColorRGB{180, 180, 240})) << "its own value again";
}

}  // namespace
