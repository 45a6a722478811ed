/*
 * Formats through std::to_chars, which ignores the locale, so the decimal separator is a point
 * everywhere.
 */
#include "engine/crystal/number_text.h"

#include <charconv>

namespace torix {

std::string FixedText(double value, int decimals) {
  char buffer[400];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  std::string text(buffer, result.ptr);
  // The minus goes only if no nonzero digit follows: -0.0004 at three decimals loses it, -0.001
  // keeps it.
  if (text.front() == '-' && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
  return text;
}

std::string ShortestText(double value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

}  // namespace torix
