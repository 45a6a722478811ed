#include "engine/crystal/pure_translations.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>

#include "engine/crystal/integer_vectors.h"
#include "engine/crystal/vector_math.h"

namespace torix {

namespace {

using Basis = std::array<Vector3, 3>;  // lattice vectors in the input's fractional coordinates

Vector3 Wrapped(Vector3 f) {
  for (double& x : f) x -= std::floor(x);
  return f;
}

// The input's atoms in a grid of fractional coordinates, for finding the atom at a
// point: each cell of the grid is wider than the tolerance, so a match lies in the
// point's grid cell or a neighbour.
class AtomGrid {
 public:
  AtomGrid(const Cell& cell, const std::vector<Vector3>& fractional, double tolerance)
      : cell_(cell), fractional_(fractional), tolerance_(tolerance) {
    const double volume = std::abs(Volume(cell));
    const auto wanted =
        std::max(1, static_cast<int>(std::cbrt(static_cast<double>(fractional.size()))));
    for (int k = 0; k < 3; ++k) {
      const double reciprocal =
          Length(Cross(cell.vectors[(k + 1) % 3], cell.vectors[(k + 2) % 3])) / volume;
      const int most = std::max(1, static_cast<int>(1 / (3 * tolerance * reciprocal)));
      sides_[k] = std::min({wanted, most, 64});
    }
    start_.assign(static_cast<std::size_t>(sides_[0] * sides_[1] * sides_[2]) + 1, 0);
    std::vector<int> cellOf(fractional.size());
    for (std::size_t i = 0; i < fractional.size(); ++i) {
      cellOf[i] = CellIndex(fractional[i]);
      ++start_[static_cast<std::size_t>(cellOf[i]) + 1];
    }
    std::partial_sum(start_.begin(), start_.end(), start_.begin());
    atoms_.resize(fractional.size());
    std::vector<int> next(start_.begin(), start_.end() - 1);
    for (std::size_t i = 0; i < fractional.size(); ++i)
      atoms_[next[cellOf[i]]++] = static_cast<int>(i);
  }

  // An atom of `species` within the tolerance of the fractional point `f`, or -1.
  int Find(const Vector3& f, int species, const std::vector<int>& speciesOf) const {
    const Vector3 w = Wrapped(f);
    std::array<int, 3> home{};
    for (int k = 0; k < 3; ++k)
      home[k] = std::min(sides_[k] - 1, static_cast<int>(w[k] * sides_[k]));
    for (int d0 = -1; d0 <= 1; ++d0) {
      if (sides_[0] < 3 && d0 != 0 && (sides_[0] == 1 || d0 == 1)) continue;
      for (int d1 = -1; d1 <= 1; ++d1) {
        if (sides_[1] < 3 && d1 != 0 && (sides_[1] == 1 || d1 == 1)) continue;
        for (int d2 = -1; d2 <= 1; ++d2) {
          if (sides_[2] < 3 && d2 != 0 && (sides_[2] == 1 || d2 == 1)) continue;
          const int index =
              Index((home[0] + d0 + sides_[0]) % sides_[0], (home[1] + d1 + sides_[1]) % sides_[1],
                    (home[2] + d2 + sides_[2]) % sides_[2]);
          for (int at = start_[index]; at < start_[index + 1]; ++at) {
            const int atom = atoms_[at];
            if (speciesOf[atom] != species) continue;
            Vector3 d = Difference(fractional_[atom], w);
            for (double& x : d) x -= std::round(x);
            if (Length(Cartesian(cell_, d)) <= tolerance_) return atom;
          }
        }
      }
    }
    return -1;
  }

 private:
  int Index(int i, int j, int k) const { return (i * sides_[1] + j) * sides_[2] + k; }
  int CellIndex(const Vector3& f) const {
    std::array<int, 3> c{};
    for (int k = 0; k < 3; ++k) c[k] = std::min(sides_[k] - 1, static_cast<int>(f[k] * sides_[k]));
    return Index(c[0], c[1], c[2]);
  }

  const Cell& cell_;
  const std::vector<Vector3>& fractional_;
  double tolerance_;
  std::array<int, 3> sides_{};
  std::vector<int> start_;
  std::vector<int> atoms_;
};

// c with B c = t.
Vector3 InBasis(const Basis& basis, const Vector3& t) {
  Cell cell;
  cell.vectors = basis;
  return Fractional(cell, t);
}

// The basis of the lattice of `basis` and t = (basis) m / q, m whole: the Hermite form
// of the rows q e1, q e2, q e3, m, divided by q.
Basis AddTranslation(const Basis& basis, const IntVector3& m, std::int64_t q) {
  std::array<IntVector3, 4> rows{{{q, 0, 0}, {0, q, 0}, {0, 0, q}, m}};
  for (int column = 0; column < 3; ++column) {
    while (true) {
      int pivot = -1;
      for (int i = column; i < 4; ++i) {
        if (rows[i][column] != 0 &&
            (pivot < 0 || std::llabs(rows[i][column]) < std::llabs(rows[pivot][column]))) {
          pivot = i;
        }
      }
      if (pivot < 0) break;
      std::swap(rows[column], rows[pivot]);
      bool cleared = true;
      for (int i = column + 1; i < 4; ++i) {
        const std::int64_t factor = rows[i][column] / rows[column][column];
        for (int k = 0; k < 3; ++k) rows[i][k] -= factor * rows[column][k];
        cleared = cleared && rows[i][column] == 0;
      }
      if (cleared) break;
    }
  }
  Basis next{};
  for (int row = 0; row < 3; ++row) {
    for (int k = 0; k < 3; ++k) {
      next[row] = Sum(next[row],
                      Scaled(basis[k], static_cast<double>(rows[row][k]) / static_cast<double>(q)));
    }
  }
  return next;
}

TranslationReduction Unreduced(const BulkCrystal& bulk, const std::vector<Vector3>& fractional) {
  TranslationReduction reduction;
  reduction.cell = bulk.cell;
  reduction.species = bulk.speciesOfAtom;
  reduction.fractional = fractional;
  for (std::size_t i = 0; i < fractional.size(); ++i) {
    reduction.atomOf.push_back(static_cast<int>(i));
    reduction.firstAtom.push_back(static_cast<int>(i));
  }
  return reduction;
}

int Root(std::vector<int>& parent, int i) {
  while (parent[i] != i) i = parent[i] = parent[parent[i]];
  return i;
}

}  // namespace

TranslationReduction ReduceByPureTranslations(const BulkCrystal& bulk, double tolerance) {
  const std::size_t n = bulk.positions.size();
  const FractionalMap toFractional(bulk.cell);
  std::vector<Vector3> fractional(n);
  for (std::size_t i = 0; i < n; ++i) fractional[i] = Wrapped(toFractional(bulk.positions[i]));
  const AtomGrid grid(bulk.cell, fractional, tolerance);

  // Candidates: from the first atom of the rarest species to each other atom of it.
  std::vector<int> counts(bulk.species.size(), 0);
  for (int species : bulk.speciesOfAtom) ++counts[species];
  int rarest = bulk.speciesOfAtom.front();
  for (std::size_t s = 0; s < counts.size(); ++s) {
    if (counts[s] > 0 && counts[s] < counts[rarest]) rarest = static_cast<int>(s);
  }
  std::vector<int> ofRarest;
  for (std::size_t i = 0; i < n; ++i) {
    if (bulk.speciesOfAtom[i] == rarest) ofRarest.push_back(static_cast<int>(i));
  }

  Basis basis{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  std::vector<int> parent(n);
  std::iota(parent.begin(), parent.end(), 0);
  std::int64_t index = 1;  // lattice points found per input cell
  std::vector<int> image(n);
  for (std::size_t c = 1; c < ofRarest.size(); ++c) {
    Vector3 t = Difference(fractional[ofRarest[c]], fractional[ofRarest[0]]);
    // Already a vector of the lattice found: nothing new.
    Vector3 inBasis = InBasis(basis, t);
    Vector3 offset{};
    for (int k = 0; k < 3; ++k) offset[k] = inBasis[k] - std::round(inBasis[k]);
    Vector3 offsetCell{};
    for (int k = 0; k < 3; ++k) offsetCell = Sum(offsetCell, Scaled(basis[k], offset[k]));
    if (Length(Cartesian(bulk.cell, offsetCell)) <= tolerance) continue;
    // Every atom must have one of its species at its place moved by t.
    bool translation = true;
    for (std::size_t i = 0; i < n && translation; ++i) {
      image[i] = grid.Find(Sum(fractional[i], t), bulk.speciesOfAtom[i], bulk.speciesOfAtom);
      translation = image[i] >= 0;
    }
    if (!translation) continue;
    // The least q for which q t is a lattice vector of the basis so far.
    std::int64_t q = 0;
    IntVector3 m{};
    for (std::int64_t tries = 2; tries <= static_cast<std::int64_t>(n) && q == 0; ++tries) {
      const auto scale = static_cast<double>(tries);
      bool whole = true;
      for (int k = 0; k < 3; ++k)
        whole = whole && std::abs(inBasis[k] * scale - std::round(inBasis[k] * scale)) < 1e-3;
      if (whole) {
        q = tries;
        for (int k = 0; k < 3; ++k) m[k] = std::llround(inBasis[k] * scale);
      }
    }
    if (q == 0) return Unreduced(bulk, fractional);
    basis = AddTranslation(basis, m, q);
    index *= q;
    for (std::size_t i = 0; i < n; ++i)
      parent[Root(parent, static_cast<int>(i))] = Root(parent, image[i]);
  }
  if (index == 1 || static_cast<std::int64_t>(n) % index != 0) return Unreduced(bulk, fractional);

  TranslationReduction reduction;
  reduction.translations = static_cast<int>(index);
  for (int k = 0; k < 3; ++k) {
    reduction.cell.vectors[k] = Cartesian(bulk.cell, basis[k]);
    reduction.cell.periodic[k] = true;
  }
  if (Volume(reduction.cell) < 0) {
    for (double& x : reduction.cell.vectors[2]) x = -x;
  }
  std::vector<int> atomOfRoot(n, -1);
  const FractionalMap toReduced(reduction.cell);
  for (std::size_t i = 0; i < n; ++i) {
    const int root = Root(parent, static_cast<int>(i));
    if (atomOfRoot[root] < 0) {
      atomOfRoot[root] = static_cast<int>(reduction.firstAtom.size());
      reduction.firstAtom.push_back(static_cast<int>(i));
      reduction.species.push_back(bulk.speciesOfAtom[i]);
      reduction.fractional.push_back(Wrapped(toReduced(bulk.positions[i])));
    }
    reduction.atomOf.push_back(atomOfRoot[root]);
  }
  // Each orbit holds one atom per lattice point; anything else and the input stands.
  if (static_cast<std::int64_t>(reduction.firstAtom.size()) * index !=
      static_cast<std::int64_t>(n)) {
    return Unreduced(bulk, fractional);
  }
  return reduction;
}

}  // namespace torix
