#include "engine/model/elements.h"

#include "engine/text/ascii.h"
#include "engine/text/fields.h"

namespace torix {
namespace {

// The one periodic table: the symbol of each element by atomic number from 1, two
// characters each (a one-letter symbol with a trailing blank).
// clang-format off
constexpr std::string_view kSymbolPairs =
    "H " "He" "Li" "Be" "B " "C " "N " "O " "F " "Ne"  //   1-10
    "Na" "Mg" "Al" "Si" "P " "S " "Cl" "Ar" "K " "Ca"  //  11-20
    "Sc" "Ti" "V " "Cr" "Mn" "Fe" "Co" "Ni" "Cu" "Zn"  //  21-30
    "Ga" "Ge" "As" "Se" "Br" "Kr" "Rb" "Sr" "Y " "Zr"  //  31-40
    "Nb" "Mo" "Tc" "Ru" "Rh" "Pd" "Ag" "Cd" "In" "Sn"  //  41-50
    "Sb" "Te" "I " "Xe" "Cs" "Ba" "La" "Ce" "Pr" "Nd"  //  51-60
    "Pm" "Sm" "Eu" "Gd" "Tb" "Dy" "Ho" "Er" "Tm" "Yb"  //  61-70
    "Lu" "Hf" "Ta" "W " "Re" "Os" "Ir" "Pt" "Au" "Hg"  //  71-80
    "Tl" "Pb" "Bi" "Po" "At" "Rn" "Fr" "Ra" "Ac" "Th"  //  81-90
    "Pa" "U " "Np" "Pu" "Am" "Cm" "Bk" "Cf" "Es" "Fm"  //  91-100
    "Md" "No" "Lr" "Rf" "Db" "Sg" "Bh" "Hs" "Mt" "Ds"  // 101-110
    "Rg" "Cn" "Nh" "Fl" "Mc" "Lv" "Ts" "Og";           // 111-118
// clang-format on
static_assert(kSymbolPairs.size() == 2 * kKnownElementCount);

// The two characters of element z (1..118).
constexpr std::string_view PairOf(int z) {
  return kSymbolPairs.substr(2 * static_cast<std::size_t>(z - 1), 2);
}

// The symbol of element z without its trailing blank: "H", "He".
constexpr std::string_view SymbolOf(int z) {
  const std::string_view pair = PairOf(z);
  return pair[1] == ' ' ? pair.substr(0, 1) : pair;
}

constexpr std::array<std::string_view, kElementCount> TorixElementSymbols() {
  std::array<std::string_view, kElementCount> symbols{};
  for (int z = 1; z <= kElementCount; ++z) symbols[static_cast<std::size_t>(z - 1)] = PairOf(z);
  return symbols;
}

// True when `symbol` (the usual case) is `text` in any case.
bool SameLetters(std::string_view symbol, std::string_view text) {
  if (symbol.size() != text.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (Lower(symbol[i]) != Lower(text[i])) return false;
  }
  return true;
}

// The element of TORIX's table whose symbol is `first` alone (second 0) or `first` and
// `second`, in the table's letter case; 0 when there is none.
std::int32_t ElementOf(char first, char second) {
  for (std::int32_t z = 1; z <= kElementCount; ++z) {
    const std::string_view pair = PairOf(z);
    if (pair[0] == first && (second == 0 ? pair[1] == ' ' : pair[1] == second)) return z;
  }
  return 0;
}

}  // namespace

constinit const std::array<std::string_view, kElementCount> ElementSymbols = TorixElementSymbols();

std::string_view ElementSymbol(std::int32_t atomicNumber) {
  if (atomicNumber < 1 || atomicNumber > kElementCount) return {};
  return ElementSymbols[static_cast<std::size_t>(atomicNumber - 1)];
}

std::string_view KnownElementSymbol(std::int32_t atomicNumber) {
  if (atomicNumber < 1 || atomicNumber > kKnownElementCount) return {};
  return SymbolOf(atomicNumber);
}

std::string_view UsualElementSymbol(std::string_view text) {
  text = Trim(text);
  if (text.empty() || text.size() > 2) return {};
  for (int z = 1; z <= kKnownElementCount; ++z) {
    if (SameLetters(SymbolOf(z), text)) return SymbolOf(z);
  }
  return {};
}

bool IsElementSymbol(std::string_view text) {
  for (int z = 1; z <= kKnownElementCount; ++z) {
    if (SymbolOf(z) == text) return true;
  }
  return false;
}

std::int32_t ElementNumber(std::string_view symbol) {
  const std::string_view text = Trim(symbol);
  if (text.empty() || !IsLetter(text[0])) return 0;
  const char first = Upper(text[0]);
  if (text.size() == 1) return ElementOf(first, 0);
  if (IsLetter(text[1])) {
    if (const std::int32_t z = ElementOf(first, Lower(text[1]))) return z;
    if (IsLowerLetter(text[1])) return 0;
  }
  return ElementOf(first, 0);
}

}  // namespace torix
