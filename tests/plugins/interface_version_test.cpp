// The libraries built from the tree read the sample record's version-3
// fields (or may), so each declares this header's version and refuses an
// engine that serves only version 2: one that predates the declaration
// would load it anyway, and only the "VersionCheck" answer tells it apart.

#include <gtest/gtest.h>

#include <string>

#include "tests/plugins/mock_host.h"

namespace {

TEST(InterfaceVersion, TheTreesLibrariesDeclareVersion3AndRefuseAVersion2Engine) {
    static_assert(QM_INTERFACE_VERSION == 3);
    const std::string libraries[] = {
        std::string(QUINTREL_EXAMPLE_COMPONENTS_DIR) + "/null.dll",
        mock::ComponentPath("quintrel_noise.dll"),
        mock::ComponentPath("quintrel_patterns.dll"),
        mock::ComponentPath("quintrel_color.dll"),
        mock::ComponentPath("quintrel_space.dll"),
        mock::ComponentPath("quintrel_animation.dll"),
    };
    for (const std::string& path : libraries) {
        SCOPED_TRACE(path);
        mock::Library library(path);
        ASSERT_TRUE(library.HasAllExports());
        ASSERT_NE(library.interfaceVersion, nullptr);
        EXPECT_EQ(*library.interfaceVersion, 3);
        mock::ServedVersion() = 2;
        EXPECT_FALSE(library.Initialize()) << "an engine that serves only version 2";
        mock::ServedVersion() = QM_INTERFACE_VERSION;
        EXPECT_TRUE(library.Initialize());
    }
}

}  // namespace
