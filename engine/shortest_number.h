#pragma once

#include <cstddef>

namespace torix {

// The shortest text that reads back as `value`, exactly as std::to_chars(first, last,
// value) writes it: the fewest significant digits, fixed unless the exponent form is
// shorter ("0.1", "-3", "1e-05", "1e+20"). The digits of a fraction come from
// Dragonbox, several times faster than the standard library's; integers, exponent
// forms, zeros and non-finite values go to std::to_chars. `at` needs
// kMaxShortestNumber bytes.
char* PutShortestNumber(char* at, double value);
inline constexpr std::size_t kMaxShortestNumber = 40;

}  // namespace torix
