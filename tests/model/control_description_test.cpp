/*
 * Checks how AddEntry settles the range of a control entry: equal bounds are replaced by a default
 * for the entry's kind, while differing bounds are kept. Entries are read back by index in the
 * order they were added.
 */
#include "model/control_description.h"

#include <gtest/gtest.h>

#include "model/interface_description.h"

namespace {

TEST(ControlDescriptionTest, EqualBoundsTakeTheKindsDefaultRange) {
    struct Case {
        int32_t kind;
        float minimum;
        float maximum;
    };
    const Case cases[] = {
        {kValueInteger, 0, 10000}, {kValueFloat, -10000, 10000},     {kValueBoolean, 0, 1},
        {kValueColor, 0, 255},     {kValuePercent, 0, 100},          {kValueBump, -10000, 10000},
        {kValueString, 0, 0},      {kValueTransform, -10000, 10000}, {kValueSampling, 0, 2},
        {kValueMapping, 0, 2},     {kValueSpline, -10000, 10000},
    };
    ControlDescription description("Test", nullptr, nullptr);
    for (const Case& c : cases) {
        ControlDescriptionEntry entry;
        entry.kind = c.kind;
        // Equality is what counts, not zero: an integer entry given 3 to 3 ends as 0 to 10000. No
        // default uses 3, so an entry left alone would show. A string ends as 0 to 0, so equal
        // bounds can remain afterwards.
        entry.minimum = entry.maximum = 3.0f;
        ASSERT_TRUE(description.AddEntry(entry));
    }
    ASSERT_EQ(description.EntryCount(), 11);
    for (int i = 0; i < description.EntryCount(); ++i) {
        SCOPED_TRACE(cases[i].kind);
        EXPECT_FLOAT_EQ(description.Entry(i)->minimum, cases[i].minimum);
        EXPECT_FLOAT_EQ(description.Entry(i)->maximum, cases[i].maximum);
    }
}

TEST(ControlDescriptionTest, AGivenRangeStaysAndIndexesAreChecked) {
    ControlDescription description("Test", nullptr, nullptr);
    ControlDescriptionEntry entry;
    entry.kind = kValueFloat;
    entry.minimum = -1.0f;
    entry.maximum = 2.0f;
    ASSERT_TRUE(description.AddEntry(entry));
    EXPECT_FLOAT_EQ(description.Entry(0)->minimum, -1.0f);
    EXPECT_FLOAT_EQ(description.Entry(0)->maximum, 2.0f);
    EXPECT_EQ(description.Entry(1), nullptr);
    EXPECT_EQ(description.Entry(-1), nullptr);
    // Adding and reading entries does not make one current.
    EXPECT_EQ(description.CurrentIndex(), -1);
    EXPECT_EQ(description.Name(), "Test");
}

}  // namespace
