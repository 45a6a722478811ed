// PDB files as the Protein Data Bank and most programs write them: line 1 is one of
// the standard records (HEADER, TITLE, REMARK, CRYST1, MODEL, ATOM, ...), not COMPND.
// Asked after every other probe, so it takes only files that no other kind claims.
#pragma once

#include <cstdint>

namespace torix {

class TextInput;
class Conversion;

bool IsPdbFile(TextInput& input);
std::int32_t ConvertPdb(Conversion& conversion);

}  // namespace torix
