// A slow, exact writer of real fields, used to check the fast one.
//
// It expands the double into its exact decimal digits with big-integer arithmetic
// (every double is an integer times a power of two, so its expansion is finite), rounds
// that digit string to 18 significant digits, then cuts it to the decimals and raises
// the last kept digit when the first cut-off digit is 5 or more.
#pragma once

#include <string>
#include <vector>

namespace torix::fuzz {

// The exact value of a finite double as digits (no leading zeros, "0" for zero) times
// 10^-scale. The sign is left out.
struct ExactDecimal {
  std::string digits;
  int scale = 0;
};
ExactDecimal ExpandExactly(double value);

// Every text the field may hold for this value. Usually one; two when the exact value
// lies halfway between two 18-digit strings, since the rule names no direction for ties.
std::vector<std::string> ReferenceRealTexts(double value, int width, int decimals, char separator);

}  // namespace torix::fuzz
