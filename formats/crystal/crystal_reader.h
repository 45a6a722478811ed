// TORIX crystal files (".crs"): title, a line of eight digits, counts, atom types,
// atoms with their type numbers, and the cell line after the atoms.
#pragma once

#include <cstdint>

namespace torix {

class TextInput;
class Conversion;

bool IsCrystalFile(TextInput& input);
std::int32_t ConvertCrystal(Conversion& conversion);

}  // namespace torix
