#pragma once
// Decimal digits as text, worked out in registers with multiplications in place of
// divisions and stored whole, for the shortest-number writer. Nothing is read back from
// memory after it is stored, so no load waits for a store.
//
// Seventeen digits are worked out with SSE2 where the processor has it (every x86-64
// does) and with 64-bit words elsewhere; the tests check the two against each other.
#include <array>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace torix::digit_text {

inline void StoreWord(char* at, std::uint64_t text) { std::memcpy(at, &text, 8); }

// Exactly eight digits of `value` (below 10^8), leading zeros included, as text in one
// word, the first digit in the lowest byte: the value is split into lanes of 4, then 2,
// then 1 digits (multiplying by 10486 / 2^20 divides by 100 below 43699, by 103 / 2^10
// by 10 below 179).
inline std::uint64_t EightDigits(std::uint32_t value) {
  const std::uint64_t fours = value / 10000 | static_cast<std::uint64_t>(value % 10000) << 32;
  const std::uint64_t hundreds = (fours * 10486 >> 20) & 0x0000007F0000007F;
  const std::uint64_t twos = (fours - hundreds * 100) << 16 | hundreds;
  const std::uint64_t tens = (twos * 103 >> 10) & 0x000F000F000F000F;
  const std::uint64_t ones = (twos - tens * 10) << 8 | tens;
  return ones | 0x3030303030303030;
}

// `word` (text, first character lowest) with a point put in after its first `kept`
// characters (0 to 7) and the rest moved one place on; `before` is the text that comes
// before the word, whose last character moves into it when `kept` is 0.
inline std::uint64_t WithPoint(std::uint64_t word, std::uint64_t before, int kept) {
  const int bits = 8 * kept;
  const std::uint64_t keep = kept == 0 ? 0 : ~std::uint64_t{0} >> (64 - bits);
  const std::uint64_t moved = word << 8 | before >> 56;
  return (word & keep) | std::uint64_t{'.'} << bits | (moved & ~(keep << 8 | 0xFF));
}

// The 17 digits of a value below 10^17, leading zeros included: digits 1 to 16 in
// `first`, the seventeenth in `last`. The parts come straight from the value
// (v / 10^9, v / 10 and v), so that they are worked out side by side.
struct SplitSeventeen {
  std::uint32_t high;  // digits 1 to 8
  std::uint32_t low;   // digits 9 to 16
  char last;           // digit 17
};
inline SplitSeventeen Split(std::uint64_t value) {
  const std::uint64_t high = value / 1000000000;
  const std::uint64_t tenth = value / 10;
  return {static_cast<std::uint32_t>(high), static_cast<std::uint32_t>(tenth - high * 100000000),
          static_cast<char>('0' + (value - tenth * 10))};
}

// 17 digits in two words and a character; any processor.
class WordSeventeen {
 public:
  explicit WordSeventeen(std::uint64_t value) {
    const SplitSeventeen split = Split(value);
    head_ = EightDigits(split.high);
    tail_ = EightDigits(split.low);
    last_ = split.last;
  }

  // The 17 digits at `at`.
  void Put(char* at) const {
    StoreWord(at, head_);
    StoreWord(at + 8, tail_);
    at[16] = last_;
  }

  // The 17 digits with a point after the first `before` (1 to 15): 18 characters.
  void PutWithPoint(char* at, int before) const {
    Put(at + 1);  // every digit one place on; then the words before the point again
    if (before < 8) {
      StoreWord(at, WithPoint(head_, 0, before));
    } else {
      StoreWord(at, head_);
      StoreWord(at + 8, WithPoint(tail_, head_, before - 8));
    }
  }

 private:
  std::uint64_t head_;
  std::uint64_t tail_;
  char last_;
};

#if defined(__SSE2__)
// Per point position p (0 to 15), bytes as 16-byte masks: those before p, those up to
// and including p, and the point itself at p.
struct PointMasks {
  alignas(16) unsigned char before[16][16];
  alignas(16) unsigned char upTo[16][16];
  alignas(16) unsigned char point[16][16];
};
inline constexpr PointMasks kPointMasks = [] {
  PointMasks masks{};
  for (int p = 0; p < 16; ++p) {
    for (int i = 0; i < 16; ++i) {
      masks.before[p][i] = i < p ? 0xFF : 0;
      masks.upTo[p][i] = i <= p ? 0xFF : 0;
      masks.point[p][i] = i == p ? '.' : 0;
    }
  }
  return masks;
}();

// 17 digits with the first sixteen in one SSE2 register.
class VectorSeventeen {
 public:
  explicit VectorSeventeen(std::uint64_t value) {
    const SplitSeventeen split = Split(value);
    sixteen_ = Sixteen(split.high, split.low);
    last_ = split.last;
  }

  void Put(char* at) const {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at), sixteen_);
    at[16] = last_;
  }

  void PutWithPoint(char* at, int before) const {
    // Every digit one place on, then the first sixteen places again: the digits before
    // the point, the point, and the moved digits after it.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at + 1), sixteen_);
    at[17] = last_;
    auto mask = [](const unsigned char* bytes) {
      return _mm_load_si128(reinterpret_cast<const __m128i*>(bytes));
    };
    const __m128i moved = _mm_slli_si128(sixteen_, 1);
    const __m128i text =
        _mm_or_si128(_mm_and_si128(sixteen_, mask(kPointMasks.before[before])),
                     _mm_or_si128(_mm_andnot_si128(mask(kPointMasks.upTo[before]), moved),
                                  mask(kPointMasks.point[before])));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at), text);
  }

 private:
  // Two values below 10^8 as 16 digits, the first value's first digit in byte 0.
  static __m128i Sixteen(std::uint32_t first, std::uint32_t second) {
    const __m128i values = _mm_set_epi64x(second, first);
    // Each value n as n / 10^4 and n % 10^4 (0xD1B71759 / 2^45 divides by 10^4).
    const __m128i upper =
        _mm_srli_epi64(_mm_mul_epu32(values, _mm_set1_epi32(static_cast<int>(0xD1B71759))), 45);
    const __m128i lower = _mm_sub_epi32(values, _mm_mul_epu32(upper, _mm_set1_epi32(10000)));
    // 32-bit lanes: each value's upper and lower four digits, times 4 for the precision
    // of the 16-bit multiplications below.
    const __m128i fours = _mm_slli_epi32(_mm_or_si128(upper, _mm_slli_epi64(lower, 32)), 2);
    return _mm_add_epi8(_mm_packus_epi16(FourDigitLanes(_mm_unpacklo_epi32(fours, fours)),
                                         FourDigitLanes(_mm_unpackhi_epi32(fours, fours))),
                        _mm_set1_epi8('0'));
  }

  // Four unsigned 16-bit multipliers, the first lane's first, for both fours of the
  // register (_mm_set_epi16 takes them as shorts, last lane first).
  static __m128i Lanes(std::uint16_t a, std::uint16_t b, std::uint16_t c, std::uint16_t d) {
    const auto lane = [](std::uint16_t value) { return static_cast<short>(value); };
    return _mm_set_epi16(lane(d), lane(c), lane(b), lane(a), lane(d), lane(c), lane(b), lane(a));
  }

  // Two 32-bit lanes per four digits (4n, n below 10^4) become four 16-bit lanes of its
  // digits: n / 1000, n / 100, n / 10 and n, each from one high multiplication and a
  // shift (4n x 33555 / 2^27, 4n x 41944 / 2^24, 4n x 52429 / 2^21, 4n x 2^15 / 2^17),
  // then each less ten times the lane before.
  static __m128i FourDigitLanes(__m128i fours) {
    const __m128i spread = _mm_or_si128(fours, _mm_slli_epi32(fours, 16));
    const __m128i quotients = _mm_mulhi_epu16(
        _mm_mulhi_epu16(spread, Lanes(33555, 41944, 52429, 32768)), Lanes(32, 256, 2048, 32768));
    return _mm_sub_epi16(quotients,
                         _mm_slli_epi64(_mm_mullo_epi16(quotients, _mm_set1_epi16(10)), 16));
  }

  __m128i sixteen_;
  char last_;
};

using Seventeen = VectorSeventeen;
#else
using Seventeen = WordSeventeen;
#endif

}  // namespace torix::digit_text
