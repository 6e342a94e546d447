// What the check may cost: a file it reads takes memory linear in the file,
// and what is not a regular texture file is refused before it is opened.
// This executable keeps the peak of the bytes live through operator new and
// refuses allocations past a ceiling, so a check that reads without limit
// fails here instead of taking the machine's memory.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <sstream>
#include <string>

#include "check/texture_check.h"
#include "check/texture_text.h"
#include "fileformat/line_reader.h"
#include "tests/support/replaced_new.h"

namespace {

constexpr std::size_t kHeader = alignof(std::max_align_t);
constexpr std::size_t kCeiling = std::size_t{256} << 20;

std::atomic<std::size_t> g_live{0};
std::atomic<std::size_t> g_peak{0};

void* Allocate(std::size_t size) noexcept {
    const std::size_t live = g_live.fetch_add(size) + size;
    if (live > kCeiling) {
        g_live.fetch_sub(size);
        return nullptr;
    }
    std::size_t peak = g_peak.load();
    while (live > peak && !g_peak.compare_exchange_weak(peak, live)) {
    }
    auto* block = static_cast<unsigned char*>(std::malloc(size + kHeader));
    if (block == nullptr) {
        g_live.fetch_sub(size);
        return nullptr;
    }
    *reinterpret_cast<std::size_t*>(block) = size;
    return block + kHeader;
}

void Release(void* p) noexcept {
    if (p == nullptr) {
        return;
    }
    unsigned char* block = static_cast<unsigned char*>(p) - kHeader;
    g_live.fetch_sub(*reinterpret_cast<std::size_t*>(block));
    std::free(block);
}

}  // namespace

QUINTREL_REPLACE_GLOBAL_NEW(Allocate, Release)

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
    std::ifstream stream(path, std::ios::binary);
    std::ostringstream text;
    text << stream.rdbuf();
    return text.str();
}

// The check of path, and the most bytes it held above what was live before.
struct Measured {
    check::TextureCheck result;
    std::size_t peak = 0;
};

Measured MeasureCheck(const std::string& path) {
    const std::size_t before = g_live.load();
    g_peak.store(before);
    Measured measured;
    measured.result = check::CheckTexture(path);
    measured.peak = g_peak.load() - before;
    return measured;
}

class TextureLimits : public testing::Test {
  protected:
    fs::path Write(const std::string& name, const std::string& text) {
        const fs::path path = fs::path(testing::TempDir()) / ("quintrel_limits_" + name);
        std::ofstream(path, std::ios::binary) << text;
        made_.push_back(path);
        return path;
    }
    void TearDown() override {
        for (const fs::path& path : made_) {
            fs::remove(path);
        }
    }
    std::vector<fs::path> made_;
};

// A 5 MB line where the file starts, in the tree and in a control: the
// check holds less than the file, as the reader stops at the line. A file
// of short lines near a megabyte costs a small multiple of itself.
TEST_F(TextureLimits, MemoryIsLinearInTheFile) {
    const std::string base =
        ReadFile(std::string(QUINTREL_TEST_DATA_DIR) + "/tools/check/clean.tdf");
    ASSERT_FALSE(base.empty());
    const std::string longLine(5'000'000, 'x');
    const std::string control = "            Scale                : 1";
    std::string inControl = base;
    inControl.replace(inControl.find(control), control.size(), control + " " + longLine);
    std::string manyLines = base;
    for (int i = 0; i < 40'000; ++i) {
        manyLines += "// a comment line after the tweaker\n";
    }
    const struct {
        const char* name;
        std::string text;
        std::size_t most;
    } cases[] = {
        {"first_line.tdf", longLine + "\n" + base, longLine.size()},
        {"in_control.tdf", inControl, longLine.size()},
        {"many_lines.tdf", manyLines, 3 * manyLines.size()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Measured measured = MeasureCheck(Write(c.name, c.text).string());
        EXPECT_LT(measured.peak, c.most);
        for (const check::Problem& problem : measured.result.problems) {
            EXPECT_EQ(problem.message.find("memory"), std::string::npos) << problem.message;
        }
    }
}

// A device that never ends and a pipe with no writer: one error each, and
// nothing read (opening the pipe would wait for ever).
TEST_F(TextureLimits, WhatIsNotARegularFileIsRefused) {
    const fs::path pipe = fs::path(testing::TempDir()) / "quintrel_limits_pipe.tdf";
    fs::remove(pipe);
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    made_.push_back(pipe);
    for (const std::string& path : {std::string("/dev/zero"), pipe.string()}) {
        SCOPED_TRACE(path);
        const Measured measured = MeasureCheck(path);
        EXPECT_FALSE(measured.result.loaded);
        EXPECT_EQ(measured.result.problems,
                  (check::Problems{{0, check::Severity::kError,
                                    "Unable to read file: " + path +
                                        " is not a regular file (a device, pipe or socket); a "
                                        "texture is read only from a regular file"}}));
        EXPECT_LT(measured.peak, std::size_t{1} << 20);
        EXPECT_FALSE(check::TextureText::Read(path).has_value());
    }
}

// The cap is on the file's size, whatever it holds: one byte past it is
// refused unread; a file of exactly the cap is read (up to its first
// over-long line, here its first).
TEST_F(TextureLimits, TheSizeCapIsExact) {
    const fs::path over = Write("over.tdf", "");
    fs::resize_file(over, check::kMaxTextureFileSize + 1);
    const Measured refused = MeasureCheck(over.string());
    EXPECT_EQ(refused.result.problems,
              (check::Problems{{0, check::Severity::kError,
                                "Unable to read file: " + over.string() + " is " +
                                    std::to_string(check::kMaxTextureFileSize + 1) +
                                    " bytes; a texture file may have at most " +
                                    std::to_string(check::kMaxTextureFileSize)}}));
    EXPECT_LT(refused.peak, std::size_t{1} << 20);

    const fs::path at = Write("at.tdf", "");
    fs::resize_file(at, check::kMaxTextureFileSize);
    const Measured read = MeasureCheck(at.string());
    ASSERT_FALSE(read.result.problems.empty());
    for (const check::Problem& problem : read.result.problems) {
        EXPECT_EQ(problem.message.find("at most"), std::string::npos);
    }
    EXPECT_LT(read.peak, std::size_t{1} << 20);
}

// Lines up to the reader's longest are kept; the first longer one ends the
// text, as it ends the file for the reader.
TEST(TextureTextLimits, TheFirstOverlongLineEndsTheText) {
    const std::string longest(kLineBufferSize - 1, 'a');
    const check::TextureText kept = check::TextureText::FromString(longest + "\n" + longest);
    ASSERT_EQ(kept.LineCount(), 2u);
    EXPECT_EQ(kept.Line(2), longest);
    const check::TextureText cut =
        check::TextureText::FromString("{\n" + longest + "a\n}\nTweaker\n{\n");
    EXPECT_EQ(cut.LineCount(), 1u);
    EXPECT_EQ(cut.Line(1), "{");
    EXPECT_EQ(cut.TweakerOpenLine(), 0);
    // A zero byte ends a line, as in the reader's line buffer.
    EXPECT_EQ(check::TextureText::FromString(std::string("Scale: 1\0x", 10)).Line(1), "Scale: 1");
}

}  // namespace
