// TORIX output listings: the text a TORIX run writes, recognised by a line that
// begins "Angle Element 1" and read below three heading lines.
#pragma once

#include <cstdint>

namespace torix {

class TextInput;
class Conversion;

bool IsOutputFile(TextInput& input);
std::int32_t ConvertOutput(Conversion& conversion);

}  // namespace torix
