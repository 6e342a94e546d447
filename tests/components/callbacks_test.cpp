/*
 * Calls the callbacks the way a plug-in does: each is looked up by name, turned into a typed
 * function and given a control handle, and the outcome is compared with what the engine holds for
 * that control. Most tests work on one "Everything" node of the Test_Probe component, whose
 * "Probe" control selects the value that its colour reports, so a value can be followed into the
 * plug-in and back out. Values meet at two scales: colours are 0 to 1 on the plug-in's side and 0
 * to 255 in the engine. Messages are captured, so refused lookups can be compared too.
 */
#include "components/callbacks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "components/component_control.h"
#include "components/dynamic_texture.h"
#include "document/torvelle.h"
#include "engine/kve_instance.h"
#include "model/interface_description.h"
#include "tests/components/component_test_support.h"
#include "tweaks/trigger_bank.h"

namespace {

// Copies the bits of the looked-up pointer, since a direct cast from an object pointer to a
// function pointer is not guaranteed by the language; the assertion keeps the two sizes equal. A
// refused lookup gives a null function, which must not be called.
template <class F>
F Fetch(const char* name, int32_t version = QM_INTERFACE_VERSION) {
    void* found = KVE_CallbackLookup(name, version);
    F function = nullptr;
    static_assert(sizeof(function) == sizeof(found));
    std::memcpy(&function, &found, sizeof found);
    return function;
}

// The message expected for a refused lookup, compared in full. A null name is reported as an empty
// one.
CapturedMessage Invalid(const std::string& name) {
    return {nullptr, 0, "Component", "Invalid callback requested: " + name};
}

// Gives each test a node of its own. node_ owns it and everything_ is a second view of the same
// object, valid only until TearDown resets node_. The base set-up and the "working" case come
// first, because the node is created from the library they provide.
class CallbacksTest : public RegistryTest {
  protected:
    void SetUp() override {
        RegistryTest::SetUp();
        LoadCase("working");
        node_ = Create("Test_Probe", "Everything", KVE_COLOR);
        everything_ = dynamic_cast<T_DynamicTexture*>(node_.get());
        ASSERT_NE(everything_, nullptr);
        // Drops what loading and creating may have posted, so that a test comparing the captured
        // messages sees only its own.
        capture_.Clear();
    }
    // The node must go before the registry unloads its library.
    void TearDown() override {
        node_.reset();
        RegistryTest::TearDown();
    }

    // The name must be one the node has, because the result is dereferenced at once.
    QMControl Handle(const char* name) {
        return static_cast<QMControl>(everything_->FindControl(std::string(name))->handle);
    }
    // The address of the T_DynamicTexture object itself, passed through void*. A pointer to one of
    // its bases could hold a different address, so node_.get() is no substitute here.
    QMNode Node() { return reinterpret_cast<QMNode>(static_cast<void*>(everything_)); }

    std::unique_ptr<ZephNode> node_;
    T_DynamicTexture* everything_ = nullptr;
};

// VersionCheck is a question rather than a callback: the answer 1 means that the version is
// supported and null that it is not. The 1 must never be called. Even the refusal of version 4
// posts no message, unlike the unknown names further down.
TEST_F(CallbacksTest, TheLookupKnowsVersionsAndNames) {
    EXPECT_EQ(KVE_CallbackLookup("VersionCheck", 1), reinterpret_cast<void*>(1));
    EXPECT_EQ(KVE_CallbackLookup("VersionCheck", 2), reinterpret_cast<void*>(1));
    EXPECT_EQ(KVE_CallbackLookup("VersionCheck", 3), reinterpret_cast<void*>(1));
    EXPECT_EQ(KVE_CallbackLookup("VersionCheck", 4), nullptr);
    EXPECT_TRUE(capture_.Take().empty());
    // Version 3 changes the sample record, not the callbacks.
    for (const char* name : {"CB_QMInfo_Get_FrameNumber", "CB_QMInfo_Get_XGrids",
                             "CB_QMControl_Get_Color", "CB_QMControl_Attach_Spline"}) {
        EXPECT_NE(KVE_CallbackLookup(name, 3), nullptr) << name;
        EXPECT_EQ(KVE_CallbackLookup(name, 3), KVE_CallbackLookup(name, 2)) << name;
    }

    // The grid callbacks are refused at version 1 but found at version 2 below, and names are
    // matched with their case. Each refusal posts one message, in the order of the calls.
    EXPECT_EQ(KVE_CallbackLookup("CB_QMInfo_Get_XGrids", 1), nullptr);
    EXPECT_EQ(KVE_CallbackLookup("CB_QMInfo_Get_YGrids", 1), nullptr);
    EXPECT_EQ(KVE_CallbackLookup("cb_qmcomp_postmessage", 2), nullptr);
    EXPECT_EQ(KVE_CallbackLookup(nullptr, 2), nullptr);
    EXPECT_EQ(capture_.Take(), (std::vector<CapturedMessage>{
                                   Invalid("CB_QMInfo_Get_XGrids"), Invalid("CB_QMInfo_Get_YGrids"),
                                   Invalid("cb_qmcomp_postmessage"), Invalid("")}));
    EXPECT_NE(KVE_CallbackLookup("CB_QMInfo_Get_XGrids", 2), nullptr);

    // Shared entry points.
    const char* setters[] = {"CB_QMControl_Set_Bump", "CB_QMControl_Set_Int",
                             "CB_QMControl_Set_Mapping", "CB_QMControl_Set_Sampling"};
    // Equal addresses show that these names lead to one function, so a change to the float setter
    // is a change to all of them.
    for (const char* name : setters) {
        EXPECT_EQ(KVE_CallbackLookup(name, 2), KVE_CallbackLookup("CB_QMControl_Set_Float", 2))
            << name;
    }
    EXPECT_EQ(KVE_CallbackLookup("CB_QMControl_Get_Bump", 2),
              KVE_CallbackLookup("CB_QMControl_Get_Float", 2));
    // Getters split where the setter does not: bump comes back as a float, mapping and sampling as
    // integers, because the return type has to fit.
    for (const char* name : {"CB_QMControl_Get_Mapping", "CB_QMControl_Get_Sampling"}) {
        EXPECT_EQ(KVE_CallbackLookup(name, 2), KVE_CallbackLookup("CB_QMControl_Get_Int", 2))
            << name;
    }
    EXPECT_EQ(KVE_CallbackLookup("CB_QMControl_Set_Mapping_Range", 2),
              KVE_CallbackLookup("CB_QMControl_Set_Int_Range", 2));
}

// Sets a colour through the callback and looks at it from both sides. 0.2 on the plug-in's side
// must be stored as 0.2 * 255 = 51 and read back as 0.2.
TEST_F(CallbacksTest, ColoursCrossAtTheirScale) {
    auto set = Fetch<CB_QMControl_Set_Color_Fn>("CB_QMControl_Set_Color");
    auto get = Fetch<CB_QMControl_Get_Color_Fn>("CB_QMControl_Get_Color");
    const QMColor value{1.0f, 0.2f, 0.0f};
    struct Case {
        const char* control;
        QMBool linkable;
    };
    // The flag passed with the handle goes with where the value is kept: a linkable control has a
    // holder object, a plain one keeps its value in the control. Both must scale alike.
    for (const Case& c : {Case{"Base_Color", 1}, Case{"Plain_Color", 0}}) {
        SCOPED_TRACE(c.control);
        set(Handle(c.control), c.linkable, &value);
        ComponentControl* control = everything_->FindControl(std::string(c.control));
        const ColorRGB stored = c.linkable != 0
                                    ? static_cast<DFcolor*>(control->holder.get())->GetColor()
                                    : control->plain->color.Color();
        EXPECT_EQ(stored, (ColorRGB{255.0f, 51.0f, 0.0f}));
        const QMColor back = get(Handle(c.control), c.linkable);
        EXPECT_FLOAT_EQ(back.r, 1.0f);
        EXPECT_FLOAT_EQ(back.g, 0.2f);
        EXPECT_FLOAT_EQ(back.b, 0.0f);
        // What the plug-in reads is the stored colour crossed once.
        const ColorRGB unit = ColorToUnit(stored);
        // Compared exactly, where the lines above allow a small tolerance, so an additional
        // conversion that changed the last bit would show here.
        EXPECT_EQ((std::vector<float>{back.r, back.g, back.b}),
                  (std::vector<float>{unit.red, unit.green, unit.blue}));
    }
}

// The 32-bit setter copies the bits: a float control gets the float, an
// integer control the integer; a linked holder ignores it.
TEST_F(CallbacksTest, TheSharedSetterCopiesBitsAndLinkedControlsKeepTheirLink) {
    auto set = Fetch<CB_QMControl_Set_Value32_Fn>("CB_QMControl_Set_Float");
    auto getFloat = Fetch<CB_QMControl_Get_Float_Fn>("CB_QMControl_Get_Float");
    auto getInt = Fetch<CB_QMControl_Get_Int_Fn>("CB_QMControl_Get_Int");
    // Both values are 32 bits wide and are passed by address. The setter is not told their type,
    // so the caller has to match the value to the control: the bits of 7 in a float control would
    // not read as 7.
    const float half = 0.5f;
    const int32_t seven = 7;
    set(Handle("Height"), 1, &half);
    set(Handle("Scale"), 0, &half);
    set(Handle("Count"), 1, &seven);
    set(Handle("Mapping"), 0, &seven);
    EXPECT_EQ(getFloat(Handle("Height"), 1), 0.5f);
    EXPECT_EQ(getFloat(Handle("Scale"), 0), 0.5f);
    EXPECT_EQ(getInt(Handle("Count"), 1), 7);
    EXPECT_EQ(getInt(Handle("Mapping"), 0), 7);

    std::unique_ptr<ZephNode> producer = Create("Test_Probe", "Constant", KVE_BUMP);
    ASSERT_EQ(producer, nullptr);  // the constant makes no bump node
    producer = Create("Test_Probe", "Everything", KVE_BUMP);
    // Linking takes two steps: the holder lists what the producer offers it, and the id found
    // there under "Bump" is given to Link, which answers 0 on success.
    DataFlow* height = everything_->FindControl(std::string("Height"))->holder.get();
    std::unique_ptr<InterfaceList> list(
        height->ListInterfaces(producer.get(), everything_->LinkContext()));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(height->Link(producer.get(), FindInterfaceByName(list.get(), "Bump")->id,
                           everything_->LinkContext()),
              0);
    // The producer answers its "Probe" selection 0: its Base_Color's red.
    const float linked = getFloat(Handle("Height"), 1);
    // Differs from the 0.5 set earlier, so the checks below can tell an ignored call from one that
    // took effect.
    const float other = 3.0f;
    set(Handle("Height"), 1, &other);
    EXPECT_EQ(getFloat(Handle("Height"), 1), linked);
    auto isLinked = Fetch<CB_QMControl_IsLinked_Fn>("CB_QMControl_IsLinked");
    EXPECT_EQ(isLinked(Handle("Height")), 1);
    // The control that was not linked guards against a callback that answers 1 for every handle.
    EXPECT_EQ(isLinked(Handle("Input")), 0);
    // The 0.5 from before the link comes back, which shows that the 3.0 set meanwhile was dropped
    // and not stored for later.
    height->Unlink();
    EXPECT_EQ(getFloat(Handle("Height"), 1), 0.5f);
}

// The probe reads through every getter and information callback, and the
// record's own fields, when it evaluates; the values set here (the sample
// information in the record the node is evaluated at) must come back out
// of the plug-in.
TEST_F(CallbacksTest, ThePlugInReadsEveryValueThroughItsCallbacks) {
    SampleRecord sample;
    sample.frame = 12.0f;
    sample.sampleSize = 0.25f;
    sample.incident = Vec3{0.0f, 1.0f, 0.0f};
    sample.cameraDistance = 0.75f;
    // The grid counts are set on the node, while the frame, sample size, incident vector and
    // camera distance travel in the record.
    everything_->xGrids.SetInt(3);
    everything_->yGrids.SetInt(4);
    auto& controls = *everything_;
    static_cast<DFpercent*>(controls.FindControl(std::string("Input"))->holder.get())
        ->SetPercent(0.4f);
    static_cast<DFfloat*>(controls.FindControl(std::string("Height"))->holder.get())
        ->SetFloat(2.5f);
    // A plain control keeps its value in a field chosen by its type (number, truth, text or
    // integer); the linkable ones around it are set through their holder, cast to the matching
    // type.
    controls.FindControl(std::string("Scale"))->plain->number = -1.0f;
    static_cast<DFint*>(controls.FindControl(std::string("Count"))->holder.get())->SetInt(5);
    controls.FindControl(std::string("Flag"))->plain->truth = 1;
    controls.FindControl(std::string("Label"))->plain->text = "four";
    controls.FindControl(std::string("Mapping"))->plain->integer = 4;
    static_cast<DFint*>(controls.FindControl(std::string("Sampling"))->holder.get())->SetInt(2);

    struct Case {
        int32_t probe;
        ColorRGB expected;  // engine scale
    };
    // Each answer is the value set above times 255: the percent 0.4 gives 102, the four letters of
    // "four" give 1020, and the grids 3 and 4 give 765 and 1020. Probes 19 to 22 repeat 10 to 13
    // with the value read from the record, so both routes must agree.
    const Case cases[] = {
        {1, {102.0f, 102.0f, 102.0f}},      // percent
        {2, {637.5f, 637.5f, 637.5f}},      // bump
        {3, {-255.0f, -255.0f, -255.0f}},   // float
        {4, {1275.0f, 1275.0f, 1275.0f}},   // integer
        {5, {255.0f, 255.0f, 255.0f}},      // boolean
        {6, {1020.0f, 1020.0f, 1020.0f}},   // string length
        {7, {1020.0f, 1020.0f, 1020.0f}},   // mapping
        {8, {510.0f, 510.0f, 510.0f}},      // sampling
        {9, {127.5f, 127.5f, 127.5f}},      // empty spline
        {10, {3060.0f, 3060.0f, 3060.0f}},  // frame
        {11, {63.75f, 63.75f, 63.75f}},     // sample size
        {12, {0.0f, 255.0f, 0.0f}},         // incident
        {13, {191.25f, 191.25f, 191.25f}},  // camera distance
        {14, {765.0f, 1020.0f, 0.0f}},      // grids
        {15, {0.0f, 0.0f, 0.0f}},           // input linked
        {19, {3060.0f, 3060.0f, 3060.0f}},  // the record's frame
        {20, {63.75f, 63.75f, 63.75f}},     // the record's sample size
        {21, {0.0f, 255.0f, 0.0f}},         // the record's incident vector
        {22, {191.25f, 191.25f, 191.25f}},  // the record's camera distance
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.probe);
        // Only the selection changes between the cases; node, controls and sample stay the same,
        // so each answer depends on the probe number alone.
        controls.FindControl(std::string("Probe"))->plain->integer = c.probe;
        const ColorRGB result = everything_->EvaluateColor(&sample);
        EXPECT_NEAR(result.red, c.expected.red, 1e-3f);
        EXPECT_NEAR(result.green, c.expected.green, 1e-3f);
        EXPECT_NEAR(result.blue, c.expected.blue, 1e-3f);
    }
}

// Links a control of the node to the producer's output of that name.
void LinkControl(T_DynamicTexture& node, const char* control, ZephNode& producer,
                 const char* output) {
    // A failed assertion returns from this helper only. The calling test then goes on with the
    // control unlinked and the failure recorded.
    ComponentControl* found = node.FindControl(std::string(control));
    ASSERT_NE(found, nullptr) << control;
    DataFlow* holder = found->holder.get();
    std::unique_ptr<InterfaceList> list(holder->ListInterfaces(&producer, node.LinkContext()));
    ASSERT_NE(list, nullptr);
    const InterfaceDescription* offered = FindInterfaceByName(list.get(), output);
    ASSERT_NE(offered, nullptr) << output;
    ASSERT_EQ(holder->Link(&producer, offered->id, node.LinkContext()), 0) << output;
}

// The frame of each request reaches a plug-in every way there is: the
// record's field, the information callback, a control linked to
// "Current_Frame" and one linked to a trigger (which ramps by it), also in a
// producer that the root reads. Two requests in a row go to the one clone of
// a one-slot instance, so nothing of the first may stay behind.
TEST_F(CallbacksTest, EachRequestsFrameReachesThePlugInEveryWay) {
    struct Case {
        const char* what;
        int32_t probe;        // of the node that reads the frame
        const char* control;  // linked to the document's output, or none
        const char* output;   // that output
        bool inProducer;      // the node is a producer of the root's Base_Color
        float perFrame;       // the answer is frame * perFrame
    };
    // The trigger rises from 0 to 1 over frames 0 to 20, so frame 5 must give 0.25 and frame 12
    // must give 0.6. The other ways hand the frame over unchanged.
    const Case cases[] = {
        {"the record's field", 19, nullptr, nullptr, false, 1.0f},
        {"CB_QMInfo_Get_FrameNumber", 10, nullptr, nullptr, false, 1.0f},
        {"Current_Frame", 2, "Height", "Current_Frame", false, 1.0f},
        {"a trigger over frames 0 to 20", 1, "Input", "Trigger_3", false, 1.0f / 20.0f},
        {"the record's field, in a producer", 19, nullptr, nullptr, true, 1.0f},
        {"a trigger, in a producer", 1, "Input", "Trigger_3", true, 1.0f / 20.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto document = std::make_unique<Torvelle>();
        auto bank = std::make_unique<QM_TriggerBank>();
        bank->SetTrigger(3, QM_Trigger{0, 20, 0.0f, 1.0f});
        document->SetTriggerBank(std::move(bank));
        // The document takes ownership of the node, so the typed pointer is taken before the move
        // and used afterwards. The id also serves as the layout column, which gives root and
        // producer different places.
        const auto adopt = [&](int32_t id) {
            std::unique_ptr<ZephNode> made = Create("Test_Probe", "Everything", KVE_COLOR);
            auto* node = dynamic_cast<T_DynamicTexture*>(made.get());
            EXPECT_TRUE(document->AdoptNode(std::move(made), id, id));
            node->SetLayoutColumn(id);
            node->SetLayoutRow(0);
            node->BindDocument(document.get());
            return node;
        };
        T_DynamicTexture* root = adopt(0);
        T_DynamicTexture* reader = root;
        if (c.inProducer) {
            reader = adopt(1);
            LinkControl(*root, "Base_Color", *reader, "Color");
            // Probe 0 makes the root answer with its Base_Color, which is linked to the reader, so
            // the producer's answer passes through the root to the result.
            root->FindControl(std::string("Probe"))->plain->integer = 0;  // Base_Color
        }
        reader->FindControl(std::string("Probe"))->plain->integer = c.probe;
        // The document itself is the producer of this link: "Current_Frame" and "Trigger_3" are
        // outputs that it offers.
        if (c.control != nullptr) {
            LinkControl(*reader, c.control, *document, c.output);
        }

        KVE_Instance* instance = KVE_CreateInstance(0, 0);
        ASSERT_NE(instance, nullptr);
        // With a single slot the requests below have no other clone to go to, which the test
        // relies on when it looks for leftovers.
        ASSERT_EQ(instance->cache.SlotCount(), 1u);
        ASSERT_TRUE(instance->cache.SetTorvelle(std::move(document)));
        // The document went into the cache directly and not through Load, so the kind is derived
        // by a call of its own, before the first Evaluate.
        kve_detail::DeriveKind(instance);
        EvalRequest request{};
        request.normal[2] = 1.0f;
        request.attribute = KVE_ATTR_COLOR;
        const Torvelle* clone = nullptr;
        // Going back to 5 after 12 shows up a value that was kept: a leftover 12, or its 0.6 from
        // the trigger, would fail the third pass.
        for (float frame : {5.0f, 12.0f, 5.0f}) {
            SCOPED_TRACE(frame);
            request.frame = frame;
            const EvalResult result = kve::Evaluate(instance, &request, nullptr, 0);
            // The result is at the plug-in's scale of 0 to 1, not the engine's, so frame 12 is
            // expected as 12 and not as 3060.
            EXPECT_NEAR(result.v[0], frame * c.perFrame, 1e-5f);
            // Declared inside the loop, so the slot is let go at the end of each pass, before the
            // next Evaluate asks for it. The clone's address is kept for comparison only.
            const LockedTextureNode slot = instance->cache.GetSlot(0);
            if (clone == nullptr) {
                clone = slot.clone;
            }
            EXPECT_EQ(slot.clone, clone) << "the same clone";
        }
        KVE_DestroyInstance(instance);
        EXPECT_TRUE(capture_.Take().empty());
    }
}

// The handle comes from a second node of the same component, so the control has the same name and
// type and only its owner differs from the node passed with it. All three callbacks must then
// leave it alone: the minimum stays -2 and does not become 1, the control stays enabled, and no
// convert name is added.
TEST_F(CallbacksTest, NodeCallbacksIgnoreControlsOfOtherNodes) {
    std::unique_ptr<ZephNode> other = Create("Test_Probe", "Everything", KVE_COLOR);
    auto* stranger = dynamic_cast<T_DynamicTexture*>(other.get());
    QMControl foreign = static_cast<QMControl>(stranger->FindControl(std::string("Scale"))->handle);
    const float lo = 1.0f, hi = 3.0f;
    Fetch<CB_QMControl_Set_Float_Range_Fn>("CB_QMControl_Set_Float_Range")(Node(), foreign, &lo,
                                                                           &hi);
    Fetch<CB_QMControl_SetEnable_Fn>("CB_QMControl_SetEnable")(Node(), foreign, 0);
    Fetch<CB_QMControl_TieOnConvert_Fn>("CB_QMControl_TieOnConvert")(Node(), foreign, "A B");
    const ComponentControl* scale = stranger->FindControl(std::string("Scale"));
    EXPECT_EQ(scale->minimum, -2.0f);
    EXPECT_TRUE(scale->enabled);
    EXPECT_TRUE(scale->convertNames.empty());

    // The same callback does work on a control of its own node, so the empty list above is a
    // refusal and not a call without effect. "A B" is kept as one name, with an underscore for the
    // space.
    Fetch<CB_QMControl_TieOnConvert_Fn>("CB_QMControl_TieOnConvert")(Node(), Handle("Scale"),
                                                                     "A B");
    EXPECT_EQ(everything_->FindControl(std::string("Scale"))->convertNames,
              std::vector<std::string>{"A_B"});
}

}  // namespace
