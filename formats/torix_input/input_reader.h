// TORIX input files (".in"): an atom count alone on line 1, one line per atom, and
// the cell line after the atoms.
#pragma once

#include <cstdint>

namespace torix {

class TextInput;
class Conversion;

bool IsInputFile(TextInput& input);
std::int32_t ConvertInput(Conversion& conversion);

}  // namespace torix
