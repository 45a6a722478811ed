/*
 * Turns an atom's type number into an element symbol through the file's type table, failing with
 * the offending columns. SymbolOfType bounds its lookup by typeCount alone, so that count must
 * have passed CheckTypeCount first.
 */
#include "formats/atom_types.h"

#include <string>

#include "engine/model/elements.h"

namespace torix {

void CheckTypeCount(const Line& line, int first, int last, std::int32_t typeCount) {
  if (typeCount <= TypeElementTable::kSize) return;
  line.Fail(first, last, line.Field(first, last),
            "declares more than " + std::to_string(TypeElementTable::kSize) + " atom types");
}

std::string_view SymbolOfType(const Line& line, int first, int last, std::int32_t typeNumber,
                              std::int32_t typeCount, const TypeElementTable& typeElements) {
  // Must come before the table is indexed. With a typeCount of 0 every number fails, hence the
  // separate wording.
  if (typeNumber < 1 || typeNumber > typeCount) {
    line.Fail(first, last, line.Field(first, last),
              typeCount < 1
                  ? "is an atom type, but the file declares no atom types"
                  : "is not an atom type of the file (1 to " + std::to_string(typeCount) + ")");
  }
  const std::int32_t atomicNumber = typeElements[typeNumber];
  const std::string_view symbol = ElementSymbol(atomicNumber);
  // An empty symbol means the atomic number lies outside 1 to kElementCount.
  if (symbol.empty()) {
    line.Fail(first, last, line.Field(first, last),
              "is an atom type whose atomic number " + std::to_string(atomicNumber) +
                  " is outside 1-" + std::to_string(kElementCount));
  }
  return symbol;
}

}  // namespace torix
