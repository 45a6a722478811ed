#include "engine/text/shortest_number.h"

#include <dragonbox/dragonbox.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/text/digit_text.h"

namespace torix {
namespace {

using digit_text::EightDigits;
using digit_text::StoreWord;
using digit_text::WithPoint;

constexpr std::uint64_t kPowersOfTen[] = {1,
                                          10,
                                          100,
                                          1000,
                                          10000,
                                          100000,
                                          1000000,
                                          10000000,
                                          100000000,
                                          1000000000,
                                          10000000000,
                                          100000000000,
                                          1000000000000,
                                          10000000000000,
                                          100000000000000,
                                          1000000000000000,
                                          10000000000000000,
                                          100000000000000000,
                                          1000000000000000000,
                                          10000000000000000000u};

// The number of decimal digits of a nonzero value: from its bit length (log10 2 is
// about 1233 / 4096), then one comparison.
int DigitCount(std::uint64_t value) {
  const int bits = 64 - std::countl_zero(value);
  const int guess = (bits * 1233) >> 12;
  return guess + 1 - (value < kPowersOfTen[guess] ? 1 : 0);
}

// PutFixedDecimal with the significand's digit count known. The digits are written
// left-aligned, 8 or 17 at a time, with zeros after the last: those past the number's
// end stay within kMaxShortest bytes.
inline char* PutFixed(char* at, bool negative, std::uint64_t significand, int count, int exponent) {
  const int beforePoint = count + exponent;  // digits left of the point, if positive
  // Three shapes: digits alone (an integer), digits with a point among them, and
  // "0." with up to three zeros before the digits.
  const bool pointAmong = beforePoint > 0 && exponent < 0;
  // Without a branch: the signs of coordinates come in no order a predictor could learn.
  *at = '-';
  at += negative ? 1 : 0;
  char* const end = at + (beforePoint > 0 ? count + (pointAmong ? 1 : 0) : 2 - exponent);
  if (beforePoint <= 0) std::memcpy(at, "0.000", 5);
  char* const digits = beforePoint > 0 ? at : at + 2 - beforePoint;
  if (count <= 8) {
    const std::uint64_t text =
        EightDigits(static_cast<std::uint32_t>(significand * kPowersOfTen[8 - count]));
    if (pointAmong) {
      // The point goes into the word: every digit one place on, then the word again with
      // its first digits in place and the point after them.
      StoreWord(at + 1, text);
      StoreWord(at, WithPoint(text, 0, beforePoint));
    } else {
      StoreWord(digits, text);
    }
    return end;
  }
  const digit_text::Seventeen text(significand * kPowersOfTen[17 - count]);
  if (pointAmong && beforePoint < 16) {
    text.PutWithPoint(at, beforePoint);
  } else {
    text.Put(digits);
    if (pointAmong) {  // 16 digits before the point: rare enough for a move
      std::memmove(at + beforePoint + 1, at + beforePoint, 16);
      at[beforePoint] = '.';
    }
  }
  return end;
}

}  // namespace

char* PutShortestByDragonbox(char* at, double value) {
  namespace dragonbox = jkj::dragonbox;
  const dragonbox::float_bits<double> bits(value);
  const unsigned exponentBits = bits.extract_exponent_bits();
  // Zeros, subnormals, infinities and NaNs go to to_chars (the all-ones exponent is
  // infinity or NaN).
  if (exponentBits == 0 || !bits.is_finite(exponentBits)) {
    return std::to_chars(at, at + kMaxShortest, value).ptr;
  }
  const auto decimal = dragonbox::to_decimal<double>(bits.remove_exponent_bits(exponentBits),
                                                     exponentBits, dragonbox::policy::sign::ignore);
  // A fraction needs a point: an integer is written by to_chars, which prints large ones
  // exactly as printf does.
  const int exponent = decimal.exponent;
  if (exponent >= 0) return std::to_chars(at, at + kMaxShortest, value).ptr;
  const int count = DigitCount(decimal.significand);
  // The fixed form is the shorter one, or as short (on a tie to_chars chooses it), unless
  // it takes more than three zeros after the point (two before a single digit).
  if (count + exponent < (count > 1 ? -3 : -2)) {
    return std::to_chars(at, at + kMaxShortest, value).ptr;
  }
  return PutFixed(at, bits.is_negative(), decimal.significand, count, exponent);
}

char* PutFixedDecimal(char* at, bool negative, std::uint64_t significand, int exponent) {
  return PutFixed(at, negative, significand, DigitCount(significand), exponent);
}

namespace {

constexpr double kDecimalScales[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
constexpr double kRoundingShift = 0x1.8p52;  // added and taken away, rounds to an integer

}  // namespace

// Most coordinates were read from text with a few decimals: the fewest decimals (up
// to 6) whose decimal reads back as the value give the same text std::to_chars gives,
// at a fraction of its cost. Within 0.001 to 100000 the fixed form is never longer
// than the exponent form, so to_chars would choose it too; elsewhere, and for values
// with more decimals, PutShortestByDragonbox writes it.
char* PutShortest(char* at, double value) {
  const double magnitude = value < 0 ? -value : value;
  if (magnitude >= 0.001 && magnitude < 100000) {
    for (int decimals = 0; decimals <= 6; ++decimals) {
      const double product = value * kDecimalScales[decimals];
      // The nearest integer, ties to even as nearbyint gives it: exact below 2^51.
      const double scaled = (product + kRoundingShift) - kRoundingShift;
      // The division is exact but slow: it decides only for a product within a few
      // units in its last place of an integer, as every product that reads back is
      // (at most 1.5 units).
      if (std::abs(product - scaled) <= std::abs(product) * 0x1p-49 &&
          scaled / kDecimalScales[decimals] == value) {
        return PutFixedDecimal(at, value < 0, static_cast<std::uint64_t>(std::abs(scaled)),
                               -decimals);
      }
    }
  }
  return PutShortestByDragonbox(at, value);
}

void AppendShortest(std::string& text, double value) {
  char buffer[kMaxShortest];
  text.append(buffer, PutShortest(buffer, value));
}

}  // namespace torix
