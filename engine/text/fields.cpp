/*
 * Turns the text of a field into a 32-bit integer or a double, and returns nullopt when the text
 * has the wrong shape or the value is out of range. ParseInteger accumulates digits in 64 bits and
 * checks the range itself. ParseRealExact checks the shape while building a plain copy, without
 * sign or blanks and with a point as separator, and leaves the rounding to from_chars. ParseReal
 * comes here for whatever its short path does not take.
 */
#include "engine/text/fields.h"

#include <charconv>
#include <cstdint>
#include <string>

#include "engine/text/ascii.h"

namespace torix {

std::optional<std::int32_t> ParseInteger(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // Empty text, blanks alone and a lone sign all end here.
  if (i == text.size()) return std::nullopt;
  std::int64_t value = 0;
  for (; i < text.size(); ++i) {
    if (!IsDigit(text[i])) return std::nullopt;
    value = value * 10 + (text[i] - '0');
    // Checked after each digit, so the next multiplication cannot overflow 64 bits. 2^31 itself
    // must pass, because -2147483648 is valid; the range check after the sign rejects +2147483648.
    if (value > std::int64_t{1} << 31) return std::nullopt;
  }
  if (negative) value = -value;
  if (value > INT32_MAX || value < INT32_MIN) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

std::optional<double> ParseRealExact(std::string_view text, char decimalSeparator) {
  // Check the shape and copy it, with a point as separator, for from_chars.
  constexpr std::size_t kShortField = 64;
  char shortBuffer[kShortField];
  std::string longBuffer;
  char* out = shortBuffer;
  // The copy has at most one character for each one read, so a shorter field fits the stack
  // buffer.
  if (text.size() >= kShortField) {
    longBuffer.resize(text.size() + 1);
    out = longBuffer.data();
  }
  const char* const start = out;

  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n && text[i] == ' ') ++i;
  bool negative = false;
  // from_chars accepts no leading plus, so the sign stays out of the copy and is applied to the
  // result.
  if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';

  // Decimal exponent of the first significant digit, to tell overflow from underflow.
  std::int64_t integerDigits = 0;  // significant digits before the separator
  std::int64_t leadingFractionZeros = 0;
  bool seenNonZero = false, seenSeparator = false;
  int digits = 0;
  for (; i < n; ++i) {
    const char c = text[i];
    if (IsDigit(c)) {
      ++digits;
      if (c != '0') seenNonZero = true;
      // Leading zeros do not count: "0012.5" has two integer digits, and "0.0012" has two leading
      // fraction zeros.
      if (!seenSeparator && seenNonZero) ++integerDigits;
      if (seenSeparator && !seenNonZero) ++leadingFractionZeros;
      *out++ = c;
    } else if (c == decimalSeparator && !seenSeparator) {
      seenSeparator = true;
      *out++ = '.';
    } else {
      break;
    }
  }
  if (digits == 0) return std::nullopt;
  std::int64_t exponent = 0;
  if (i < n && (text[i] == 'E' || text[i] == 'e')) {
    *out++ = 'e';
    ++i;
    bool negativeExponent = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
      negativeExponent = text[i] == '-';
      *out++ = text[i++];
    }
    const std::size_t firstExponentDigit = i;
    for (; i < n && IsDigit(text[i]); ++i) {
      *out++ = text[i];
      // The cap keeps a very long exponent from overflowing; all its digits still reach
      // from_chars.
      if (exponent < 100000) exponent = exponent * 10 + (text[i] - '0');
    }
    if (i == firstExponentDigit) return std::nullopt;
    if (negativeExponent) exponent = -exponent;
  }
  while (i < n && text[i] == ' ') ++i;
  if (i != n) return std::nullopt;

  double value = 0;
  const auto [end, ec] = std::from_chars(start, out, value);
  if (ec == std::errc::result_out_of_range) {
    if (!seenNonZero) {
      value = 0;
    } else {
      // from_chars reports overflow and underflow alike, so the sign of the magnitude decides:
      // "1e400" gives 1 + 400 and fails, "0.001e-400" gives -2 - 400 and reads as zero.
      const std::int64_t magnitude =
          (integerDigits > 0 ? integerDigits : -leadingFractionZeros) + exponent;
      if (magnitude > 0) return std::nullopt;  // beyond the double range
      value = 0;                               // too small: the nearest double
    }
  } else if (ec != std::errc() || end != out) {
    return std::nullopt;
  }
  return negative ? -value : value;
}

}  // namespace torix
