// Every input the fuzzer ever found a fault with stays a test case.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "document_read_check.h"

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

}  // namespace
