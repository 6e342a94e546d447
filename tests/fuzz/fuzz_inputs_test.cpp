// Every input the fuzzer ever found a fault with stays a test case.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "components/component_registry.h"
#include "document_read_check.h"
#include "fileformat/message_list.h"

namespace {

TEST(FuzzInputs, ReadCleanly) {
    const std::filesystem::path folder = std::filesystem::path(QUINTREL_TEST_DATA_DIR) / "fuzz";
    std::vector<std::filesystem::path> inputs;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.is_regular_file() && entry.path().filename() != "README.md") {
            inputs.push_back(entry.path());
        }
    }
    ASSERT_FALSE(inputs.empty());
    for (const std::filesystem::path& input : inputs) {
        SCOPED_TRACE(input.filename().string());
        std::ifstream file(input, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(file)), {});
        EXPECT_EQ(CheckDocumentRead(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()),
                  "");
    }
}

// Every example, with the build's components installed, is a good file that
// writes back the same; the one made to show a missing component reads as
// the fuzzer's check requires.
TEST(Examples, ReadWithoutErrorsAndWriteBackTheSame) {
    ASSERT_TRUE(MessageList::EnsureShared());
    ComponentRegistry* registry = ComponentRegistry::Shared();
    ASSERT_NE(registry, nullptr);
    ASSERT_TRUE(registry->LoadLibrariesFromDirectory(QUINTREL_COMPONENTS_DIR));
    registry->RebuildCatalogue();
    int checked = 0;
    for (const auto& entry : std::filesystem::directory_iterator(QUINTREL_EXAMPLES_DIR)) {
        if (entry.path().extension() != ".tdf") {
            continue;
        }
        SCOPED_TRACE(entry.path().filename().string());
        std::ifstream file(entry.path(), std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(file)), {});
        if (entry.path().stem() == "missing_component") {
            EXPECT_EQ(CheckDocumentRead(reinterpret_cast<const uint8_t*>(text.data()), text.size()),
                      "");
        } else {
            EXPECT_EQ(CheckGoodFile(text), "");
        }
        ++checked;
    }
    EXPECT_GE(checked, 12);
}

}  // namespace
