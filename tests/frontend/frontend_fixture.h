#pragma once

// Shared set-up for the front-end tests: a fresh test renderer, no engine
// error callback, and a components directory that does not exist (so the
// component libraries never load and the printed lines stay the same).

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/kve_interface.h"
#include "tests/frontend/test_renderer.h"

class FrontendTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("QUINTREL_DRIVE_C", "/nonexistent/quintrel_drive_c", 1);
        KVE_SetErrorCallback(nullptr);
        test_renderer::TestRenderer::Get().Reset();
    }
    void TearDown() override { KVE_SetErrorCallback(nullptr); }

    test_renderer::TestRenderer& renderer() { return test_renderer::TestRenderer::Get(); }

    // Points the call's file name at text.
    void SetFileName(test_renderer::ShaderCall& call, const std::string& text) {
        call.parameters()->fileName = renderer().AddText(text);
    }
};
