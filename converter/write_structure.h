// Writes a structure held by the caller (a title, the cell lengths a and b, each
// atom's symbol and position) as a file of one save type, through the same
// formatters and warnings as a conversion, so the bytes are those a conversion of the
// same values writes. For programs that build structures themselves (the Python
// module's writer).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/conversion/save_type_row.h"
#include "engine/conversion/settings.h"
#include "engine/model/cell.h"

namespace torix {

struct StructureToWrite {
  std::string_view title;
  double cellA = 0, cellB = 0;
  std::span<const double> positions;            // x, y, z of each atom
  std::span<const std::string> symbols;         // the distinct symbol texts
  std::span<const std::uint32_t> symbolOfAtom;  // each atom's index into `symbols`
};

struct WrittenStructure {
  std::int32_t atomCount = 0;
  std::string statusText;             // "Converted 8 atoms to TORIX format."
  std::vector<std::string> warnings;  // as ConvertOutcome::warnings
};

// Raises std::invalid_argument when the values do not make a structure (positions not
// three per atom, an index past the symbols, more atoms than a count holds, a title or
// symbol holding a line end); IoError when the file cannot be created or written. The
// file is created only once the values are known to be good. `cell`, where given, is
// the whole cell for the layouts that write one (a slab's a x b and its depth);
// without it they make one from a, b and the atoms, as for a file that gives only a
// and b.
WrittenStructure WriteStructure(const std::string& path, SaveType saveType,
                                const FormatSettings& format, const StructureToWrite& structure,
                                const std::optional<Cell>& cell = std::nullopt);

}  // namespace torix
