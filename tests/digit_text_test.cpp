// The digit writers behind the shortest numbers, checked against printf: eight digits,
// seventeen digits in both forms (SSE2 and 64-bit words), and seventeen digits with a
// point put in after each possible number of digits.
#include "engine/text/digit_text.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace torix::digit_text {
namespace {

// Pads with leading zeros to the given width, so 42 with 8 digits gives 00000042. The buffer has
// room for the 20 digits of the largest 64-bit value.
std::string Printed(std::uint64_t value, int digits) {
  char text[32];
  std::snprintf(text, sizeof text, "%0*" PRIu64, digits, value);
  return text;
}

// Values that reach every digit position with every digit, the edges of each lane
// (0, 9999, 10000 and their neighbours) and random ones.
std::vector<std::uint64_t> SeventeenDigitValues() {
  std::vector<std::uint64_t> values = {
      0, 1, 9, 10, 99999999, 100000000, 9999999999999999, 10000000000000000, 99999999999999999};
  // The last round has power at 10^16, so its nines value is 10^17 - 1, the largest with seventeen
  // digits.
  std::uint64_t power = 1;
  for (int position = 0; position < 17; ++position, power *= 10) {
    for (std::uint64_t digit = 1; digit <= 9; ++digit) values.push_back(digit * power);
    values.push_back(power * 10 - 1);
  }
  for (const std::uint64_t lane : {0ull, 1ull, 9999ull, 10000ull, 10001ull, 99990000ull}) {
    values.push_back(lane);
    values.push_back(lane * 100000000 + lane);
    // Puts a 9 in front of two eight-digit halves that differ: lane 1 gives 9 00000001 99999998.
    values.push_back(9 * 10000000000000000 + lane * 100000000 + 99999999 - lane);
  }
  // The fixed seed gives the same values on each run, so a failure can be repeated.
  std::mt19937_64 random(17);
  std::uniform_int_distribution<std::uint64_t> any(0, 99999999999999999);
  for (int i = 0; i < 200000; ++i) values.push_back(any(random));
  return values;
}

TEST(DigitText, EightDigitsOfEveryFourDigitLaneAndRandomValues) {
  std::vector<std::uint32_t> values;
  for (std::uint32_t n = 0; n < 10000; ++n) {
    values.push_back(n);
    // The upper four digits are n and the lower four 9999 - n, so a swap of the halves shows: 12
    // gives 00129987.
    values.push_back(n * 10000 + 9999 - n);
  }
  std::mt19937 random(8);
  std::uniform_int_distribution<std::uint32_t> any(0, 99999999);
  for (int i = 0; i < 100000; ++i) values.push_back(any(random));
  for (const std::uint32_t value : values) {
    const std::uint64_t word = EightDigits(value);
    char text[8];
    // The word is compared by its bytes in memory, so the first digit has to be in the
    // lowest-addressed byte.
    std::memcpy(text, &word, 8);
    ASSERT_EQ(std::string(text, 8), Printed(value, 8)) << value;
  }
}

// Runs either form through the same checks; Seventeen needs a constructor from the value, Put and
// PutWithPoint. The buffer is refilled with # before each write, so the byte just behind the text
// shows an overrun and no digit can be left from the write before.
template <typename Seventeen>
void ExpectSeventeenDigits(const char* form) {
  for (const std::uint64_t value : SeventeenDigitValues()) {
    const std::string digits = Printed(value, 17);
    const Seventeen text(value);
    char put[24];
    std::memset(put, '#', sizeof put);
    text.Put(put);
    ASSERT_EQ(std::string(put, 17), digits) << form << " " << value;
    ASSERT_EQ(put[17], '#') << form << " writes past the 17 digits";
    for (int before = 1; before <= 15; ++before) {
      std::memset(put, '#', sizeof put);
      text.PutWithPoint(put, before);
      // The point goes in after the first `before` digits, which makes 18 characters in all.
      const std::string expected = digits.substr(0, before) + "." + digits.substr(before);
      ASSERT_EQ(std::string(put, 18), expected)
          << form << " " << value << " point after " << before;
      ASSERT_EQ(put[18], '#') << form << " writes past the 18 characters";
    }
  }
}

TEST(DigitText, SeventeenDigitsInWordsWithAndWithoutAPoint) {
  ExpectSeventeenDigits<WordSeventeen>("words");
}

#if defined(__SSE2__)
// Built only where SSE2 is available; elsewhere the word form alone is tested.
TEST(DigitText, SeventeenDigitsInSse2WithAndWithoutAPoint) {
  ExpectSeventeenDigits<VectorSeventeen>("SSE2");
}
#endif

}  // namespace
}  // namespace torix::digit_text
