#include "engine/model/element_case.h"

#include <array>

#include "engine/conversion/conversion_state.h"
#include "engine/text/fields.h"

namespace torix {
namespace {

// The elements after uranium, 93 to 118, which the two-character table does not hold.
constexpr std::array<std::string_view, 26> kTransuranicSymbols = {
    "Np", "Pu", "Am", "Cm", "Bk", "Cf", "Es", "Fm", "Md", "No", "Lr", "Rf", "Db",
    "Sg", "Bh", "Hs", "Mt", "Ds", "Rg", "Cn", "Nh", "Fl", "Mc", "Lv", "Ts", "Og"};

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// True when `symbol` (the usual case) is `text` in any case.
bool SameLetters(std::string_view symbol, std::string_view text) {
  if (symbol.size() != text.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (Lower(symbol[i]) != Lower(text[i])) return false;
  }
  return true;
}

}  // namespace

std::string_view UsualElementSymbol(std::string_view text) {
  text = Trim(text);
  if (text.empty() || text.size() > 2) return {};
  for (const std::string_view entry : ElementSymbols) {
    const std::string_view symbol = entry[1] == ' ' ? entry.substr(0, 1) : entry;
    if (SameLetters(symbol, text)) return symbol;
  }
  for (const std::string_view symbol : kTransuranicSymbols) {
    if (SameLetters(symbol, text)) return symbol;
  }
  return {};
}

}  // namespace torix
