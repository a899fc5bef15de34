/*
 * Checks how chart numbers become text, and how a legend row joins such a number to its label. One
 * table of values is formatted in US English and in German, where the comma and the point swap
 * roles. Separate cases cover a locale that does not group by default and the legend row, whose
 * label passes through unchanged.
 */
#include <gtest/gtest.h>

#include <QLocale>

#include "chart/ChartLayout.h"
#include "chart/NumberFormat.h"

namespace rgbhist::chart {

namespace {

struct FormatCase {
  double value;
  const char* english;  // comma groups, point decimals
  const char* german;   // point groups, comma decimals
};

// Holds no state. GoogleTest does not let plain TEST cases share a suite with a fixture class, so
// the case for the C locale sits in a suite of its own, NumberFormat.
class NumberFormatTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(NumberFormatTest, GroupsThousandsAndKeepsAtMostThreeDecimals) {
  const FormatCase& c = GetParam();
  EXPECT_EQ(FormatNumber(c.value, QLocale(QLocale::English, QLocale::UnitedStates)).toStdString(), c.english);
  EXPECT_EQ(FormatNumber(c.value, QLocale(QLocale::German, QLocale::Germany)).toStdString(), c.german);
}

INSTANTIATE_TEST_SUITE_P(Values, NumberFormatTest,
                         ::testing::Values(FormatCase{0, "0", "0"},                        //
                                           FormatCase{5, "5", "5"},                        //
                                           FormatCase{999, "999", "999"},                  //
                                           FormatCase{1234, "1,234", "1.234"},             //
                                           FormatCase{1234567, "1,234,567", "1.234.567"},  //
                                           FormatCase{2147483647, "2,147,483,647", "2.147.483.647"},
                                           FormatCase{-1234, "-1,234", "-1.234"},        //
                                           FormatCase{2.5, "2.5", "2,5"},                //
                                           FormatCase{1.23456, "1.235", "1,235"},        //
                                           FormatCase{0.1, "0.1", "0,1"},                //
                                           FormatCase{1234.05, "1,234.05", "1.234,05"},  //
                                           FormatCase{2.9999, "3", "3"},                 //
                                           FormatCase{-0.0001, "0", "0"}));

// Qt's C locale leaves out group separators unless told otherwise, so this fails if FormatNumber
// relies on the locale's default.
TEST(NumberFormat, GroupsEvenInALocaleThatOmitsGroupingByDefault) {
  EXPECT_EQ(FormatNumber(1234567, QLocale::c()), QStringLiteral("1,234,567"));
}

TEST(LegendRowText, IsTheFormattedValueABlankAndTheLabel) {
  const QLocale english(QLocale::English, QLocale::UnitedStates);
  EXPECT_EQ(LegendRowText(5, QStringLiteral("0"), english), QStringLiteral("5 0"));
  EXPECT_EQ(LegendRowText(1234, QStringLiteral("255"), english), QStringLiteral("1,234 255"));
  EXPECT_EQ(LegendRowText(1234, QStringLiteral("7"), QLocale(QLocale::German, QLocale::Germany)),
            QStringLiteral("1.234 7"));
}

}  // namespace

}  // namespace rgbhist::chart
