// Fuzzes ParseInteger and ParseReal against slow references that follow the field
// rules literally: the shape is checked character by character, an integer's range by
// comparing digit strings, a real's value by strtod on the same digits. The first byte
// picks the decimal separator; the rest is the field.
#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "engine/text/fields.h"
#include "fuzz/fuzz_support.h"

namespace {

using torix::ParseInteger;
using torix::ParseReal;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Blanks (code 32 only), a sign, one or more digits, nothing after them; in range.
std::optional<std::int32_t> ReferenceInteger(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::string_view digits = text.substr(i);
  if (digits.empty()) return std::nullopt;
  for (char c : digits) {
    if (!IsDigit(c)) return std::nullopt;
  }
  while (digits.size() > 1 && digits[0] == '0') digits.remove_prefix(1);
  const std::string_view limit = negative ? "2147483648" : "2147483647";
  if (digits.size() > limit.size() || (digits.size() == limit.size() && digits > limit)) {
    return std::nullopt;
  }
  const long long value = std::stoll(std::string(digits));
  return static_cast<std::int32_t>(negative ? -value : value);
}

// Blanks, a sign, digits with at most one separator (one digit at least), an optional
// exponent, trailing blanks. Beyond the double range fails; underflow gives the
// nearest double.
std::optional<double> ReferenceReal(std::string_view text, char separator) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n && text[i] == ' ') ++i;
  std::string normal;
  if (i < n && (text[i] == '+' || text[i] == '-')) normal += text[i++];
  int digits = 0;
  bool separatorSeen = false;
  for (; i < n; ++i) {
    if (IsDigit(text[i])) {
      ++digits;
      normal += text[i];
    } else if (text[i] == separator && !separatorSeen) {
      separatorSeen = true;
      normal += '.';
    } else {
      break;
    }
  }
  if (digits == 0) return std::nullopt;
  if (i < n && (text[i] == 'E' || text[i] == 'e')) {
    normal += 'e';
    ++i;
    if (i < n && (text[i] == '+' || text[i] == '-')) normal += text[i++];
    const std::size_t firstDigit = i;
    while (i < n && IsDigit(text[i])) normal += text[i++];
    if (i == firstDigit) return std::nullopt;
  }
  while (i < n && text[i] == ' ') ++i;
  if (i != n) return std::nullopt;
  errno = 0;
  char* end = nullptr;
  const double value = std::strtod(normal.c_str(), &end);
  FUZZ_CHECK(end == normal.c_str() + normal.size(), normal);
  if (std::isinf(value)) return std::nullopt;
  return value;
}

bool SameDouble(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const char separator = (data[0] & 1) ? ',' : '.';
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

  const auto integer = ParseInteger(text);
  const auto expectedInteger = ReferenceInteger(text);
  FUZZ_CHECK(integer == expectedInteger, "ParseInteger('" + std::string(text) + "') = " +
                                             (integer ? std::to_string(*integer) : "failure"));

  const auto real = ParseReal(text, separator);
  const auto expectedReal = ReferenceReal(text, separator);
  FUZZ_CHECK(real.has_value() == expectedReal.has_value(),
             "ParseReal('" + std::string(text) + "') " + (real ? "parsed" : "failed"));
  if (real) {
    FUZZ_CHECK(SameDouble(*real, *expectedReal),
               "ParseReal('" + std::string(text) + "') = " + std::to_string(*real));
  }
  return 0;
}
