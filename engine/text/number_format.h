// Writing integer, real and text fields into an output line.
//
// Reals are fixed-point: the value is first rounded to 18 significant digits (to
// the nearest); that digit string is cut to `decimals` decimals, and when the first
// digit cut off is 5 or more the last kept digit is raised by one, carrying as far as
// needed. No minus sign is written when every written digit is zero.
//
// Magnitudes of 1e18 and above take an exponent form: the 18-digit mantissa without
// trailing zeros, "E" and the decimal exponent without plus sign or leading zeros
// ("1E20", "-1.5E18", "1.23456789012345678E300"). Infinities and NaN, which no reader
// produces, are written "INF", "-INF" and "NAN".
//
// Every field is right-aligned in its width (or left-aligned where asked) and is never
// cut: a wider value widens the field.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace torix {

inline constexpr int kMaxDecimals = 60;  // decimals are clamped to 0..60

// The most characters a real or an integer takes before padding to its width.
inline constexpr std::size_t kMaxRealText = 96;
inline constexpr std::size_t kMaxIntegerText = 24;

void AppendInteger(std::string& out, std::int64_t value, int width);
void AppendReal(std::string& out, double value, int width, int decimals, char decimalSeparator);
void AppendText(std::string& out, std::string_view text, int width, bool leftAligned = false);

// The same rule computed the slow, plainly exact way (an 18-digit decimal string);
// AppendReal must match it byte for byte. For tests and fuzzers.
void AppendRealExact(std::string& out, double value, int width, int decimals,
                     char decimalSeparator);

// The same fields written at `at`; each returns the end of what it wrote. `at` has
// room for the width plus kMaxRealText characters for a real, plus kMaxIntegerText
// for an integer (both may write scratch bytes past their end), and for the padded
// text, and at least 16 characters, for a text (it may write blanks past its end).
char* PutInteger(char* at, std::int64_t value, int width);
char* PutReal(char* at, double value, int width, int decimals, char decimalSeparator);
char* PutText(char* at, std::string_view text, int width, bool leftAligned = false);

// The real as a string, for tests and tools.
std::string FormatReal(double value, int width, int decimals, char decimalSeparator = '.');

}  // namespace torix
