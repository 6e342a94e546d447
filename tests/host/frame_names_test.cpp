/*
 * Runs a table of patterns, frame numbers and expected names through host::FrameFileName. A run of
 * hashes in the last path component becomes the number, padded with zeros to the run's length; a
 * name without one gets a dot and four digits before its last extension, or at its end when it has
 * none.
 */
#include "host/frame_names.h"

#include <gtest/gtest.h>

namespace {

TEST(FrameFileName, HashesOrExtensionTakeTheNumber) {
    struct Case {
        const char* pattern;
        int frame;
        const char* expected;
    };
    const Case cases[] = {
        {"wood.####.png", 1, "wood.0001.png"},
        {"wood.##.png", 7, "wood.07.png"},
        {"wood.#.png", 12, "wood.12.png"},  // wider than its padding: written whole
        {"wood.####.png", 123456, "wood.123456.png"},
        {"a##_b###.png", 7, "a07_b007.png"},  // every run
        {"####", 0, "0000"},
        {"wood.png", 7, "wood.0007.png"},
        {"wood.png", 0, "wood.0000.png"},
        {"wood.tar.png", 1, "wood.tar.0001.png"},
        {"wood", 3, "wood.0003"},
        {".hidden", 2, ".hidden.0002"},
        {"out/v2.1/wood", 3, "out/v2.1/wood.0003"},      // a dot in a directory
        {"take#2/wood.png", 5, "take#2/wood.0005.png"},  // a hash in a directory
        {"take#2/wood.#.png", 5, "take#2/wood.5.png"},
        {"/abs/path/img.#####.png", 42, "/abs/path/img.00042.png"},
    };
    // The dot that starts .hidden begins no extension, so its number goes last.
    for (const Case& k : cases) {
        EXPECT_EQ(host::FrameFileName(k.pattern, k.frame), k.expected)
            << k.pattern << " frame " << k.frame;
    }
}

}  // namespace
