// The worker count of new texture instances comes from QUINTREL_WORKERS.

#include "frontend/worker_setting.h"

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "tests/frontend/scripted_fixture.h"

namespace {

using test_renderer::W;

// Restores the setting the test process was started with.
class WorkerSettingTest : public ScriptedTest {
  protected:
    void SetUp() override {
        ScriptedTest::SetUp();
        if (const char* text = std::getenv(frontend::kWorkersVariable)) {
            // The text is copied because a later setenv may invalidate the pointer from getenv. An
            // unset variable leaves saved_ without a value, which differs from one set to empty
            // text.
            saved_ = text;
        }
    }
    void TearDown() override {
        if (saved_) {
            setenv(frontend::kWorkersVariable, saved_->c_str(), 1);
        } else {
            unsetenv(frontend::kWorkersVariable);
        }
        ScriptedTest::TearDown();
    }

  private:
    std::optional<std::string> saved_;
};

TEST_F(WorkerSettingTest, SettingReachesInstanceCreation) {
    const int32_t hardware = frontend::DefaultWorkerCount();
    ASSERT_GE(hardware, 1);
    // The standard library may answer 0 when it cannot tell the number of threads; then only the
    // lower bound of 1 above is checked.
    if (std::thread::hardware_concurrency() != 0) {
        EXPECT_EQ(hardware, static_cast<int32_t>(std::thread::hardware_concurrency()));
    }
    struct Case {
        const char* setting;  // none: unset
        int32_t workers;
        bool warned;
    };
    // 4095 is the largest count accepted and 4096 the first refused. Zero is a valid count, and
    // blanks around a number are allowed. Unset and empty both mean the hardware count without a
    // warning, while a refused text gives the same count with one.
    const Case cases[] = {
        {"2", 2, false},
        {"0", 0, false},
        {" 16 ", 16, false},
        {"4095", 4095, false},
        {nullptr, hardware, false},
        {"", hardware, false},
        {"4096", hardware, true},
        {"-1", hardware, true},
        {"3x", hardware, true},
        {"99999999999999999999", hardware, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting != nullptr ? c.setting : "(unset)");
        if (c.setting != nullptr) {
            setenv(frontend::kWorkersVariable, c.setting, 1);
        } else {
            unsetenv(frontend::kWorkersVariable);
        }
        // All cases run in one process, so this passes only if the variable is read anew for each
        // instance, not once at start.
        const std::vector<test_renderer::Line> lines = SetUpInstance();
        EXPECT_EQ(calls().operations.at(2),
                  "KVE_CreateInstance(" + std::to_string(c.workers) + ", 2)");
        // The warning repeats the setting as given, so "3x" ends in QUINTREL_WORKERS=3x. The
        // comparison below works both ways: an accepted setting must not produce the line.
        const test_renderer::Line warning =
            W(std::string("KVEworkers setting ignored:: QUINTREL_WORKERS=") +
              (c.setting != nullptr ? c.setting : ""));
        EXPECT_EQ(std::find(lines.begin(), lines.end(), warning) != lines.end(), c.warned);
    }
}

}  // namespace
