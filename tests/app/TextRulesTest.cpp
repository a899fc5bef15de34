/*
 * Tests two text rules from tables: when a message gets a full stop, and how a program's path
 * becomes its title. Google Test runs each table entry as a test of its own, so one failing entry
 * does not hide the others.
 */
#include <gtest/gtest.h>

#include "app/ApplicationTitle.h"
#include "app/FullStop.h"

namespace rgbhist::app {

namespace {

struct FullStopCase {
  const char* message;
  const char* shown;
};

class FullStopRule : public ::testing::TestWithParam<FullStopCase> {};

TEST_P(FullStopRule, AppendsOnlyAfterCharactersAboveFullStop) {
  EXPECT_EQ(WithFullStop(GetParam().message), GetParam().shown);
}

// The last character decides, by its code against the full stop's 46. The comma (44) and hyphen
// (45) get nothing, while the slash (47), colon (58) and question mark (63) do. The accented
// letter lies above 46 too, also as a byte if read as unsigned.
INSTANTIATE_TEST_SUITE_P(
    Cases, FullStopRule,
    ::testing::Values(FullStopCase{"Done.", "Done."}, FullStopCase{"Why?", "Why?."},
                      FullStopCase{"Unknown picture file extension (.)", "Unknown picture file extension (.)"},
                      FullStopCase{"trailing ", "trailing "}, FullStopCase{"", ""},
                      FullStopCase{"two\nlines\n", "two\nlines\n"}, FullStopCase{"Stop!", "Stop!"},
                      FullStopCase{"a-", "a-"}, FullStopCase{"comma,", "comma,"},
                      FullStopCase{"Cannot open file x", "Cannot open file x."}, FullStopCase{"Code 42", "Code 42."},
                      FullStopCase{"label:", "label:."}, FullStopCase{"/tmp/", "/tmp/."},
                      FullStopCase{"caf\xc3\xa9", "caf\xc3\xa9."}));

struct TitleCase {
  const char* path;
  const char* title;
};

class TitleRule : public ::testing::TestWithParam<TitleCase> {};

TEST_P(TitleRule, NameBeforeFirstDotWithTheRestLowerCased) {
  EXPECT_EQ(ApplicationTitleFromPath(GetParam().path), GetParam().title);
}

// The folder goes first, so the dot in /a.b does not count; then the name is cut at its first dot.
// PROJECT1.EXE gives PROJECT1, then Project1. The first letter keeps its case, and accented
// letters are lower-cased as well.
INSTANTIATE_TEST_SUITE_P(Cases, TitleRule,
                         ::testing::Values(TitleCase{"/usr/bin/Histogram", "Histogram"},
                                           TitleCase{"/opt/PROJECT1.EXE", "Project1"},
                                           TitleCase{"/opt/my.tool.v2", "my"}, TitleCase{"/a.b/rgbHIST", "rgbhist"},
                                           TitleCase{"Bare", "Bare"}, TitleCase{"/dir/.hidden", ""},
                                           TitleCase{"/dir/", ""},
                                           TitleCase{"/x/\xc3\x89T\xc3\x89", "\xc3\x89t\xc3\xa9"}));

}  // namespace

}  // namespace rgbhist::app
