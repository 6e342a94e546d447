#pragma once

// What the document file tests share: the fixture files of tests/data/document
// and a test base that readies the registry and captures the component log.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "components/component_log.h"
#include "components/component_registry.h"
#include "fileformat/message_list.h"

namespace quintrel_test {

inline std::string DocumentFixture(const std::string& name) {
    std::ifstream file(std::string(QUINTREL_TEST_DATA_DIR) + "/document/" + name, std::ios::binary);
    EXPECT_TRUE(file.is_open()) << name;
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Each logged line as "SEVERITY SOURCE: MESSAGE", in logged, from SetUp on.
class LoggedReadTest : public testing::Test {
  protected:
    void SetUp() override {
        MessageList::EnsureShared();
        ASSERT_NE(ComponentRegistry::Shared(), nullptr);
        logged.clear();
        ComponentLogSink sink;
        sink.log = Capture;
        SetComponentLogSink(sink);
    }
    void TearDown() override { SetComponentLogSink(ComponentLogSink{}); }

    static inline std::vector<std::string> logged;

  private:
    static void Capture(int32_t severity, const std::string& source, const std::string& message) {
        logged.push_back(std::to_string(severity) + " " + source + ": " + message);
    }
};

}  // namespace quintrel_test
