#include "formats/cif/cif_species.h"

#include <charconv>
#include <system_error>

#include "engine/conversion/settings.h"
#include "engine/model/elements.h"
#include "engine/text/ascii.h"
#include "formats/cif/cif_values.h"

namespace torix::cif {
namespace {

// `symbol` (one or two letters, any case) names an element.
bool NamesElement(std::string_view symbol) {
  for (const std::string_view element : ElementSymbols) {
    const std::string_view trimmed = element[1] == ' ' ? element.substr(0, 1) : element;
    if (trimmed.size() != symbol.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < symbol.size(); ++i)
      same = same && Lower(trimmed[i]) == Lower(symbol[i]);
    if (same) return true;
  }
  return false;
}

// One part of a mixture at `at`: a fraction, then an element in its usual case with an
// optional charge ("0.25Al", "0.5 Fe2+"). Moves `at` past it; false when it is none.
bool ReadPart(std::string_view text, std::size_t& at, double& fraction, std::string_view& element) {
  const std::size_t start = at;
  while (at < text.size() && (IsDigit(text[at]) || text[at] == '.')) ++at;
  const auto [end, error] = std::from_chars(text.data() + start, text.data() + at, fraction);
  if (at == start || error != std::errc() || end != text.data() + at || !(fraction >= 0)) {
    return false;
  }
  while (at < text.size() && IsSpaceOrTab(text[at])) ++at;
  if (at >= text.size() || !IsUpper(text[at])) return false;
  const std::size_t symbolStart = at++;
  if (at < text.size() && IsLowerLetter(text[at])) ++at;
  element = text.substr(symbolStart, at - symbolStart);
  if (!NamesElement(element)) return false;
  // A charge: digits and a sign that ends the text or comes before a blank or the "+"
  // that joins the next part.
  std::size_t charge = at;
  while (charge < text.size() && IsDigit(text[charge])) ++charge;
  if (charge < text.size() && (text[charge] == '+' || text[charge] == '-')) {
    const std::size_t after = charge + 1;
    if (after == text.size() || IsSpaceOrTab(text[after]) || text[after] == '+') at = after;
  }
  return true;
}

}  // namespace

std::string LargestPartOfMixture(std::string_view type) {
  std::string_view largest, element;
  double largestFraction = -1;
  std::size_t at = 0;
  while (true) {
    while (at < type.size() && IsSpaceOrTab(type[at])) ++at;
    double fraction = 0;
    if (!ReadPart(type, at, fraction, element)) return {};
    if (fraction > largestFraction) {
      largestFraction = fraction;
      largest = element;
    }
    while (at < type.size() && IsSpaceOrTab(type[at])) ++at;
    if (at == type.size()) return std::string(largest);
    if (type[at] != '+') return {};
    ++at;
  }
}

std::string ElementOfLabel(std::string_view label, bool& lettersLeft) {
  lettersLeft = false;
  std::string symbol;
  if (label.empty() || !IsLetter(label[0])) return symbol;
  symbol += Upper(label[0]);
  std::size_t used = 1;
  if (label.size() > 1 && IsLetter(label[1]) && NamesElement(label.substr(0, 2))) {
    symbol += Lower(label[1]);
    used = 2;
  }
  lettersLeft = used < label.size() && IsLetter(label[used]);
  return symbol;
}

}  // namespace torix::cif
