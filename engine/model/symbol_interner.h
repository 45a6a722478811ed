// The distinct symbol texts of a structure held in memory, and which of them each atom
// has: the builders of the preview's and of the Python module's structures share it.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/text/fields.h"

namespace torix {

// One distinct symbol text of the structure and the element it names (0: none).
struct StructureSymbol {
  std::string text;
  std::int32_t element = 0;
  std::int64_t atomCount = 0;
};

class SymbolInterner {
 public:
  // The index of `text` in `symbols`, where it is added at its first appearance;
  // counts one atom of it. `symbols` is the same list at every call until Clear.
  std::uint32_t Index(std::string_view text, std::vector<StructureSymbol>& symbols) {
    // Symbols of up to seven bytes, the usual ones, are found by a packed key among
    // the first few distinct texts; any other text goes through the map.
    if (text.size() <= kPackedLength) [[likely]] {
      const std::uint64_t key = Pack(text);
      for (std::size_t i = 0; i < packedCount_; ++i) {
        if (packedKeys_[i] == key) {
          ++symbols[packedIndex_[i]].atomCount;
          return packedIndex_[i];
        }
      }
    }
    return FindOrAdd(text, symbols);
  }

  // Index(Trim(field), symbols), for fields read from text: a short field is trimmed
  // and looked up without a branch that depends on its text (which symbol comes next
  // is seldom predictable), through a table of recent fields' keys.
  std::uint32_t IndexTrimmed(std::string_view field, std::vector<StructureSymbol>& symbols) {
    // 1 to 8 bytes, blanks after them; the byte order of the word is that of memory.
    if (std::endian::native == std::endian::little && field.size() - 1 < 8) [[likely]] {
      const std::uint64_t word = PaddedWord(field);
      // The top bit of each byte above a blank (code 32) as Trim has it.
      const std::uint64_t kept =
          (((word & 0x7F7F7F7F7F7F7F7F) + 0x5F5F5F5F5F5F5F5F) | word) & 0x8080808080808080;
      if (kept != 0) [[likely]] {
        const int first = std::countr_zero(kept) / 8;
        const int length = (63 - std::countl_zero(kept)) / 8 - first + 1;
        if (length <= static_cast<int>(kPackedLength)) [[likely]] {
          const std::uint64_t key = (word >> (8 * first) & ~(~std::uint64_t{0} << (8 * length))) |
                                    std::uint64_t(length) << 56;
          const std::size_t slot = (key * 0x9E3779B97F4A7C15) >> (64 - kSlotBits);
          if (slotKeys_[slot] == key) [[likely]] {
            ++symbols[slotIndex_[slot]].atomCount;
            return slotIndex_[slot];
          }
          return AddToSlot(
              slot, key,
              field.substr(static_cast<std::size_t>(first), static_cast<std::size_t>(length)),
              symbols);
        }
      }
    }
    return Index(Trim(field), symbols);
  }

  // Forgets every text, for the next structure.
  void Clear();

 private:
  static constexpr std::size_t kPackedLength = 7;
  static constexpr std::size_t kPackedSymbols = 16;
  static constexpr int kSlotBits = 6;
  static std::uint64_t Pack(std::string_view text) {
    std::uint64_t key = std::uint64_t{text.size()} << 56;
    for (std::size_t i = 0; i < text.size(); ++i) {
      key |= std::uint64_t{static_cast<unsigned char>(text[i])} << (8 * i);
    }
    return key;
  }
  // The 1 to 8 bytes of `text` in one word, in memory order, blanks after them: from
  // two loads that may overlap, never from memory just stored.
  static std::uint64_t PaddedWord(std::string_view text) {
    const char* const bytes = text.data();
    const std::size_t size = text.size();
    std::uint64_t word;
    if (size >= 4) {
      std::uint32_t first, last;
      std::memcpy(&first, bytes, 4);
      std::memcpy(&last, bytes + size - 4, 4);
      word = first | std::uint64_t{last} << (8 * (size - 4));
    } else if (size >= 2) {
      std::uint16_t first, last;
      std::memcpy(&first, bytes, 2);
      std::memcpy(&last, bytes + size - 2, 2);
      word = first | std::uint64_t{last} << (8 * (size - 2));
    } else {
      word = static_cast<unsigned char>(bytes[0]);
    }
    return size < 8 ? word | 0x2020202020202020 << (8 * size) : word;
  }
  std::uint32_t FindOrAdd(std::string_view text, std::vector<StructureSymbol>& symbols);
  // Index(text, symbols), remembered in `slot` under `key`.
  std::uint32_t AddToSlot(std::size_t slot, std::uint64_t key, std::string_view text,
                          std::vector<StructureSymbol>& symbols);

  std::array<std::uint64_t, kPackedSymbols> packedKeys_{};
  std::array<std::uint32_t, kPackedSymbols> packedIndex_{};
  std::size_t packedCount_ = 0;
  // Keys of recent fields by a hash of the key (0: none; a key has a length of 1 to 7).
  std::array<std::uint64_t, std::size_t{1} << kSlotBits> slotKeys_{};
  std::array<std::uint32_t, std::size_t{1} << kSlotBits> slotIndex_{};
  std::unordered_map<std::string, std::uint32_t> index_;
};

}  // namespace torix
