// The records both PDB readers read alike: the atom records and the cell.
//
//   ATOM/HETATM   any line that begins with "ATOM" or "HETATM"
//   CRYST1        CellA = columns 8-15, CellB = columns 17-24
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/line.h"

namespace torix::pdb {

inline bool IsAtomRecord(std::string_view line) {
  return line.starts_with("ATOM") || line.starts_with("HETATM");
}

inline bool IsCellRecord(std::string_view line) { return line.starts_with("CRYST1"); }

// The cell lengths a and b of a CRYST1 record.
inline void ReadCell(const Line& line, double& cellA, double& cellB) {
  cellA = line.Real(8, 15);
  cellB = line.Real(17, 24);
}

// Counts one more atom record; a file with more than the count can hold stops at the
// record that would overflow it.
inline void CountAtom(const Line& line, std::int32_t& atomCount) {
  if (atomCount == INT32_MAX) line.Fail(1, 6, line.Field(1, 6), "is one atom record too many");
  ++atomCount;
}

}  // namespace torix::pdb
