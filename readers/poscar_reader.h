// VASP POSCAR and CONTCAR files: a comment, a scale factor, three lattice vectors, the
// species (VASP 5) and their counts, optional Selective dynamics, then Direct or
// Cartesian positions.
#pragma once

#include <cstdint>

namespace torix {

class TextInput;
class Conversion;

bool IsPoscarFile(TextInput& input);
std::int32_t ConvertPoscar(Conversion& conversion);

}  // namespace torix
