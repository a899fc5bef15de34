/*
 * Checks how text, above all file names, is written into the two report formats. Each case goes
 * through one append function, and the result is compared byte for byte with the expected field.
 * CSV adds quotes just where the text needs them, while JSON always adds them and must also turn
 * malformed UTF-8 into something a parser accepts.
 */
#include "cli/TextEscaping.h"

#include <gtest/gtest.h>

#include "support/JsonParser.h"

namespace rgbhist::cli {

namespace {

struct EscapeCase {
  std::string input;
  std::string expected;
};

// Prints the input through gtest's own printer, which escapes control characters, so a failing
// case stays readable.
void PrintTo(const EscapeCase& c, std::ostream* os) { *os << testing::PrintToString(c.input); }

class CsvField : public testing::TestWithParam<EscapeCase> {};

TEST_P(CsvField, QuotesByRfc4180) {
  std::string out = "x,";  // appends to what is there
  AppendCsvField(out, GetParam().input);
  EXPECT_EQ(out, "x," + GetParam().expected);
}

// Spaces, semicolons and apostrophes need no quotes, and an empty name stays empty; a lone
// carriage return does need them.
INSTANTIATE_TEST_SUITE_P(Names, CsvField,
                         testing::Values(EscapeCase{"plain.bmp", "plain.bmp"}, EscapeCase{"", ""},
                                         EscapeCase{"a b;c'.bmp", "a b;c'.bmp"}, EscapeCase{"a,b.bmp", "\"a,b.bmp\""},
                                         EscapeCase{"say \"hi\".bmp", "\"say \"\"hi\"\".bmp\""},
                                         EscapeCase{"cr\r.bmp", "\"cr\r.bmp\""},
                                         EscapeCase{"two\nlines.bmp", "\"two\nlines.bmp\""}));

class JsonString : public testing::TestWithParam<EscapeCase> {};

TEST_P(JsonString, EscapesToValidJson) {
  std::string out;
  AppendJsonString(out, GetParam().input);
  EXPECT_EQ(out, GetParam().expected);
  // Parsing back guards against an expected text that is itself not valid JSON.
  EXPECT_EQ(JsonParser::Parse(out).kind, JsonValue::Kind::String);
}

INSTANTIATE_TEST_SUITE_P(
    Names, JsonString,
    testing::Values(EscapeCase{"plain.bmp", "\"plain.bmp\""}, EscapeCase{"q\"b\\s/", "\"q\\\"b\\\\s/\""},
                    EscapeCase{"t\tn\n\x01\x1f\x7f", "\"t\\u0009n\\u000a\\u0001\\u001f\\u007f\""},
                    // Well-formed UTF-8 of two, three and four bytes passes as it is.
                    EscapeCase{"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80", "\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\""},
                    // A stray continuation byte, a lone lead byte, a cut sequence.
                    EscapeCase{"a\x80"
                               "b\xff"
                               "c\xe2\x82",
                               "\"a\\ufffdb\\ufffdc\\ufffd\\ufffd\""},
                    // Overlong "/", a surrogate, a code point past U+10FFFF.
                    EscapeCase{"\xc0\xaf\xed\xa0\x80\xf4\x90\x80\x80",
                               "\"\\ufffd\\ufffd\\ufffd\\ufffd\\ufffd\\ufffd\\ufffd\\ufffd\\ufffd\""}));

}  // namespace

}  // namespace rgbhist::cli
