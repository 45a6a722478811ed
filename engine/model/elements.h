// The elements, in one table of their symbols from 1 (H) to 118 (Og), and the element a
// symbol text names. TORIX's own files know the first 92 (H to U): the two-character
// table of their atom types and the element numbers the readers pass on come from the
// same symbols.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace torix {

// Every element named, 1 (H) to 118 (Og).
inline constexpr int kKnownElementCount = 118;
// The elements of TORIX's element table, 1 (H) to 92 (U).
inline constexpr int kElementCount = 92;

// Chemical symbols of elements 1 (H) to 92 (U), each two characters; one-letter
// symbols carry a trailing blank.
extern const std::array<std::string_view, kElementCount> ElementSymbols;

// Symbol of atomic number z (1..92); empty for any other number.
std::string_view ElementSymbol(std::int32_t atomicNumber);

// Symbol of atomic number z (1..118) as usually written, "H", "He"; empty for any
// other number.
std::string_view KnownElementSymbol(std::int32_t atomicNumber);

// The element symbol that `text` names, in its usual case ("SI", "si" and " Si " give
// "Si"), as the structure formats of today's tools spell them (their readers look
// elements up by symbol, in that case); empty when the trimmed text names no element
// (1 to 118) exactly.
std::string_view UsualElementSymbol(std::string_view text);

// True when `text` is an element symbol (1 to 118) exactly as it is usually written:
// "Si", not "SI" or " Si".
bool IsElementSymbol(std::string_view text);

// The atomic number (1 to 92) a symbol text names, 0 when it names none. Blanks and
// control characters around the text are ignored and letter case does not matter
// ("NA", "Na " and " na" are sodium), as symbol columns hold them in every case. A
// text whose two letters name no element names the element of its first letter when
// the second character is no lower-case letter: PDB atom names such as "CA" are
// calcium, but "OW" or "C1" fall back to oxygen and carbon; "Xx" names nothing.
std::int32_t ElementNumber(std::string_view symbol);

}  // namespace torix
