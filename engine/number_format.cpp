#include "engine/number_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace torix {
namespace {

constexpr int kSignificantDigits = 18;

void PadLeft(std::string& out, std::size_t length, int width) {
  if (width > 0 && length < static_cast<std::size_t>(width)) {
    out.append(static_cast<std::size_t>(width) - length, ' ');
  }
}

// The value rounded to 18 significant digits: digits[0..18) and the decimal exponent
// of digits[0]. The value must be finite and positive.
int SignificantDigits(double magnitude, char (&digits)[kSignificantDigits]) {
  char buffer[40];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude,
                                    std::chars_format::scientific, kSignificantDigits - 1);
  // buffer: "D.DDDDDDDDDDDDDDDDDe+XX"
  digits[0] = buffer[0];
  std::copy(buffer + 2, buffer + 1 + kSignificantDigits, digits + 1);
  const char* e = buffer + 1 + kSignificantDigits;  // at 'e'
  int exponent = 0;
  std::from_chars(e[1] == '+' ? e + 2 : e + 1, result.ptr, exponent);
  return exponent;
}

void AppendExponentForm(std::string& out, bool negative, const char (&digits)[kSignificantDigits],
                        int exponent, int width, char separator) {
  int last = kSignificantDigits;
  while (last > 1 && digits[last - 1] == '0') --last;
  char text[48];
  char* at = text;
  if (negative) *at++ = '-';
  *at++ = digits[0];
  if (last > 1) {
    *at++ = separator;
    at = std::copy(digits + 1, digits + last, at);
  }
  *at++ = 'E';
  at = std::to_chars(at, text + sizeof text, exponent).ptr;
  const auto length = static_cast<std::size_t>(at - text);
  PadLeft(out, length, width);
  out.append(text, length);
}

}  // namespace

void AppendInteger(std::string& out, std::int64_t value, int width) {
  char text[24];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  const auto length = static_cast<std::size_t>(end - text);
  PadLeft(out, length, width);
  out.append(text, length);
}

void AppendText(std::string& out, std::string_view text, int width, bool leftAligned) {
  if (!leftAligned) PadLeft(out, text.size(), width);
  out.append(text);
  if (leftAligned) PadLeft(out, text.size(), width);
}

void AppendRealExact(std::string& out, double value, int width, int decimals, char separator) {
  decimals = std::clamp(decimals, 0, kMaxDecimals);
  if (!std::isfinite(value)) {
    const std::string_view text = std::isnan(value) ? "NAN" : (value < 0 ? "-INF" : "INF");
    AppendText(out, text, width);
    return;
  }
  const bool negative = std::signbit(value);
  const double magnitude = std::fabs(value);

  char digits[kSignificantDigits];
  int exponent = 0;  // decimal exponent of digits[0]
  if (magnitude == 0) {
    std::fill(std::begin(digits), std::end(digits), '0');
  } else {
    exponent = SignificantDigits(magnitude, digits);
    if (exponent >= kSignificantDigits) {
      AppendExponentForm(out, negative, digits, exponent, width, separator);
      return;
    }
  }

  // The written digits, for places 10^top down to 10^-decimals, plus one spare in
  // front for a carry out of the top place.
  const int top = std::max(exponent, 0);
  const int count = top + decimals + 1;
  char written[kSignificantDigits + kMaxDecimals + 2];
  auto digitAt = [&](int place) {  // digit of the 18-digit value at 10^place
    const int index = exponent - place;
    return (magnitude != 0 && index >= 0 && index < kSignificantDigits) ? digits[index] : '0';
  };
  written[0] = '0';
  for (int k = 0; k < count; ++k) written[k + 1] = digitAt(top - k);
  if (digitAt(-decimals - 1) >= '5') {
    int k = count;
    while (written[k] == '9') written[k--] = '0';
    ++written[k];
  }
  const bool carried = written[0] != '0';
  const char* first = carried ? written : written + 1;
  const int integerDigits = top + 1 + (carried ? 1 : 0);
  const int total = integerDigits + decimals;
  const bool allZero = std::all_of(first, first + total, [](char c) { return c == '0'; });

  char text[sizeof written + 4];
  char* at = text;
  if (negative && !allZero) *at++ = '-';
  at = std::copy(first, first + integerDigits, at);
  if (decimals > 0) {
    *at++ = separator;
    at = std::copy(first + integerDigits, first + total, at);
  }
  const auto length = static_cast<std::size_t>(at - text);
  PadLeft(out, length, width);
  out.append(text, length);
}

// The common case without a decimal string: the magnitude scaled by 10^decimals and
// rounded half up. Below kFastLimit every half k + 0.5 is a double and the product is
// correctly rounded, so it never lands on the far side of a half; the 18-digit
// rounding moves the value by less than half an ulp of the product, so it can only
// reach a half that the product lands on exactly (0.1245 is 4e-19 below one and its
// 18 digits round onto it). Values within kMargin of a half, a band far wider than
// that, take the exact path; every other value gets the rule's digits.
void AppendReal(std::string& out, double value, int width, int decimals, char separator) {
  constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
  constexpr double kFastLimit = 0x1p40;
  constexpr double kMargin = 0x1p-12;
  if (decimals >= 0 && decimals <= 9) {
    const double scaled = std::fabs(value) * kPowersOfTen[decimals];
    if (scaled < kFastLimit) {  // false for NaN and infinities too
      auto units = static_cast<std::uint64_t>(scaled);
      const double fraction = scaled - static_cast<double>(units);  // exact
      if (std::fabs(fraction - 0.5) > kMargin) {
        units += fraction > 0.5 ? 1 : 0;
        // Written right to left: decimals, separator, integer digits, sign, padding.
        char text[48];
        char* const end = text + sizeof text;
        char* at = end;
        const bool negative = std::signbit(value) && units != 0;
        for (int k = 0; k < decimals; ++k) {
          *--at = static_cast<char>('0' + units % 10);
          units /= 10;
        }
        if (decimals > 0) *--at = separator;
        do {
          *--at = static_cast<char>('0' + units % 10);
          units /= 10;
        } while (units != 0);
        if (negative) *--at = '-';
        while (end - at < width && at > text) *--at = ' ';
        const auto length = static_cast<std::size_t>(end - at);
        PadLeft(out, length, width);
        out.append(at, length);
        return;
      }
    }
  }
  AppendRealExact(out, value, width, decimals, separator);
}

std::string FormatReal(double value, int width, int decimals, char separator) {
  std::string out;
  AppendReal(out, value, width, decimals, separator);
  return out;
}

}  // namespace torix
