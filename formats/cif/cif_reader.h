// Crystallographic Information Files (CIF 1.1 and 2.0): the first data block with atom
// sites, its cell and its symmetry, expanded to every atom of the cell.
#pragma once

#include <cstdint>

namespace torix {

class TextInput;
class Conversion;

// Yes when the first line that is neither blank nor a comment opens a data block
// ("data_", in any letter case), or when line 1 is a CIF version line ("#\#CIF_").
bool IsCifFile(TextInput& input);
std::int32_t ConvertCif(Conversion& conversion);

}  // namespace torix
