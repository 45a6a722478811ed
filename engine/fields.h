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
std::optional<double> ParseReal(std::string_view text, char decimalSeparator);

// The same rule through from_chars for every field; ParseReal must agree with it on
// every text. For tests and fuzzers.
std::optional<double> ParseRealExact(std::string_view text, char decimalSeparator);

}  // namespace torix
