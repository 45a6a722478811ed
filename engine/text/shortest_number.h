#pragma once

#include <cstddef>
#include <cstdint>

namespace torix {

// The shortest text that reads back as `value`, exactly as std::to_chars(first, last,
// value) writes it: the fewest significant digits, fixed unless the exponent form is
// shorter ("0.1", "-3", "1e-05", "1e+20"). The digits of a fraction come from
// Dragonbox, several times faster than the standard library's; integers, exponent
// forms, zeros and non-finite values go to std::to_chars. `at` needs
// kMaxShortestNumber bytes.
char* PutShortestNumber(char* at, double value);

// significand x 10^exponent in the fixed form ("-12.5", "0.05", "300"): no exponent
// above 0, a significand below 10^17 and at most three zeros after the point before
// its first digit. `at` needs kMaxShortestNumber bytes.
char* PutFixedDecimal(char* at, bool negative, std::uint64_t significand, int exponent);
inline constexpr std::size_t kMaxShortestNumber = 40;

}  // namespace torix
