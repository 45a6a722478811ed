// Brookhaven Protein Data Bank files whose line 1 is a COMPND record.
#pragma once

#include <cstdint>

namespace torix {

class TextInput;
class Conversion;

bool IsPdbCompndFirstFile(TextInput& input);
std::int32_t ConvertPdbCompndFirst(Conversion& conversion);

}  // namespace torix
