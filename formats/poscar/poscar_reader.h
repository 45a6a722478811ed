// VASP POSCAR and CONTCAR files: a comment, a scale factor, three lattice vectors, the
// species (VASP 5) and their counts, optional Selective dynamics, then Direct or
// Cartesian positions.
#pragma once

#include <cstdint>

namespace torix {

class TextInput;
class Conversion;

bool IsPoscarFile(TextInput& input);
// The same, for the files that the TORIX crystal probe, asked before it, would take
// but the crystal reader could not read: line 3 of a POSCAR file (the vector a, as
// "0.0000000000000000 2.82 2.82") can look like a crystal file's digits line, and then
// only its line 4 tells, where the crystal reader needs its two counts in columns 2-5
// and 6-9. Asked right before the crystal probe, it says yes only when the crystal
// probe does, line 4 has no such counts, and IsPoscarFile says yes.
bool IsPoscarFileTakenForCrystal(TextInput& input);
std::int32_t ConvertPoscar(Conversion& conversion);

}  // namespace torix
