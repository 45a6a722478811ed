// ParseReal reads short fixed-point fields itself and hands everything else to the
// from_chars path. These tests hold the two to the same answer (the same double, the
// sign of zero included, or the same failure) over millions of generated fields.
//
// TORIXCRAFT_DIFFERENTIAL_SCALE=N multiplies every case count by N for a longer run.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <random>
#include <string>

#include "engine/text/fields.h"
#include "tests/test_support.h"

namespace torix {
namespace {

bool SameResult(std::optional<double> a, std::optional<double> b) {
  if (a.has_value() != b.has_value()) return false;
  return !a || std::memcmp(&*a, &*b, sizeof(double)) == 0;
}

std::string Show(std::optional<double> value) {
  if (!value) return "failure";
  char text[64];
  std::snprintf(text, sizeof text, "%.17g (%a)", *value, *value);
  return text;
}

class Differential {
 public:
  void Check(const std::string& field, char separator) {
    ++count_;
    const auto fast = ParseReal(field, separator);
    const auto exact = ParseRealExact(field, separator);
    if (!SameResult(fast, exact) && ++mismatches_ <= 10) {
      ADD_FAILURE() << "'" << field << "' with separator '" << separator << "': fast " << Show(fast)
                    << ", exact " << Show(exact);
    }
  }
  std::int64_t Count() const { return count_; }
  int Mismatches() const { return mismatches_; }

 private:
  std::int64_t count_ = 0;
  int mismatches_ = 0;
};

// Fields built from the pieces the rule knows: blanks, a sign, digits (up to 20, so
// both sides of the 15-digit limit), a separator, an exponent, and now and then a
// character that breaks the rule.
std::string RandomField(std::mt19937_64& rng, char separator) {
  auto chance = [&](int percent) { return static_cast<int>(rng() % 100) < percent; };
  auto digits = [&](int most) {
    std::string text;
    const int n = static_cast<int>(rng() % (most + 1));
    for (int i = 0; i < n; ++i) text += static_cast<char>('0' + rng() % 10);
    return text;
  };
  std::string field(rng() % 3, ' ');
  if (chance(40)) field += chance(70) ? '-' : '+';
  field += digits(chance(80) ? 6 : 20);
  if (chance(85)) field += separator;
  field += digits(chance(80) ? 5 : 20);
  if (chance(5)) field += (chance(50) ? "e" : "E") + std::string(chance(50) ? "-" : "") + digits(3);
  field += std::string(rng() % 3, ' ');
  if (chance(5)) {
    static const char kStray[] = "x.,+-eE\t 0";
    const auto at = rng() % (field.size() + 1);
    field.insert(at, 1, kStray[rng() % (sizeof kStray - 1)]);
  }
  return field;
}

TEST(RealParseDifferential, GeneratedFields) {
  std::mt19937_64 rng(1217);
  Differential diff;
  const std::int64_t n = 1000000 * test::DifferentialScale();
  for (std::int64_t i = 0; i < n; ++i) {
    const char separator = (i & 3) == 3 ? ',' : '.';
    diff.Check(RandomField(rng, separator), separator);
  }
  EXPECT_EQ(diff.Mismatches(), 0);
  EXPECT_EQ(diff.Count(), n);
}

// Every coordinate a %8.3f or %8.4f field can hold, sampled, as the readers meet them.
TEST(RealParseDifferential, FixedPointCoordinates) {
  std::mt19937_64 rng(31);
  std::uniform_int_distribution<std::int64_t> units(-9999999, 99999999);
  Differential diff;
  const std::int64_t n = 500000 * test::DifferentialScale();
  for (std::int64_t i = 0; i < n; ++i) {
    const auto u = units(rng);
    char text[32];
    std::snprintf(text, sizeof text, "%8.3f", static_cast<double>(u) / 1000);
    diff.Check(text, '.');
    std::snprintf(text, sizeof text, "%8.4f", static_cast<double>(u % 10000000) / 10000);
    diff.Check(text, '.');
  }
  EXPECT_EQ(diff.Mismatches(), 0);
}

// Eight-character fields, the width of nearly every coordinate column, built from
// characters that matter to the eight-byte reader at every place: blanks, signs,
// digits, separators, letters and bytes above 127 (whose arithmetic could carry into
// a neighbour).
TEST(RealParseDifferential, EightCharacterFieldsOfEveryShape) {
  const std::string head = " -+079.e\xFF";
  const std::string tail = "059 .-\xFA";
  Differential diff;
  std::string field(8, ' ');
  for (const char separator : {'.', ','}) {
    for (const char c0 : head)
      for (const char c1 : head)
        for (const char c2 : head)
          for (const char c3 : head)
            for (const char c4 : {'.', ',', '5'})
              for (const char c5 : tail)
                for (const char c6 : tail)
                  for (const char c7 : tail) {
                    field = {c0, c1, c2, c3, c4, c5, c6, c7};
                    diff.Check(field, separator);
                  }
  }
  EXPECT_EQ(diff.Mismatches(), 0);
  EXPECT_EQ(ParseReal("-123.456", '.'), -123.456);
  EXPECT_EQ(ParseReal("   1.500", '.'), 1.5);
  EXPECT_EQ(ParseReal("9999.999", '.'), 9999.999);
  EXPECT_TRUE(std::signbit(*ParseReal("  -0.000", '.')));
  EXPECT_FALSE(ParseReal(" - 1.500", '.').has_value());
  EXPECT_FALSE(ParseReal("  1-.500", '.').has_value());
}

// Fields at the edges of the short path: 15 and 16 digits, the largest exact
// integers, zeros with signs, and shapes that must fail.
TEST(RealParseDifferential, EdgesOfTheShortPath) {
  const char* fields[] = {"999999999999999",
                          "9999999999999999",
                          "9007199254740993",
                          "0.00000000000001",
                          "0.000000000000001",
                          "123456789.012345",
                          "1234567890.123456",
                          "-0",
                          "-0.000",
                          "+0.",
                          ".5",
                          "5.",
                          "-.",
                          ".",
                          "",
                          "   ",
                          "- 1.0",
                          "1.0.0",
                          "1..0",
                          " 1.5 ",
                          "1.5\t",
                          "\t1.5",
                          "1,5",
                          "1e5",
                          "1.5E-3  ",
                          "0.1",
                          "0.3",
                          "2.675",
                          "  -12.345",
                          "123456.7890123"};
  Differential diff;
  for (const char* field : fields) {
    diff.Check(field, '.');
    diff.Check(field, ',');
  }
  EXPECT_EQ(diff.Mismatches(), 0);
  EXPECT_EQ(ParseReal("0.1", '.'), 0.1);
  EXPECT_EQ(ParseReal("  -12.345", '.'), -12.345);
  EXPECT_TRUE(std::signbit(*ParseReal("-0.000", '.')));
  EXPECT_FALSE(ParseReal("1.0.0", '.').has_value());
  EXPECT_FALSE(ParseReal("1,5", '.').has_value());
}

}  // namespace
}  // namespace torix
