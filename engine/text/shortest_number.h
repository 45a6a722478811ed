// The shortest decimal text of a double that reads back as the same double.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace torix {

inline constexpr std::size_t kMaxShortest = 40;

// The shortest text that reads back as `value`, exactly as std::to_chars(first, last,
// value) writes it: the fewest significant digits, with a point, fixed unless the
// exponent form is shorter ("0.1", "-3", "1e-05", "1e+20"). Most coordinates were read
// from text with a few decimals; those take a short path, and any other value goes to
// PutShortestByDragonbox. `at` needs kMaxShortest bytes.
char* PutShortest(char* at, double value);
void AppendShortest(std::string& text, double value);

// The same text for any value, from Dragonbox's digits: several times faster than the
// standard library's for a fraction; integers, exponent forms, zeros and non-finite
// values go to std::to_chars. For values that seldom have few decimals (a CIF's
// fractions). `at` needs kMaxShortest bytes.
char* PutShortestByDragonbox(char* at, double value);

// significand x 10^exponent in the fixed form ("-12.5", "0.05", "300"): no exponent
// above 0, a significand below 10^17 and at most three zeros after the point before
// its first digit. `at` needs kMaxShortest bytes.
char* PutFixedDecimal(char* at, bool negative, std::uint64_t significand, int exponent);

}  // namespace torix
