/*
 * Does its arithmetic on big-integer limbs, so no floating-point rounding enters the result.
 * ReferenceRealTexts answers NaN and infinities itself and sends finite values to ExpandExactly.
 * It rounds the returned digits into one or two candidates, which Field lays out and Pad
 * right-aligns. The sign travels apart from the digits until Field, since ExpandExactly drops it.
 */
#include "fuzz/exact_decimal.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/text/number_format.h"

namespace torix::fuzz {
namespace {

constexpr int kSignificant = 18;
constexpr std::uint32_t kLimbBase = 1000000000;  // nine decimal digits per limb

// Little-endian limbs of base 10^9.
using Big = std::vector<std::uint32_t>;

// Works from the lowest limb up. A limb below 10^9 times a 32-bit factor, plus the carry, fits in
// 64 bits; what is left over becomes new top limbs.
void Multiply(Big& big, std::uint32_t factor) {
  std::uint64_t carry = 0;
  for (std::uint32_t& limb : big) {
    const std::uint64_t product = std::uint64_t{limb} * factor + carry;
    limb = static_cast<std::uint32_t>(product % kLimbBase);
    carry = product / kLimbBase;
  }
  while (carry > 0) {
    big.push_back(static_cast<std::uint32_t>(carry % kLimbBase));
    carry /= kLimbBase;
  }
}

std::string ToDigits(const Big& big) {
  std::string digits;
  for (auto it = big.rbegin(); it != big.rend(); ++it) {
    std::string limb = std::to_string(*it);
    // Limbs below the top one need their leading zeros: {5, 1} stands for 1000000005, not 15.
    if (!digits.empty()) limb.insert(0, 9 - limb.size(), '0');
    digits += limb;
  }
  const auto first = digits.find_first_not_of('0');
  return first == std::string::npos ? "0" : digits.substr(first);
}

// Adds one to a digit string; true when it carried out of the first digit.
bool Increment(std::string& digits) {
  for (auto i = digits.size(); i-- > 0;) {
    if (digits[i] != '9') {
      ++digits[i];
      return false;
    }
    digits[i] = '0';
  }
  return true;
}

struct Rounded {
  std::string digits;  // exactly 18
  int exponent;        // decimal exponent of digits[0]
};

Rounded RoundUp(Rounded r) {
  // A carry means that all 18 digits were 9 and are now 0, so the value is the next power of ten.
  if (Increment(r.digits)) {
    r.digits = "1" + std::string(kSignificant - 1, '0');
    ++r.exponent;
  }
  return r;
}

std::string Pad(std::string text, int width) {
  if (width > 0 && text.size() < static_cast<std::size_t>(width)) {
    text.insert(0, static_cast<std::size_t>(width) - text.size(), ' ');
  }
  return text;
}

std::string Field(const Rounded& r, bool negative, int decimals, char separator) {
  // From 10^18 up, decimals is ignored and trailing zeros go: 1.5 * 10^20 gives 1.5E20.
  if (r.exponent >= kSignificant) {
    std::string mantissa = r.digits;
    while (mantissa.size() > 1 && mantissa.back() == '0') mantissa.pop_back();
    std::string text = negative ? "-" : "";
    text += mantissa[0];
    if (mantissa.size() > 1) text += separator + mantissa.substr(1);
    return text + "E" + std::to_string(r.exponent);
  }
  // A place is a power of ten: with exponent 3, place 2 is index 1. Places outside the 18 digits
  // read as 0.
  auto digitAt = [&](int place) {
    const int index = r.exponent - place;
    return index >= 0 && index < kSignificant ? r.digits[static_cast<std::size_t>(index)] : '0';
  };
  const int top = std::max(r.exponent, 0);
  std::string written;
  for (int place = top; place >= -decimals; --place) written += digitAt(place);
  // For 9.96 with one decimal, written is 99 and the next digit is 6. The increment leaves 00 and
  // carries, so 1 goes in front and the text becomes 10.0.
  if (digitAt(-decimals - 1) >= '5' && Increment(written)) written.insert(0, "1");
  const std::size_t integerDigits = written.size() - static_cast<std::size_t>(decimals);
  // A negative value loses its sign when only zeros are kept: -0.001 with two decimals gives 0.00.
  const bool allZero = written.find_first_not_of('0') == std::string::npos;
  std::string text = negative && !allZero ? "-" : "";
  text += written.substr(0, integerDigits);
  if (decimals > 0) text += separator + written.substr(integerDigits);
  return text;
}

}  // namespace

ExactDecimal ExpandExactly(double value) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  const int biased = static_cast<int>((bits >> 52) & 0x7ff);
  std::uint64_t mantissa = bits & ((std::uint64_t{1} << 52) - 1);
  int binaryExponent = -1074;
  // Zero and subnormals have no implicit leading bit and keep the exponent -1074.
  if (biased != 0) {
    mantissa |= std::uint64_t{1} << 52;
    binaryExponent = biased - 1075;
  }
  Big big{static_cast<std::uint32_t>(mantissa % kLimbBase),
          static_cast<std::uint32_t>(mantissa / kLimbBase % kLimbBase),
          static_cast<std::uint32_t>(mantissa / kLimbBase / kLimbBase)};
  ExactDecimal exact;
  if (binaryExponent >= 0) {
    // Steps of at most 2^29 here and 5^12 below keep each factor within 32 bits.
    for (int e = binaryExponent; e > 0; e -= 29) Multiply(big, 1u << std::min(e, 29));
  } else {
    // m * 2^-k = m * 5^k / 10^k
    exact.scale = -binaryExponent;
    for (int k = exact.scale; k > 0; k -= 12) {
      std::uint32_t power = 1;
      for (int i = 0; i < std::min(k, 12); ++i) power *= 5;
      Multiply(big, power);
    }
  }
  exact.digits = ToDigits(big);
  return exact;
}

std::vector<std::string> ReferenceRealTexts(double value, int width, int decimals, char separator) {
  decimals = std::clamp(decimals, 0, kMaxDecimals);
  if (std::isnan(value)) return {Pad("NAN", width)};
  if (std::isinf(value)) return {Pad(value < 0 ? "-INF" : "INF", width)};
  const bool negative = std::signbit(value);
  const ExactDecimal exact = ExpandExactly(value);
  const std::string& s = exact.digits;
  // For 0.5 the digits are a 5 and 52 zeros with scale 53, so the exponent is 53 - 1 - 53 = -1.
  const int exponent = s == "0" ? 0 : static_cast<int>(s.size()) - 1 - exact.scale;

  std::vector<Rounded> candidates;
  if (s.size() <= kSignificant) {
    candidates.push_back({s + std::string(kSignificant - s.size(), '0'), exponent});
  } else {
    const Rounded down{s.substr(0, kSignificant), exponent};
    const std::string rest = s.substr(kSignificant);
    // A leading 5 is above half only if a nonzero digit follows; otherwise it is a tie and both
    // neighbours become candidates.
    const bool moreThanHalf =
        rest[0] > '5' || (rest[0] == '5' && rest.find_first_not_of('0', 1) != std::string::npos);
    const bool half = rest[0] == '5' && !moreThanHalf;
    if (rest[0] < '5') candidates.push_back(down);
    if (moreThanHalf) candidates.push_back(RoundUp(down));
    if (half) {
      candidates.push_back(down);
      candidates.push_back(RoundUp(down));
    }
  }
  std::vector<std::string> texts;
  for (const Rounded& r : candidates) {
    texts.push_back(Pad(Field(r, negative, decimals, separator), width));
  }
  return texts;
}

}  // namespace torix::fuzz
