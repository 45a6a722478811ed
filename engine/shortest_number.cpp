#include "engine/shortest_number.h"

#include <dragonbox/dragonbox.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace torix {
namespace {

// Exactly eight digits of `value` (below 10^8), leading zeros included, without a
// division: the value is split into lanes of 4, then 2, then 1 digits in one 64-bit
// word (multiplying by 10486 / 2^20 divides by 100 below 43699, by 103 / 2^10 by 10
// below 179), and the lanes, first digit lowest, become the eight characters.
inline void PutEightDigits(char* at, std::uint32_t value) {
  const std::uint64_t fours = value / 10000 | static_cast<std::uint64_t>(value % 10000) << 32;
  const std::uint64_t hundreds = (fours * 10486 >> 20) & 0x0000007F0000007F;
  const std::uint64_t twos = (fours - hundreds * 100) << 16 | hundreds;
  const std::uint64_t tens = (twos * 103 >> 10) & 0x000F000F000F000F;
  const std::uint64_t ones = (twos - tens * 10) << 8 | tens;
  const std::uint64_t text = ones | 0x3030303030303030;
  std::memcpy(at, &text, 8);
}

// The 17 digits of a significand below 10^17, leading zeros included.
inline void PutSeventeenDigits(char* at, std::uint64_t significand) {
  // Each part straight from the significand, so that the three are worked out side by
  // side rather than one after another.
  const std::uint64_t high = significand / 100000000;
  at[0] = static_cast<char>('0' + significand / 10000000000000000);
  PutEightDigits(at + 1, static_cast<std::uint32_t>(high % 100000000));
  PutEightDigits(at + 9, static_cast<std::uint32_t>(significand - high * 100000000));
}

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

// The length of the exponent form of `count` digits whose last stands at 10^exponent:
// "d.ddde-05", with two exponent digits at least.
int ExponentFormLength(int count, int exponent) {
  const int shown = exponent + count - 1;
  const int magnitude = shown < 0 ? -shown : shown;
  return count + (count > 1 ? 1 : 0) + 2 + (magnitude >= 100 ? 3 : 2);
}

// PutFixedDecimal with the significand's digit count known.
inline char* PutFixed(char* at, bool negative, std::uint64_t significand, int count, int exponent) {
  const int beforePoint = count + exponent;  // digits left of the point, if positive
  // The digits are written 8 or 17 at a time, the first significant one first and
  // zeros after the last, straight into place: the zeros past the number's end stay
  // within kMaxShortestNumber bytes.
  auto putDigits = [&](char* to) {
    if (count <= 8) {
      PutEightDigits(to, static_cast<std::uint32_t>(significand * kPowersOfTen[8 - count]));
    } else {
      PutSeventeenDigits(to, significand * kPowersOfTen[17 - count]);
    }
  };
  if (negative) *at++ = '-';
  if (exponent == 0) {
    putDigits(at);
    return at + count;
  }
  if (beforePoint > 0) {
    putDigits(at);
    std::memmove(at + beforePoint + 1, at + beforePoint, 16);
    at[beforePoint] = '.';
    return at + count + 1;
  }
  std::memcpy(at, "0.000", 5);
  putDigits(at + 2 - beforePoint);
  return at + 2 - exponent;
}

}  // namespace

char* PutShortestNumber(char* at, double value) {
  // A fraction needs a point: an integer (exponent >= 0 below) is written by
  // to_chars, which prints large ones exactly as printf does.
  if (value == 0 || !std::isfinite(value)) {
    return std::to_chars(at, at + kMaxShortestNumber, value).ptr;
  }
  const auto decimal = jkj::dragonbox::to_decimal(value, jkj::dragonbox::policy::sign::ignore);
  const int exponent = decimal.exponent;
  if (exponent >= 0) return std::to_chars(at, at + kMaxShortestNumber, value).ptr;
  const int count = DigitCount(decimal.significand);
  const int beforePoint = count + exponent;  // digits left of the point, if positive
  const int fixedLength = beforePoint > 0 ? count + 1 : 2 - exponent;
  // On a tie the fixed form is chosen, as to_chars does.
  if (fixedLength > ExponentFormLength(count, exponent)) {
    return std::to_chars(at, at + kMaxShortestNumber, value).ptr;
  }
  return PutFixed(at, value < 0, decimal.significand, count, exponent);
}

char* PutFixedDecimal(char* at, bool negative, std::uint64_t significand, int exponent) {
  return PutFixed(at, negative, significand, DigitCount(significand), exponent);
}

}  // namespace torix
