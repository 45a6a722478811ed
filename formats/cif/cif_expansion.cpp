#include "formats/cif/cif_expansion.h"

#include <cmath>

namespace torix::cif {
namespace {

// `f` moved into the cell by whole cell vectors: each coordinate from 0 up to 1.
Vector3 IntoCell(Vector3 f) {
  for (double& value : f) {
    value -= std::floor(value);
    if (value >= 1) value = 0;  // a tiny negative value rounds up to 1
  }
  return f;
}

// The earlier copy that `f` falls on, through the periodic images; copies.size() when
// none does.
std::size_t CopyAt(const std::vector<Vector3>& copies, const Vector3& f, const Cell& cell) {
  for (std::size_t k = 0; k < copies.size(); ++k) {
    Vector3 d{f[0] - copies[k][0], f[1] - copies[k][1], f[2] - copies[k][2]};
    for (double& value : d) value -= std::round(value);
    const Vector3 r = Cartesian(cell, d);
    if (std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]) < kMergeDistance) return k;
  }
  return copies.size();
}

}  // namespace

std::vector<PlacedAtom> ExpandSites(const std::vector<Site>& sites, bool fractional,
                                    const std::optional<Cell>& cell,
                                    const std::vector<SymmetryOperation>& operations) {
  std::vector<PlacedAtom> atoms;
  std::vector<Vector3> copies;  // fractional, of the current site
  atoms.reserve(sites.size());
  for (std::uint32_t index = 0; index < sites.size(); ++index) {
    const Site& site = sites[index];
    if (!cell) {  // Cartesian sites without a cell, P 1 only
      atoms.push_back({index, site.coordinates});
      continue;
    }
    const Vector3 given = fractional ? site.coordinates : Fractional(*cell, site.coordinates);
    copies.clear();
    const std::size_t firstAtom = atoms.size();
    for (const SymmetryOperation& operation : operations) {
      const bool identity = operation.IsIdentity();
      const Vector3 f = identity ? given : IntoCell(operation.Apply(given));
      const std::size_t same = CopyAt(copies, f, *cell);
      const Vector3 position = identity && !fractional ? site.coordinates : Cartesian(*cell, f);
      if (same == copies.size()) {
        copies.push_back(f);
        atoms.push_back({index, position});
      } else if (identity) {
        // The given coordinates stand for the atom they coincide with.
        copies[same] = f;
        atoms[firstAtom + same].position = position;
      }
    }
  }
  return atoms;
}

}  // namespace torix::cif
