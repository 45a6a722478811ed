// Brookhaven Protein Data Bank files whose line 1 is a COMPND record.
#pragma once

#include <cstdint>

namespace torix {

class TextInput;
class Conversion;

bool IsPdbFile(TextInput& input);
std::int32_t ConvertPdb(Conversion& conversion);

}  // namespace torix
