/*
 * Pins down how values are taken out of fixed-column lines: cutting by one-based columns,
 * trimming, and turning a field into an integer or a real. The parsing functions report a bad
 * field as an empty optional, while Line, which is built from a text, a line number and a decimal
 * separator, throws a ConversionError that names the place. The two number rules differ at the end
 * of a field: a real may be followed by blanks, an integer may not unless it is trimmed first.
 */
#include "engine/text/fields.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/io/errors.h"
#include "engine/text/line.h"

namespace torix {
namespace {

// A field that reaches past the line's end gives what is there, even nothing, so callers need not
// check the length first.
TEST(Cut, TakesInclusiveOneBasedColumnsAndNeverFails) {
  struct Case {
    std::string_view line;
    int first, last;
    std::string_view field;
  } cases[] = {
      {"ABCDEFGHIJ", 3, 5, "CDE"},
      {"ABCDEFGHIJ", 1, 1, "A"},
      {"ABCDEFGHIJ", 8, 12, "HIJ"},  // the line ends inside the field
      {"ABCDEFGHIJ", 11, 14, ""},    // the line ends before the field
      {"ABCDEFGHIJ", 10, 10, "J"},
      {"ABCDEFGHIJ", 4, kLineEnd, "DEFGHIJ"},
      {"", 1, 8, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Cut(c.line, c.first, c.last), c.field) << c.line << " " << c.first << "-" << c.last;
  }
}

TEST(Trim, RemovesCodesUpTo32AtTheEndsOnly) {
  EXPECT_EQ(Trim(" \t\x01 a b \r\x1f "), "a b");
  EXPECT_EQ(Trim("    "), "");
  EXPECT_EQ(TrimLeft("\t  x  "), "x  ");
  // The length is given because a plain literal would end at its first zero byte and be tested as
  // an empty text.
  EXPECT_EQ(Trim(std::string_view("\0x\0", 3)), "x");
}

TEST(ParseInteger, FollowsTheIntegerFieldRule) {
  struct Case {
    std::string_view text;
    std::optional<std::int32_t> value;
  } cases[] = {
      {"42", 42},
      {"   7", 7},
      {"-3", -3},
      {"  +12", 12},
      {" -0", 0},
      {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"7 ", std::nullopt},   // nothing after the last digit, not even a blank
      {"\t7", std::nullopt},  // leading blanks are code 32 only
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"-", std::nullopt},
      {"+ 5", std::nullopt},
      {"1.0", std::nullopt},
      {"1e3", std::nullopt},
      {"0x10", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseInteger(c.text), c.value) << "'" << c.text << "'";
}

struct RealCase {
  std::string_view text;
  char separator;
  std::optional<double> value;
};

TEST(ParseReal, FollowsTheRealFieldRule) {
  const RealCase cases[] = {
      {"  12.345", '.', 12.345},
      {"-123.456", '.', -123.456},
      {"+1.5", '.', 1.5},
      {"1234.567", '.', 1234.567},
      {"5", '.', 5.0},
      {"5.", '.', 5.0},
      {".5", '.', 0.5},
      {"-.25", '.', -0.25},
      {"1.5E3", '.', 1500.0},
      {"1.5e-2", '.', 0.015},
      {"2E+2", '.', 200.0},
      {"1.0   ", '.', 1.0},  // trailing blanks are allowed
      {"12,5", ',', 12.5},
      {"-0,0625", ',', -0.0625},
      {"12.5", ',', std::nullopt},  // a point under a comma setting
      {"12,5", '.', std::nullopt},
      {"", '.', std::nullopt},
      {"        ", '.', std::nullopt},
      {".", '.', std::nullopt},
      {"-", '.', std::nullopt},
      {"1.2.3", '.', std::nullopt},
      {"1E", '.', std::nullopt},
      {"E5", '.', std::nullopt},
      {"1 .5", '.', std::nullopt},
      {"\t1.5", '.', std::nullopt},
      {"1.5\t", '.', std::nullopt},
      {"nan", '.', std::nullopt},
      {"inf", '.', std::nullopt},
      {"0x1p3", '.', std::nullopt},
      {"1e400", '.', std::nullopt},  // beyond the double range
      {"-1e400", '.', std::nullopt},
  };
  for (const auto& c : cases) {
    // Equality of doubles is exact, so the parser has to give the very double the compiler makes
    // of the literal.
    EXPECT_EQ(ParseReal(c.text, c.separator), c.value) << "'" << c.text << "' sep " << c.separator;
  }
}

TEST(ParseReal, ReadsAValueTooSmallToRepresentAsZero) {
  auto tiny = ParseReal("1e-400", '.');
  ASSERT_TRUE(tiny.has_value());
  EXPECT_EQ(*tiny, 0.0);
  // This is -1e-334, below the smallest subnormal. Negative zero equals 0.0 in a comparison, so
  // the sign needs its own check with signbit.
  auto negativeTiny = ParseReal("-0.0001e-330", '.');
  ASSERT_TRUE(negativeTiny.has_value());
  EXPECT_EQ(*negativeTiny, 0.0);
  EXPECT_TRUE(std::signbit(*negativeTiny));
  // A huge exponent on a zero mantissa is zero and not an overflow.
  EXPECT_EQ(ParseReal("0e999999", '.'), 0.0);
  EXPECT_EQ(ParseReal("1e-310", '.'), 1e-310);  // subnormal but representable
}

TEST(ParseReal, ParsesLongFieldsWithoutLimit) {
  // Makes 203 characters whose value stands at the very end, so a parser that cut the field to a
  // fixed size would read 0.
  std::string longField(200, '0');
  longField += "1.5";
  EXPECT_EQ(ParseReal(longField, '.'), 1.5);
}

TEST(LineFields, FailuresNameLineColumnsTextAndExpectation) {
  const Line line("ATOM      1 SI   MOL     1         x.5   0.000   0.000", 12, '.');
  try {
    line.Real(31, 38);
    // Without this a call that throws nothing would skip the catch block and the test would pass.
    FAIL() << "no error";
  } catch (const ConversionError& e) {
    EXPECT_STREQ(e.what(), "line 12, columns 31-38: '     x.5' is not a number");
  }
  const Line shortLine("ATOM", 3, '.');
  try {
    shortLine.Real(31, 38);
    FAIL() << "no error";
  } catch (const ConversionError& e) {
    EXPECT_STREQ(e.what(),
                 "line 3, columns 31-38: the line ends before the field; a number was expected");
  }
  // The same text is a good number under a point. The message therefore adds the separator in
  // force, which the first message above, under a point, leaves out.
  const Line commaLine("   1.500", 4, ',');
  try {
    commaLine.Real(1, 8);
    FAIL() << "no error";
  } catch (const ConversionError& e) {
    EXPECT_STREQ(e.what(),
                 "line 4, columns 1-8: '   1.500' is not a number (the decimal separator is ',')");
  }
  const Line count("12 ", 1, '.');
  try {
    count.WholeLineInteger();
    FAIL() << "no error";
  } catch (const ConversionError& e) {
    EXPECT_STREQ(e.what(),
                 "line 1: '12 ' is not an integer (it must end in the field's last column)");
  }
}

TEST(LineFields, TrimmedAndUntrimmedIntegers) {
  // The digits stand in columns 4, 6, 9 and 10, and the line is 10 characters long. So columns 1-4
  // end in the 3, 5-7 hold the 7 between two blanks, and 11-14 lie past the end.
  const Line line("   3 7  14", 5, '.');
  EXPECT_EQ(line.Integer(1, 4), 3);
  EXPECT_THROW(line.Integer(4, 5), ConversionError);  // "3 ": a blank after the digit
  EXPECT_EQ(line.TrimmedInteger(4, 5), 3);
  EXPECT_EQ(line.TrimmedInteger(5, 7), 7);
  EXPECT_THROW(line.TrimmedInteger(6, 10), ConversionError);   // "7  14": two numbers
  EXPECT_THROW(line.TrimmedInteger(11, 14), ConversionError);  // past the end: empty
}

}  // namespace
}  // namespace torix
