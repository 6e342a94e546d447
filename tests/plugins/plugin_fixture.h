#pragma once

// Loads each of the tree's component libraries once per test program and
// initializes it with the mock host.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/plugins/mock_host.h"

namespace plugtest {

inline mock::Library& Plugin(const std::string& file) {
    static std::map<std::string, std::unique_ptr<mock::Library>> libraries;
    std::unique_ptr<mock::Library>& library = libraries[file];
    if (!library) {
        library = std::make_unique<mock::Library>(mock::ComponentPath(file.c_str()));
        EXPECT_TRUE(library->Initialize()) << file;
    }
    return *library;
}

inline void ExpectColor(QMColor got, QMColor want, float tolerance = 1e-6f) {
    EXPECT_NEAR(got.r, want.r, tolerance);
    EXPECT_NEAR(got.g, want.g, tolerance);
    EXPECT_NEAR(got.b, want.b, tolerance);
}

// Each component's controls, in attach order: names, and for each whether
// editors get a range.
struct DeclaredControls {
    const char* component;
    std::vector<std::string> controls;
};

// Every control is there, in order, linkable except the spline, with a
// range for numbers; the host saw no misuse.
inline void ExpectControls(mock::Library& library, const char* className,
                           const std::vector<DeclaredControls>& expected) {
    mock::ClearLog();
    for (const DeclaredControls& component : expected) {
        SCOPED_TRACE(component.component);
        for (int32_t output : {QM_OUTPUT_COLOR, QM_OUTPUT_PERCENT}) {
            mock::Instance node(library, className, component.component, output);
            ASSERT_NE(node.instance(), nullptr);
            std::vector<std::string> names;
            for (const mock::Control& c : node.node().controls) {
                names.push_back(c.name);
                EXPECT_EQ(c.linkable, c.kind != QM_KIND_SPLINE) << c.name;
                if (c.kind == QM_KIND_FLOAT || c.kind == QM_KIND_INT) {
                    EXPECT_LT(c.minimum, c.maximum) << c.name;
                }
            }
            EXPECT_EQ(names, component.controls);
            for (int i = 0; i < 20; ++i) {
                const QMColor c = node.Evaluate({i * 0.37f - 3.0f, i * 0.11f, i * -0.53f});
                for (float v : {c.r, c.g, c.b}) {
                    EXPECT_GE(v, 0.0f);
                    EXPECT_LE(v, 1.0f);
                }
            }
        }
    }
    EXPECT_EQ(mock::Log().invalidCallbacks, std::vector<std::string>{});
    EXPECT_EQ(mock::Log().violations, std::vector<std::string>{});
}

}  // namespace plugtest
