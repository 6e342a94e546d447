/*
 * Drives the kve operations on real instances, from creation through loading, tweaking, evaluation
 * and clearing, and compares return values, reported messages and lock state with expected ones.
 * Where messages matter, a MessageCapture is set up before the instance is used and drained after
 * a step, so one step's messages are not counted against the next. Tables of cases feed shared
 * helpers, and one table of operations serves both the empty instance and the null one. Besides
 * the instance, the tests touch process-wide state: the global lock, the QUINTREL_DRIVE_C variable
 * and files in temporary folders.
 */
#include "engine/kve_instance.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/global_lock.h"
#include "tests/engine/message_capture.h"

namespace {

namespace fs = std::filesystem;

// A captured message without its object. ExpectMessages adds the object, so the tables can be
// written before an instance exists.
struct Expected {
    int32_t severity;
    std::string source;
    std::string message;
};

// Comes first wherever an operation tries to lock a node on an empty instance; the operation's own
// complaint follows it. The order matters because ExpectMessages compares whole lists.
const Expected kUnloaded = {1, "TextureCache::GetLockedTextureNode()",
                            "Unloaded cache, returning invalid node"};

// The operation name must match the spelling in the reported source: "Tweak_Num" becomes
// "KVE_Instance::Tweak_Num()". IsLinked words its message differently and so is spelled out in its
// table row.
Expected NoNode(const std::string& operation) {
    return {1, "KVE_Instance::" + operation + "()", "Unable to get a locked texture node"};
}

// Compares what arrived with the expected messages, all from object.
void ExpectMessages(MessageCapture& capture, const void* object,
                    const std::vector<Expected>& expected) {
    std::vector<CapturedMessage> wanted;
    for (const Expected& e : expected) {
        wanted.push_back({object, e.severity, e.source, e.message});
    }
    // Comparing the whole list makes a missing, extra or reordered message fail, and an empty
    // expected list demands silence. Take must also leave nothing behind, or the next case in a
    // loop would see this one's messages.
    EXPECT_EQ(capture.Take(), wanted);
}

// Checks both levels of locking: each slot of this instance's cache and the global lock shared by
// the process. It may only be called while no other thread is using an instance, and instance must
// not be null.
void ExpectNoLockHeld(KVE_Instance* instance) {
    for (uint32_t slot = 0; slot < instance->cache.SlotCount(); ++slot) {
        EXPECT_FALSE(instance->cache.SlotInUse(slot)) << "slot " << slot;
    }
    EXPECT_EQ(GlobalLock().Value(), 0u);
}

// A failed evaluation is marked by exactly (0, 0, -1). The -1 tells it apart from a black result,
// so all three components are compared without tolerance.
bool IsFailedEvaluation(const EvalResult& r) {
    return r.v[0] == 0.0f && r.v[1] == 0.0f && r.v[2] == -1.0f;
}

// The slot count is the worker count, raised to at least 0, plus one: 2 workers give 3 slots, and
// -1 or INT32_MIN gives 1. The second count is raised to at least 1, so -5 is recorded as 1. The
// limit applies after the addition: kMaxInstanceSlots - 1 workers still fit, one more is refused.
TEST(KveInstance, SlotAndSecondCounts) {
    struct Case {
        int32_t workers;
        int32_t seconds;
        int32_t slots;  // 0: refused
        // Not looked at in refused rows, where there is no instance to read it from.
        int32_t recordedSeconds;
    };
    const Case cases[] = {
        {2, 2, 3, 2},
        {-1, 0, 1, 1},
        {0, -5, 1, 1},
        {INT32_MIN, 1, 1, 1},
        {kMaxInstanceSlots - 1, 1, kMaxInstanceSlots, 1},
        {kMaxInstanceSlots, 1, 0, 0},
        {INT32_MAX, 1, 0, 0},  // + 1 must not overflow into a small count
    };
    MessageCapture capture;
    for (const Case& c : cases) {
        SCOPED_TRACE("workers " + std::to_string(c.workers));
        KVE_Instance* instance = KVE_CreateInstance(c.workers, c.seconds);
        // A refusal gives no instance, so its message carries a null object. The loop then moves
        // on before anything dereferences or destroys the null pointer.
        if (c.slots == 0) {
            EXPECT_EQ(instance, nullptr);
            const std::vector<CapturedMessage> refused = {
                {nullptr, 1, "KVE_CreateInstance()",
                 "Worker count out of range: " + std::to_string(c.workers)}};
            EXPECT_EQ(capture.Take(), refused);
            continue;
        }
        ASSERT_NE(instance, nullptr);
        EXPECT_EQ(instance->slotCount, c.slots);
        EXPECT_EQ(instance->cache.SlotCount(), static_cast<uint32_t>(c.slots));
        EXPECT_EQ(instance->secondCount, c.recordedSeconds);
        EXPECT_EQ(instance->adapterTable, &PlainAdapterTable());
        KVE_DestroyInstance(instance);
    }
}

// One row of the operation table. The null instance test runs failed but ignores messages, since a
// null instance is reported with a text of its own.
struct OperationCase {
    const char* name;
    std::function<bool(KVE_Instance*)> failed;  // runs the operation; true for the failure result
    std::vector<Expected> messages;
};

// Each row must hold on an instance without a texture, whatever rows ran before it, because the
// whole table runs on one instance. An empty message list means the operation has to stay silent.
// A new operation added here is covered by the empty and the null test at once.
std::vector<OperationCase> EmptyInstanceCases() {
    // Static storage lets the lambdas use request, matrix and red without capturing them, and
    // keeps the pointers they pass valid after this function has returned the table.
    static const EvalRequest request = [] {
        EvalRequest r{};
        r.attribute = 1;
        return r;
    }();
    static const float matrix[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1};
    static const float red[3] = {1, 0, 0};
    const Expected empty = {1, "KVE_Instance::ConvertTo()", "Engine is empty, no conversion"};
    return {
        {"GetTextureKind", [](KVE_Instance* i) { return kve::GetTextureKind(i) == KVE_NONE; }, {}},
        {"IsLinked",
         [](KVE_Instance* i) { return kve::IsLinked(i, 0) == 0; },
         {kUnloaded, {1, "KVE_Instance::IsLinked()", "Unable to lock a texture node"}}},
        {"ConvertTo 1", [](KVE_Instance* i) { return kve::ConvertTo(i, KVE_COLOR) == 0; }, {empty}},
        {"ConvertTo 0 is no success either",
         [](KVE_Instance* i) { return kve::ConvertTo(i, 0) == 0; },
         {empty}},
        {"Tweak_Num",
         [](KVE_Instance* i) { return kve::Tweak_Num(i) == 0; },
         {kUnloaded, NoNode("Tweak_Num")}},
        {"ComponentExists",
         [](KVE_Instance* i) { return kve::ComponentExists(i, "External", "Time") == 0; },
         {kUnloaded, NoNode("ComponentExists")}},
        {"ComponentExists without a name",
         [](KVE_Instance* i) { return kve::ComponentExists(i, "External", nullptr) == 0; },
         {}},
        {"GetAnimStart", [](KVE_Instance* i) { return kve::GetAnimStart(i) == 1.0f; }, {}},
        {"GetAnimEnd", [](KVE_Instance* i) { return kve::GetAnimEnd(i) == 1.0f; }, {}},
        {"Tweak_First",
         [](KVE_Instance* i) { return kve::Tweak_First(i) == nullptr; },
         {kUnloaded, NoNode("Tweak_First")}},
        {"Tweak_Next",
         [](KVE_Instance* i) { return kve::Tweak_Next(i, "Roughness") == nullptr; },
         {kUnloaded, NoNode("Tweak_Next")}},
        {"Tweak_AccessTag",
         [](KVE_Instance* i) { return kve::Tweak_AccessTag(i, "Roughness") == -1; },
         {kUnloaded, NoNode("Tweak_AccessTag")}},
        {"Tweak_Type",
         [](KVE_Instance* i) { return kve::Tweak_Type(i, "Roughness") == 0; },
         {kUnloaded, NoNode("Tweak_Type")}},
        {"Tweak_Exists",
         [](KVE_Instance* i) { return kve::Tweak_Exists(i, "Roughness") == 0; },
         {kUnloaded, NoNode("Tweak_Exists")}},
        {"Tweak_Get_Float",
         [](KVE_Instance* i) { return kve::Tweak_Get_Float(i, 0) == 0.0f; },
         {kUnloaded, NoNode("Tweak_Get_Float")}},
        {"Tweak_Get_Int",
         [](KVE_Instance* i) { return kve::Tweak_Get_Int(i, 0) == 0; },
         {kUnloaded, NoNode("Tweak_Get_Int")}},
        {"Tweak_Get_Color",
         [](KVE_Instance* i) {
             // Starts at 7 so that the zeros can only come from the call; an operation that
             // returned without writing would leave 7 and fail the row.
             float rgb[3] = {7, 7, 7};
             kve::Tweak_Get_Color(i, 0, rgb);
             return rgb[0] == 0.0f && rgb[1] == 0.0f && rgb[2] == 0.0f;
         },
         {kUnloaded, NoNode("Tweak_Get_Color")}},
        {"Evaluate",
         [](KVE_Instance* i) { return IsFailedEvaluation(kve::Evaluate(i, &request, nullptr, 0)); },
         {kUnloaded, NoNode("Evaluate")}},
        // Operations without a failure result: nothing reported, no lock kept.
        {"Tweak_Set", [](KVE_Instance* i) { return kve::Tweak_Set(i, 0, 0x3F800000u), true; }, {}},
        {"Tweak_Set_Color",
         [](KVE_Instance* i) { return kve::Tweak_Set_Color(i, 0, red), true; },
         {}},
        {"SetTransform", [](KVE_Instance* i) { return kve::SetTransform(i, matrix), true; }, {}},
        {"Clear", [](KVE_Instance* i) { return kve::Clear(i), true; }, {}},
    };
}

// Runs the table twice on the same instance, so that Clear is shown to bring back the behaviour of
// a fresh one, messages included. The lock check after each row catches a failure path that
// returns with a slot still held, and names the operation that did it.
TEST(KveInstance, EmptyInstanceAnswersFailureResults) {
    MessageCapture capture;
    KVE_Instance* instance = KVE_CreateInstance(2, 2);
    ASSERT_NE(instance, nullptr);
    for (const char* state : {"fresh", "after Clear"}) {
        for (const OperationCase& c : EmptyInstanceCases()) {
            SCOPED_TRACE(std::string(state) + ": " + c.name);
            EXPECT_TRUE(c.failed(instance));
            ExpectMessages(capture, instance, c.messages);
            ExpectNoLockHeld(instance);
        }
        // Prepares the second pass, and runs once more after it, so clearing an already cleared
        // instance is exercised too.
        kve::Clear(instance);
    }
    KVE_DestroyInstance(instance);
}

// Failure results must be the same as on an empty instance. Messages are checked by object and
// text only; how many there are, and from which source, is left open, so a silent operation passes
// too.
TEST(KveInstance, NullInstanceAnswersFailureResults) {
    MessageCapture capture;
    for (const OperationCase& c : EmptyInstanceCases()) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(c.failed(nullptr));
        for (const CapturedMessage& m : capture.Take()) {
            EXPECT_EQ(m.object, nullptr);
            EXPECT_EQ(m.message, "NULL instance");
        }
    }
    // Load is not in the table, so its null case stands here. Destroying a null instance has to be
    // harmless, as the call itself is the check.
    EXPECT_EQ(kve::Load(nullptr, "x.tdf"), 0);
    KVE_DestroyInstance(nullptr);
}

TEST(KveInstance, LoadReportsWithTheWindowsName) {
    const fs::path drive = fs::path(testing::TempDir()) / "quintrel_instance_drive_c";
    // A folder left by an earlier run would still contain the pipe, and mkfifo fails when the name
    // already exists.
    fs::remove_all(drive);
    fs::create_directories(drive / "textures");
    std::ofstream(drive / "textures" / "wood.tdf") << "text\n";
    // Nothing ever writes to this pipe. A plain blocking open for reading would wait for a writer,
    // so the pipe case also shows that Load comes back instead of hanging.
    ASSERT_EQ(mkfifo((drive / "textures" / "pipe.tdf").c_str(), 0600), 0);
    // Maps C: to the folder just built. The messages below must still show the name as the caller
    // gave it, not the path it was mapped to.
    setenv("QUINTREL_DRIVE_C", drive.c_str(), 1);

    struct Case {
        const char* name;
        const char* file;
        std::string message;
    };
    const Case cases[] = {
        {"null", nullptr, "NULL filename"},
        {"empty", "", "Empty filename"},
        {"missing", "C:\\textures\\missing.tdf", "Unable to open file: C:\\textures\\missing.tdf"},
        {"a directory", "C:\\textures", "Unable to open file: C:\\textures"},
        {"a device", "/dev/zero", "Unable to open file: /dev/zero"},
        {"a pipe", "C:\\textures\\pipe.tdf", "Unable to open file: C:\\textures\\pipe.tdf"},
        // Found through the drive mapping, so it opens, but it is no texture.
        {"opens", "C:\\textures\\wood.tdf", "Invalid Torvelle file: C:\\textures\\wood.tdf"},
    };
    MessageCapture capture;
    KVE_Instance* instance = KVE_CreateInstance(2, 2);
    ASSERT_NE(instance, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(kve::Load(instance, c.file), 0);
        // The reader's own messages come first; Load's verdict ends the list.
        std::vector<CapturedMessage> messages = capture.Take();
        // Stops the test here if nothing was reported, because back() on an empty vector is
        // undefined.
        ASSERT_FALSE(messages.empty());
        EXPECT_EQ(messages.back(),
                  (CapturedMessage{instance, 2, "KVE_Instance::Load()", c.message}));
        // The instance never held a texture, so after each refused file its kind must still be
        // KVE_NONE; a half-read file must not show through.
        EXPECT_EQ(kve::GetTextureKind(instance), KVE_NONE);
        ExpectNoLockHeld(instance);
    }
    KVE_DestroyInstance(instance);
    unsetenv("QUINTREL_DRIVE_C");
    fs::remove_all(drive);
}

// The instance is empty, yet the only message is the one about the attribute, without the unloaded
// cache message. The attribute is therefore checked before any node is locked.
TEST(KveInstance, EvaluateRejectsAttributesOutOfRange) {
    MessageCapture capture;
    KVE_Instance* instance = KVE_CreateInstance(2, 2);
    ASSERT_NE(instance, nullptr);
    for (int32_t attribute : {23, -1, INT32_MIN, INT32_MAX}) {
        SCOPED_TRACE(attribute);
        EvalRequest request{};
        request.attribute = attribute;
        EXPECT_TRUE(IsFailedEvaluation(kve::Evaluate(instance, &request, nullptr, 0)));
        ExpectMessages(capture, instance,
                       {{1, "KVE_Instance::Evaluate()", "Invalid surface attribute specified"}});
    }
    // A null request is likewise refused ahead of the locking, with its own message and the same
    // failure result.
    EXPECT_TRUE(IsFailedEvaluation(kve::Evaluate(instance, nullptr, nullptr, 0)));
    ExpectMessages(capture, instance, {{1, "KVE_Instance::Evaluate()", "NULL evaluation request"}});
    KVE_DestroyInstance(instance);
}

// No texture is loaded here: the transform belongs to the slots and is stored in each one even
// while the instance is empty.
TEST(KveInstance, TransformReachesEverySlotUntilCleared) {
    KVE_Instance* instance = KVE_CreateInstance(2, 2);
    ASSERT_NE(instance, nullptr);
    // Scales by 2 and moves x by 1, with the translation in the fourth entry of the row. So x' =
    // 2x + 1, and the inverse is x = 0.5x' - 0.5, which gives the 0.5 and -0.5 expected at
    // inverse[0] and inverse[3].
    const float matrix[16] = {2, 0, 0, 1, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1};
    const uint32_t before = instance->cache.GetSlot(0).record->transform.stamp;
    kve::SetTransform(instance, matrix);
    // Two workers make three slots. Each holds its own copy of the transform, so checking one
    // would not show that the others were reached.
    for (int32_t slot = 0; slot < 3; ++slot) {
        SCOPED_TRACE(slot);
        const Transform& t = instance->cache.GetSlot(slot).record->transform;
        EXPECT_EQ(t.forward[0], 2.0f);
        EXPECT_EQ(t.forward[3], 1.0f);
        EXPECT_FLOAT_EQ(t.inverse[0], 0.5f);
        EXPECT_FLOAT_EQ(t.inverse[3], -0.5f);
        // Only a difference from the old stamp is required, not an increase or a particular value.
        EXPECT_NE(t.stamp, before);
    }
    // Clear puts the identity back in each slot: the scale returns to 1 and the translation to 0.
    kve::Clear(instance);
    for (int32_t slot = 0; slot < 3; ++slot) {
        SCOPED_TRACE(slot);
        EXPECT_EQ(instance->cache.GetSlot(slot).record->transform.forward[0], 1.0f);
        EXPECT_EQ(instance->cache.GetSlot(slot).record->transform.forward[3], 0.0f);
    }
    KVE_DestroyInstance(instance);
}

std::string DataFile(const char* name) {
    return std::string(QUINTREL_TEST_DATA_DIR) + "/engine/" + name;
}

// The normal is passed on as given, without normalising, so callers supply unit length themselves:
// (-0.6, 0.6, 0.53) has a length of about 1.0005.
EvalResult EvaluateAt(KVE_Instance* instance, int32_t attribute, float nx, float ny, float nz) {
    EvalRequest request{};
    request.normal[0] = nx;
    request.normal[1] = ny;
    request.normal[2] = nz;
    request.incident[2] = -1.0f;
    request.attribute = attribute;
    return kve::Evaluate(instance, &request, nullptr, 0);
}

// A file whose read records only warnings loads (its warnings are passed
// on); a bad file is refused with the reader's reasons first, and the
// texture loaded before stays.
TEST(KveInstance, LoadReadsFilesAndABadOneLeavesTheTexture) {
    MessageCapture capture;
    KVE_Instance* instance = KVE_CreateInstance(2, 2);
    ASSERT_NE(instance, nullptr);
    const std::string good = DataFile("tweaked_shader.tdf");
    ASSERT_EQ(kve::Load(instance, good.c_str()), 1);
    // Also empties the capture, so that the list taken after the bad file holds that load's
    // messages alone.
    const std::vector<CapturedMessage> warnings = capture.Take();
    EXPECT_NE(std::find(warnings.begin(), warnings.end(),
                        CapturedMessage{instance, 3, "Torvelle Load", "Could not find: Search:"}),
              warnings.end());
    for (const CapturedMessage& m : warnings) {
        EXPECT_EQ(m.severity, 3) << m;
        EXPECT_EQ(m.source, "Torvelle Load") << m;
    }
    EXPECT_EQ(kve::GetTextureKind(instance), KVE_SHADED);
    EXPECT_STREQ(kve::GetName(instance), "Tweaked Sphere");
    EXPECT_EQ(kve::GetAnimStart(instance), 0.0f);
    EXPECT_EQ(kve::GetAnimEnd(instance), 48.0f);
    EXPECT_EQ(kve::Tweak_Num(instance), 2);
    EXPECT_EQ(kve::IsLinked(instance, 0), 1);
    EXPECT_EQ(kve::IsLinked(instance, 14), 1);
    EXPECT_EQ(kve::IsLinked(instance, 21), 0);
    EXPECT_EQ(EvaluateAt(instance, 3, 0, 1, 0).v[0], 0.5f) << "diffuse level from its tweak";
    const EvalResult environment = EvaluateAt(instance, 14, 0, 1, 0);
    EXPECT_FLOAT_EQ(environment.v[0], 1.0f);
    EXPECT_EQ(environment.v[1], 0.0f);
    // The surface colour is the second shader's lit colour: it follows the
    // normal.
    const EvalResult lit = EvaluateAt(instance, 0, -0.6f, 0.6f, 0.53f);
    const EvalResult dark = EvaluateAt(instance, 0, 0.6f, -0.6f, 0.53f);
    EXPECT_GT(lit.v[0], dark.v[0]);
    ExpectNoLockHeld(instance);

    const std::string bad = DataFile("tree_not_closed.tdf");
    EXPECT_EQ(kve::Load(instance, bad.c_str()), 0);
    const std::vector<CapturedMessage> refused = capture.Take();
    ASSERT_FALSE(refused.empty());
    // The reader's reason may stand anywhere in the list, while Load's verdict has to be the last
    // entry.
    EXPECT_NE(std::find(refused.begin(), refused.end(),
                        CapturedMessage{instance, 2, "Torvelle Load",
                                        "Invalid component specification:  (line 93)"}),
              refused.end());
    EXPECT_EQ(refused.back(), (CapturedMessage{instance, 2, "KVE_Instance::Load()",
                                               "Invalid Torvelle file: " + bad}));
    // Repeats checks made before the failed load. Kind, name and an evaluated value together show
    // that the old texture is still whole and usable, not merely present.
    EXPECT_EQ(kve::GetTextureKind(instance), KVE_SHADED);
    EXPECT_STREQ(kve::GetName(instance), "Tweaked Sphere");
    EXPECT_EQ(EvaluateAt(instance, 3, 0, 1, 0).v[0], 0.5f);
    ExpectNoLockHeld(instance);
    KVE_DestroyInstance(instance);
}

// A trigger follows the frame of each request: the root's surface colour is
// the second shader's lit colour, which brightens as its glow (trigger 0)
// rises. The clones' trigger hookups read their own document's bank.
TEST(KveInstance, TriggersFollowTheRequestFrame) {
    KVE_Instance* instance = KVE_CreateInstance(2, 2);
    ASSERT_NE(instance, nullptr);
    const std::string file = std::string(QUINTREL_TEST_DATA_DIR) + "/document/doc_whole_file.tdf";
    ASSERT_EQ(kve::Load(instance, file.c_str()), 1);
    // Below any colour level, so the first frame passes with whatever non-negative red it gives;
    // the real test is the strict rise at 12.5 and again at 24.
    float previous = -1.0f;
    for (const float frame : {1.0f, 12.5f, 24.0f}) {
        EvalRequest request{};
        request.normal[1] = 1.0f;
        request.incident[2] = -1.0f;
        request.attribute = KVE_ATTR_COLOR;
        request.frame = frame;
        const float red = kve::Evaluate(instance, &request, nullptr, 0).v[0];
        EXPECT_GT(red, previous) << frame;
        previous = red;
    }
    // Going back from frame 24 to frame 1 must darken the colour again. A trigger value kept from
    // the previous request would pass the rising loop but fail here.
    EvalRequest again{};
    again.normal[1] = 1.0f;
    again.incident[2] = -1.0f;
    again.frame = 1.0f;
    const float first = kve::Evaluate(instance, &again, nullptr, 0).v[0];
    EXPECT_LT(first, previous) << "back at frame 1";
    ExpectNoLockHeld(instance);
    KVE_DestroyInstance(instance);
}

// An error says on which line of the file it arose, wherever the readers
// found that line: in the first entry, in one reached again by its remembered
// place, in the tweaker, and the same with carriage returns. Errors about the
// file as a whole carry no line.
TEST(KveInstance, ReaderErrorsNameTheirLine) {
    // Binary mode keeps the line ends as they are in the file, since the texts to replace are
    // matched with their '\n'.
    std::ifstream in(std::string(QUINTREL_TEST_DATA_DIR) + "/document/doc_whole_file.tdf",
                     std::ios::binary);
    std::ostringstream read;
    read << in.rdbuf();
    const std::string good = read.str();
    // Each case damages a good document by swapping from for to. Both end in a newline, so the
    // swap itself does not shift later lines.
    struct Case {
        const char* what;
        std::string from;
        std::string to;
        std::string detail;  // without the line
        bool hasLine;
        std::string beforeSecond = "";  // lines put before the second entry
    };
    const Case cases[] = {
        {"first entry", "            Trans_1              : 0, 1, 0, 0\n",
         "            Trans_1              : bad\n", "Trans_1, Expecting 'x, y, z, and w values.'",
         true},
        {"second entry", "            Glossiness           : Link_To 0 | Shine\n",
         "            Glossiness           : shiny\n",
         "Glossiness, Expecting a number between 0.0 and 1.0", true},
        // A block between the entries makes the reader go back to where the
        // second entry starts.
        {"second entry, reached again", "            Glossiness           : Link_To 0 | Shine\n",
         "            Glossiness           : shiny\n",
         "Glossiness, Expecting a number between 0.0 and 1.0", true, "    {\n    }\n"},
        {"tweaker", "    Tweak                : 0.45\n", "    Tweak                : lots\n",
         "Tweak, Expecting a number between 0.0 and 1.0", true},
        {"no root", "        ZephData: 0, 0, 250\n", "        ZephData: 2, 0, 250\n",
         "Unable to create Torvelle : no root or root is not a texture", false},
    };
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / "quintrel_reader_errors.tdf";
    for (const Case& c : cases) {
        for (const bool crlf : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (crlf ? " with carriage returns" : ""));
            // Starts from the undamaged text in each pass, so neither an earlier case nor the pass
            // without carriage returns leaves traces.
            std::string text = good;
            const std::string second = "    Shader 2 : Torvelle_Shader Color\n";
            ASSERT_NE(text.find(second), std::string::npos);
            // Has to happen before the search below, so that the offset and the line number
            // include the added lines. The block "    {\n    }\n" moves the second entry down by
            // two lines.
            text.insert(text.find(second), c.beforeSecond);
            // The last occurrence: in the second entry where there are two.
            const size_t at = text.rfind(c.from);
            ASSERT_NE(at, std::string::npos);
            text.replace(at, c.from.size(), c.to);
            const int64_t line = 1 + std::count(text.begin(), text.begin() + at, '\n');
            if (crlf) {
                std::string withReturns;
                for (const char ch : text) {
                    if (ch == '\n') {
                        withReturns += '\r';
                    }
                    withReturns += ch;
                }
                text = withReturns;
            }
            // The temporary stream is destroyed at the end of this statement, which flushes and
            // closes the file before Load opens it.
            std::ofstream(path, std::ios::binary) << text;

            MessageCapture capture;
            KVE_Instance* instance = KVE_CreateInstance(1, 2);
            ASSERT_NE(instance, nullptr);
            EXPECT_EQ(kve::Load(instance, path.string().c_str()), 0);
            // Errors about the whole file must match without any line suffix, so a line wrongly
            // added to the missing root message fails the case.
            const std::string expected =
                c.detail + (c.hasLine ? " (line " + std::to_string(line) + ")" : "");
            const std::vector<CapturedMessage> messages = capture.Take();
            // Searched for rather than compared as a list, since the reader's warnings and Load's
            // own verdict are reported around it.
            EXPECT_NE(std::find(messages.begin(), messages.end(),
                                CapturedMessage{instance, 2, "Torvelle Load", expected}),
                      messages.end())
                << testing::PrintToString(messages);
            KVE_DestroyInstance(instance);
        }
    }
    std::filesystem::remove(path);
}

}  // namespace
