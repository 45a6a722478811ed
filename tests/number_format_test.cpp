/*
 * Pins the exact text that FormatReal, AppendInteger and AppendText produce. FormatReal returns
 * its text, so each case is compared alone, while the two Append functions add to a string that
 * the caller passes in, so their tests run several calls on one buffer and compare it once at the
 * end. In all three the width is a minimum: shorter text is padded with blanks and longer text
 * widens the field.
 */
#include "engine/text/number_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace torix {
namespace {

struct RealCase {
  double value;
  int width, decimals;
  std::string_view text;
};

TEST(FormatReal, RoundsTheEighteenDigitStringHalfAwayFromZero) {
  const RealCase cases[] = {
      {1.5625, 8, 3, "   1.563"},
      {-1.5625, 8, 3, "  -1.563"},
      {0.0625, 8, 3, "   0.063"},  // printf gives 0.062
      {-0.0625, 8, 3, "  -0.063"},
      {0.1245, 8, 3, "   0.125"},  // its 18-digit form is 0.124500000000000000
      {2.675, 8, 2, "    2.67"},   // 18 digits: 2.67499999999999982
      {1.0005, 8, 3, "   1.000"},  // 18 digits: 1.00049999999999994
      {1.00051, 8, 3, "   1.001"},
      {0.9999, 8, 3, "   1.000"},  // carry into the integer part
      {9.9996, 8, 3, "  10.000"},  // carry adds a digit
      {999.99995, 8, 4, "1000.0000"},
      {12.345, 8, 3, "  12.345"},
      {0.5, 8, 0, "       1"},
      {0.4999, 1, 0, "0"},
      {123456.0, 8, 3, "123456.000"},  // wider than its field: widens, never cut
      {1e17, 8, 3, "100000000000000000.000"},
      {123456789012345678.0, 0, 1, "123456789012345680.0"},  // 18 significant digits
      {1e-20, 8, 3, "   0.000"},
      {5e-4, 8, 3, "   0.001"},
      {4.9999e-4, 8, 3, "   0.000"},
      {0.1, 8, 20, "0.10000000000000000600"},  // 18 digits (rounded), then zeros
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatReal(c.value, c.width, c.decimals), c.text)
        << c.value << " width " << c.width << " decimals " << c.decimals;
  }
}

// The sign depends on the digits left after rounding, not on the value's own sign: at 3 decimals
// -0.0004 leaves only zeros and loses its minus, while -0.0005 rounds away from zero to 0.001 and
// keeps it.
TEST(FormatReal, WritesNoMinusSignWhenAllDigitsAreZero) {
  EXPECT_EQ(FormatReal(-0.0, 8, 3), "   0.000");
  EXPECT_EQ(FormatReal(-0.0004, 8, 3), "   0.000");
  EXPECT_EQ(FormatReal(-0.0005, 8, 3), "  -0.001");
  EXPECT_EQ(FormatReal(-1e-300, 8, 4), "  0.0000");
}

TEST(FormatReal, UsesTheGivenDecimalSeparator) {
  EXPECT_EQ(FormatReal(5.0, 8, 3, ','), "   5,000");
  EXPECT_EQ(FormatReal(-12.5, 8, 4, ','), "-12,5000");
}

// In this form the decimals argument has no effect and trailing zeros are dropped: -1.5e18 with 3
// decimals gives -1.5E18, not -1.500E18. The width still pads on the left.
TEST(FormatReal, WritesMagnitudesFrom1e18InExponentForm) {
  EXPECT_EQ(FormatReal(1e18, 8, 3), "    1E18");
  EXPECT_EQ(FormatReal(1e20, 8, 3), "    1E20");
  EXPECT_EQ(FormatReal(-1.5e18, 8, 3), " -1.5E18");
  EXPECT_EQ(FormatReal(-1.5e18, 8, 3, ','), " -1,5E18");
  EXPECT_EQ(FormatReal(1.2345678901234567e300, 8, 3), "1.2345678901234567E300");
  EXPECT_EQ(FormatReal(std::numeric_limits<double>::max(), 0, 3), "1.79769313486231571E308");
  EXPECT_EQ(FormatReal(999999999999999999.0, 0, 3), "1E18");  // rounds up to 10^18
}

TEST(FormatReal, WritesNonFiniteValuesAsWords) {
  EXPECT_EQ(FormatReal(std::numeric_limits<double>::infinity(), 8, 3), "     INF");
  EXPECT_EQ(FormatReal(-std::numeric_limits<double>::infinity(), 8, 3), "    -INF");
  EXPECT_EQ(FormatReal(std::nan(""), 8, 3), "     NAN");
}

TEST(AppendInteger, RightAlignsAndWidens) {
  std::string out;
  AppendInteger(out, 42, 5);
  AppendInteger(out, -3, 4);
  AppendInteger(out, 123456, 5);
  AppendInteger(out, 0, 1);
  // The four fields join without separators: "   42", "  -3", "123456", which is one wider than
  // its 5, and "0".
  EXPECT_EQ(out, "   42  -31234560");
}

TEST(AppendText, AlignsRightOrLeftAndNeverCuts) {
  std::string out;
  AppendText(out, "O", 2);
  out += '|';
  AppendText(out, "Si", 5, true);
  out += '|';
  AppendText(out, "ABCDEF", 4);
  EXPECT_EQ(out, " O|Si   |ABCDEF");
}

}  // namespace
}  // namespace torix
