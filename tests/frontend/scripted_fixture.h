/*
 * Runs the shader's set-up, sample and exit functions against the scripted engine and the
 * recording test renderer. Each test starts with both reset and with one shader call that has a
 * file name and unit scale. A test fills in the script and parameters first, then runs set-up, and
 * only then samples or looks at the printed lines. The script and the records are global, so they
 * outlast an instance until they are reset.
 */
#pragma once

// Set-up for the tests that run the front end on the scripted engine.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "frontend/instance_record.h"
#include "tests/frontend/scripted_engine.h"
#include "tests/frontend/test_renderer.h"

class ScriptedTest : public ::testing::Test {
  protected:
    void SetUp() override {
        scripted_engine::Reset();
        test_renderer::TestRenderer::Get().Reset();
        call_ = std::make_unique<test_renderer::ShaderCall>();
        parameters()->fileName = renderer().AddText("scripted.tdf");
        parameters()->scale = {1.0f, 1.0f, 1.0f};
    }
    void TearDown() override {
        // Exit still needs the state and parameters, so it has to run before the call is
        // destroyed.
        quintrelMR_exit(call_->state(), call_->parameters());
        call_.reset();
    }

    test_renderer::TestRenderer& renderer() { return test_renderer::TestRenderer::Get(); }
    scripted_engine::Script& script() { return scripted_engine::GetScript(); }
    scripted_engine::Calls& calls() { return scripted_engine::GetCalls(); }
    test_renderer::ShaderCall& call() { return *call_; }
    ParameterBlock* parameters() { return call_->parameters(); }
    frontend::InstanceRecord* record() {
        return static_cast<frontend::InstanceRecord*>(call_->user());
    }

    // Runs set-up afresh for the current parameters and returns what it printed.
    std::vector<test_renderer::Line> SetUpInstance() {
        // Ends the previous instance first, so that what its exit prints or records is wiped below
        // and does not count towards the new set-up.
        quintrelMR_exit(call_->state(), call_->parameters());
        renderer().ClearLines();
        // Clears the record but keeps the script, which the test has already filled in.
        scripted_engine::GetCalls() = {};
        quintrelMR_init(call_->state(), call_->parameters(), nullptr);
        EXPECT_TRUE(renderer().BadFormats().empty());
        return renderer().Lines();
    }

    // The lines after "KVEtexture loaded:: ..." up to the closing asterisks.
    std::vector<test_renderer::Line> LinesAfterLoad() {
        const auto lines = SetUpInstance();
        auto begin = std::find_if(lines.begin(), lines.end(), [](const auto& line) {
            return line.text.rfind("KVEtexture loaded:: ", 0) == 0;
        });
        EXPECT_NE(begin, lines.end());
        // EXPECT_NE does not leave the function, and stepping past the end iterator below would be
        // undefined.
        if (begin == lines.end()) {
            return {};
        }
        ++begin;
        // Without a closing line the range runs to the end, so surplus lines show up in the
        // caller's comparison.
        auto end = std::find_if(begin, lines.end(),
                                [](const auto& line) { return line.text == std::string(36, '*'); });
        return {begin, end};
    }

  private:
    std::unique_ptr<test_renderer::ShaderCall> call_;
};
