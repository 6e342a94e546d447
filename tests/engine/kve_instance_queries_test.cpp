// The instance operations on a loaded texture: kind, linked attributes,
// conversion, evaluation with its per-sample fields and overrides, the tweak
// queries and setters, and the component query.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "components/component_registry.h"
#include "engine/global_lock.h"
#include "engine/kve_instance.h"
#include "engine/tweak_input.h"
#include "tests/engine/document_builder.h"
#include "tests/engine/message_capture.h"
#include "tweaks/tweak_classes.h"

namespace {

using test_documents::PlainDocument;
using test_documents::ShaderDocument;
using test_documents::TweakedShaderDocument;

// Creates an instance of workers + 1 slots holding document.
struct Loaded {
    // The document goes straight into the cache instead of through kve::Load, so DeriveKind has to
    // follow for the kind and the adapter table to match the new root. The checks are EXPECT
    // because a constructor cannot use ASSERT, which returns from the function.
    Loaded(std::unique_ptr<Torvelle> document, int32_t workers = 2)
        : instance(KVE_CreateInstance(workers, 2)) {
        EXPECT_NE(instance, nullptr);
        EXPECT_TRUE(instance->cache.SetTorvelle(std::move(document)));
        kve_detail::DeriveKind(instance);
    }
    // The destructor ends the instance, so a copy would destroy it a second time; this is why
    // copying is deleted. Pointers taken from the instance are valid only within the scope of its
    // Loaded.
    ~Loaded() { KVE_DestroyInstance(instance); }
    Loaded(const Loaded&) = delete;
    Loaded& operator=(const Loaded&) = delete;

    KVE_Instance* instance;
};

// The normal is (0, 1, 0) and the remaining fields are zero, so a test sets only what it is about.
EvalRequest Request(int32_t attribute) {
    EvalRequest request{};
    request.normal[1] = 1.0f;
    request.attribute = attribute;
    return request;
}

// Meant for the end of a test, when no evaluation runs and each slot the test locked itself has
// been released. A call that returned early without unlocking shows up here as a slot in use or a
// global lock value other than 0.
void ExpectNoLockHeld(KVE_Instance* instance) {
    for (uint32_t slot = 0; slot < instance->cache.SlotCount(); ++slot) {
        EXPECT_FALSE(instance->cache.SlotInUse(slot)) << "slot " << slot;
    }
    EXPECT_EQ(GlobalLock().Value(), 0u);
}

// Covers what is derived when a document is installed and what Clear resets.
TEST(KveInstanceLoaded, KindTableAndAnimationComeFromTheRoot) {
    auto shaded = ShaderDocument();
    // The frames are set while the test still owns the document; the move into Loaded below leaves
    // this pointer empty.
    shaded->TriggerBank()->SetFirstFrame(5);
    shaded->TriggerBank()->SetLastFrame(40);
    Loaded shader(std::move(shaded));
    EXPECT_EQ(kve::GetTextureKind(shader.instance), KVE_SHADED);
    EXPECT_EQ(shader.instance->adapterTable.load(), &ShaderAdapterTable());
    EXPECT_EQ(kve::GetAnimStart(shader.instance), 5.0f);
    EXPECT_EQ(kve::GetAnimEnd(shader.instance), 40.0f);
    EXPECT_STREQ(kve::GetName(shader.instance), "shaded");
    EXPECT_STREQ(kve::GetDescription(shader.instance), "about shaded");
    EXPECT_EQ(kve::GetScale(shader.instance), 1.0f);

    for (int32_t type : {KVE_COLOR, KVE_PERCENT, KVE_BUMP}) {
        SCOPED_TRACE(type);
        Loaded plain(PlainDocument(type));
        EXPECT_EQ(kve::GetTextureKind(plain.instance), type);
        // The table depends on shaded against plain only: the three plain kinds share one.
        EXPECT_EQ(plain.instance->adapterTable.load(), &PlainAdapterTable());
    }
    // The end frame drops from the bank's 40 to 1, so an instance without a texture still answers
    // a usable range.
    kve::Clear(shader.instance);
    EXPECT_EQ(kve::GetTextureKind(shader.instance), KVE_NONE);
    EXPECT_EQ(kve::GetAnimEnd(shader.instance), 1.0f);
}

// Several attributes can read one shader input, so linking two inputs turns four of the attributes
// asked here to 1.
TEST(KveInstanceLoaded, IsLinkedAsksTheShaderPerInput) {
    MessageCapture capture;
    Loaded shader(TweakedShaderDocument());
    // 0 and 8 share the linked surface colour, 1 and 3 the linked diffuse
    // level; the bump input behind 21 is not linked.
    struct Case {
        int32_t attribute;
        KVE_Bool linked;
    };
    for (const Case c :
         {Case{0, 1}, Case{8, 1}, Case{1, 1}, Case{3, 1}, Case{21, 0}, Case{2, 0}, Case{22, 0}}) {
        SCOPED_TRACE(c.attribute);
        EXPECT_EQ(kve::IsLinked(shader.instance, c.attribute), c.linked);
    }
    // Take also empties the capture, so each comparison sees only the messages since the one
    // before.
    EXPECT_EQ(capture.Take(), std::vector<CapturedMessage>{});
    // 22 is the last valid attribute; 23 is the first one refused, with the answer 0 and an error.
    EXPECT_EQ(kve::IsLinked(shader.instance, 23), 0);
    const std::vector<CapturedMessage> invalid = {{shader.instance, 1,
                                                   "KVE_Instance::IsConstant/IsLinked()",
                                                   "Invalid surface attribute specified"}};
    EXPECT_EQ(capture.Take(), invalid);

    // The same 23 passes without an error here, because a plain texture does not look at the
    // attribute.
    Loaded plain(PlainDocument(KVE_COLOR));
    EXPECT_EQ(kve::IsLinked(plain.instance, 23), 1) << "a plain texture answers for its root";
    EXPECT_EQ(capture.Take(), std::vector<CapturedMessage>{});
    ExpectNoLockHeld(shader.instance);
}

// A refusal has to leave the kind, the clone and the locks as they were. Asking for the kind the
// texture already has counts as success.
TEST(KveInstanceLoaded, ConversionRefusalsLeaveTheTexture) {
    MessageCapture capture;
    Loaded plain(PlainDocument(KVE_PERCENT));
    // The clone's address serves as the witness: a texture that was rebuilt, even an equal one,
    // would normally sit at another address.
    Torvelle* before = plain.instance->cache.GetSlot(0).clone;
    EXPECT_EQ(kve::ConvertTo(plain.instance, KVE_PERCENT), 1);
    EXPECT_EQ(plain.instance->cache.GetSlot(0).clone, before) << "same kind: nothing touched";
    EXPECT_EQ(capture.Take(), std::vector<CapturedMessage>{});

    struct Case {
        const char* name;
        int32_t kind;
        std::string message;
    };
    const Case cases[] = {
        {"to shaded", KVE_SHADED, "Engine or conversion type is KVE_SHADED, no conversion"},
        {"to no kind", 7, "Bad Torvelle paste"},
        // The placeholder of a missing component keeps its type.
        {"placeholder", KVE_COLOR, "Bad Torvelle paste"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(kve::ConvertTo(plain.instance, c.kind), 0);
        std::vector<CapturedMessage> messages = capture.Take();
        ASSERT_FALSE(messages.empty());
        // Only the last message is compared, since a refused conversion may report other messages
        // before its own.
        EXPECT_EQ(messages.back(),
                  (CapturedMessage{plain.instance, 1, "KVE_Instance::ConvertTo()", c.message}));
        EXPECT_EQ(kve::GetTextureKind(plain.instance), KVE_PERCENT);
        EXPECT_EQ(plain.instance->cache.GetSlot(0).clone, before);
        ExpectNoLockHeld(plain.instance);
    }

    // The shaded refusal works in both directions: a shaded texture cannot be converted to a plain
    // kind either, and here it gives exactly one message.
    Loaded shader(ShaderDocument());
    EXPECT_EQ(kve::ConvertTo(shader.instance, KVE_COLOR), 0);
    const std::vector<CapturedMessage> shaded = {
        {shader.instance, 1, "KVE_Instance::ConvertTo()",
         "Engine or conversion type is KVE_SHADED, no conversion"}};
    EXPECT_EQ(capture.Take(), shaded);
}

// Every request field lands where the evaluation reads it: the slot's
// record.
TEST(KveInstanceLoaded, EvaluateFillsTheSlotsRecord) {
    // With no workers there is a single slot, so the evaluation must have used slot 0, the one
    // read back below.
    Loaded shader(TweakedShaderDocument(), 0);
    EvalRequest request = Request(1);
    request.point[0] = 1.5f;
    request.normal[2] = 0.5f;
    request.sampleSize = 0.125f;
    request.bumpScale = 2.0f;
    request.frame = 7.0f;
    request.incident[0] = -1.0f;
    request.incident[1] = 0.25f;
    request.incident[2] = 0.5f;
    request.cameraDistance = 0.75f;
    request.extraB = 3.0f;
    request.extraA = 4.0f;
    kve::Evaluate(shader.instance, &request, nullptr, 0);

    // GetSlot only looks at the slot and does not lock it, so nothing has to be released before
    // ExpectNoLockHeld. The values are exact in binary, which makes plain equality fair.
    const LockedTextureNode slot = shader.instance->cache.GetSlot(0);
    EXPECT_EQ(slot.record->point.x, 1.5f);
    EXPECT_EQ(slot.record->normal.z, 0.5f);
    EXPECT_EQ(slot.record->extraA, 4.0f);
    EXPECT_EQ(slot.record->extraB, 3.0f);
    EXPECT_EQ(slot.record->sampleSize, 0.125f);
    EXPECT_EQ(slot.record->frame, 7.0f);
    EXPECT_EQ(slot.record->incident, (Vec3{-1.0f, 0.25f, 0.5f}));
    EXPECT_EQ(slot.record->cameraDistance, 0.75f);
    ExpectNoLockHeld(shader.instance);
}

// Overrides change the evaluating clone only; Tweak_Set changes every clone,
// those made later included.
TEST(KveInstanceLoaded, OverridesStayInTheirSlotAndSetsReachEveryClone) {
    // One worker gives two slots, enough to keep the overridden clone apart from an untouched one.
    Loaded shader(TweakedShaderDocument(), 1);
    KVE_Instance* instance = shader.instance;
    const int32_t diffuse = kve::Tweak_AccessTag(instance, "Diffuse");
    // Indices follow the order of insertion: Tint was added first and is 0, Diffuse is 1. Other
    // tests here use these two numbers directly.
    ASSERT_EQ(diffuse, 1);
    const EvalRequest percent = Request(1);  // the shader's diffuse level
    const float base = kve::Evaluate(instance, &percent, nullptr, 0).v[0];

    // Slot 0 held here, so the evaluation runs on slot 1.
    const LockedTextureNode held = instance->cache.GetLockedTextureNode();
    const float overridden = 0.375f;
    // The second override names index 99, which no tweak has; it must be passed over without
    // disturbing the first.
    const TweakOverride overrides[] = {{diffuse, &overridden}, {99, &overridden}};
    const EvalResult result = kve::Evaluate(instance, &percent, overrides, 2);
    EXPECT_EQ(result.v[0], overridden);
    EXPECT_EQ(result.v[1], 0.0f);
    // Slot 0 has to be free again before the new thread starts, or that thread could not land on
    // the clone that was left alone.
    instance->cache.Release(held);
    // A thread that has taken no slot yet starts from the lowest free slot.
    float fresh = -1.0f;
    // The join makes the thread's write to fresh visible before it is compared.
    std::thread([&] { fresh = kve::Evaluate(instance, &percent, nullptr, 0).v[0]; }).join();
    EXPECT_EQ(fresh, base) << "slot 0 kept its value";
    EXPECT_EQ(kve::Evaluate(instance, &percent, nullptr, 0).v[0], overridden)
        << "this thread is back on slot 1, whose clone keeps the override";

    const float set = 0.625f;
    // The word carries the bits of the float, not its rounded value: 0.625 travels as 0x3F200000,
    // where a numeric conversion would send 0.
    kve::Tweak_Set(instance, diffuse, std::bit_cast<uint32_t>(set));
    EXPECT_EQ(kve::Tweak_Get_Float(instance, diffuse), set);
    // Both clones exist by now, slot 0's from the first evaluation and slot 1's from the
    // overridden one, so each can be read directly.
    for (int32_t slot = 0; slot < 2; ++slot) {
        auto* tweak = TweakAs<QM_Tweak_Percent>(
            instance->cache.GetSlot(slot).clone->Tweaker().AtIndex(diffuse));
        ASSERT_NE(tweak, nullptr) << "slot " << slot;
        EXPECT_EQ(tweak->Value(), set) << "slot " << slot;
    }
    ExpectNoLockHeld(instance);
}

// Values set while only some slots have clones must also be kept in the master copy, or a slot
// first used later would start from the old ones.
TEST(KveInstanceLoaded, SetValuesReachClonesMadeLater) {
    Loaded shader(TweakedShaderDocument(), 2);
    KVE_Instance* instance = shader.instance;
    const float set = 0.25f;
    kve::Tweak_Set(instance, 1, std::bit_cast<uint32_t>(set));
    const float red[3] = {1.0f, 0.0f, 0.0f};
    kve::Tweak_Set_Color(instance, 0, red);
    // Shows that slot 1 had no clone when the values were set; without this the test could pass on
    // clones that were already there.
    ASSERT_EQ(instance->cache.GetSlot(1).clone, nullptr);
    // Hold slots 0 and 1 so that slot 2 is cloned from the master copy.
    const LockedTextureNode a = instance->cache.GetLockedTextureNode();
    const LockedTextureNode b = instance->cache.GetLockedTextureNode();
    const LockedTextureNode c = instance->cache.GetLockedTextureNode();
    // Slots are handed out from the lowest free one, so the third lock gets slot 2.
    ASSERT_EQ(c.slot, 2);
    auto* diffuse = TweakAs<QM_Tweak_Percent>(c.clone->Tweaker().AtIndex(1));
    auto* tint = TweakAs<QM_Tweak_Color>(c.clone->Tweaker().AtIndex(0));
    ASSERT_NE(diffuse, nullptr);
    ASSERT_NE(tint, nullptr);
    EXPECT_EQ(diffuse->Value(), set);
    // The interface takes channels from 0 to 1 while the tweak stores them from 0 to 255: a red of
    // 1.0 is kept as 255 and read back as 1.0.
    EXPECT_EQ(tint->Value().red, 255.0f);
    EXPECT_EQ(tint->Value().green, 0.0f);
    for (const LockedTextureNode& node : {a, b, c}) {
        instance->cache.Release(node);
    }
    // Starts outside the valid range, so a getter that wrote nothing would be noticed.
    float rgb[3] = {-1, -1, -1};
    kve::Tweak_Get_Color(instance, 0, rgb);
    EXPECT_FLOAT_EQ(rgb[0], 1.0f);
    EXPECT_EQ(rgb[1], 0.0f);
    EXPECT_EQ(rgb[2], 0.0f);
    ExpectNoLockHeld(instance);
}

// One 32-bit word cannot hold a colour (nor a text): the tweak keeps its
// value and the call says why, where the setter would read past the word.
TEST(KveInstanceLoaded, OneWordDoesNotSetAColourTweak) {
    MessageCapture capture;
    Loaded shader(test_documents::TweakedShaderDocument());
    KVE_Instance* instance = shader.instance;
    const float red[3] = {1.0f, 0.0f, 0.0f};
    kve::Tweak_Set_Color(instance, 0, red);
    capture.Take();
    // 0x3F800000 is the bits of 1.0f, a value a percent tweak would accept, so the refusal comes
    // from the tweak's kind and not from the number.
    kve::Tweak_Set(instance, kve::Tweak_AccessTag(instance, "Tint"), 0x3F800000u);
    EXPECT_EQ(
        capture.Take(),
        (std::vector<CapturedMessage>{{instance, 1, "KVE_Instance::Tweak_Set()",
                                       "A colour or text tweak cannot be set from one value"}}));
    float rgb[3] = {};
    kve::Tweak_Get_Color(instance, 0, rgb);
    EXPECT_FLOAT_EQ(rgb[0], 1.0f);
    EXPECT_EQ(rgb[1], 0.0f);
    EXPECT_EQ(rgb[2], 0.0f);
    ExpectNoLockHeld(instance);
}

// A value from outside is held to what the file reader accepts: a number
// that is not finite is refused with an error and changes nothing, a finite
// one is clamped (a colour channel and a percent to 0 to 1), so that no
// sample turns infinite.
TEST(KveInstanceLoaded, NonFiniteTweakValuesAreRefusedAndFiniteOnesClamped) {
    // Goes through both entrances for outside values, the setters and a sample's overrides, first
    // with values to refuse and then with values to clamp.
    MessageCapture capture;
    Loaded shader(test_documents::TweakedShaderDocument());
    KVE_Instance* instance = shader.instance;
    const float start[3] = {0.25f, 0.5f, 0.75f};
    kve::Tweak_Set_Color(instance, 0, start);
    kve::Tweak_Set(instance, 1, std::bit_cast<uint32_t>(0.5f));
    capture.Take();

    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const float bad : {inf, -inf, nan}) {
        SCOPED_TRACE(bad);
        // Only green is bad, yet the colour is refused as a whole and reported once, not once per
        // channel.
        const float colour[3] = {0.0f, bad, 0.0f};
        kve::Tweak_Set_Color(instance, 0, colour);
        kve::Tweak_Set(instance, 1, std::bit_cast<uint32_t>(bad));
        EXPECT_EQ(capture.Take(),
                  (std::vector<CapturedMessage>{
                      {instance, 1, "KVE_Instance::Tweak_Set_Color()", kNonFiniteTweakMessage},
                      {instance, 1, "KVE_Instance::Tweak_Set()", kNonFiniteTweakMessage}}));
        float rgb[3] = {};
        kve::Tweak_Get_Color(instance, 0, rgb);
        // Colours are compared with a tolerance because they pass through the 0 to 255 scale; the
        // percent is stored as given and compares exactly.
        EXPECT_FLOAT_EQ(rgb[1], 0.5f) << "the colour kept its value";
        EXPECT_EQ(kve::Tweak_Get_Float(instance, 1), 0.5f) << "the percent kept its value";
        // A sample's own override is skipped, not reported at every sample.
        const TweakOverride overrides[] = {{0, colour}, {1, &bad}};
        // Attribute 0 reads the linked Tint, so a green of 0.5 in the sample shows that the bad
        // override did not reach the evaluation.
        EvalRequest request = Request(0);
        const EvalResult sample = kve::Evaluate(instance, &request, overrides, 2);
        EXPECT_FLOAT_EQ(sample.v[1], 0.5f);
        EXPECT_TRUE(capture.Take().empty());
    }

    // 1e38 is finite, but multiplied by 255 it would exceed the range of a float and become
    // infinite. Clamping has to come before scaling: the channels end as 1, 0 and 0.5.
    const float huge[3] = {1e38f, -1e38f, 0.5f};
    kve::Tweak_Set_Color(instance, 0, huge);
    kve::Tweak_Set(instance, 1, std::bit_cast<uint32_t>(7.0f));
    EXPECT_TRUE(capture.Take().empty());
    float rgb[3] = {};
    kve::Tweak_Get_Color(instance, 0, rgb);
    EXPECT_FLOAT_EQ(rgb[0], 1.0f);
    EXPECT_EQ(rgb[1], 0.0f);
    EXPECT_FLOAT_EQ(rgb[2], 0.5f);
    EXPECT_EQ(kve::Tweak_Get_Float(instance, 1), 1.0f);
    for (int32_t attribute : {0, 14}) {
        SCOPED_TRACE(attribute);
        EvalRequest request = Request(attribute);
        const EvalResult sample = kve::Evaluate(instance, &request, nullptr, 0);
        for (float v : sample.v) {
            EXPECT_TRUE(std::isfinite(v)) << v;
        }
    }
    // Finite overrides out of range are clamped as well, not skipped like the non-finite ones, and
    // the sample must stay finite with both applied.
    const float percentOverride = -3.0f;
    const TweakOverride clamped[] = {{0, huge}, {1, &percentOverride}};
    EvalRequest request = Request(0);
    const EvalResult sample = kve::Evaluate(instance, &request, clamped, 2);
    for (float v : sample.v) {
        EXPECT_TRUE(std::isfinite(v)) << v;
    }
    ExpectNoLockHeld(instance);
}

// A miss in any of these queries is an ordinary answer (null, -1, KVE_TWEAK_NONE or 0) and reports
// no message, which the empty capture at the end confirms.
TEST(KveInstanceLoaded, TweakQueries) {
    MessageCapture capture;
    Loaded shader(TweakedShaderDocument());
    KVE_Instance* instance = shader.instance;
    EXPECT_EQ(kve::Tweak_Num(instance), 2);
    EXPECT_STREQ(kve::Tweak_First(instance), "Tint");
    EXPECT_STREQ(kve::Tweak_Next(instance, "Tint"), "Diffuse");
    // Null stands for the end of the list as well as for a name that is unknown or missing, so a
    // caller walking the tweaks stops in each of these cases.
    EXPECT_EQ(kve::Tweak_Next(instance, "Diffuse"), nullptr);
    EXPECT_EQ(kve::Tweak_Next(instance, "Nothing"), nullptr);
    EXPECT_EQ(kve::Tweak_Next(instance, nullptr), nullptr);

    struct Case {
        const char* name;
        int32_t index;
        int32_t type;
    };
    for (const Case c : {Case{"Tint", 0, KVE_TWEAK_COLOR}, Case{"Diffuse", 1, KVE_TWEAK_PERCENT},
                         Case{"Nothing", -1, KVE_TWEAK_NONE}, Case{"", -1, KVE_TWEAK_NONE},
                         Case{nullptr, -1, KVE_TWEAK_NONE}}) {
        SCOPED_TRACE(c.name != nullptr ? c.name : "(none)");
        EXPECT_EQ(kve::Tweak_AccessTag(instance, c.name), c.index);
        EXPECT_EQ(kve::Tweak_Type(instance, c.name), c.type);
        EXPECT_EQ(kve::Tweak_Exists(instance, c.name), c.index >= 0 ? 1 : 0);
    }
    // Getters answer only for their own kinds.
    EXPECT_EQ(kve::Tweak_Get_Float(instance, 0), 0.0f) << "a colour is no float";
    // Index 5 lies past the two tweaks and reads as 0.
    EXPECT_EQ(kve::Tweak_Get_Float(instance, 5), 0.0f);
    EXPECT_EQ(kve::Tweak_Get_Int(instance, 1), 0) << "a percent is no integer";
    float rgb[3] = {-1, -1, -1};
    kve::Tweak_Get_Color(instance, 1, rgb);
    // The wrong kind still writes to the array: red goes from -1 to 0 instead of keeping what the
    // caller had there.
    EXPECT_EQ(rgb[0], 0.0f);
    kve::Tweak_Get_Color(instance, 0, rgb);
    EXPECT_FLOAT_EQ(rgb[0], 1.0f) << "a new colour tweak is white";
    EXPECT_EQ(capture.Take(), std::vector<CapturedMessage>{});
    ExpectNoLockHeld(instance);
}

// Class and component names as the catalogue stores them, asked as they are
// spelled: no trailing blank on the class, blanks for "_".
TEST(KveInstanceLoaded, ComponentExistsMatchesCatalogueNames) {
    ComponentRegistry* registry = ComponentRegistry::Shared();
    ASSERT_NE(registry, nullptr);
    // One texture per component: a document holds what its root reaches.
    std::vector<std::unique_ptr<Loaded>> textures;
    for (const auto& [className, componentName] :
         {std::pair{"External", "Time"}, std::pair{"Some_Class", "Wood_Grain"}}) {
        std::unique_ptr<ZephNode> node;
        // The node is handed back through the last argument; 0 means it was created.
        ASSERT_EQ(registry->CreateNodeByName(className, componentName, KVE_COLOR, 1, node), 0);
        auto document = test_documents::NewDocument(componentName);
        test_documents::AddRoot(*document, std::move(node));
        // Held by pointer because Loaded can be neither copied nor moved, which a vector of the
        // objects themselves would need.
        textures.push_back(std::make_unique<Loaded>(std::move(document)));
    }
    struct Case {
        const char* className;
        const char* componentName;
        KVE_Bool exists;
    };
    const Case time[] = {
        {"External", "Time", 1},  {"External ", "Time", 0}, {"external", "Time", 0},
        {"External", "Other", 0}, {nullptr, "Time", 0},     {"External", nullptr, 0},
    };
    // The component was created as Some_Class and Wood_Grain but is found only with blanks.
    // External/Time sits in the other texture, so the answer 0 shows that the query looks at this
    // instance's document and not at the whole catalogue.
    const Case grain[] = {
        {"Some Class", "Wood Grain", 1},
        {"Some_Class", "Wood_Grain", 0},
        {"External", "Time", 0},
    };
    // The tables have six and three rows; copying them into vectors gives both pairs one type, so
    // a single loop can run over them.
    for (const auto& [texture, cases] :
         {std::pair{textures[0].get(), std::vector(std::begin(time), std::end(time))},
          std::pair{textures[1].get(), std::vector(std::begin(grain), std::end(grain))}}) {
        for (const Case& c : cases) {
            // Building a string from a null pointer is undefined, so the null cases get a label
            // instead.
            SCOPED_TRACE(std::string(c.className ? c.className : "(none)") + "/" +
                         (c.componentName ? c.componentName : "(none)"));
            EXPECT_EQ(kve::ComponentExists(texture->instance, c.className, c.componentName),
                      c.exists);
        }
        ExpectNoLockHeld(texture->instance);
    }
}

}  // namespace
