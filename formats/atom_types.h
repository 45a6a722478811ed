// Atom types of the TORIX crystal file and output listing: each file lists the atomic
// number of its types 1..TypeCount, and every atom names its type. The shared table
// has room for ten types and the element table ends at uranium (92), so a value
// outside those limits stops the reader instead of reading outside a table.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/conversion/type_element_table.h"
#include "engine/text/line.h"

namespace torix {

// Fails (about columns first..last of the counts line) when TypeCount exceeds the
// ten types the table can hold.
void CheckTypeCount(const Line& line, int first, int last, std::int32_t typeCount);

// The element symbol of atom type TypeNumber, read from columns first..last of `line`.
// Fails when the type is not one of the file's 1..TypeCount, or when its atomic number
// has no element symbol.
std::string_view SymbolOfType(const Line& line, int first, int last, std::int32_t typeNumber,
                              std::int32_t typeCount, const TypeElementTable& typeElements);

}  // namespace torix
