/*
 * Builds texture nodes from plug-in component libraries loaded by the registry fixture and checks
 * them from the outside: attaching controls, describing, reading and writing, cloning, linking and
 * evaluating. A typical test writes values straight into a node's controls, picks through the
 * "Probe" control what the plug-in should answer, evaluates at a sample record and compares the
 * result. The plug-in works with colours from 0 to 1 while the node holds them from 0 to 255, so
 * many expected values are a number divided or multiplied by 255. Messages gather in capture_, and
 * taking them empties it, so the order of evaluations and takes matters. Nodes hold their library
 * in use and have to be destroyed before the registry is torn down.
 */
#include "components/dynamic_texture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "components/callbacks.h"
#include "components/component_control.h"
#include "components/spline_value.h"
#include "fileformat/message_list.h"
#include "model/control_description.h"
#include "model/dataflow.h"
#include "model/interface_description.h"
#include "model/node_map.h"
#include "model/node_table.h"
#include "tests/components/component_test_support.h"
#include "tests/support/link_by_name.h"

namespace {

// What the probe's "Everything" component answers, by its "Probe" control.
enum Probe : int32_t {
    // The number itself is what reaches the plug-in, as a plain integer in the "Probe" control, so
    // a value changed here without the plug-in selects a different answer.
    kProbeColor = 0,
    kProbeInput = 1,
    kProbeScale = 3,
    kProbeSpline = 9,
    kProbeFrame = 10,
    kProbeIncident = 12,
    kProbeGrids = 14,
    kProbeInputLinked = 15,
    kProbeUpdates = 16,
    kProbeCopies = 17,
    kProbeTint = 18,
};

// A file that can't be opened gives an empty string rather than an error. Callers then get
// find('\n') + 1 == 0, which is still a valid substr start, and the failure shows up later in
// their own comparisons.
std::string ReadFixture(const std::string& name) {
    std::ifstream file(std::string(QUINTREL_TEST_DATA_DIR) + "/components/" + name);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Owns the nodes that Make creates; tests work with raw pointers into nodes_, which stay valid as
// more nodes are added because the vector moves just the owning pointers.
class DynamicTextureTest : public RegistryTest {
  protected:
    void SetUp() override {
        RegistryTest::SetUp();
        LoadCase("working");
        // Drops whatever loading the library reported, so a test's first Take sees just the
        // messages of its own actions.
        capture_.Clear();
    }
    // The nodes must go before the registry unloads their library.
    void TearDown() override {
        nodes_.clear();
        RegistryTest::TearDown();
    }

    // The node is stored before the cast, so one of an unexpected class is still owned and
    // destroyed in TearDown. The check doesn't end the test: on failure the caller gets null.
    T_DynamicTexture* Make(const char* component, int32_t kind) {
        nodes_.push_back(Create("Test_Probe", component, kind));
        auto* node = dynamic_cast<T_DynamicTexture*>(nodes_.back().get());
        EXPECT_NE(node, nullptr) << component;
        return node;
    }

    // The control has to exist, since the result is a reference. Changes made through it go
    // directly into the node's data, without the ControlsChanged call that would tell the plug-in.
    static ComponentControl& Control(T_DynamicTexture* node, const char* name) {
        ComponentControl* control = node->FindControl(std::string(name));
        EXPECT_NE(control, nullptr) << name;
        return *control;
    }

    // Takes effect at the next evaluation; a test can switch probes on one node between two
    // evaluations.
    static void SetProbe(T_DynamicTexture* node, int32_t probe) {
        Control(node, "Probe").plain->integer = probe;
    }

    std::vector<std::unique_ptr<ZephNode>> nodes_;
    SampleRecord sample_;
};

TEST_F(DynamicTextureTest, OutputsFollowTheNodeType) {
    T_DynamicTexture* color = Make("Constant", KVE_COLOR);
    static_cast<DFcolor*>(Control(color, "Color").holder.get())
        ->SetColor(ColorRGB{51.0f, 102.0f, 255.0f});
    const ColorRGB result = color->EvaluateColor(&sample_);
    EXPECT_FLOAT_EQ(result.red, 51.0f);
    EXPECT_FLOAT_EQ(result.green, 102.0f);
    EXPECT_FLOAT_EQ(result.blue, 255.0f);

    // The percent comes from the red channel alone: 127.5 / 255 = 0.5. An average over the three
    // channels would give 42.5 / 255, about 0.17, so the zeros in green and blue tell the two
    // apart.
    T_DynamicTexture* percent = Make("Constant", KVE_PERCENT);
    static_cast<DFcolor*>(Control(percent, "Color").holder.get())
        ->SetColor(ColorRGB{127.5f, 0.0f, 0.0f});
    EXPECT_FLOAT_EQ(percent->EvaluatePercent(&sample_), 0.5f);
    EXPECT_FLOAT_EQ(percent->EvaluateBump(&sample_), 0.5f);

    struct Offer {
        T_DynamicTexture* node;
        InterfaceKind kind;
        bool offered;
    };
    // A null list means the node offers nothing of that kind. Each node is asked for its own kind
    // and for kinds it must not offer, since a wrong offer would let a user make a link the node
    // can't serve.
    for (const Offer& offer :
         {Offer{color, InterfaceKind::Color, true}, Offer{color, InterfaceKind::Percent, false},
          Offer{percent, InterfaceKind::Percent, true}, Offer{percent, InterfaceKind::Color, false},
          Offer{percent, InterfaceKind::Float, false},
          Offer{percent, InterfaceKind::Point, false}}) {
        SCOPED_TRACE(static_cast<int>(offer.kind));
        std::unique_ptr<InterfaceList> list(
            ListInterfacesOfKind(offer.node, offer.kind, percent->LinkContext()));
        EXPECT_EQ(list != nullptr, offer.offered);
    }
}

TEST_F(DynamicTextureTest, TheSampleRecordReachesThePlugInThroughTheTransform) {
    T_DynamicTexture* node = Make("Everything", KVE_COLOR);
    SetProbe(node, kProbeSpline);
    SplineValue* spline = node->Spline();
    ASSERT_NE(spline, nullptr);
    // The points (0, 0) and (10, 1) make the curve y = x / 10, so the answer reveals the x at
    // which the plug-in read it: 0.5 stands for x = 5. Without the transform x would stay 1 and
    // the answer would be 0.1.
    for (float x : {0.0f, 10.0f}) {
        SplinePoint point;
        point.x = x;
        point.y = x / 10.0f;
        ASSERT_TRUE(spline->AddPoint(&point));
    }
    Transform shift;
    QMTexture::ApplyTranslation(&shift, 4.0f, 0.0f, 0.0f);
    node->SetTransform(shift);
    sample_.point = Vec3{1.0f, 0.0f, 0.0f};
    // The spline is read at the texture point's x: 1 + 4.
    EXPECT_NEAR(node->EvaluateColor(&sample_).red, 0.5f * 255.0f, 1e-3f);
}

TEST_F(DynamicTextureTest, AttachRefusesBadNamesAndLayoutIds) {
    T_DynamicTexture* node = Make("Attach_Errors", KVE_COLOR);
    // The underscores of the library's class and component names show as spaces here, and two
    // spaces follow "Component"; the comparison is exact.
    const std::string source = "Component  Test Probe - Attach Errors (color)";
    EXPECT_EQ(node->MessageSource(), source);
    // The component attaches its controls while it is being created, so these messages already
    // exist when Make returns. They are expected in the order of the attempts.
    EXPECT_EQ(capture_.Take(),
              (std::vector<CapturedMessage>{
                  {nullptr, 0, source, "Attempt to attach a control with a NULL control name"},
                  {nullptr, 0, source, "Duplicate control name - \"Two_Words\""},
                  {nullptr, 0, source, "Duplicate layout ID - 3"},
              }));
    // A refused control leaves nothing behind: the null name, the second "Two_Words" and the
    // control with the repeated layout ID are absent, while the accepted ones remain in order.
    std::vector<std::string> names;
    for (const auto& control : node->Controls()) {
        names.push_back(control->name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Two_Words", "Free_A", "Free_B"}));
}

TEST_F(DynamicTextureTest, RolesAndTheDescription) {
    T_DynamicTexture* node = Make("Everything", KVE_COLOR);
    // Both names lead to the same control, so the handles must be equal, not just the values.
    EXPECT_EQ(Control(node, "B-Spline").handle, Control(node, "Curve").handle);

    std::unique_ptr<ControlDescription> description(node->DescribeControls(nullptr));
    ASSERT_NE(description, nullptr);
    EXPECT_EQ(description->Name(), "Everything");
    const auto& entries = description->Entries();
    // The transform takes entry 0 of a texture's description, which shifts the controls by one:
    // control i is entry i + 1. The fixed indices below count from there, so a control added to
    // the component ahead of them moves them.
    ASSERT_EQ(entries.size(), node->Controls().size() + 1);
    EXPECT_EQ(entries[0].name, "Transform ");
    EXPECT_EQ(entries[1].name, "Input");
    EXPECT_EQ(entries[2].name, "Base_Color");
    const ControlDescriptionEntry& scale = entries[5];
    EXPECT_EQ(scale.name, "Scale");
    EXPECT_EQ(scale.minimum, -2.0f);
    EXPECT_EQ(scale.maximum, 2.0f);
    EXPECT_EQ(entries[6].name, "Count");
    EXPECT_EQ(entries[6].maximum, 8.0f);
    // Starts disabled; ControlsChangedReachesThePlugIn relies on the same index 13 to see it
    // enabled later.
    const ControlDescriptionEntry& hidden = entries[13];
    EXPECT_EQ(hidden.name, "Hidden");
    EXPECT_FALSE(hidden.enabled);
    EXPECT_EQ(hidden.flags, 128u);

    // Only the texture among these three components has a transform to list. For the others the
    // first entry is already a control, so front() needs them to have at least one.
    struct Role {
        const char* component;
        int32_t source;
        bool transformListed;
    };
    for (const Role& role :
         {Role{"Constant", kSourceTexture, true}, Role{"Generator", kSourceGenerator, false},
          Role{"Trigger", kSourceTrigger, false}}) {
        SCOPED_TRACE(role.component);
        T_DynamicTexture* made = Make(role.component, KVE_COLOR);
        EXPECT_EQ(made->Source(), role.source);
        std::unique_ptr<ControlDescription> listed(made->DescribeControls(nullptr));
        ASSERT_NE(listed, nullptr);
        EXPECT_EQ(listed->Entries().front().name == "Transform ", role.transformListed);
    }
}

// The plug-in answers a change through the setters and may enable controls;
// the description then shows the new enabled flags.
TEST_F(DynamicTextureTest, ControlsChangedReachesThePlugIn) {
    T_DynamicTexture* node = Make("Everything", KVE_COLOR);
    std::unique_ptr<ControlDescription> description(node->DescribeControls(nullptr));
    // ControlsChanged takes an index into the description, not into Controls(), and the two differ
    // by the transform entry. Searching by name avoids relying on the offset; -1 remains if the
    // name is missing.
    int32_t apply = -1;
    for (int32_t i = 0; i < description->EntryCount(); ++i) {
        if (description->Entry(i)->name == "Apply") {
            apply = i;
        }
    }
    ASSERT_GE(apply, 0);
    // The label makes the trip both ways: the plug-in reads it and sends it back as a message,
    // then overwrites it with "applied". The two checks below cover one direction each.
    Control(node, "Label").plain->text = "from the test";
    Control(node, "Apply").plain->truth = 1;
    EXPECT_EQ(node->ControlsChanged(description.get(), apply), 0);

    EXPECT_EQ(capture_.Take(),
              (std::vector<CapturedMessage>{
                  {nullptr, 3, "Component  Test Probe - Everything (color)", "from the test"}}));
    EXPECT_EQ(Control(node, "Label").plain->text, "applied");
    // The description was made before the change, so this shows that the call updates the object
    // it is given and no new description is needed.
    EXPECT_TRUE(description->Entries()[13].enabled);  // "Hidden"
    SetProbe(node, kProbeUpdates);
    // The plug-in's answer of 1 becomes 255 on the node's scale.
    EXPECT_FLOAT_EQ(node->EvaluateColor(&sample_).red, 255.0f);
}

TEST_F(DynamicTextureTest, ANodeReadsWritesAndReadsBackTheSameText) {
    T_DynamicTexture* node = Make("Everything", KVE_COLOR);
    T_DynamicTexture* producer = Make("Constant", KVE_PERCENT);
    // Files refer to nodes by number, and the table turns those numbers into nodes. The producer
    // has to be entered as 2 in this table and in againTable, or the links and the written text
    // would differ.
    NodeTable table;
    table.Append(node, 1, 0);
    table.Append(producer, 2, 1);
    const std::string fixture = ReadFixture("everything_color.tdf");
    // The fixture starts with the node line, which the document reads.
    const size_t entry = fixture.find('\n') + 1;

    // A line for a following node is added after the entry. Read has to stop at its own closing
    // brace and leave that line whole in the stream, or the document reader would lose the next
    // node.
    std::istringstream in(fixture.substr(entry) + "    Shader 2 : Torvelle_Shader Color\n");
    EXPECT_EQ(node->Read(in, &table), 0);
    // The next entry stays for the document reader.
    std::string next;
    std::getline(in, next);
    EXPECT_EQ(next, "    Shader 2 : Torvelle_Shader Color");

    EXPECT_EQ(Control(node, "Scale").plain->number, -1.25f);
    EXPECT_TRUE(Control(node, "Input").holder->IsLinked());
    EXPECT_EQ(node->Spline()->Count(), 2);
    EXPECT_EQ(Control(node, "Hidden").plain->number, 0.0f);  // not in files
    EXPECT_EQ(node->LayoutColumn(), 0);

    // Write produces the node line too, although Read doesn't consume it, so the output is
    // compared with the whole fixture and the second reading below must again start at entry.
    std::ostringstream out;
    EXPECT_EQ(node->Write(out, &table), 0);
    EXPECT_EQ(out.str(), fixture);

    // A fresh node read from the written text must write the same text again. This catches a value
    // that is written but not restored on reading.
    T_DynamicTexture* again = Make("Everything", KVE_COLOR);
    NodeTable againTable;
    againTable.Append(again, 1, 0);
    againTable.Append(producer, 2, 1);
    std::istringstream reread(out.str().substr(entry));
    EXPECT_EQ(again->Read(reread, &againTable), 0);
    std::ostringstream second;
    again->Write(second, &againTable);
    EXPECT_EQ(second.str(), out.str());
}

TEST_F(DynamicTextureTest, ReadingSkipsControlsTheComponentNoLongerHas) {
    T_DynamicTexture* node = Make("Constant", KVE_COLOR);
    // "Retired" stands before "Color" on purpose of the check: skipping the unknown line must not
    // disturb the reading of the known control after it.
    std::istringstream in(
        "    {\n"
        "        ZephData: 0, 0, 250\n"
        "        Transform:\n"
        "            Trans_0              : 1, 0, 0, 0\n"
        "            Trans_1              : 0, 1, 0, 0\n"
        "            Trans_2              : 0, 0, 1, 0\n"
        "        Common:\n"
        "            Retired              : 12\n"
        "            Color                : 10, 20, 30\n"
        "    }\n");
    // Counted after Make and right before Read, so that just the messages of the reading could
    // change it.
    const uint64_t held = MessageList::Shared()->HeldCount();
    NodeTable table;
    EXPECT_EQ(node->Read(in, &table), 0);
    EXPECT_EQ(static_cast<DFcolor*>(Control(node, "Color").holder.get())->GetColor(),
              (ColorRGB{10.0f, 20.0f, 30.0f}));
    // Nothing was reported.
    EXPECT_EQ(MessageList::Shared()->HeldCount(), held);
}

TEST_F(DynamicTextureTest, CloningConvertsBetweenOutputKinds) {
    T_DynamicTexture* color = Make("Everything", KVE_COLOR);
    // The conversion to a percent takes the largest channel. "Tint" becomes 204 / 255 = 0.8 and
    // "Base_Color", which the percent node's "Input" is tied to, becomes 153 / 255 = 0.6. Averages
    // would give about 0.47 and 0.2.
    static_cast<DFcolor*>(Control(color, "Tint").holder.get())
        ->SetColor(ColorRGB{51.0f, 204.0f, 102.0f});
    static_cast<DFcolor*>(Control(color, "Base_Color").holder.get())
        ->SetColor(ColorRGB{0.0f, 0.0f, 153.0f});
    // A plain number has no output kind to follow, so the clone must carry 1.5 over unscaled.
    Control(color, "Scale").plain->number = 1.5f;

    NodeMap map;
    ASSERT_EQ(color->Clone(&map, KVE_PERCENT, 1, 0), 0);
    // A copy of another type is filed under kConverted, one of the same type under kSameKind. The
    // map hands out a bare pointer and the test takes ownership; being local, the copy is
    // destroyed before TearDown unloads the library.
    std::unique_ptr<ZephNode> made(dynamic_cast<ZephNode*>(map.Peek(NodeMap::kConverted, color)));
    auto* percent = dynamic_cast<T_DynamicTexture*>(made.get());
    ASSERT_NE(percent, nullptr);
    EXPECT_EQ(percent->Type(), KVE_PERCENT);
    // A control that follows the output kind takes its own colour's value...
    SetProbe(percent, kProbeTint);
    EXPECT_FLOAT_EQ(percent->EvaluatePercent(&sample_), 0.8f);
    // ... and one without a match takes the control it is tied to.
    SetProbe(percent, kProbeInput);
    EXPECT_FLOAT_EQ(percent->EvaluatePercent(&sample_), 0.6f);
    SetProbe(percent, kProbeScale);
    EXPECT_FLOAT_EQ(percent->EvaluatePercent(&sample_), 1.5f);
    SetProbe(percent, kProbeCopies);
    EXPECT_FLOAT_EQ(percent->EvaluatePercent(&sample_), 1.0f);
}

TEST_F(DynamicTextureTest, ACloneToATypeTheComponentRefusesIsReported) {
    T_DynamicTexture* color = Make("Constant", KVE_COLOR);
    NodeMap map;
    EXPECT_NE(color->Clone(&map, KVE_BUMP, 1, 0), 0);
    // A refused clone must leave no half-made pair in the map, since callers look their copies up
    // there.
    EXPECT_TRUE(map.Pairs(NodeMap::kConverted).empty());
    EXPECT_EQ(capture_.Take(),
              (std::vector<CapturedMessage>{{nullptr, 1, "Component  Test Probe - Constant (color)",
                                             "Attempt to clone to an unsupported type"}}));
    // Just the original still uses the library. A higher count would mean the failed attempt kept
    // a hold on it.
    EXPECT_EQ(Library("working", "test_probe.dll")->UseCount(), 1);
}

// The copies that cloning consumer made of itself and of producer, owned
// here; copy is the consumer's copy, or none when a copy is missing.
struct ClonedPair {
    // Members are destroyed in reverse order, so the consumer's copy goes before the producer's
    // copy it is linked to. Swapping the two changes that.
    std::unique_ptr<ZephNode> producer;
    std::unique_ptr<ZephNode> consumer;
    T_DynamicTexture* copy = nullptr;
};

// Both copies are looked up under kSameKind, even for a percent or bump producer cloned with
// KVE_COLOR: the type applies to the node being cloned, and a producer taken along keeps its own.
// Both lookups happen before the map goes out of scope, and the returned pair owns the results.
ClonedPair CloneWithProducer(T_DynamicTexture* consumer, T_DynamicTexture* producer) {
    NodeMap map;
    EXPECT_EQ(consumer->Clone(&map, KVE_COLOR, 0, 0), 0);
    ClonedPair cloned;
    cloned.producer.reset(dynamic_cast<ZephNode*>(map.Peek(NodeMap::kSameKind, producer)));
    cloned.consumer.reset(dynamic_cast<ZephNode*>(map.Peek(NodeMap::kSameKind, consumer)));
    if (cloned.producer != nullptr) {
        cloned.copy = dynamic_cast<T_DynamicTexture*>(cloned.consumer.get());
    }
    return cloned;
}

// A clone takes the linked producer along and links its copy.
TEST_F(DynamicTextureTest, ACloneLinksTheCopyOfItsProducer) {
    T_DynamicTexture* consumer = Make("Everything", KVE_COLOR);
    T_DynamicTexture* producer = Make("Constant", KVE_PERCENT);
    DataFlow* input = Control(consumer, "Input").holder.get();
    // LinkByName answers a negative number when no output of that name can be linked, which would
    // make the rest of the test meaningless.
    ASSERT_GE(quintrel_test::LinkByName(*input, *consumer, *producer, "Percent"), 0);
    EXPECT_TRUE(consumer->IsInputLinked());
    std::unique_ptr<NodeList> inputs(consumer->ListInputNodes());
    ASSERT_EQ(inputs->Count(), 1);

    const ClonedPair cloned = CloneWithProducer(consumer, producer);
    ASSERT_NE(cloned.producer, nullptr);
    ASSERT_NE(cloned.copy, nullptr);
    // The link must lead to the new producer. A copy still linked to the original would evaluate
    // correctly now but depend on a node outside the copied set.
    EXPECT_EQ(Control(cloned.copy, "Input").holder->GetLinkServer(), cloned.producer.get());
    // Two originals and two copies, each holding the library once.
    EXPECT_EQ(Library("working", "test_probe.dll")->UseCount(), 4);
}

// Here the consumer's control is a float and the producer's output a bump, two different kinds, so
// this covers a link whose ends don't match by type.
TEST_F(DynamicTextureTest, AFloatLinkedToABumpNodeKeepsItsProducerInACopy) {
    T_DynamicTexture* consumer = Make("Everything", KVE_COLOR);
    T_DynamicTexture* producer = Make("Everything", KVE_BUMP);
    DataFlow* offset = Control(consumer, "Offset").holder.get();
    ASSERT_GE(quintrel_test::LinkByName(*offset, *consumer, *producer, "Bump"), 0);
    std::unique_ptr<NodeList> inputs(consumer->ListInputNodes());
    ASSERT_EQ(inputs->Count(), 1);

    const ClonedPair cloned = CloneWithProducer(consumer, producer);
    ASSERT_NE(cloned.producer, nullptr);
    ASSERT_NE(cloned.copy, nullptr);
    EXPECT_EQ(Control(cloned.copy, "Offset").holder->GetLinkServer(), cloned.producer.get());
    // Exactly one input: the link was neither dropped nor entered twice while copying.
    std::unique_ptr<NodeList> copyInputs(cloned.copy->ListInputNodes());
    EXPECT_EQ(copyInputs->Count(), 1);
}

// What the plug-in reads from a colour control through its callback, beside
// the 0 to 255 value the node holds.
struct ColourRead {
    ColorRGB held;
    std::vector<float> read;
};

// Takes the same route as a plug-in: finds the callback by name and version, then calls it with
// the control's handle. A linkable control keeps its value in its holder, a plain one in its own
// record, so both the callback's flag and the place to read the held value depend on linkable.
ColourRead ReadThroughCallback(ComponentControl& control) {
    void* found = KVE_CallbackLookup("CB_QMControl_Get_Color", QM_INTERFACE_VERSION);
    CB_QMControl_Get_Color_Fn get = nullptr;
    // Copies the bits of the object pointer into a function pointer, which C++ doesn't guarantee a
    // cast for; both must have the same size.
    std::memcpy(&get, &found, sizeof found);
    const QMColor read = get(static_cast<QMControl>(control.handle), control.linkable ? 1 : 0);
    const ColorRGB held = control.linkable ? static_cast<DFcolor*>(control.holder.get())->GetColor()
                                           : control.plain->color.Color();
    return {held, {read.r, read.g, read.b}};
}

// Comparing vectors checks the channels for exact equality and lets a failed check print them.
std::vector<float> Channels(const ColorRGB& color) {
    return {color.red, color.green, color.blue};
}

// The 0 to 1 form a plug-in reads is kept beside the 0 to 255 value, so it
// must follow the value however it is set: it is always the value crossed
// once.
TEST_F(DynamicTextureTest, ThePlugInsFormOfAColourFollowsEveryWayTheValueIsSet) {
    const std::string fixture = ReadFixture("everything_color.tdf");
    T_DynamicTexture* producer = Make("Constant", KVE_PERCENT);
    // The producer is shared by the nodes read here; it is in the table because the fixture's text
    // links to node 2.
    auto fromFile = [&] {
        T_DynamicTexture* node = Make("Everything", KVE_COLOR);
        NodeTable table;
        table.Append(node, 1, 0);
        table.Append(producer, 2, 1);
        std::istringstream in(fixture.substr(fixture.find('\n') + 1));
        EXPECT_EQ(node->Read(in, &table), 0);
        return node;
    };
    // The type decides where the copy is filed, as in the cloning tests above. If none was made,
    // the stored pointer is null and so is the result, which the ASSERT_NE in the loop below
    // catches.
    auto cloned = [this](T_DynamicTexture* node, int32_t type) {
        NodeMap map;
        const int32_t list = type == node->Type() ? NodeMap::kSameKind : NodeMap::kConverted;
        EXPECT_EQ(node->Clone(&map, type, type == node->Type() ? 0 : 1, 1), 0);
        nodes_.emplace_back(dynamic_cast<ZephNode*>(map.Peek(list, node)));
        return dynamic_cast<T_DynamicTexture*>(nodes_.back().get());
    };
    // The plug-in sets both colours itself, through its callbacks, in answer to "Apply"; no test
    // code writes them.
    auto appliedByThePlugIn = [this] {
        T_DynamicTexture* node = Make("Everything", KVE_COLOR);
        std::unique_ptr<ControlDescription> description(node->DescribeControls(nullptr));
        Control(node, "Apply").plain->truth = 1;
        for (int32_t i = 0; i < description->EntryCount(); ++i) {
            if (description->Entry(i)->name == "Apply") {
                node->ControlsChanged(description.get(), i);
            }
        }
        return node;
    };
    auto percentTint = [this](float fraction) {
        T_DynamicTexture* node = Make("Everything", KVE_PERCENT);
        static_cast<DFpercent*>(Control(node, "Tint").holder.get())->SetPercent(fraction);
        return node;
    };

    struct Case {
        const char* way;
        T_DynamicTexture* node;
        const char* control;
        ColorRGB held;
    };
    // These two nodes each serve a linkable and a plain case, while the clones are made afresh for
    // each case.
    T_DynamicTexture* read = fromFile();
    T_DynamicTexture* applied = appliedByThePlugIn();
    const Case cases[] = {
        {"read from a file, linkable", read, "Base_Color", {255, 128, 0}},
        {"read from a file, plain", read, "Plain_Color", {10, 20, 30}},
        {"copied into a clone, linkable", cloned(read, KVE_COLOR), "Base_Color", {255, 128, 0}},
        {"copied into a clone, plain", cloned(read, KVE_COLOR), "Plain_Color", {10, 20, 30}},
        {"converted from a percent", cloned(percentTint(0.4f), KVE_COLOR), "Tint",
         GreyOfUnit(0.4f)},
        {"set by the plug-in, linkable", applied, "Base_Color", {255, 51, 0}},
        {"set by the plug-in, plain", applied, "Plain_Color", {255, 51, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.way);
        ASSERT_NE(c.node, nullptr);
        const ColourRead colour = ReadThroughCallback(Control(c.node, c.control));
        EXPECT_EQ(Channels(colour.held), Channels(c.held));
        // Exact on purpose: a stored form that was crossed twice, or left over from the previous
        // value, could differ by just the last bit, and a tolerance would hide it.
        EXPECT_EQ(colour.read, Channels(ColorToUnit(c.held)));
    }
}

// A colour from one component node into another goes through on the
// plug-ins' scale: the consumer reads the producer's answer as it is, not
// the answer taken to 0 to 255 and back.
TEST_F(DynamicTextureTest, AColourLinkedBetweenComponentNodesCrossesNoScale) {
    T_DynamicTexture* producer = Make("Constant", KVE_COLOR);
    T_DynamicTexture* consumer = Make("Constant", KVE_COLOR);
    // Each channel one whose round trip between the scales moves its last bit.
    static_cast<DFcolor*>(Control(producer, "Color").holder.get())
        ->SetColor(ColorRGB{51.0f, 102.0f, 204.0f});
    DataFlow* color = Control(consumer, "Color").holder.get();
    ASSERT_GE(quintrel_test::LinkByName(*color, *consumer, *producer, "Color"), 0);

    const ColorRGB answered = producer->EvaluateUnitColor(&sample_);
    EXPECT_EQ(Channels(answered), Channels(ColorToUnit(ColorRGB{51.0f, 102.0f, 204.0f})));
    const ColorRGB roundTrip = ColorToUnit(UnitToColor(answered));
    // Guards the test itself. If the round trip gave the same bits, the checks below would pass
    // whether or not the link crossed the scales.
    ASSERT_NE(Channels(roundTrip), Channels(answered)) << "the case tells the paths apart";
    EXPECT_EQ(Channels(consumer->EvaluateUnitColor(&sample_)), Channels(answered));
    // The 0 to 255 result is reached by one crossing at the end, from the unscaled answer.
    EXPECT_EQ(Channels(consumer->EvaluateColor(&sample_)), Channels(UnitToColor(answered)));
}

// A linked input is evaluated at the consumer's own record: its producer's
// texture point carries the consumer's transform and then its own.
TEST_F(DynamicTextureTest, ALinkedPercentIsEvaluatedAtTheConsumersRecord) {
    T_DynamicTexture* consumer = Make("Everything", KVE_COLOR);
    T_DynamicTexture* producer = Make("Everything", KVE_PERCENT);
    SetProbe(consumer, kProbeInput);
    SetProbe(producer, kProbeSpline);
    for (float x : {0.0f, 10.0f}) {
        SplinePoint point;
        point.x = x;
        point.y = x / 10.0f;
        ASSERT_TRUE(producer->Spline()->AddPoint(&point));
    }
    // The shifts differ so that a missing one can be recognised: without the consumer's the spline
    // would be read at 1 + 2 and give 0.3, without the producer's at 1 + 4 and give 0.5.
    Transform consumerShift;
    QMTexture::ApplyTranslation(&consumerShift, 4.0f, 0.0f, 0.0f);
    consumer->SetTransform(consumerShift);
    Transform producerShift;
    QMTexture::ApplyTranslation(&producerShift, 2.0f, 0.0f, 0.0f);
    producer->SetTransform(producerShift);
    DataFlow* input = Control(consumer, "Input").holder.get();
    ASSERT_GE(quintrel_test::LinkByName(*input, *consumer, *producer, "Percent"), 0);

    sample_.point = Vec3{1.0f, 0.0f, 0.0f};
    const float read = consumer->EvaluateUnitColor(&sample_).red;
    // The spline at 1 + 4 + 2.
    EXPECT_NEAR(read, 0.7f, 1e-4f);
    // The consumer's record already holds x = 5, and the producer adds its own 2. Evaluating the
    // producer directly at a copy of that record must therefore give the very same bits as the
    // link did.
    SampleRecord consumers = consumer->CurrentSample();
    EXPECT_EQ(read, producer->EvaluatePercent(&consumers));
    // The same again once the transforms are cached.
    EXPECT_EQ(consumer->EvaluateUnitColor(&sample_).red, read);
}

// A file may link a node to its own output; the read that comes back to the
// same link while it is under way gives the neutral value instead of
// recursing without end.
TEST_F(DynamicTextureTest, ANodeLinkedToItselfReadsTheNeutralValue) {
    T_DynamicTexture* color = Make("Constant", KVE_COLOR);
    DataFlow* input = Control(color, "Color").holder.get();
    ASSERT_GE(quintrel_test::LinkByName(*input, *color, *color, "Color"), 0);
    // Black is the neutral colour, and 0 the neutral percent below. Ending at all matters as much
    // as the value: without the check on the link, this call would recurse until the stack ran
    // out.
    EXPECT_EQ(Channels(color->EvaluateUnitColor(&sample_)), Channels(ColorRGB{}));

    T_DynamicTexture* percent = Make("Everything", KVE_PERCENT);
    SetProbe(percent, kProbeInput);
    DataFlow* fraction = Control(percent, "Input").holder.get();
    ASSERT_GE(quintrel_test::LinkByName(*fraction, *percent, *percent, "Percent"), 0);
    EXPECT_EQ(percent->EvaluatePercent(&sample_), 0.0f);
}

// A component that answers NaN and -infinity (red and blue) where the
// texture point's x is above 0, and its "Color" elsewhere.
class NonFiniteTest : public RegistryTest {
  protected:
    void SetUp() override {
        RegistryTest::SetUp();
        LoadCase("not_a_number");
        capture_.Clear();
    }
    void TearDown() override {
        nodes_.clear();
        RegistryTest::TearDown();
    }
    // Gives green a known value, 102, which the faulty answer leaves alone, so a test can tell a
    // zeroed channel from a zeroed colour. The check on null is needed because EXPECT_NE doesn't
    // end the function.
    T_DynamicTexture* Make(int32_t kind) {
        nodes_.push_back(Create("Broken", "Own", kind));
        auto* node = dynamic_cast<T_DynamicTexture*>(nodes_.back().get());
        EXPECT_NE(node, nullptr);
        if (node != nullptr) {
            static_cast<DFcolor*>(node->FindControl(std::string("Color"))->holder.get())
                ->SetColor(ColorRGB{51.0f, 102.0f, 204.0f});
        }
        return node;
    }
    std::vector<std::unique_ptr<ZephNode>> nodes_;
};

// A value that is not finite reads as 0 before any node sees it, finite ones
// pass unchanged, and each node of a texture says so once, at its first bad
// value: its clones, which other threads evaluate, share that one message.
TEST_F(NonFiniteTest, ANonFiniteValueReadsAsZeroAndIsReportedOncePerNode) {
    const CapturedMessage report{nullptr, QM_SEVERITY_WARNING, "Component  Broken - Own (color)",
                                 "Evaluate returned a value that is not a finite number; it "
                                 "reads as 0"};
    T_DynamicTexture* node = Make(KVE_COLOR);
    ASSERT_NE(node, nullptr);
    // The component misbehaves for x above 0, so the first record gives the set colour and the
    // second gives NaN in red and -infinity in blue.
    SampleRecord inside;
    inside.point = Vec3{-1.0f, 0.0f, 0.0f};
    SampleRecord outside;
    outside.point = Vec3{1.0f, 0.0f, 0.0f};

    // The set colour, crossed to the plug-in's scale and back.
    const ColorRGB set = UnitToColor(ColorToUnit(ColorRGB{51.0f, 102.0f, 204.0f}));
    const ColorRGB finite = node->EvaluateColor(&inside);
    EXPECT_EQ((std::vector<float>{finite.red, finite.green, finite.blue}),
              (std::vector<float>{set.red, set.green, set.blue}));
    EXPECT_EQ(capture_.Take(), std::vector<CapturedMessage>{});
    const ColorRGB bad = node->EvaluateColor(&outside);
    EXPECT_EQ((std::vector<float>{bad.red, bad.green, bad.blue}),
              (std::vector<float>{0.0f, set.green, 0.0f}));
    EXPECT_EQ(capture_.Take(), std::vector<CapturedMessage>{report});
    // The second bad value still reads as 0 but must stay silent; the previous Take emptied the
    // capture, so a repeated message would show here.
    node->EvaluateColor(&outside);
    EXPECT_EQ(capture_.Take(), std::vector<CapturedMessage>{});

    // Clones evaluated on four threads at once add no message.
    std::vector<std::unique_ptr<ZephNode>> clones;
    // The clones are made after the original has reported, so they must share its state rather
    // than start with a fresh one, or each would report again.
    for (int i = 0; i < 4; ++i) {
        NodeMap map;
        ASSERT_EQ(node->Clone(&map, KVE_COLOR, 0, 0), 0);
        clones.emplace_back(dynamic_cast<ZephNode*>(map.Peek(NodeMap::kSameKind, node)));
        ASSERT_NE(clones.back(), nullptr);
    }
    std::vector<std::thread> threads;
    std::atomic<int> zeros{0};
    for (auto& clone : clones) {
        // Each thread has its own clone and its own record. The reference to the clone stays good
        // because the vector isn't changed until the threads are joined.
        threads.emplace_back([&zeros, &clone] {
            for (int i = 0; i < 100; ++i) {
                SampleRecord sample;
                sample.point = Vec3{1.0f, 0.0f, 0.0f};
                // Adds 1 for a zero and 0 otherwise, so 4 threads of 100 evaluations must reach
                // 400; a single NaN that got through would leave the sum short.
                zeros += clone->EvaluateColor(&sample).red == 0.0f;
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(zeros.load(), 400);
    EXPECT_EQ(capture_.Take(), std::vector<CapturedMessage>{});

    // Another node of the texture, and the other outputs, report for themselves.
    T_DynamicTexture* percent = Make(KVE_PERCENT);
    ASSERT_NE(percent, nullptr);
    // Two bad evaluations, as a percent and as a bump, on one node: the single message expected
    // below shows that they share that node's one report.
    EXPECT_EQ(percent->EvaluatePercent(&outside), 0.0f);
    EXPECT_EQ(percent->EvaluateBump(&outside), 0.0f);
    std::vector<CapturedMessage> reported = capture_.Take();
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0].source, "Component  Broken - Own (percent)");
    clones.clear();
}

}  // namespace
