#include "ui/preview/cell_outline.h"

#include <cmath>

namespace preview {

namespace {

bool IsUsable(const torix::Vector3& v) {
  const double length = torix::Length(v);
  return std::isfinite(length) && length > 0;
}

bool IsUsableLength(double length) { return std::isfinite(length) && length > 0; }

torix::Vector3 Plus(const torix::Vector3& u, const torix::Vector3& v) {
  return {u[0] + v[0], u[1] + v[1], u[2] + v[2]};
}

}  // namespace

std::optional<torix::Cell> DrawnCell(const torix::Structure& structure) {
  // The structure holds the whole cell moved with its atoms.
  if (structure.cell) return *structure.cell;
  const bool hasA = IsUsableLength(structure.cellA), hasB = IsUsableLength(structure.cellB);
  if (!hasA && !hasB) return std::nullopt;
  torix::Cell lengths;
  lengths.vectors[0] = {hasA ? structure.cellA : 0, 0, 0};
  lengths.vectors[1] = {0, hasB ? structure.cellB : 0, 0};
  lengths.periodic = {hasA, hasB, false};
  // The lengths are kept as the file gives them (the TORIX layouts write them so): move
  // them as the atoms were moved.
  return torix::TransformCell(structure.options, lengths);
}

std::array<bool, 3> OutlinedVectors(const torix::Cell& cell) {
  return {IsUsable(cell.vectors[0]), IsUsable(cell.vectors[1]),
          IsUsable(cell.vectors[2]) && cell.periodic[2]};
}

std::vector<CellEdge> CellEdgesOf(const torix::Cell& cell) {
  const std::array<bool, 3> outlined = OutlinedVectors(cell);
  std::vector<CellEdge> edges;
  // Every corner is the sum of a subset of the outlined vectors; each outlined vector
  // not in that subset leads from it to the next corner.
  for (int corner = 0; corner < 8; ++corner) {
    torix::Vector3 from{0, 0, 0};
    bool onOutline = true;
    for (int i = 0; i < 3; ++i) {
      if ((corner >> i) & 1) {
        if (!outlined[i]) onOutline = false;
        from = Plus(from, cell.vectors[i]);
      }
    }
    if (!onOutline) continue;
    for (int i = 0; i < 3; ++i) {
      if (outlined[i] && !((corner >> i) & 1)) {
        edges.push_back({from, Plus(from, cell.vectors[i])});
      }
    }
  }
  return edges;
}

}  // namespace preview
