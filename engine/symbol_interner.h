// The distinct symbol texts of a structure held in memory, and which of them each atom
// has: the builders of the preview's and of the Python module's structures share it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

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

  // Forgets every text, for the next structure.
  void Clear();

 private:
  static constexpr std::size_t kPackedLength = 7;
  static constexpr std::size_t kPackedSymbols = 16;
  static std::uint64_t Pack(std::string_view text) {
    std::uint64_t key = std::uint64_t{text.size()} << 56;
    for (std::size_t i = 0; i < text.size(); ++i) {
      key |= std::uint64_t{static_cast<unsigned char>(text[i])} << (8 * i);
    }
    return key;
  }
  std::uint32_t FindOrAdd(std::string_view text, std::vector<StructureSymbol>& symbols);

  std::array<std::uint64_t, kPackedSymbols> packedKeys_{};
  std::array<std::uint32_t, kPackedSymbols> packedIndex_{};
  std::size_t packedCount_ = 0;
  std::unordered_map<std::string, std::uint32_t> index_;
};

}  // namespace torix
