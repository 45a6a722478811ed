#include "engine/text/number_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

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

std::string_view ExponentForm(char* text, bool negative, const char (&digits)[kSignificantDigits],
                              int exponent, char separator) {
  int last = kSignificantDigits;
  while (last > 1 && digits[last - 1] == '0') --last;
  char* at = text;
  if (negative) *at++ = '-';
  *at++ = digits[0];
  if (last > 1) {
    *at++ = separator;
    at = std::copy(digits + 1, digits + last, at);
  }
  *at++ = 'E';
  at = std::to_chars(at, text + kMaxRealText, exponent).ptr;
  return {text, static_cast<std::size_t>(at - text)};
}

// The rule computed from the 18-digit decimal string, written from text[0].
std::string_view ExactRealText(char (&text)[kMaxRealText], double value, int decimals,
                               char separator) {
  decimals = std::clamp(decimals, 0, kMaxDecimals);
  if (!std::isfinite(value)) {  // copied into `text`, which callers may read past the end
    const std::string_view name = std::isnan(value) ? "NAN" : (value < 0 ? "-INF" : "INF");
    std::copy(name.begin(), name.end(), text);
    return {text, name.size()};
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
      return ExponentForm(text, negative, digits, exponent, separator);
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

  char* at = text;
  if (negative && !allZero) *at++ = '-';
  at = std::copy(first, first + integerDigits, at);
  if (decimals > 0) {
    *at++ = separator;
    at = std::copy(first + integerDigits, first + total, at);
  }
  return {text, static_cast<std::size_t>(at - text)};
}

// Field texts up to this length are copied as one fixed block (PutNumber).
constexpr std::size_t kFixedCopy = 16;

constexpr char kBlanks[kFixedCopy + 1] = "                ";

// Digit pairs "00" to "99", so that each division by 100 yields two digits.
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Writes `units` as digits with `decimals` of them after the separator, ending just
// before `end`; returns the first digit.
template <typename Unsigned>
[[gnu::always_inline]] inline char* PutUnits(char* end, Unsigned units, int decimals,
                                             char separator) {
  char* at = end;
  int places = decimals;
  for (; places >= 2; places -= 2) {
    at -= 2;
    std::memcpy(at, kDigitPairs + 2 * (units % 100), 2);
    units /= 100;
  }
  if (places == 1) {
    *--at = static_cast<char>('0' + units % 10);
    units /= 10;
  }
  if (decimals > 0) *--at = separator;
  while (units >= 100) {
    at -= 2;
    std::memcpy(at, kDigitPairs + 2 * (units % 100), 2);
    units /= 100;
  }
  if (units >= 10) {
    at -= 2;
    std::memcpy(at, kDigitPairs + 2 * units, 2);
  } else {
    *--at = static_cast<char>('0' + units);
  }
  return at;
}

// The common case without a decimal string: the magnitude scaled by 10^decimals and
// rounded half up. Below kFastLimit every half k + 0.5 is a double and the product is
// correctly rounded, so it never lands on the far side of a half; the 18-digit
// rounding moves the value by less than half an ulp of the product, so it can only
// reach a half that the product lands on exactly (0.1245 is 4e-19 below one and its
// 18 digits round onto it). Values within kMargin of a half, a band far wider than
// that, take the exact path; every other value gets the rule's digits.
// Written right to left, ending at the end of `text`.
[[gnu::always_inline]] inline std::string_view RealText(char (&text)[kMaxRealText], double value,
                                                        int decimals, char separator) {
  static constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
  constexpr double kFastLimit = 0x1p40;
  constexpr double kMargin = 0x1p-12;
  if (decimals < 0 || decimals > 9) return ExactRealText(text, value, decimals, separator);
  const double scaled = std::fabs(value) * kPowersOfTen[decimals];
  if (!(scaled < kFastLimit)) return ExactRealText(text, value, decimals, separator);  // NaN too
  // Below 2^40: the signed conversions are one instruction each, the unsigned ones a
  // branch and several.
  auto units = static_cast<std::uint64_t>(static_cast<std::int64_t>(scaled));
  const double fraction = scaled - static_cast<double>(static_cast<std::int64_t>(units));  // exact
  if (std::fabs(fraction - 0.5) <= kMargin) return ExactRealText(text, value, decimals, separator);
  units += fraction > 0.5 ? 1 : 0;

  char* const end = text + kMaxRealText - kFixedCopy;  // PutNumber may copy 16 from `at`
  const bool negative = std::signbit(value) && units != 0;
  // Coordinates give values far below 2^32, whose digits 32-bit divisions yield
  // cheaper than 64-bit ones.
  char* const at = units <= UINT32_MAX
                       ? PutUnits(end, static_cast<std::uint32_t>(units), decimals, separator)
                       : PutUnits(end, units, decimals, separator);
  if (negative) at[-1] = '-';
  return {at - (negative ? 1 : 0), static_cast<std::size_t>(end - at) + (negative ? 1 : 0)};
}

std::size_t Padding(std::size_t length, int width) {
  return width > 0 && length < static_cast<std::size_t>(width)
             ? static_cast<std::size_t>(width) - length
             : 0;
}

// Number texts are short: padding is a few blanks, and a text of up to kFixedCopy
// characters is copied as one fixed block, cheaper than a memcpy of variable length.
// The source has kFixedCopy readable bytes; the destination has room for them.
char* PutNumber(char* at, std::string_view text, int width) {
  const std::size_t pad = Padding(text.size(), width);
  if (pad <= kFixedCopy) {  // one fixed block of blanks, the text overwrites the rest
    std::memcpy(at, kBlanks, kFixedCopy);
    at += pad;
  } else {
    std::memset(at, ' ', pad);
    at += pad;
  }
  if (text.size() <= kFixedCopy) {
    std::memcpy(at, text.data(), kFixedCopy);
  } else {
    std::memcpy(at, text.data(), text.size());
  }
  return at + text.size();
}

}  // namespace

void AppendInteger(std::string& out, std::int64_t value, int width) {
  char text[kMaxIntegerText];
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

void AppendReal(std::string& out, double value, int width, int decimals, char separator) {
  char buffer[kMaxRealText];
  const std::string_view text = RealText(buffer, value, decimals, separator);
  PadLeft(out, text.size(), width);
  out.append(text);
}

void AppendRealExact(std::string& out, double value, int width, int decimals, char separator) {
  char buffer[kMaxRealText];
  const std::string_view text = ExactRealText(buffer, value, decimals, separator);
  PadLeft(out, text.size(), width);
  out.append(text);
}

char* PutInteger(char* at, std::int64_t value, int width) {
  char text[kMaxIntegerText];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  return PutNumber(at, {text, static_cast<std::size_t>(end - text)}, width);
}

char* PutReal(char* at, double value, int width, int decimals, char separator) {
  char buffer[kMaxRealText];
  return PutNumber(at, RealText(buffer, value, decimals, separator), width);
}

// Copies n <= kFixedCopy bytes with fixed-size copies that may overlap, so that no
// byte outside [from, from + n) is read and none outside [to, to + n) written.
void CopyShort(char* to, const char* from, std::size_t n) {
  if (n >= 8) {
    std::memcpy(to, from, 8);
    std::memcpy(to + n - 8, from + n - 8, 8);
  } else if (n >= 4) {
    std::memcpy(to, from, 4);
    std::memcpy(to + n - 4, from + n - 4, 4);
  } else if (n >= 2) {
    std::memcpy(to, from, 2);
    std::memcpy(to + n - 2, from + n - 2, 2);
  } else if (n == 1) {
    *to = *from;
  }
}

char* PutText(char* at, std::string_view text, int width, bool leftAligned) {
  const std::size_t pad = Padding(text.size(), width);
  const std::size_t total = text.size() + pad;
  if (total <= kFixedCopy) {
    // A symbol in its narrow field: a fixed block of blanks, then the text over it;
    // calls of memset and memcpy for a byte or three each would cost more.
    std::memcpy(at, kBlanks, kFixedCopy);
    CopyShort(leftAligned ? at : at + pad, text.data(), text.size());
    return at + total;
  }
  if (!leftAligned) {
    std::memset(at, ' ', pad);
    at += pad;
  }
  std::copy(text.begin(), text.end(), at);  // an empty text may have no data at all
  at += text.size();
  if (leftAligned) {
    std::memset(at, ' ', pad);
    at += pad;
  }
  return at;
}

std::string FormatReal(double value, int width, int decimals, char separator) {
  std::string out;
  AppendReal(out, value, width, decimals, separator);
  return out;
}

}  // namespace torix
