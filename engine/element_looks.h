// How the preview draws each element: its colour and its radius, in one table beside
// the element symbols, and the element a symbol text names.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "engine/conversion_state.h"

namespace torix {

struct ElementLook {
  std::uint8_t red, green, blue;
  float radius;  // covalent radius in angstroms
};

// Entry 0 is the look of a symbol that names no element (grey); entry k that of the
// element with atomic number k, 1 (H) to 92 (U). Colours are the usual CPK colours
// as molecular viewers show them.
extern const std::array<ElementLook, kElementCount + 1> ElementLooks;

// The look of atomic number z; entry 0 for any number outside 1-92.
const ElementLook& LookOf(std::int32_t atomicNumber);

// The atomic number a symbol text names, 0 when it names none. Blanks and control
// characters around the text are ignored and letter case does not matter ("NA", "Na "
// and " na" are sodium), as symbol columns hold them in every case. A text whose two
// letters name no element names the element of its first letter when the second
// character is no lower-case letter: PDB atom names such as "CA" are calcium, but
// "OW" or "C1" fall back to oxygen and carbon; "Xx" names nothing.
std::int32_t ElementNumber(std::string_view symbol);

}  // namespace torix
