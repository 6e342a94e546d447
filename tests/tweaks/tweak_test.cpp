/*
 * Checks single tweaks without a tweaker: creation by kind, ids, starting values, copies, and the
 * line that each class reads and writes. WrittenValue and ReadValue wrap Write and Read, so that
 * the tables of cases need to hold little more than the value text. The tests on TweakLines add a
 * message fixture, with which a bad line is checked for its status, its single message and the
 * value it leaves in place.
 */
#include "tweaks/tweak.h"

#include <gtest/gtest.h>

#include <limits>
#include <sstream>
#include <string>

#include "tests/support/message_fixture.h"
#include "tweaks/tweak_classes.h"

namespace {

// The value part of a written tweak line.
std::string WrittenValue(QM_Tweak& tweak) {
    std::ostringstream out;
    EXPECT_EQ(tweak.Write(out, nullptr), 0);
    const std::string line = out.str();
    const std::string lead = "    Tweak                : ";
    EXPECT_EQ(line.substr(0, lead.size()), lead);
    EXPECT_EQ(line.back(), '\n');
    // Cuts off the padded lead and the final newline, so "    Tweak                : 0.25\n" gives
    // "0.25".
    return line.substr(lead.size(), line.size() - lead.size() - 1);
}

int32_t ReadValue(QM_Tweak& tweak, const std::string& value) {
    // The lead here has a single space and no indent, unlike the written form, so the reader must
    // not depend on the padding.
    std::istringstream in("Tweak : " + value + "\n");
    return tweak.Read(in, nullptr);
}

TEST(Tweak, CreateGivesTheClassOfEveryKindWithAFileWord) {
    // The position in the array is the kind number. Null marks kinds 7 and 10, for which neither a
    // tweak nor a file word exists.
    const char* const words[] = {"IF_INT",      "IF_FLOAT",   "IF_BOOL",   "IF_COLOR",
                                 "IF_PERCENT",  "IF_BUMP",    "IF_STRING", nullptr,
                                 "IF_SAMPLING", "IF_MAPPING", nullptr};
    for (int32_t kind = 0; kind <= 10; ++kind) {
        SCOPED_TRACE(kind);
        auto tweak = QM_Tweak::CreateTweak("Name", kind);
        if (words[kind] == nullptr) {
            EXPECT_EQ(tweak, nullptr) << "transform and spline have no tweak class";
            EXPECT_EQ(TweakFileWord(kind), nullptr);
            continue;
        }
        ASSERT_NE(tweak, nullptr);
        EXPECT_EQ(tweak->Kind(), kind);
        EXPECT_STREQ(tweak->Name(), "Name");
        EXPECT_EQ(tweak->GetStreamServer(), tweak.get());
        EXPECT_EQ(tweak->GetHookupServer(), nullptr);
        EXPECT_EQ(tweak->GetInterfaceServer(), nullptr);
        EXPECT_STREQ(TweakFileWord(kind), words[kind]);
        EXPECT_EQ(TweakKindOfWord(words[kind]), kind);
    }
    EXPECT_EQ(QM_Tweak::CreateTweak("Name", -1), nullptr);
    EXPECT_EQ(QM_Tweak::CreateTweak(nullptr, kValueFloat), nullptr);
    // Words are matched exactly: a trailing space or lower case is enough to get -1.
    EXPECT_EQ(TweakKindOfWord("IF_FLOAT "), -1);
    EXPECT_EQ(TweakKindOfWord("if_float"), -1);

    // An empty name still creates a tweak, whose Name is then null and not an empty string. A null
    // name, as checked above, creates nothing.
    auto nameless = QM_Tweak::CreateTweak("", kValueFloat);
    ASSERT_NE(nameless, nullptr);
    EXPECT_FALSE(nameless->HasName());
    EXPECT_EQ(nameless->Name(), nullptr);
}

TEST(Tweak, IdsComeFromOneCounterThatWrapsToHundred) {
    auto a = QM_Tweak::CreateTweak("A", kValueInteger);
    auto b = QM_Tweak::CreateTweak("B", kValueColor);
    auto copy = QM_Tweak::CopyTweak(*a);
    // Other tests in the same process may already have taken ids, so just the lower bound is
    // absolute and the rest is checked relative to the first tweak.
    EXPECT_GE(a->Id(), 100);
    EXPECT_EQ(b->Id(), a->Id() + 1);
    EXPECT_EQ(copy->Id(), b->Id() + 1) << "a copy gets a new id";
    EXPECT_EQ(QM_Tweak::PeekNextId(), copy->Id() + 1);
    EXPECT_EQ(QM_Tweak::FollowingId(100), 101);
    // After the largest int32_t the counter goes back to 100, so it neither overflows nor hands
    // out an id below 100.
    EXPECT_EQ(QM_Tweak::FollowingId(std::numeric_limits<int32_t>::max()), 100);
}

TEST(Tweak, NewValuesAreZeroExceptWhiteColour) {
    auto color = QM_Tweak::CreateTweak("C", kValueColor);
    EXPECT_EQ(TweakAs<QM_Tweak_Color>(color.get())->Value(), (ColorRGB{255, 255, 255}));
    EXPECT_EQ(WrittenValue(*color), "255, 255, 255");
    auto text = QM_Tweak::CreateTweak("S", kValueString);
    // A new string tweak has a null text, which is still written as an empty value.
    EXPECT_EQ(TweakAs<QM_Tweak_String>(text.get())->Text(), nullptr);
    EXPECT_EQ(WrittenValue(*text), "");
    for (int32_t kind : {kValueInteger, kValueFloat, kValuePercent, kValueBump}) {
        auto tweak = QM_Tweak::CreateTweak("N", kind);
        EXPECT_EQ(WrittenValue(*tweak), "0") << kind;
    }
}

TEST(Tweak, CopyIsDeepAndKeepsNameAndKind) {
    auto original = QM_Tweak::CreateTweak("Label", kValueString);
    auto* text = TweakAs<QM_Tweak_String>(original.get());
    ASSERT_TRUE(text->SetText("first"));
    auto copy = QM_Tweak::CopyTweak(*original);
    ASSERT_NE(copy, nullptr);
    // The original is changed after copying, so a copy that shared its text or name would show the
    // new ones.
    text->SetText("second");
    original->SetName("Renamed");
    EXPECT_STREQ(copy->Name(), "Label");
    EXPECT_EQ(copy->Kind(), kValueString);
    EXPECT_STREQ(TweakAs<QM_Tweak_String>(copy.get())->Text(), "first");

    auto color = QM_Tweak::CreateTweak("C", kValueColor);
    TweakAs<QM_Tweak_Color>(color.get())->SetValue({1, 2, 3});
    auto colorCopy = QM_Tweak::CopyTweak(*color);
    EXPECT_EQ(TweakAs<QM_Tweak_Color>(colorCopy.get())->Value(), (ColorRGB{1, 2, 3}));
}

TEST(Tweak, EmptyOrMissingTextsLeaveNameAndText) {
    auto tweak = QM_Tweak::CreateTweak("Keep", kValueString);
    auto* text = TweakAs<QM_Tweak_String>(tweak.get());
    EXPECT_FALSE(tweak->SetName(""));
    EXPECT_FALSE(tweak->SetName(nullptr));
    EXPECT_STREQ(tweak->Name(), "Keep");
    text->SetText("kept");
    // A refused text leaves the old one in place, so passing an empty or null text cannot be used
    // to clear the value.
    EXPECT_FALSE(text->SetText(""));
    EXPECT_FALSE(text->SetText(nullptr));
    EXPECT_STREQ(text->Text(), "kept");
}

using TweakLines = MessageGroupTest;

// Each class reads and writes its own form.
TEST_F(TweakLines, EachKindReadsAndWritesItsForm) {
    struct Case {
        int32_t kind;
        const char* read;
        const char* written;
    };
    const Case cases[] = {
        {kValueInteger, "-7", "-7"},
        {kValueFloat, "0.25", "0.25"},
        {kValueBoolean, "TRUE", "TRUE"},
        {kValueColor, "300, -5, 128", "255, 0, 128"},
        {kValuePercent, "1.5", "1"},  // read as a fraction
        {kValuePercent, "-0.5", "0"},
        {kValueBump, "-0.125", "-0.125"},
        {kValueString, "two words", "two words"},
        {kValueSampling, "SSAMPLE", "SSAMPLE"},
        {kValueMapping, "PLANAR_3D", "PLANAR_3D"},
    };
    // Reading clamps: colour components go to 0 to 255, so 300 becomes 255 and -5 becomes 0, and
    // percent values go to 0 to 1, so 1.5 becomes 1. Bump values may stay negative.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(TweakFileWord(c.kind)) + " " + c.read);
        auto tweak = QM_Tweak::CreateTweak("T", c.kind);
        EXPECT_EQ(ReadValue(*tweak, c.read), 0);
        EXPECT_EQ(WrittenValue(*tweak), c.written);
    }
    // Covers the clamped cases too: a value out of range is corrected without a message and with
    // status 0.
    ExpectNone();
}

TEST_F(TweakLines, PercentSetFromOutsideIsWrittenUnclamped) {
    auto tweak = QM_Tweak::CreateTweak("P", kValuePercent);
    // Clamping is part of reading a line. SetValue and Write leave 1.5 as it is, so the written
    // text can hold a percent above 1 that would come back as 1.
    TweakAs<QM_Tweak_Percent>(tweak.get())->SetValue(1.5f);
    EXPECT_EQ(WrittenValue(*tweak), "1.5");
}

TEST_F(TweakLines, BadLinesAreReportedAndLeaveTheValue) {
    struct Case {
        int32_t kind;
        const char* seed;  // a good value read first
        const char* line;
        const char* detail;
    };
    const Case cases[] = {
        {kValueSampling, "RECENTER", "Tweak : BOGUS\n",
         "Tweak, Expecting: NONE/RECENTER/SSAMPLE, Found: BOGUS"},
        {kValueMapping, "CYLINDRICAL_2D", "Tweak : planar_2d\n",
         "Tweak, Expecting: PLANAR_2D/CYLINDRICAL_2D/SPHERICAL_2D/PLANAR_3D/CYLINDRICAL_3D/"
         "SPHERICAL_3D, Found: planar_2d"},
        {kValueFloat, "1", "Other : 3\n", "Expecting: \"Tweak\", Found: \"Other : 3\""},
        {kValueFloat, "1", "", "Expecting: \"Tweak\", Found: \"\""},  // no line left
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Drops the messages of the case before, as ExpectOnly below must find just the one from
        // this case.
        RemoveMessages(group_, 0);
        auto tweak = QM_Tweak::CreateTweak("T", c.kind);
        // For the float cases the seed of 1 differs from the starting value of 0, so a value that
        // was reset and not kept would be noticed.
        ASSERT_EQ(ReadValue(*tweak, c.seed), 0);
        // Uses the raw line, since ReadValue would put the "Tweak" lead in front that some of
        // these cases need to lack.
        std::istringstream in(c.line);
        EXPECT_EQ(tweak->Read(in, nullptr), Group());
        ExpectOnly(c.detail);
        EXPECT_EQ(WrittenValue(*tweak), c.seed);
    }
}

TEST_F(TweakLines, EmptyTextLeavesTheStringValue) {
    auto tweak = QM_Tweak::CreateTweak("S", kValueString);
    ASSERT_EQ(ReadValue(*tweak, "kept"), 0);
    // An empty value is no error: the status is 0 and the old text stays. The line written for a
    // string tweak without text can therefore be read again silently.
    EXPECT_EQ(ReadValue(*tweak, ""), 0);
    EXPECT_EQ(WrittenValue(*tweak), "kept");
    ExpectNone();
}

}  // namespace
