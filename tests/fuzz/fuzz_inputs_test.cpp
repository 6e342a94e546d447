// The round trip over every file we keep: the inputs the fuzzer found faults
// with, the examples, the swatches and the test files, and every installed
// component at its defaults.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "components/component_registry.h"
#include "document_read_check.h"
#include "engine/kve_interface.h"
#include "fileformat/message_list.h"
#include "model/zeph_node.h"

namespace {

namespace fs = std::filesystem;

std::string ReadBytes(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), {});
}

std::string Check(const std::string& bytes) {
    return CheckDocumentRead(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// The build's components are installed for every case, as the fuzzer in CI
// has them.
class RoundTrip : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(MessageList::EnsureShared());
        ComponentRegistry* registry = ComponentRegistry::Shared();
        ASSERT_NE(registry, nullptr);
        ASSERT_TRUE(registry->LoadLibrariesFromDirectory(QUINTREL_COMPONENTS_DIR));
        registry->RebuildCatalogue();
    }
};

TEST_F(RoundTrip, EveryFuzzInputKeepsTheFuzzersRules) {
    const fs::path folder = fs::path(QUINTREL_TEST_DATA_DIR) / "fuzz";
    int checked = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.is_regular_file() && entry.path().filename() != "README.md") {
            SCOPED_TRACE(entry.path().filename().string());
            EXPECT_EQ(Check(ReadBytes(entry.path())), "");
            ++checked;
        }
    }
    EXPECT_GE(checked, 9);
}

// The findings of the round-trip campaign, each mended: whether the engine
// loads the file, and for the ones it refuses, that what was read still
// saves to a copy that samples the same.
TEST_F(RoundTrip, FindingsLoadOrAreRefusedAsMended) {
    struct Case {
        const char* file;
        bool loads;
    };
    const Case cases[] = {
        {"component_node_error_is_kept.tdf", false},
        {"short_colour_is_kept_clamped.tdf", false},
        {"huge_rotation_gives_a_finite_matrix.tdf", true},
        {"largest_scaling_stays_finite.tdf", true},
        {"comment_ending_in_breaks.tdf", true},
        {"default_brick_colours.tdf", true},
        {"long_number_is_kept_as_written.tdf", true},
    };
    KVE_Instance* instance = KVE_CreateInstance(0, 1);
    ASSERT_NE(instance, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const fs::path path = fs::path(QUINTREL_TEST_DATA_DIR) / "fuzz" / c.file;
        const std::string bytes = ReadBytes(path);
        ASSERT_FALSE(bytes.empty());
        std::vector<ReadProblem> problems;
        EXPECT_EQ(kve::Load(instance, path.string().c_str(), &problems), c.loads ? 1 : 0)
            << testing::PrintToString(problems);
        EXPECT_EQ(c.loads ? CheckGoodFile(bytes) : CheckSavedCopyOfBadFile(bytes), "");
    }
    KVE_DestroyInstance(instance);
}

// Every example, swatch and .tdf under tests/data that loads keeps the round
// trip; the examples and swatches must load, the one with a component that
// is not installed too.
TEST_F(RoundTrip, EveryKeptFileThatLoads) {
    struct Folder {
        fs::path path;
        bool mustLoad;
    };
    const Folder folders[] = {
        {QUINTREL_EXAMPLES_DIR, true},
        {fs::path(QUINTREL_DOCS_DIR) / "components", true},
        {QUINTREL_TEST_DATA_DIR, false},
    };
    int mustLoad = 0;
    int others = 0;
    for (const Folder& folder : folders) {
        for (const auto& entry : fs::recursive_directory_iterator(folder.path)) {
            if (entry.path().extension() != ".tdf") {
                continue;
            }
            SCOPED_TRACE(entry.path().string());
            const std::string text = ReadBytes(entry.path());
            if (folder.mustLoad) {
                EXPECT_EQ(CheckGoodFile(text), "");
                ++mustLoad;
            } else {
                EXPECT_EQ(Check(text), "");
                ++others;
            }
        }
    }
    EXPECT_GE(mustLoad, 13 + 22);
    EXPECT_GE(others, 20);
}

std::string NodeEntry(const std::string& nodeLine, int32_t column, const std::string& controls) {
    return "    " + nodeLine + "\n    {\n        ZephData: " + std::to_string(column) +
           ", 0, 250\n        Transform:\n"
           "            Trans_0 : 1, 0, 0, 0\n            Trans_1 : 0, 1, 0, 0\n"
           "            Trans_2 : 0, 0, 1, 0\n        Common:\n" +
           controls + "    }\n";
}

// A node of every installed component and every kind, at its defaults: the
// defaults are values that the file stores exactly, so a saved copy samples
// the same. A texture is the root itself; a generator feeds a mix. (The
// built-in shader has no defaults in a file: its entry names every input.)
TEST_F(RoundTrip, EveryComponentAtItsDefaults) {
    ComponentRegistry* registry = ComponentRegistry::Shared();
    ASSERT_NE(registry, nullptr);
    int checked = 0;
    const std::vector<ComponentClass> classes = registry->Classes();
    for (const ComponentClass& componentClass : classes) {
        for (const ComponentEntry& component : componentClass.components) {
            if (component.library == kMissingLibrary || component.library == kInternalLibrary) {
                continue;
            }
            const std::string className = componentClass.name.substr(
                0, componentClass.name.size() - 1);  // without its trailing blank
            for (const auto& [kind, type, input] :
                 {std::tuple{"Color", KVE_COLOR, "Color_A"},
                  std::tuple{"Percent", KVE_PERCENT, "Amount"}, std::tuple{"Bump", KVE_BUMP, ""}}) {
                SCOPED_TRACE(className + " " + component.name + " " + kind);
                std::unique_ptr<ZephNode> node;
                ASSERT_EQ(registry->CreateNodeByName(className.c_str(), component.name.c_str(),
                                                     type, 1, node),
                          0);
                const bool texture = node->Source() == kSourceTexture;
                node.reset();
                const std::string nodeLine =
                    componentClass.name + "2 : " + component.name + " " + kind;
                std::string tree;
                if (texture) {
                    tree = NodeEntry(nodeLine, 0, "");
                } else if (*input != '\0') {
                    tree = NodeEntry("Color 1 : Mix Color", 0,
                                     std::string("            ") + input + " : Link_To 2 | " +
                                         kind + "\n") +
                           NodeEntry(nodeLine, 1, "");
                } else {
                    continue;  // no node of ours takes a bump input
                }
                EXPECT_EQ(CheckGoodFile("Torvelle Defaults\n\n{\n" + tree + "}\n"), "");
                ++checked;
            }
        }
    }
    EXPECT_GE(checked, 3 * 20);
}

}  // namespace
