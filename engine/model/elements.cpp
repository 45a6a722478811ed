#include "engine/model/elements.h"

#include "engine/conversion/conversion_state.h"
#include "engine/text/fields.h"

namespace torix {
namespace {

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The element whose symbol is `first` alone (second 0) or `first` and `second`, in
// the table's letter case; 0 when there is none.
std::int32_t ElementOf(char first, char second) {
  for (std::int32_t z = 1; z <= kElementCount; ++z) {
    const std::string_view entry = ElementSymbols[static_cast<std::size_t>(z - 1)];
    if (entry[0] == first && (second == 0 ? entry[1] == ' ' : entry[1] == second)) return z;
  }
  return 0;
}

}  // namespace

std::int32_t ElementNumber(std::string_view symbol) {
  const std::string_view text = Trim(symbol);
  if (text.empty() || !IsLetter(text[0])) return 0;
  const char first = Upper(text[0]);
  if (text.size() == 1) return ElementOf(first, 0);
  if (IsLetter(text[1])) {
    if (const std::int32_t z = ElementOf(first, Lower(text[1]))) return z;
    if (text[1] >= 'a' && text[1] <= 'z') return 0;
  }
  return ElementOf(first, 0);
}

}  // namespace torix
