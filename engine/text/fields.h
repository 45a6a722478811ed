// Fixed-column fields and the parsing of integer and real fields.
//
// Columns count from 1, both ends inclusive, as the format tables print them. Cutting
// never fails: a line that ends inside a field gives the shorter remainder, one that
// ends before it an empty field. Parsing may fail.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace torix {

inline constexpr int kLineEnd = 1 << 30;  // "to the end of the line" as a last column

constexpr std::string_view Cut(std::string_view line, int first, int last) {
  const auto begin = static_cast<std::size_t>(first - 1);
  if (begin >= line.size() || last < first) return {};
  return line.substr(begin, static_cast<std::size_t>(last - first + 1));
}

// Removes every leading and trailing character of code 32 or lower.
constexpr std::string_view Trim(std::string_view text) {
  std::size_t b = 0, e = text.size();
  while (b < e && static_cast<unsigned char>(text[b]) <= 32) ++b;
  while (e > b && static_cast<unsigned char>(text[e - 1]) <= 32) --e;
  return text.substr(b, e - b);
}

constexpr std::string_view TrimLeft(std::string_view text) {
  std::size_t b = 0;
  while (b < text.size() && static_cast<unsigned char>(text[b]) <= 32) ++b;
  return text.substr(b);
}

// Integer field: optional blanks (code 32), optional sign, digits, nothing after the
// last digit; within the 32-bit signed range.
std::optional<std::int32_t> ParseInteger(std::string_view text);

// Real field: optional blanks (code 32), optional sign, digits with at most one
// `decimalSeparator` among them (at least one digit), an optional exponent (E or e,
// optional sign, digits), optional trailing blanks. A value beyond the double range
// fails; one too small to represent reads as the nearest double.
inline std::optional<double> ParseReal(std::string_view text, char decimalSeparator);

// The same rule through from_chars for every field; ParseReal must agree with it on
// every text. For tests and fuzzers.
std::optional<double> ParseRealExact(std::string_view text, char decimalSeparator);

// Coordinates are short fixed-point fields ("  -12.345"): at most 15 digits fit a
// double's integer range exactly, and an exact integer divided by an exact power of
// ten is correctly rounded, as from_chars is. Anything else (an exponent, more
// digits, a stray character) takes the exact path, which also reports the failure.
// Inline: it runs three times per atom line, and a call costs a good part of it.
inline std::optional<double> ParseReal(std::string_view text, char decimalSeparator) {
  static constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                            1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  constexpr int kMaxDigits = 15;
  const char* at = text.data();
  const char* const end = at + text.size();
  while (at < end && *at == ' ') ++at;
  bool negative = false;
  if (at < end && (*at == '+' || *at == '-')) negative = *at++ == '-';
  // Digits before the separator, then after it; one tight loop each.
  std::uint64_t mantissa = 0;
  const char* const first = at;
  for (unsigned digit; at < end && (digit = static_cast<unsigned>(*at - '0')) < 10; ++at) {
    mantissa = mantissa * 10 + digit;
  }
  int digits = static_cast<int>(at - first);
  int decimals = 0;
  if (at < end && *at == decimalSeparator) {
    const char* const fractionStart = ++at;
    for (unsigned digit; at < end && (digit = static_cast<unsigned>(*at - '0')) < 10; ++at) {
      mantissa = mantissa * 10 + digit;
    }
    decimals = static_cast<int>(at - fractionStart);
    digits += decimals;
  }
  while (at < end && *at == ' ') ++at;
  if (at != end || digits == 0 || digits > kMaxDigits) {
    return ParseRealExact(text, decimalSeparator);
  }
  // Below 10^15, so the signed conversion (one instruction) is exact.
  const double value =
      static_cast<double>(static_cast<std::int64_t>(mantissa)) / kPowersOfTen[decimals];
  return negative ? -value : value;
}

}  // namespace torix
