// Tripos Alchemy files: a count line holding "ATOMS", "BONDS" and "CHARGES", then one
// line per atom.
#pragma once

#include <cstdint>

namespace torix {

class TextInput;
class Conversion;

bool IsAlchemyFile(TextInput& input);
std::int32_t ConvertAlchemy(Conversion& conversion);

}  // namespace torix
