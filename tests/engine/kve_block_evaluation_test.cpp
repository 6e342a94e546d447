// EvaluateBlock against Evaluate, bit for bit: every example, a chain of Mix
// nodes over noise, triggers read at each sample's own frame, tweaks and
// overrides, a missing component's placeholder and a component that answers
// NaN and infinity, in blocks of 1, 7, 63 and 64 samples.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/kve_interface.h"
#include "tests/engine/block_samples.h"
#include "tests/support/texture_texts.h"

namespace {

namespace fs = std::filesystem;
using namespace block_samples;

constexpr int32_t kSamples = 127;
constexpr int32_t kBlockSizes[] = {1, 7, 63, 64};
constexpr int32_t kAttributes[] = {KVE_ATTR_COLOR,     KVE_ATTR_PERCENT, KVE_ATTR_ELEVATION,
                                   KVE_ATTR_ANISO_DIR, KVE_ATTR_BUMP,    KVE_ATTR_ALPHA,
                                   KVE_ATTR_LUMINOSITY};

void StartEngine() {
    static const bool started = [] {
        setenv("QUINTREL_DRIVE_C", QUINTREL_DRIVE_C_DIR, 1);
        KVE_Initialize();
        const bool ours = KVE_LoadComponents("C:/KVE/components/windows/") != 0;
        // Class "Broken", component "Own": red NaN and blue -infinity where x > 0.
        const bool nan = KVE_LoadComponents(QUINTREL_TEST_COMPONENTS_DIR "/not_a_number/") != 0;
        KVE_RebuildCatalogue();
        return ours && nan;
    }();
    ASSERT_TRUE(started);
}

// A file of this process's own: ctest runs the tests of this file in
// processes side by side.
std::string Written(const std::string& name, const std::string& text) {
    const fs::path path = fs::temp_directory_path() /
                          ("quintrel_block_" + name + "_" + std::to_string(getpid()) + ".tdf");
    std::ofstream(path) << text;
    return path.string();
}

struct Graph {
    std::string name;
    std::string path;
};

std::vector<Graph> Graphs() {
    std::vector<Graph> graphs;
    for (const auto& entry : fs::directory_iterator(QUINTREL_EXAMPLES_DIR)) {
        if (entry.path().extension() == ".tdf") {
            graphs.push_back({entry.path().filename().string(), entry.path().string()});
        }
    }
    const std::string data = QUINTREL_TEST_DATA_DIR;
    graphs.push_back({"triggers and tweaks", data + "/engine/pulsing_lacquer.tdf"});
    graphs.push_back({"tweaked shader", data + "/engine/tweaked_shader.tdf"});
    graphs.push_back({"not a number", data + "/host/not_a_number.tdf"});
    graphs.push_back({"mix chain over noise",
                      Written("chain", texture_texts::ChainTexture(6, /*noisyAmount=*/true))});
    graphs.push_back({"fbm", Written("fbm", texture_texts::FbmTexture(6))});
    return graphs;
}

KVE_Instance* Loaded(const std::string& path) {
    KVE_Instance* instance = KVE_CreateInstance(2, 1);
    if (instance != nullptr && kve::Load(instance, path.c_str()) == 0) {
        KVE_DestroyInstance(instance);
        return nullptr;
    }
    return instance;
}

// The results of every graph, attribute and block size against one sample
// at a time; overrides (when given) go with every call of both.
void ExpectBlocksMatch(KVE_Instance* instance, const TweakOverride* overrides,
                       int32_t overrideCount) {
    const float first = kve::GetAnimStart(instance);
    const float last = kve::GetAnimEnd(instance);
    for (int32_t attribute : kAttributes) {
        SCOPED_TRACE(kSurfaceAttributeNames[attribute]);
        const std::vector<EvalRequest> requests = Requests(kSamples, attribute, first, last);
        const std::vector<EvalResult> alone =
            OneByOne(instance, requests, overrides, overrideCount);
        for (int32_t size : kBlockSizes) {
            const std::vector<EvalResult> blocked =
                InBlocks(instance, requests, size, overrides, overrideCount);
            EXPECT_EQ(FirstDifference(alone, blocked), -1) << "blocks of " << size;
        }
    }
}

TEST(KveBlockEvaluation, EverySampleOfABlockIsTheSampleEvaluatedAlone) {
    StartEngine();
    for (const Graph& graph : Graphs()) {
        SCOPED_TRACE(graph.name);
        KVE_Instance* instance = Loaded(graph.path);
        ASSERT_NE(instance, nullptr) << "cannot load " << graph.path;
        ExpectBlocksMatch(instance, nullptr, 0);
        KVE_DestroyInstance(instance);
    }
}

// The fixture's values vary where the graphs should: along the samples (the
// noise, the NaN half) and with the frame (the trigger), so that a field the
// block left out or took from the wrong sample would show.
TEST(KveBlockEvaluation, TheFixturesVaryWithPointAndFrame) {
    StartEngine();
    const std::string data = QUINTREL_TEST_DATA_DIR;
    const auto distinct = [](const std::string& path, int32_t attribute) {
        KVE_Instance* instance = Loaded(path);
        EXPECT_NE(instance, nullptr);
        const std::vector<EvalRequest> requests =
            Requests(kSamples, attribute, kve::GetAnimStart(instance), kve::GetAnimEnd(instance));
        const std::vector<EvalResult> results = InBlocks(instance, requests, 64);
        KVE_DestroyInstance(instance);
        size_t changes = 0;
        for (size_t i = 1; i < results.size(); ++i) {
            changes += SameBits(results[i], results[i - 1]) ? 0 : 1;
        }
        return changes;
    };
    EXPECT_GT(distinct(Written("chain", texture_texts::ChainTexture(6, true)), KVE_ATTR_COLOR),
              100u);
    // The component's NaN half (answered as 0 by its node) against its plain half.
    EXPECT_GT(distinct(data + "/host/not_a_number.tdf", KVE_ATTR_COLOR), 0u);
    EXPECT_GT(distinct(data + "/engine/pulsing_lacquer.tdf", KVE_ATTR_COLOR), 50u);

    // At one point, the lacquer's glow still rises with each sample's frame:
    // its trigger.
    KVE_Instance* lacquer = Loaded(data + "/engine/pulsing_lacquer.tdf");
    ASSERT_NE(lacquer, nullptr);
    std::vector<EvalRequest> requests = Requests(kSamples, KVE_ATTR_COLOR, 1.0f, 24.0f);
    for (EvalRequest& r : requests) {
        const float frame = r.frame;
        r = requests[0];
        r.frame = frame;
    }
    const std::vector<EvalResult> results = InBlocks(lacquer, requests, 64);
    EXPECT_FALSE(SameBits(results.front(), results[results.size() / 2]));
    KVE_DestroyInstance(lacquer);
}

TEST(KveBlockEvaluation, OverridesApplyToEverySampleOfTheBlock) {
    StartEngine();
    KVE_Instance* instance =
        Loaded(std::string(QUINTREL_TEST_DATA_DIR) + "/engine/pulsing_lacquer.tdf");
    ASSERT_NE(instance, nullptr);
    const float paint[3] = {0.1f, 0.8f, 0.3f};
    const float shine = 0.9f;
    const float refused = std::numeric_limits<float>::quiet_NaN();
    const TweakOverride overrides[] = {
        {kve::Tweak_AccessTag(instance, "Paint"), paint},
        {kve::Tweak_AccessTag(instance, "Shine"), &shine},
        {kve::Tweak_AccessTag(instance, "Shine"), &refused},  // left as it was
        {99, &shine},                                         // no such tweak
    };
    ASSERT_GE(overrides[0].index, 0);
    ASSERT_GE(overrides[1].index, 0);
    ExpectBlocksMatch(instance, overrides, 4);
    KVE_DestroyInstance(instance);
}

TEST(KveBlockEvaluation, BadBlocksWriteNothingAndFailedOnesAnswerTheNeutralResult) {
    StartEngine();
    KVE_Instance* instance = Loaded(std::string(QUINTREL_TEST_DATA_DIR) + "/engine/mix_color.tdf");
    ASSERT_NE(instance, nullptr);
    const EvalResult untouched = {{7.0f, 7.0f, 7.0f}};
    const std::vector<EvalRequest> requests = Requests(kMaxBlockSamples, KVE_ATTR_COLOR, 1, 1);
    EvalBlock block = Pack(requests, 0, kMaxBlockSamples);
    std::vector<EvalResult> results(kMaxBlockSamples + 1, untouched);
    const auto all = [&](const EvalResult& expected, int32_t count) {
        for (int32_t i = 0; i < count; ++i) {
            if (!SameBits(results[static_cast<size_t>(i)], expected)) {
                return false;
            }
        }
        return SameBits(results[static_cast<size_t>(count)], untouched);
    };
    for (int32_t count : {0, -1, kMaxBlockSamples + 1}) {
        block.count = count;
        kve::EvaluateBlock(instance, &block, nullptr, 0, results.data());
        EXPECT_TRUE(all(untouched, kMaxBlockSamples)) << "count " << count;
    }
    block.count = kMaxBlockSamples;
    kve::EvaluateBlock(instance, nullptr, nullptr, 0, results.data());
    kve::EvaluateBlock(instance, &block, nullptr, 0, nullptr);
    EXPECT_TRUE(all(untouched, kMaxBlockSamples));

    const EvalResult failed = {{0.0f, 0.0f, -1.0f}};
    block.count = 5;
    for (int32_t attribute : {-1, kSurfaceAttributeCount}) {
        block.attribute = attribute;
        kve::EvaluateBlock(instance, &block, nullptr, 0, results.data());
        EXPECT_TRUE(all(failed, 5)) << "attribute " << attribute;
    }
    block.attribute = KVE_ATTR_COLOR;
    kve::Clear(instance);
    std::fill(results.begin(), results.end(), untouched);
    kve::EvaluateBlock(instance, &block, nullptr, 0, results.data());
    EXPECT_TRUE(all(failed, 5)) << "nothing loaded";
    std::fill(results.begin(), results.end(), untouched);
    kve::EvaluateBlock(nullptr, &block, nullptr, 0, results.data());
    EXPECT_TRUE(all(failed, 5)) << "no instance";
    KVE_DestroyInstance(instance);
}

}  // namespace
