// The records both PDB readers read alike: the atom records and the cell.
//
//   ATOM/HETATM   any line that begins with "ATOM" or "HETATM"
//   CRYST1        CellA = columns 8-15, CellB = columns 17-24; the whole cell from
//                 columns 7-54 for the layouts that hold it
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/model/cell.h"
#include "engine/text/line.h"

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

// The whole cell of a CRYST1 record (a 7-15, b 16-24, c 25-33, alpha 34-40, beta
// 41-47, gamma 48-54), for the layouts that hold it; none when a field does not parse
// or the numbers make no cell (the record still gives a and b as ever).
inline std::optional<Cell> WholeCell(const Line& line, char decimalSeparator) {
  CellParameters parameters;
  double* const fields[] = {&parameters.a,     &parameters.b,    &parameters.c,
                            &parameters.alpha, &parameters.beta, &parameters.gamma};
  constexpr int kColumns[][2] = {{7, 15}, {16, 24}, {25, 33}, {34, 40}, {41, 47}, {48, 54}};
  for (int i = 0; i < 6; ++i) {
    const auto value = ParseReal(line.Field(kColumns[i][0], kColumns[i][1]), decimalSeparator);
    if (!value) return std::nullopt;
    *fields[i] = *value;
  }
  if (!CellProblem(parameters).empty()) return std::nullopt;
  return CellFromParameters(parameters);
}

// Counts one more atom record; a file with more than the count can hold stops at the
// record that would overflow it.
inline void CountAtom(const Line& line, std::int32_t& atomCount) {
  if (atomCount == INT32_MAX) line.Fail(1, 6, line.Field(1, 6), "is one atom record too many");
  ++atomCount;
}

}  // namespace torix::pdb
