// The lazy binding to the renderer: lookups, their failure lines on standard
// error, the forgetting of addresses on a new handle and the printf stubs.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <string>

#include "frontend/renderer_binding.h"
#include "tests/frontend/test_renderer.h"
#include "tests/support/comma_locale.h"

namespace {

using test_renderer::I;
using test_renderer::Line;
using test_renderer::TestRenderer;
using test_renderer::W;

// Writes the low 32 bits of the address as eight hex digits, zero padded, to match the handle
// printed in the failure line. On a 64-bit system the cast drops the upper half, so 0x7f12345678ab
// becomes "345678ab" and a null handle "00000000".
std::string HandleText(void* handle) {
    char text[16];
    std::snprintf(text, sizeof text, "%08x",
                  static_cast<unsigned>(reinterpret_cast<uintptr_t>(handle)));
    return text;
}

class BindingTest : public ::testing::Test {
  protected:
    // Runs on both sides of each test because the tests leave a null or foreign handle behind, and
    // Reset brings lookups back to the test renderer.
    void SetUp() override { TestRenderer::Get().Reset(); }
    void TearDown() override { TestRenderer::Get().Reset(); }
};

// A failed lookup must not be remembered: the second call looks the name up again and prints the
// same two lines, hence expected twice over.
TEST_F(BindingTest, NoHandlePrintsBothLinesOnEveryCall) {
    miSetModuleHandle(nullptr);
    const std::string expected =
        "DYNLOAD: dl_handle null\n"
        "dlsym failed on \"mi_info\" (handle: 00000000 error: 6)\n";
    testing::internal::CaptureStderr();
    frontend::Info("lost");
    frontend::Info("lost again");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), expected + expected);
    EXPECT_TRUE(TestRenderer::Get().Lines().empty());
}

TEST_F(BindingTest, NewHandleForgetsCachedAddresses) {
    frontend::Info("found");  // cached from this executable
    // A valid handle that has no renderer functions in it. The lookup itself then fails, so the
    // null-handle line is missing and the error is 127 instead of 6.
    void* other = dlopen("libm.so.6", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(miSetModuleHandle(other), 0);
    testing::internal::CaptureStderr();
    frontend::Warning("not in libm");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "dlsym failed on \"mi_warning\" (handle: " + HandleText(other) + " error: 127)\n");
    // After this Reset the warning that has just failed must be found, so neither the foreign
    // handle nor its failed lookup may stick.
    TestRenderer::Get().Reset();
    testing::internal::CaptureStderr();
    frontend::Warning("back");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(TestRenderer::Get().Lines(), std::vector<Line>{W("back")});
    // Closed only once lookups no longer go through this handle.
    dlclose(other);
}

// Without a renderer the transform copies its input to the output and returns 0, functions that
// return pointers give null, and the release calls merely print their failure.
TEST_F(BindingTest, MissingFunctionsAnswerNeutrally) {
    miSetModuleHandle(nullptr);
    testing::internal::CaptureStderr();
    miState state{};
    const miVector in{1.0f, 2.0f, 3.0f};
    miVector out{};
    // Starts out non-null so that a query that cleared the slot would be noticed.
    void* slot = &out;
    EXPECT_EQ(frontend::PointToWorld(&state, &out, &in), 0);
    EXPECT_EQ(out.x, 1.0f);
    EXPECT_EQ(out.z, 3.0f);
    EXPECT_EQ(frontend::Query(miQ_USER_POINTER, &state, 0, &slot), 0);
    EXPECT_EQ(slot, &out);
    EXPECT_EQ(frontend::MemAllocate("quintrelMR", 1, 16), nullptr);
    EXPECT_EQ(frontend::DbAccess(5), nullptr);
    EXPECT_EQ(frontend::PhenEval(&state, &out), nullptr);
    frontend::DbUnpin(5);
    frontend::MemRelease("quintrelMR", 1, nullptr);
    const std::string errors = testing::internal::GetCapturedStderr();
    for (const char* name : {"mi_point_to_world", "mi_query", "mi_mem_int_allocate", "mi_db_access",
                             "mi_phen_eval", "mi_db_unpin", "mi_mem_int_release"}) {
        SCOPED_TRACE(name);
        EXPECT_NE(errors.find("dlsym failed on \"" + std::string(name) + "\""), std::string::npos);
    }
}

TEST_F(BindingTest, LinesPassAsSingleTextNeverAsFormat) {
    // The argument holds conversions of its own. Were the finished line handed on as a format, %d
    // and %n would fetch arguments that nobody passed.
    frontend::Info("%s", "100% done %d %n");
    frontend::Warning("value %d of %s", 7, "x");
    EXPECT_EQ(TestRenderer::Get().Lines(),
              (std::vector<Line>{I("100% done %d %n"), W("value 7 of x")}));
    EXPECT_TRUE(TestRenderer::Get().BadFormats().empty());
}

// The limit is tested from both sides: 3000 characters lose their last 1977, while 1022 plus the
// exclamation mark make exactly 1023 and arrive whole.
TEST_F(BindingTest, LongLinesAreCutAt1023Characters) {
    const std::string longText(3000, 'x');
    frontend::Info("%s", longText.c_str());
    frontend::Warning("%s!", std::string(1022, 'y').c_str());
    const auto lines = TestRenderer::Get().Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, std::string(1023, 'x'));
    EXPECT_EQ(lines[1].text, std::string(1022, 'y') + "!");
}

TEST_F(BindingTest, NumbersIgnoreTheProcessLocale) {
    CommaLocale comma(LC_NUMERIC);
    if (!comma.Installed()) {
        GTEST_SKIP() << "no locale with a decimal comma installed";
    }
    // Formatted while the comma locale is active, where plain printf would write 1,500000.
    frontend::Info(".... scale:: %f", 1.5);
    comma.Restore();
    EXPECT_EQ(TestRenderer::Get().Lines(), std::vector<Line>{I(".... scale:: 1.500000")});
}

}  // namespace
