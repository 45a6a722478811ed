/*
 * Turns an atom's type number into an element symbol by way of a table of atomic numbers,
 * reporting bad input against the fields it came from.
 */
#include "readers/atom_types.h"

#include <string>

namespace torix {

void CheckTypeCount(const Line& line, int first, int last, std::int32_t TypeCount) {
  if (TypeCount <= TypeElementTable::kSize) return;
  line.Fail(first, last, line.Field(first, last),
            "declares more than " + std::to_string(TypeElementTable::kSize) + " atom types");
}

// Tests the number against TypeCount alone, not the table's size, so the count must have passed
// CheckTypeCount first.
std::string_view SymbolOfType(const Line& line, int first, int last, std::int32_t TypeNumber,
                              std::int32_t TypeCount, const TypeElementTable& typeElements) {
  // With a TypeCount of 0 every number lands here, hence the separate message.
  if (TypeNumber < 1 || TypeNumber > TypeCount) {
    line.Fail(first, last, line.Field(first, last),
              TypeCount < 1
                  ? "is an atom type, but the file declares no atom types"
                  : "is not an atom type of the file (1 to " + std::to_string(TypeCount) + ")");
  }
  const std::int32_t atomicNumber = typeElements[TypeNumber];
  const std::string_view symbol = ElementSymbol(atomicNumber);
  // A type's atomic number is checked only here, when the type is looked up.
  if (symbol.empty()) {
    line.Fail(first, last, line.Field(first, last),
              "is an atom type whose atomic number " + std::to_string(atomicNumber) +
                  " is outside 1-" + std::to_string(kElementCount));
  }
  return symbol;
}

}  // namespace torix
