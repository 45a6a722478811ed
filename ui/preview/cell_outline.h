// The outline the preview draws for a structure's cell: the cell as its atoms stand
// (the same mirror and exchange applied to both), and the edges of the box its
// vectors span: a and b always where they have a length, c only where the structure
// repeats along c. No Qt: plain geometry in model space (Å).
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "engine/model/cell.h"
#include "engine/model/conversion_options.h"
#include "engine/model/structure.h"

namespace preview {

// The cell to draw, as its atoms stand: the structure's whole cell where it has one,
// otherwise a along x and b along y from the lengths the file gives (c not
// repeating); none where neither gives a usable length.
std::optional<torix::Cell> DrawnCell(const torix::Structure& structure);

struct CellEdge {
  torix::Vector3 from, to;
};

// Which of the cell's vectors the outline spans: a and b where their length is usable
// (finite, above zero), c as well where it also repeats.
std::array<bool, 3> OutlinedVectors(const torix::Cell& cell);

// The edges of the box the outlined vectors span from the origin: one edge for one
// vector, the parallelogram's four for two, the parallelepiped's twelve for three.
std::vector<CellEdge> CellEdgesOf(const torix::Cell& cell);

}  // namespace preview
