// Element symbols as the structure formats of today's tools spell them ("Si", "Cl"):
// their readers look elements up by symbol, in that case.
#pragma once

#include <string_view>

namespace torix {

// The element symbol that `text` names, in its usual case ("SI", "si" and " Si " give
// "Si"); empty when the trimmed text names no element (1 to 118) exactly.
std::string_view UsualElementSymbol(std::string_view text);

}  // namespace torix
