#include "components/callbacks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "components/component_control.h"
#include "components/dynamic_texture.h"
#include "model/interface_description.h"
#include "tests/components/component_test_support.h"

namespace {

template <class F>
F Fetch(const char* name, int32_t version = QM_INTERFACE_VERSION) {
    void* found = KVE_CallbackLookup(name, version);
    F function = nullptr;
    static_assert(sizeof(function) == sizeof(found));
    std::memcpy(&function, &found, sizeof found);
    return function;
}

CapturedMessage Invalid(const std::string& name) {
    return {nullptr, 0, "Component", "Invalid callback requested: " + name};
}

class CallbacksTest : public RegistryTest {
  protected:
    void SetUp() override {
        RegistryTest::SetUp();
        LoadCase("working");
        node_ = Create("Test_Probe", "Everything", KVE_COLOR);
        everything_ = dynamic_cast<T_DynamicTexture*>(node_.get());
        ASSERT_NE(everything_, nullptr);
        capture_.Clear();
    }
    // The node must go before the registry unloads its library.
    void TearDown() override {
        node_.reset();
        RegistryTest::TearDown();
    }

    QMControl Handle(const char* name) {
        return static_cast<QMControl>(everything_->FindControl(std::string(name))->handle);
    }
    QMNode Node() { return reinterpret_cast<QMNode>(static_cast<void*>(everything_)); }

    std::unique_ptr<ZephNode> node_;
    T_DynamicTexture* everything_ = nullptr;
};

TEST_F(CallbacksTest, TheLookupKnowsVersionsAndNames) {
    EXPECT_EQ(KVE_CallbackLookup("VersionCheck", 1), reinterpret_cast<void*>(1));
    EXPECT_EQ(KVE_CallbackLookup("VersionCheck", 2), reinterpret_cast<void*>(1));
    EXPECT_EQ(KVE_CallbackLookup("VersionCheck", 3), nullptr);
    EXPECT_TRUE(capture_.Take().empty());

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
    for (const char* name : setters) {
        EXPECT_EQ(KVE_CallbackLookup(name, 2), KVE_CallbackLookup("CB_QMControl_Set_Float", 2))
            << name;
    }
    EXPECT_EQ(KVE_CallbackLookup("CB_QMControl_Get_Bump", 2),
              KVE_CallbackLookup("CB_QMControl_Get_Float", 2));
    for (const char* name : {"CB_QMControl_Get_Mapping", "CB_QMControl_Get_Sampling"}) {
        EXPECT_EQ(KVE_CallbackLookup(name, 2), KVE_CallbackLookup("CB_QMControl_Get_Int", 2))
            << name;
    }
    EXPECT_EQ(KVE_CallbackLookup("CB_QMControl_Set_Mapping_Range", 2),
              KVE_CallbackLookup("CB_QMControl_Set_Int_Range", 2));
}

TEST_F(CallbacksTest, ColoursCrossAtTheirScale) {
    auto set = Fetch<CB_QMControl_Set_Color_Fn>("CB_QMControl_Set_Color");
    auto get = Fetch<CB_QMControl_Get_Color_Fn>("CB_QMControl_Get_Color");
    const QMColor value{1.0f, 0.2f, 0.0f};
    struct Case {
        const char* control;
        QMBool linkable;
    };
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
    DataFlow* height = everything_->FindControl(std::string("Height"))->holder.get();
    std::unique_ptr<InterfaceList> list(
        height->ListInterfaces(producer.get(), everything_->LinkContext()));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(height->Link(producer.get(), FindInterfaceByName(list.get(), "Bump")->id,
                           everything_->LinkContext()),
              0);
    // The producer answers its "Probe" selection 0: its Base_Color's red.
    const float linked = getFloat(Handle("Height"), 1);
    const float other = 3.0f;
    set(Handle("Height"), 1, &other);
    EXPECT_EQ(getFloat(Handle("Height"), 1), linked);
    auto isLinked = Fetch<CB_QMControl_IsLinked_Fn>("CB_QMControl_IsLinked");
    EXPECT_EQ(isLinked(Handle("Height")), 1);
    EXPECT_EQ(isLinked(Handle("Input")), 0);
    height->Unlink();
    EXPECT_EQ(getFloat(Handle("Height"), 1), 0.5f);
}

// The probe reads through every getter and information callback when it
// evaluates; the values set here must come back out of the plug-in.
TEST_F(CallbacksTest, ThePlugInReadsEveryValueThroughItsCallbacks) {
    everything_->frame.SetFloat(12.0f);
    everything_->sampleSize.SetFloat(0.25f);
    everything_->incident.SetVector(Vec3{0.0f, 1.0f, 0.0f});
    everything_->cameraDistance.SetPercent(0.75f);
    everything_->xGrids.SetInt(3);
    everything_->yGrids.SetInt(4);
    auto& controls = *everything_;
    static_cast<DFpercent*>(controls.FindControl(std::string("Input"))->holder.get())
        ->SetPercent(0.4f);
    static_cast<DFfloat*>(controls.FindControl(std::string("Height"))->holder.get())
        ->SetFloat(2.5f);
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
    };
    SampleRecord sample;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.probe);
        controls.FindControl(std::string("Probe"))->plain->integer = c.probe;
        const ColorRGB result = everything_->EvaluateColor(&sample);
        EXPECT_NEAR(result.red, c.expected.red, 1e-3f);
        EXPECT_NEAR(result.green, c.expected.green, 1e-3f);
        EXPECT_NEAR(result.blue, c.expected.blue, 1e-3f);
    }
}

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

    Fetch<CB_QMControl_TieOnConvert_Fn>("CB_QMControl_TieOnConvert")(Node(), Handle("Scale"),
                                                                     "A B");
    EXPECT_EQ(everything_->FindControl(std::string("Scale"))->convertNames,
              std::vector<std::string>{"A_B"});
}

}  // namespace
