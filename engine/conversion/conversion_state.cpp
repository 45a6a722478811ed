#include "engine/conversion/conversion_state.h"

#include "engine/io/errors.h"
#include "formats/save_types.h"

namespace torix {

std::string_view DisplayName(SaveType type) { return RowOf(type).displayName; }

std::string_view Extension(SaveType type) { return RowOf(type).extension; }

void ConversionProgress::SetMaximum(std::int32_t count) {
  if (count < 0) throw ProgressRefused(count);
  OnSetMaximum(count);
}

const std::array<std::string_view, kElementCount> ElementSymbols = {
    "H ", "He", "Li", "Be", "B ", "C ", "N ", "O ", "F ", "Ne",  //  1-10
    "Na", "Mg", "Al", "Si", "P ", "S ", "Cl", "Ar", "K ", "Ca",  // 11-20
    "Sc", "Ti", "V ", "Cr", "Mn", "Fe", "Co", "Ni", "Cu", "Zn",  // 21-30
    "Ga", "Ge", "As", "Se", "Br", "Kr", "Rb", "Sr", "Y ", "Zr",  // 31-40
    "Nb", "Mo", "Tc", "Ru", "Rh", "Pd", "Ag", "Cd", "In", "Sn",  // 41-50
    "Sb", "Te", "I ", "Xe", "Cs", "Ba", "La", "Ce", "Pr", "Nd",  // 51-60
    "Pm", "Sm", "Eu", "Gd", "Tb", "Dy", "Ho", "Er", "Tm", "Yb",  // 61-70
    "Lu", "Hf", "Ta", "W ", "Re", "Os", "Ir", "Pt", "Au", "Hg",  // 71-80
    "Tl", "Pb", "Bi", "Po", "At", "Rn", "Fr", "Ra", "Ac", "Th",  // 81-90
    "Pa", "U ",                                                  // 91-92
};

std::string_view ElementSymbol(std::int32_t atomicNumber) {
  if (atomicNumber < 1 || atomicNumber > kElementCount) return {};
  return ElementSymbols[static_cast<std::size_t>(atomicNumber - 1)];
}

}  // namespace torix
