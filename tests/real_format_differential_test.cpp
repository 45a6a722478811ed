// AppendReal takes a fast path for ordinary magnitudes and falls back to the exact
// 18-digit rule near a rounding boundary. These tests hold it byte for byte against
// AppendRealExact over millions of random and adversarial doubles.
//
// TORIXCRAFT_DIFFERENTIAL_SCALE=N multiplies every case count by N for a longer run.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "engine/text/number_format.h"
#include "tests/test_support.h"

namespace torix {
namespace {

double FromBits(std::uint64_t bits) {
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// Compares the two paths for one value over the widths, decimals and separators the
// layouts use (and a few more); records at most a handful of mismatches.
class Differential {
 public:
  void Check(double value, int decimals) {
    for (const int width : {0, 8}) {
      const char separator = (count_ & 1) ? ',' : '.';
      fast_.clear();
      exact_.clear();
      AppendReal(fast_, value, width, decimals, separator);
      AppendRealExact(exact_, value, width, decimals, separator);
      ++count_;
      if (fast_ != exact_ && ++mismatches_ <= 10) {
        ADD_FAILURE() << "value " << std::hexfloat << value << std::defaultfloat << " (" << value
                      << "), width " << width << ", decimals " << decimals << ": fast '" << fast_
                      << "', exact '" << exact_ << "'";
      }
    }
  }
  // Every decimals count 0..6 for the value and its negation.
  void CheckAllDecimals(double value) {
    for (int decimals = 0; decimals <= 6; ++decimals) {
      Check(value, decimals);
      Check(-value, decimals);
    }
  }
  std::int64_t Count() const { return count_; }
  int Mismatches() const { return mismatches_; }

 private:
  std::string fast_, exact_;
  std::int64_t count_ = 0;
  int mismatches_ = 0;
};

constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7};

TEST(RealFormatDifferential, RandomMagnitudesFromTinyToHuge) {
  std::mt19937_64 rng(20261217);
  std::uniform_int_distribution<int> decade(-30, 20);
  std::uniform_real_distribution<double> mantissa(1.0, 10.0);
  Differential diff;
  const std::int64_t n = 60000 * test::DifferentialScale();
  for (std::int64_t i = 0; i < n; ++i) {
    diff.CheckAllDecimals(mantissa(rng) * std::pow(10.0, decade(rng)));
  }
  EXPECT_EQ(diff.Mismatches(), 0);
  EXPECT_GE(diff.Count(), n * 28);
}

// Any bit pattern at all: NaNs, infinities, subnormals and every exponent.
TEST(RealFormatDifferential, RandomBitPatterns) {
  std::mt19937_64 rng(42);
  Differential diff;
  const std::int64_t n = 20000 * test::DifferentialScale();
  for (std::int64_t i = 0; i < n; ++i) diff.CheckAllDecimals(FromBits(rng()));
  EXPECT_EQ(diff.Mismatches(), 0);
}

// Coordinates as files hold them (a few decimals), written with 3 and 4 decimals.
TEST(RealFormatDifferential, ShortDecimalsAsReadFromFiles) {
  std::mt19937_64 rng(7);
  std::uniform_int_distribution<std::int64_t> units(-99999999, 99999999);
  std::uniform_int_distribution<int> places(0, 6);
  Differential diff;
  const std::int64_t n = 300000 * test::DifferentialScale();
  for (std::int64_t i = 0; i < n; ++i) {
    const double value = static_cast<double>(units(rng)) / kPowersOfTen[places(rng)];
    diff.Check(value, 3);
    diff.Check(value, 4);
  }
  EXPECT_EQ(diff.Mismatches(), 0);
}

// Values within a few ulps of k/10^d + 0.5/10^d, the points where rounding to d
// decimals changes: the exact halves (0.0625, 1.5625), decimal texts that only look
// like halves (0.1245 is slightly below 0.1245), and their neighbours.
TEST(RealFormatDifferential, HalfwayPointsAndTheirNeighbours) {
  std::mt19937_64 rng(99);
  std::uniform_int_distribution<int> decade(0, 9);
  std::uniform_int_distribution<std::int64_t> anyUnits(0, 1999999999);
  Differential diff;
  const std::int64_t n = 40000 * test::DifferentialScale();
  for (std::int64_t i = 0; i < n; ++i) {
    for (int d = 0; d <= 6; ++d) {
      // k scaled to a random size so the half falls at every magnitude.
      const auto k = anyUnits(rng) % static_cast<std::int64_t>(std::pow(10.0, decade(rng)));
      const double half = (static_cast<double>(k) + 0.5) / kPowersOfTen[d];
      const double viaText = (static_cast<double>(k) * 10 + 5) / kPowersOfTen[d + 1];
      for (const double centre : {half, viaText}) {
        double below = centre, above = centre;
        diff.Check(centre, d);
        diff.Check(-centre, d);
        for (int step = 0; step < 4; ++step) {
          below = std::nextafter(below, 0.0);
          above = std::nextafter(above, 1e300);
          diff.Check(below, d);
          diff.Check(-above, d);
        }
      }
    }
  }
  EXPECT_EQ(diff.Mismatches(), 0);
  EXPECT_GE(diff.Count(), n * 7 * 2 * 10 * 2);
}

TEST(RealFormatDifferential, NamedHardCases) {
  const std::vector<double> values = {0.0,
                                      -0.0,
                                      0.0625,
                                      0.1245,
                                      1.5625,
                                      2.675,
                                      1.0005,
                                      1.00049999999,
                                      0.0005,
                                      0.00049,
                                      999.9995,
                                      9999.9995,
                                      0.5,
                                      1.5,
                                      2.5,
                                      1e-320,
                                      5e-324,
                                      1e-300,
                                      0.049999999999999999,
                                      0.95,
                                      99.95,
                                      4.35,
                                      0.045,
                                      1e17,
                                      9.99999999999999e17,
                                      999999999999999999.0,
                                      1e18,
                                      1.5e18,
                                      1e20,
                                      1e300,
                                      0x1p40,
                                      std::nextafter(0x1p40, 0.0),
                                      0x1p40 / 1000,
                                      0x1p40 / 1e6,
                                      1099511627.7765,
                                      123456789.123456789,
                                      std::numeric_limits<double>::max(),
                                      std::numeric_limits<double>::infinity(),
                                      std::numeric_limits<double>::quiet_NaN()};
  Differential diff;
  for (const double value : values) {
    double below = value, above = value;
    diff.CheckAllDecimals(value);
    for (int step = 0; step < 8; ++step) {
      below = std::nextafter(below, -1e300);
      above = std::nextafter(above, 1e300);
      diff.CheckAllDecimals(below);
      diff.CheckAllDecimals(above);
    }
  }
  EXPECT_EQ(diff.Mismatches(), 0);
}

// The formatted texts themselves for a few of the hard cases, so that a shared fault
// of both paths cannot hide behind their agreement.
TEST(RealFormatDifferential, HardCasesHaveTheRuleDigits) {
  struct Case {
    double value;
    int decimals;
    const char* text;
  };
  const Case cases[] = {{0.0625, 3, "0.063"},
                        {-0.0625, 3, "-0.063"},
                        {1.5625, 3, "1.563"},
                        // 0.1245 lies 4e-19 below the half; its 18 digits are 0.124500000000000000.
                        {0.1245, 3, "0.125"},
                        // 2.675 and 1.0005 lie far enough below theirs to keep 18 digits below it.
                        {2.675, 2, "2.67"},
                        {1.0005, 3, "1.000"},
                        {-0.0004, 3, "0.000"},
                        {-0.0005, 3, "-0.001"},
                        {999.9995, 3, "1000.000"},
                        {0.049999999999999999, 1, "0.0"},
                        {0.5, 0, "1"},
                        {-0.0, 4, "0.0000"},
                        {123.4565, 3, "123.457"}};
  for (const Case& c : cases) {
    std::string text;
    AppendReal(text, c.value, 0, c.decimals, '.');
    EXPECT_EQ(text, c.text) << c.value << " with " << c.decimals << " decimals";
  }
}

}  // namespace
}  // namespace torix
