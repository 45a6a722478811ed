// Checks of a slab against the bulk it was cut from, computed by brute force from the
// bulk alone (its conventional cell, centring and atoms), never from the builder's own
// lattice or plane code: the planes form a window of the bulk's plane sequence along
// the normal; the cell has the least area of any rectangle of the bulk's in-plane
// lattice; deep atoms have the bulk's neighbour distances.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "engine/crystal/slab.h"
#include "tests/slab_crystals.h"

namespace torix::test {

struct WrittenAtom {
  std::string symbol;
  double x = 0, y = 0, z = 0;
};

inline std::vector<WrittenAtom> WrittenAtoms(const SlabPlan& plan) {
  std::vector<WrittenAtom> atoms;
  plan.Generate([&](std::string_view symbol, double x, double y, double z) {
    atoms.push_back({std::string(symbol), x, y, z});
  });
  return atoms;
}

inline double DotOf(const Vector3& u, const Vector3& v) {
  return u[0] * v[0] + u[1] * v[1] + u[2] * v[2];
}
inline Vector3 CrossOf(const Vector3& u, const Vector3& v) {
  return {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
}

// The outward unit normal of (h k l) of the recipe's conventional cell.
inline Vector3 FaceNormal(const CrystalRecipe& recipe, const std::array<int, 3>& hkl) {
  const Cell cell = CellFromParameters(recipe.cell);
  const double volume = Volume(cell);
  Vector3 g{};
  for (int i = 0; i < 3; ++i) {
    const Vector3 star = CrossOf(cell.vectors[(i + 1) % 3], cell.vectors[(i + 2) % 3]);
    for (int k = 0; k < 3; ++k) g[k] += hkl[i] * star[k] / volume;
  }
  const double length = std::sqrt(DotOf(g, g));
  return {g[0] / length, g[1] / length, g[2] / length};
}

// Every lattice translation n + c (c a centring translation or 0) within `range` cells.
inline std::vector<Vector3> LatticeTranslations(const CrystalRecipe& recipe, int range) {
  const Cell cell = CellFromParameters(recipe.cell);
  std::vector<Vector3> offsets{{0, 0, 0}};
  offsets.insert(offsets.end(), recipe.centring.begin(), recipe.centring.end());
  std::vector<Vector3> translations;
  for (int i = -range; i <= range; ++i) {
    for (int j = -range; j <= range; ++j) {
      for (int k = -range; k <= range; ++k) {
        for (const Vector3& c : offsets)
          translations.push_back(Cartesian(cell, {i + c[0], j + c[1], k + c[2]}));
      }
    }
  }
  return translations;
}

struct PlaneLayer {
  double height = 0;                      // mean, along the normal (bulk) or z (slab)
  std::map<std::string, double> density;  // atoms per Å² by species
};

// Groups sorted heights into planes: a gap of `tolerance` or more starts a new one.
template <typename Height>
std::vector<std::vector<std::size_t>> Clusters(std::size_t count, Height height, double tolerance) {
  std::vector<std::vector<std::size_t>> clusters;
  for (std::size_t i = 0; i < count; ++i) {
    if (clusters.empty() || height(i) - height(clusters.back().back()) >= tolerance)
      clusters.emplace_back();
    clusters.back().push_back(i);
  }
  return clusters;
}

// One period of the bulk's planes along the normal, highest first, with the period:
// heights of the conventional cell's atoms folded into the period, cut at the largest
// gap, clustered.
struct BulkPlanes {
  double period = 0;
  std::vector<PlaneLayer> planes;
};

inline BulkPlanes BulkPlaneSequence(const CrystalRecipe& recipe, const std::array<int, 3>& hkl,
                                    double tolerance) {
  const Vector3 normal = FaceNormal(recipe, hkl);
  BulkPlanes bulk;
  bulk.period = 1e300;
  for (const Vector3& t : LatticeTranslations(recipe, 8)) {
    const double height = DotOf(t, normal);
    if (height > 1e-9) bulk.period = std::min(bulk.period, height);
  }
  const double d = bulk.period;
  const Cell cell = CellFromParameters(recipe.cell);
  struct Folded {
    double height;
    std::string species;
  };
  std::vector<Folded> folded;
  for (const auto& [species, f] : recipe.atoms) {
    const double h = DotOf(Cartesian(cell, f), normal);
    folded.push_back({h - d * std::floor(h / d), species});
  }
  std::sort(folded.begin(), folded.end(),
            [](const Folded& p, const Folded& q) { return p.height < q.height; });
  std::size_t start = 0;
  double largest = folded.front().height + d - folded.back().height;
  for (std::size_t i = 0; i + 1 < folded.size(); ++i) {
    if (folded[i + 1].height - folded[i].height > largest) {
      largest = folded[i + 1].height - folded[i].height;
      start = i + 1;
    }
  }
  for (std::size_t i = 0; i < start; ++i) folded[i].height += d;
  std::rotate(folded.begin(), folded.begin() + static_cast<std::ptrdiff_t>(start), folded.end());
  const double volume = std::abs(Volume(cell));
  for (const auto& cluster : Clusters(
           folded.size(), [&](std::size_t i) { return folded[i].height; }, tolerance)) {
    PlaneLayer plane;
    for (std::size_t i : cluster) {
      plane.height += folded[i].height / static_cast<double>(cluster.size());
      plane.density[folded[i].species] += d / volume;
    }
    bulk.planes.insert(bulk.planes.begin(), plane);  // highest first
  }
  return bulk;
}

// The slab's planes from the top down.
inline std::vector<PlaneLayer> SlabPlaneSequence(std::vector<WrittenAtom> atoms, double cellA,
                                                 double cellB, double tolerance) {
  std::sort(atoms.begin(), atoms.end(),
            [](const WrittenAtom& p, const WrittenAtom& q) { return p.z < q.z; });
  std::vector<PlaneLayer> planes;
  for (const auto& cluster : Clusters(
           atoms.size(), [&](std::size_t i) { return atoms[i].z; }, tolerance)) {
    PlaneLayer plane;
    for (std::size_t i : cluster) {
      plane.height += atoms[i].z / static_cast<double>(cluster.size());
      plane.density[atoms[i].symbol] += 1 / (cellA * cellB);
    }
    planes.push_back(plane);
  }
  return planes;
}

inline bool SameDensities(const PlaneLayer& p, const PlaneLayer& q) {
  if (p.density.size() != q.density.size()) return false;
  for (const auto& [species, density] : p.density) {
    const auto other = q.density.find(species);
    if (other == q.density.end() || std::abs(other->second - density) > 1e-9 * density)
      return false;
  }
  return true;
}

// The bulk planes the slab's top plane can be: those from which the slab's planes
// (densities and spacings) run down the bulk's sequence. Empty when they match no
// window; more than one where the bulk's planes look alike (hcp's A and B).
inline std::vector<int> WindowStarts(const BulkPlanes& bulk, const std::vector<PlaneLayer>& slab) {
  std::vector<int> starts;
  const std::size_t q = bulk.planes.size();
  for (std::size_t start = 0; start < q; ++start) {
    bool matches = true;
    for (std::size_t p = 0; p < slab.size() && matches; ++p) {
      const std::size_t here = (start + p) % q;
      matches = SameDensities(slab[p], bulk.planes[here]);
      if (matches && p + 1 < slab.size()) {
        const std::size_t next = (here + 1) % q;
        const double bulkSpacing =
            bulk.planes[here].height - bulk.planes[next].height + (next == 0 ? bulk.period : 0);
        matches = std::abs((slab[p + 1].height - slab[p].height) - bulkSpacing) < 1e-6;
      }
    }
    if (matches) starts.push_back(static_cast<int>(start));
  }
  return starts;
}

// The least area of a rectangle of two lattice vectors in the plane, each at most
// `mostSide` long: every pair of in-plane lattice vectors tried.
inline double SmallestRectangleArea(const CrystalRecipe& recipe, const Vector3& normal,
                                    double mostSide) {
  const Cell cell = CellFromParameters(recipe.cell);
  double shortestAxis = 1e300;
  for (const Vector3& v : cell.vectors)
    shortestAxis = std::min(shortestAxis, std::sqrt(DotOf(v, v)));
  // Coefficients up to mostSide over the smallest height of the cell reach every
  // vector of that length.
  const double volume = std::abs(Volume(cell));
  double range = 0;
  for (int i = 0; i < 3; ++i) {
    const Vector3 star = CrossOf(cell.vectors[(i + 1) % 3], cell.vectors[(i + 2) % 3]);
    range = std::max(range, mostSide * std::sqrt(DotOf(star, star)) / volume);
  }
  std::vector<Vector3> inPlane;
  for (const Vector3& t : LatticeTranslations(recipe, static_cast<int>(range) + 1)) {
    const double length = std::sqrt(DotOf(t, t));
    if (length < 1e-9 || length > mostSide + 1e-9) continue;
    if (std::abs(DotOf(t, normal)) < 1e-9 * length) inPlane.push_back(t);
  }
  double best = 1e300;
  for (std::size_t i = 0; i < inPlane.size(); ++i) {
    const double li = std::sqrt(DotOf(inPlane[i], inPlane[i]));
    for (std::size_t j = i + 1; j < inPlane.size(); ++j) {
      const double lj = std::sqrt(DotOf(inPlane[j], inPlane[j]));
      if (std::abs(DotOf(inPlane[i], inPlane[j])) < 1e-9 * li * lj) best = std::min(best, li * lj);
    }
  }
  return best;
}

// The sorted distances up to `cutoff` from each atom of the bulk (with its periodic
// images), by species.
inline std::vector<std::pair<std::string, std::vector<double>>> BulkNeighbourShells(
    const BulkCrystal& bulk, double cutoff) {
  std::vector<std::pair<std::string, std::vector<double>>> shells;
  const int range = 4;
  for (std::size_t i = 0; i < bulk.positions.size(); ++i) {
    std::vector<double> distances;
    for (std::size_t j = 0; j < bulk.positions.size(); ++j) {
      for (int a = -range; a <= range; ++a) {
        for (int b = -range; b <= range; ++b) {
          for (int c = -range; c <= range; ++c) {
            const Vector3 image = Cartesian(bulk.cell, Fractional(bulk.cell, bulk.positions[j]));
            Vector3 d{};
            for (int k = 0; k < 3; ++k) {
              d[k] = image[k] + a * bulk.cell.vectors[0][k] + b * bulk.cell.vectors[1][k] +
                     c * bulk.cell.vectors[2][k] - bulk.positions[i][k];
            }
            const double distance = std::sqrt(DotOf(d, d));
            if (distance > 1e-9 && distance <= cutoff) distances.push_back(distance);
          }
        }
      }
    }
    std::sort(distances.begin(), distances.end());
    shells.push_back({bulk.species[bulk.speciesOfAtom[i]], distances});
  }
  return shells;
}

inline bool SameDistances(const std::vector<double>& p, const std::vector<double>& q) {
  if (p.size() != q.size()) return false;
  for (std::size_t i = 0; i < p.size(); ++i) {
    if (std::abs(p[i] - q[i]) > 1e-6) return false;
  }
  return true;
}

// Checks every atom deeper than `cutoff` below the top and above the bottom: its
// distances up to `cutoff` (periodic in x and y) are those of a bulk atom of its
// species. Returns how many atoms were checked.
inline int CheckDeepNeighbours(const std::vector<WrittenAtom>& atoms, double cellA, double cellB,
                               const BulkCrystal& bulk, double cutoff) {
  const auto shells = BulkNeighbourShells(bulk, cutoff);
  double deepest = 0;
  for (const WrittenAtom& atom : atoms) deepest = std::max(deepest, atom.z);
  const int rangeA = static_cast<int>(cutoff / cellA) + 1,
            rangeB = static_cast<int>(cutoff / cellB) + 1;
  int checked = 0;
  for (const WrittenAtom& atom : atoms) {
    if (atom.z < cutoff || atom.z > deepest - cutoff) continue;
    std::vector<double> distances;
    for (const WrittenAtom& other : atoms) {
      for (int i = -rangeA; i <= rangeA; ++i) {
        for (int j = -rangeB; j <= rangeB; ++j) {
          const double dx = other.x + i * cellA - atom.x, dy = other.y + j * cellB - atom.y;
          const double dz = other.z - atom.z;
          const double distance = std::sqrt(dx * dx + dy * dy + dz * dz);
          if (distance > 1e-9 && distance <= cutoff) distances.push_back(distance);
        }
      }
    }
    std::sort(distances.begin(), distances.end());
    const bool found = std::any_of(shells.begin(), shells.end(), [&](const auto& shell) {
      return shell.first == atom.symbol && SameDistances(shell.second, distances);
    });
    EXPECT_TRUE(found) << atom.symbol << " at " << atom.x << ", " << atom.y << ", " << atom.z
                       << " has " << distances.size() << " neighbours within " << cutoff
                       << " Å that no bulk atom has";
    if (!found) return checked;
    ++checked;
  }
  return checked;
}

}  // namespace torix::test
