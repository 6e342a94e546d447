/*
 * Checks how a trigger turns a frame into a value, what copying a bank carries over, and how a
 * bank reads and writes its text form. The value and copy tests set triggers directly. The text
 * tests feed ReadText from string literals, data files or the bank's own Write output, and run on
 * a message fixture, so they can also tell a silent read from one that reports warnings or errors.
 */
#include "tweaks/trigger_bank.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/message_fixture.h"

namespace {

// Copies the whole file through its stream buffer. A file that cannot be opened gives an empty
// string and no failure, so a caller has to check the text itself. The data directory macro must
// expand to a string literal, as it is joined to "/tweaks/" at compile time.
std::string FileText(const char* name) {
    std::ifstream file(std::string(QUINTREL_TEST_DATA_DIR "/tweaks/") + name);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

int32_t ReadText(QM_TriggerBank& bank, const std::string& text) {
    std::istringstream in(text);
    return bank.Read(in, nullptr);
}

TEST(TriggerValue, RampsClampsAndRefusesWhatIsNoRamp) {
    QM_TriggerBank bank;
    // The fields are the start frame, the end frame, the value at the start and the value at the
    // end. This trigger rises from 0 to 1 over frames 10 to 20, so frame 15 lies halfway and gives
    // 0.5.
    ASSERT_TRUE(bank.SetTrigger(0, QM_Trigger{10, 20, 0.0f, 1.0f}));
    ASSERT_TRUE(bank.SetTrigger(1, QM_Trigger{20, 10, 0.0f, 1.0f}));
    ASSERT_TRUE(bank.SetTrigger(2, QM_Trigger{7, 7, 0.5f, 1.0f}));
    ASSERT_TRUE(bank.SetTrigger(31, QM_Trigger{0, 4, 1.0f, 0.0f}));
    // Valid indexes run from 0 to 31, so 32 is the first one refused.
    EXPECT_FALSE(bank.SetTrigger(32, QM_Trigger{0, 4, 1.0f, 0.0f}));
    struct Case {
        const char* what;
        int32_t index;
        float frame;
        float value;
    } cases[] = {
        {"before the ramp holds the start value", 0, 5.0f, 0.0f},
        {"inside the ramp", 0, 15.0f, 0.5f},
        {"at the end frame", 0, 20.0f, 1.0f},
        {"after the ramp holds the end value", 0, 30.0f, 1.0f},
        {"reversed frames give 0", 1, 15.0f, 0.0f},
        {"reversed frames give 0 past the start too", 1, 25.0f, 0.0f},
        {"equal frames give 0", 2, 7.0f, 0.0f},
        {"index 31 is a trigger, falling", 31, 1.0f, 0.75f},
        {"index 32 gives 0", 32, 5.0f, 0.0f},
        {"a negative index gives 0", -1, 5.0f, 0.0f},
        {"a new trigger gives 0", 9, 1.0f, 0.0f},
    };
    // Trigger 31 falls from 1 to 0 over frames 0 to 4: frame 1 is a quarter of the way, so 1 -
    // 0.25 = 0.75. Trigger 2 starts at 0.5 and ends at 1, so its result of 0 shows that equal
    // frames yield neither end of the ramp.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FLOAT_EQ(bank.TriggerValue(c.index, c.frame), c.value);
    }
}

// The bank keeps no frame of its own: the frame is always the caller's, and
// a negative one is a frame before every ramp.
TEST(TriggerValue, TheFrameIsTheCallersAndANegativeOneIsBeforeEveryRamp) {
    QM_TriggerBank bank;
    EXPECT_EQ(bank.FirstFrame(), 1u);
    EXPECT_EQ(bank.LastFrame(), 1u);
    bank.SetTrigger(3, QM_Trigger{10, 20, 0.2f, 0.6f});
    // Frame 12.5 is a quarter of the way from 10 to 20, so the value is 0.2 + 0.25 * 0.4 = 0.3.
    EXPECT_FLOAT_EQ(bank.TriggerValue(3, 12.5f), 0.3f);
    EXPECT_FLOAT_EQ(bank.TriggerValue(3, -1.0f), 0.2f);
    EXPECT_FLOAT_EQ(bank.TriggerValue(3, 20.0f), 0.6f);
}

TEST(TriggerBankCopy, CarriesFramesAndTriggersButNotTheStatusWord) {
    QM_TriggerBank bank;
    bank.SetFirstFrame(3);
    bank.SetLastFrame(90);
    bank.SetTrigger(30, QM_Trigger{5, 6, 0.25f, 0.5f});
    bank.SetStatusWord(9);

    const QM_TriggerBank copy(bank);
    // The source holds 9 at this point, so 0 shows that the copy constructor starts its own status
    // word.
    EXPECT_EQ(copy.StatusWord(), 0);
    QM_TriggerBank assigned;
    assigned = bank;
    // Both list elements need the same type for the loop's initializer list to be deduced, hence
    // the cast of the non-const pointer.
    for (const QM_TriggerBank* made : {&copy, static_cast<const QM_TriggerBank*>(&assigned)}) {
        EXPECT_EQ(made->FirstFrame(), 3u);
        EXPECT_EQ(made->LastFrame(), 90u);
        EXPECT_EQ(*made->Trigger(30), (QM_Trigger{5, 6, 0.25f, 0.5f}));
    }
    // Resetting the source afterwards shows that the copy holds its own triggers and does not
    // share them.
    bank.SetTrigger(30, QM_Trigger{});
    EXPECT_EQ(*copy.Trigger(30), (QM_Trigger{5, 6, 0.25f, 0.5f}));
}

using TriggerBankText = MessageGroupTest;

TEST_F(TriggerBankText, LinesAnywhereWithClampingIgnoredIndexesAndTheLastLineWinning) {
    const std::string file = FileText("trigger_lines.tdf");
    // Stops here when the data file is missing; otherwise the empty text would show up as a
    // confusing header failure.
    ASSERT_FALSE(file.empty());
    QM_TriggerBank bank;
    EXPECT_EQ(ReadText(bank, file), 0);
    ExpectNone();
    EXPECT_EQ(bank.FirstFrame(), 2u);
    EXPECT_EQ(bank.LastFrame(), 48u);
    EXPECT_EQ(*bank.Trigger(3), (QM_Trigger{10, 20, 0.0f, 1.0f}));
    EXPECT_EQ(*bank.Trigger(5), (QM_Trigger{10, 20, 0.25f, 0.75f}));
    EXPECT_EQ(*bank.Trigger(31), (QM_Trigger{0, 100, 1.0f, 0.0f}));
    // The short line for 7 is skipped; 40 and -1 touch nothing.
    for (int32_t i : {0, 1, 2, 4, 6, 7, 8, 30}) {
        SCOPED_TRACE(i);
        // An index without a usable line keeps the default trigger.
        EXPECT_EQ(*bank.Trigger(i), QM_Trigger{});
    }
}

TEST_F(TriggerBankText, MissingHeaderKeepsTheFramesAndWarns) {
    QM_TriggerBank bank;
    const int32_t status = ReadText(bank, "Torvelle x\nTrigger: 1, 2, 4, 0, 1\n");
    // A missing header does not stop the read: the status is the message group, yet the trigger
    // line after the unknown one still takes effect.
    EXPECT_EQ(status, Group());
    EXPECT_EQ(bank.FirstFrame(), 1u);
    EXPECT_EQ(bank.LastFrame(), 1u);
    EXPECT_EQ(*bank.Trigger(1), (QM_Trigger{2, 4, 0.0f, 1.0f}));
    const auto records = Records();
    ASSERT_FALSE(records.empty());
    // The header message comes last. Earlier records are allowed, but the loop below requires
    // every one of them to be a warning.
    EXPECT_EQ(records.back().detail, "Could not find: Trigger_Bank:");
    for (const MessageRecord& record : records) {
        EXPECT_EQ(record.level, kLevelWarning) << record.detail;
    }
}

TEST_F(TriggerBankText, ShortHeaderZeroesBothFramesSilently) {
    QM_TriggerBank bank;
    // With one number where two belong, the 5 is not kept and the frames do not stay at 1: both
    // become 0, and the status is still 0.
    EXPECT_EQ(ReadText(bank, "Trigger_Bank: 5\n"), 0);
    EXPECT_EQ(bank.FirstFrame(), 0u);
    EXPECT_EQ(bank.LastFrame(), 0u);
    ExpectNone();
}

TEST_F(TriggerBankText, GeneratorBlockIsReadAndItsErrorsReported) {
    QM_TriggerBank bank;
    const int32_t status = ReadText(bank, FileText("trigger_generator.tdf"));
    EXPECT_EQ(status, Group());
    // The block of generator 2 was read from the lines after it; trigger 4
    // finds no generator after its own line.
    EXPECT_EQ(*bank.Trigger(2), (QM_Trigger{10, 20, 0.0f, 1.0f}));
    EXPECT_EQ(*bank.Trigger(4), (QM_Trigger{1, 2, 0.0f, 1.0f}));
    // Errors are counted apart from other records, because records of other levels may accompany
    // the single expected error.
    int32_t errors = 0;
    for (const MessageRecord& record : Records()) {
        if (record.level == kLevelError) {
            ++errors;
            EXPECT_EQ(record.detail, "Diffuse_Level, Expecting a number between 0.0 and 1.0");
        }
    }
    EXPECT_EQ(errors, 1);
}

TEST_F(TriggerBankText, GeneratorOfAnotherComponentCreatesNothing) {
    QM_TriggerBank bank;
    // Were the shader to read here, the missing block would be reported.
    EXPECT_EQ(ReadText(bank,
                       "Trigger_Bank: 1, 2\nTrigger: 0, 1, 3, 0, 1\n"
                       "Generator 0 : Noise Color\nGenerator 0 : Torvelle_Shader Percent\n"),
              0);
    ExpectNone();
    EXPECT_EQ(*bank.Trigger(0), (QM_Trigger{1, 3, 0.0f, 1.0f}));
}

TEST_F(TriggerBankText, WrittenBlockReadsBackTheSame) {
    QM_TriggerBank bank;
    bank.SetFirstFrame(4);
    bank.SetLastFrame(120);
    // 0.125 and 0.875 are exact in binary and short in decimal, so the written text reads back to
    // equal floats.
    bank.SetTrigger(0, QM_Trigger{10, 20, 0.125f, 0.875f});
    bank.SetTrigger(31, QM_Trigger{3, 9, 1.0f, 0.0f});
    std::ostringstream out;
    EXPECT_EQ(bank.Write(out, nullptr), 0);
    // Triggers still at their default get no line, so just 0 and 31 appear, in index order. Whole
    // values are written without a decimal point.
    EXPECT_EQ(out.str(),
              "\nTrigger_Bank: 4, 120\n\n"
              "Trigger: 0, 10, 20, 0.125, 0.875\n"
              "Trigger: 31, 3, 9, 1, 0\n");

    QM_TriggerBank again;
    EXPECT_EQ(ReadText(again, out.str()), 0);
    EXPECT_EQ(again.FirstFrame(), 4u);
    EXPECT_EQ(again.LastFrame(), 120u);
    // Compares all indexes, so a trigger that was not written must also come back as the default.
    for (int32_t i = 0; i < QM_TriggerBank::kTriggerCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(*again.Trigger(i), *bank.Trigger(i));
    }
    ExpectNone();
}

TEST_F(TriggerBankText, NewBankWritesOnlyItsHeader) {
    QM_TriggerBank bank;
    std::ostringstream out;
    EXPECT_EQ(bank.Write(out, nullptr), 0);
    EXPECT_EQ(out.str(), "\nTrigger_Bank: 1, 1\n\n");
}

}  // namespace
