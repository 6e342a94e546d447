// The directories of a QUINTREL_COMPONENTS text.

#include "frontend/components_path.h"

#include <gtest/gtest.h>

namespace {

TEST(ComponentsPath, SplitsAtColonsAndSkipsEmptyParts) {
    struct Case {
        const char* text;
        std::vector<std::string> directories;
    };
    // The sixth text has six colons and so seven parts, of which just "/a" and "/b" are kept.
    // Spaces and a trailing slash belong to the directory and stay as they are.
    const Case cases[] = {
        {nullptr, {}},
        {"", {}},
        {":", {}},
        {"/opt/plugins", {"/opt/plugins"}},
        {"/a:/b/c", {"/a", "/b/c"}},
        {"::/a:::/b:", {"/a", "/b"}},
        {"rel dir:/with space/", {"rel dir", "/with space/"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text != nullptr ? c.text : "(null)");
        EXPECT_EQ(frontend::SplitComponentsPath(c.text), c.directories);
    }
}

}  // namespace
