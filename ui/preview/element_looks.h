// How the preview draws each element: its colour and its radius, in one table indexed
// by the atomic number the engine gives each symbol (torix::ElementNumber).
#pragma once

#include <array>
#include <cstdint>

#include "engine/model/elements.h"

namespace preview {

struct ElementLook {
  std::uint8_t red, green, blue;
  float radius;  // covalent radius in angstroms
};

// Entry 0 is the look of a symbol that names no element (grey); entry k that of the
// element with atomic number k, 1 (H) to 92 (U). Colours are the usual CPK colours
// as molecular viewers show them.
extern const std::array<ElementLook, torix::kElementCount + 1> ElementLooks;

// The look of atomic number z; entry 0 for any number outside 1-92.
const ElementLook& LookOf(std::int32_t atomicNumber);

}  // namespace preview
