// The element a symbol text names, by the element symbols of conversion_state.h.
#pragma once

#include <cstdint>
#include <string_view>

namespace torix {

// The atomic number a symbol text names, 0 when it names none. Blanks and control
// characters around the text are ignored and letter case does not matter ("NA", "Na "
// and " na" are sodium), as symbol columns hold them in every case. A text whose two
// letters name no element names the element of its first letter when the second
// character is no lower-case letter: PDB atom names such as "CA" are calcium, but
// "OW" or "C1" fall back to oxygen and carbon; "Xx" names nothing.
std::int32_t ElementNumber(std::string_view symbol);

}  // namespace torix
