// XYZ and extended XYZ files: an atom count on line 1, a comment line (key=value pairs
// in extended XYZ: Lattice, pbc, Properties, title), then one line per atom. Only the
// first frame is read.
#pragma once

#include <cstdint>

namespace torix {

class TextInput;
class Conversion;

bool IsXyzFile(TextInput& input);
// The same, for the files that the TORIX crystal probe, asked before it, would take
// but the crystal reader could not read: the first atom line of an extended XYZ file
// with atomic numbers ("1 0.0 0.0 0.0 0.0") can look like a crystal file's digits
// line. Asked right before the crystal probe, it says yes only when the crystal probe
// does, line 4 has no crystal counts, and IsXyzFile says yes.
bool IsXyzFileTakenForCrystal(TextInput& input);
std::int32_t ConvertXyz(Conversion& conversion);

}  // namespace torix
