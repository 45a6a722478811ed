/*
 * Handles the texts that the inline lookups miss: the map decides whether a text is new, and a new
 * one joins the caller's list and, if short, the packed keys.
 */
#include "engine/model/symbol_interner.h"

#include "engine/model/elements.h"

namespace torix {

// The old indexes may stay: no key is 0, and packed entries are read only below packedCount_.
void SymbolInterner::Clear() {
  packedCount_ = 0;
  slotKeys_.fill(0);
  index_.clear();
}

std::uint32_t SymbolInterner::FindOrAdd(std::string_view text,
                                        std::vector<StructureSymbol>& symbols) {
  // The list's size before the push is the new text's index.
  const auto [entry, added] =
      index_.emplace(std::string(text), static_cast<std::uint32_t>(symbols.size()));
  const std::uint32_t index = entry->second;
  if (added) {
    symbols.push_back({std::string(text), ElementNumber(text), 0});
    if (text.size() <= kPackedLength && packedCount_ < kPackedSymbols) {
      packedKeys_[packedCount_] = Pack(text);
      packedIndex_[packedCount_] = index;
      ++packedCount_;
    }
  }
  // New entries start at 0, so this counts the first atom too.
  ++symbols[index].atomCount;
  return index;
}

std::uint32_t SymbolInterner::AddToSlot(std::size_t slot, std::uint64_t key, std::string_view text,
                                        std::vector<StructureSymbol>& symbols) {
  const std::uint32_t index = Index(text, symbols);
  slotKeys_[slot] = key;
  slotIndex_[slot] = index;
  return index;
}

}  // namespace torix
