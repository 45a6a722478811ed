// XYZ and extended XYZ files: an atom count on line 1, a comment line (key=value pairs
// in extended XYZ: Lattice, pbc, Properties, title), then one line per atom. Only the
// first frame is read.
#pragma once

#include <cstdint>

namespace torix {

class TextInput;
class Conversion;

bool IsXyzFile(TextInput& input);
std::int32_t ConvertXyz(Conversion& conversion);

}  // namespace torix
