// TORIX crystal files (".crs"): title, a line of eight digits, counts, atom types,
// atoms with their type numbers, and the cell line after the atoms.
#pragma once

#include <cstdint>

namespace torix {

class TextInput;
class Conversion;

bool IsCrystalFile(TextInput& input);
// True when line 4 holds the two counts the crystal reader needs (AtomCount in columns
// 2-5, TypeCount in 6-9). A file the crystal probe takes without them stops in the
// reader at line 4, so a later kind's probe may claim it from before the crystal probe
// without changing any crystal file that converts.
bool HasCrystalCounts(TextInput& input);
std::int32_t ConvertCrystal(Conversion& conversion);

}  // namespace torix
