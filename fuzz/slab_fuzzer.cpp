// Fuzzes the slab builder with small bulk crystals made from the bytes: a lattice (cubic
// P, F or I, tetragonal, orthorhombic, hexagonal, monoclinic, triclinic; sides 2-8 Å),
// up to six atoms of three species on a grid of 24ths (so that symmetric crystals come
// often), the face's indices (-4..4, three or four), the depth, repeats, termination
// and plane tolerance. A request or crystal that cannot give a slab must say so with
// SurfaceOptionError or SlabNotPossible; any other exception is a failure. Every slab
// made must hold what it announced: the atom count, x and y inside the cell, z from 0
// to the deepest z announced, whole planes repeating with the period's plane counts,
// and, in slabs small enough to check, deep atoms with the neighbour distances of a
// bulk atom.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/crystal/slab.h"
#include "engine/crystal/slab_errors.h"
#include "fuzz/fuzz_support.h"

namespace {

using namespace torix;

// The bytes, read in turn; zeros once they run out.
class Bytes {
 public:
  Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  int Next() { return at_ < size_ ? data_[at_++] : 0; }
  double Between(double low, double high) { return low + (high - low) * Next() / 255.0; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

BulkCrystal MakeCrystal(Bytes& bytes) {
  const int kind = bytes.Next() % 8;
  double a = bytes.Between(2, 8), b = bytes.Between(2, 8), c = bytes.Between(2, 8);
  double alpha = bytes.Between(60, 120), beta = bytes.Between(60, 120),
         gamma = bytes.Between(60, 120);
  std::vector<Vector3> centring{{0, 0, 0}};
  switch (kind) {
    case 0:
    case 1:
    case 2:
      b = c = a;
      alpha = beta = gamma = 90;
      break;
    case 3:
      b = a;
      alpha = beta = gamma = 90;
      break;
    case 4: alpha = beta = gamma = 90; break;
    case 5:
      b = a;
      alpha = beta = 90;
      gamma = 120;
      break;
    case 6: alpha = gamma = 90; break;
    default: break;
  }
  if (kind == 1) centring = {{0, 0, 0}, {0, 0.5, 0.5}, {0.5, 0, 0.5}, {0.5, 0.5, 0}};
  if (kind == 2) centring = {{0, 0, 0}, {0.5, 0.5, 0.5}};

  BulkCrystal bulk;
  bulk.name = "'fuzz'";
  const CellParameters parameters{a, b, c, alpha, beta, gamma};
  if (!CellProblem(parameters).empty()) {
    bulk.cell.periodic = {true, true, true};  // a flat cell, refused as one
    bulk.species = {"A"};
    bulk.speciesOfAtom = {0};
    bulk.positions = {{0, 0, 0}};
    return bulk;
  }
  bulk.cell = CellFromParameters(parameters);
  bulk.species = {"A", "B", "C"};
  const int atoms = 1 + bytes.Next() % 6;
  for (int atom = 0; atom < atoms; ++atom) {
    const int species = bytes.Next() % 3;
    const Vector3 f{(bytes.Next() % 24) / 24.0, (bytes.Next() % 24) / 24.0,
                    (bytes.Next() % 24) / 24.0};
    for (const Vector3& t : centring) {
      Vector3 g{f[0] + t[0], f[1] + t[1], f[2] + t[2]};
      for (double& x : g) x -= std::floor(x);
      bulk.speciesOfAtom.push_back(species);
      bulk.positions.push_back(Cartesian(bulk.cell, g));
    }
  }
  return bulk;
}

SlabRequest MakeRequest(Bytes& bytes) {
  SlabRequest request;
  const bool bravais = bytes.Next() % 2 == 1;
  const int h = bytes.Next() % 9 - 4, k = bytes.Next() % 9 - 4, l = bytes.Next() % 9 - 4;
  std::string face = std::to_string(h) + "," + std::to_string(k) + ",";
  if (bravais) face += std::to_string(-(h + k)) + ",";
  face += std::to_string(l);
  request.face = ParseMillerIndices(face);  // SurfaceOptionError for all zeros
  switch (bytes.Next() % 3) {
    case 1: request.layers = 1 + bytes.Next() % 8; break;
    case 2: request.depth = (bytes.Next() % 64) / 4.0; break;
    default: break;
  }
  request.repeatX = 1 + bytes.Next() % 3;
  request.repeatY = 1 + bytes.Next() % 3;
  request.termination = 1 + bytes.Next() % 4;
  if (bytes.Next() % 4 == 0) request.planeTolerance = 0.01 + (bytes.Next() % 50) / 100.0;
  return request;
}

struct Atom {
  int species;
  double x, y, z;
};

double Distance(double dx, double dy, double dz) { return std::sqrt(dx * dx + dy * dy + dz * dz); }

// The distances below `cutoff` from each bulk atom, with its periodic images.
std::vector<std::pair<int, std::vector<double>>> BulkShells(const BulkCrystal& bulk,
                                                            double cutoff) {
  const double volume = std::abs(Volume(bulk.cell));
  std::array<int, 3> range{};
  for (int k = 0; k < 3; ++k) {
    const Vector3& p = bulk.cell.vectors[(k + 1) % 3];
    const Vector3& q = bulk.cell.vectors[(k + 2) % 3];
    const double area =
        Distance(p[1] * q[2] - p[2] * q[1], p[2] * q[0] - p[0] * q[2], p[0] * q[1] - p[1] * q[0]);
    range[k] = static_cast<int>(std::ceil(cutoff * area / volume)) + 1;
  }
  std::vector<std::pair<int, std::vector<double>>> shells;
  for (std::size_t i = 0; i < bulk.positions.size(); ++i) {
    std::vector<double> distances;
    for (std::size_t j = 0; j < bulk.positions.size(); ++j) {
      for (int n0 = -range[0]; n0 <= range[0]; ++n0) {
        for (int n1 = -range[1]; n1 <= range[1]; ++n1) {
          for (int n2 = -range[2]; n2 <= range[2]; ++n2) {
            double d[3];
            for (int k = 0; k < 3; ++k) {
              d[k] = bulk.positions[j][k] - bulk.positions[i][k] + n0 * bulk.cell.vectors[0][k] +
                     n1 * bulk.cell.vectors[1][k] + n2 * bulk.cell.vectors[2][k];
            }
            const double distance = Distance(d[0], d[1], d[2]);
            if (distance > 1e-9 && distance < cutoff) distances.push_back(distance);
          }
        }
      }
    }
    std::sort(distances.begin(), distances.end());
    shells.push_back({bulk.speciesOfAtom[i], distances});
  }
  return shells;
}

// A cutoff in a gap of the bulk's distances: above 1.3 times the shortest, with no
// distance within 0.01 Å of it (so that the idealized cell's rounding cannot move a
// distance across it).
double GapCutoff(const BulkCrystal& bulk) {
  const auto all = BulkShells(bulk, 9);
  std::vector<double> distances;
  for (const auto& shell : all)
    distances.insert(distances.end(), shell.second.begin(), shell.second.end());
  std::sort(distances.begin(), distances.end());
  if (distances.empty()) return 0;
  const double start = 1.3 * distances.front();
  for (std::size_t i = 0; i + 1 < distances.size(); ++i) {
    if (distances[i] >= start && distances[i + 1] - distances[i] > 0.02) {
      return (distances[i] + distances[i + 1]) / 2;
    }
  }
  return 0;
}

void CheckDeepNeighbours(const std::vector<Atom>& atoms, const SlabPlan& plan,
                         const BulkCrystal& bulk) {
  const double cutoff = GapCutoff(bulk);
  if (cutoff <= 0) return;
  const auto shells = BulkShells(bulk, cutoff);
  const double a = plan.CellA(), b = plan.CellB();
  const int rangeA = static_cast<int>(cutoff / a) + 1, rangeB = static_cast<int>(cutoff / b) + 1;
  for (const Atom& atom : atoms) {
    if (atom.z < cutoff || atom.z > plan.DeepestZ() - cutoff) continue;
    std::vector<double> distances;
    for (const Atom& other : atoms) {
      for (int i = -rangeA; i <= rangeA; ++i) {
        for (int j = -rangeB; j <= rangeB; ++j) {
          const double distance =
              Distance(other.x + i * a - atom.x, other.y + j * b - atom.y, other.z - atom.z);
          if (distance > 1e-9 && distance < cutoff) distances.push_back(distance);
        }
      }
    }
    std::sort(distances.begin(), distances.end());
    const bool found = std::any_of(shells.begin(), shells.end(), [&](const auto& shell) {
      if (shell.first != atom.species || shell.second.size() != distances.size()) return false;
      for (std::size_t k = 0; k < distances.size(); ++k) {
        if (std::abs(shell.second[k] - distances[k]) > 5e-3) return false;
      }
      return true;
    });
    FUZZ_CHECK(found, "a deep atom has neighbours no bulk atom has (" +
                          std::to_string(distances.size()) + " within " + std::to_string(cutoff) +
                          " Å)");
  }
}

void CheckSlab(const CrystalFace& face, const SlabPlan& plan, const SlabRequest& request,
               const BulkCrystal& bulk) {
  std::vector<Atom> atoms;
  atoms.reserve(static_cast<std::size_t>(plan.AtomCount()));
  plan.Generate([&](std::string_view symbol, double x, double y, double z) {
    const auto species =
        std::find(bulk.species.begin(), bulk.species.end(), symbol) - bulk.species.begin();
    atoms.push_back({static_cast<int>(species), x, y, z});
  });
  FUZZ_CHECK(static_cast<std::int64_t>(atoms.size()) == plan.AtomCount(),
             "atoms written against announced");
  double shallowest = 1e300, deepest = -1e300;
  for (const Atom& atom : atoms) {
    FUZZ_CHECK(atom.x >= 0 && atom.x < plan.CellA(),
               "x outside the cell: " + std::to_string(atom.x));
    FUZZ_CHECK(atom.y >= 0 && atom.y < plan.CellB(),
               "y outside the cell: " + std::to_string(atom.y));
    shallowest = std::min(shallowest, atom.z);
    deepest = std::max(deepest, atom.z);
  }
  FUZZ_CHECK(shallowest == 0, "the top is not at z = 0: " + std::to_string(shallowest));
  FUZZ_CHECK(deepest == plan.DeepestZ(), "deepest z against announced");

  // Whole planes: clusters of z, as many as announced, with the period's atom counts.
  std::vector<double> zs;
  for (const Atom& atom : atoms) zs.push_back(atom.z);
  std::sort(zs.begin(), zs.end());
  std::vector<std::int64_t> counts;
  bool borderline = false;  // a gap that rounding may put either side of the tolerance
  for (std::size_t i = 0; i < zs.size(); ++i) {
    if (i > 0 && std::abs((zs[i] - zs[i - 1]) - request.planeTolerance) < 1e-9) borderline = true;
    if (i == 0 || zs[i] - zs[i - 1] >= request.planeTolerance) {
      counts.push_back(0);
      // --depth takes the planes whose top lies no deeper than it.
      FUZZ_CHECK(!request.depth || zs[i] <= *request.depth, "a plane below --depth");
    }
    ++counts.back();
  }
  if (!borderline) {
    FUZZ_CHECK(static_cast<std::int64_t>(counts.size()) == plan.PlaneCount(),
               "planes against announced");
    const PlaneStack& stack = face.Stack();
    const std::size_t q = stack.planes.size();
    const std::size_t top =
        stack.terminationTops[static_cast<std::size_t>(request.termination) - 1];
    const std::int64_t cells = static_cast<std::int64_t>(request.repeatX) * request.repeatY;
    for (std::size_t p = 0; p < counts.size(); ++p) {
      const auto atoms = static_cast<std::int64_t>(stack.planes[(top + p) % q].atoms.size());
      FUZZ_CHECK(counts[p] == atoms * cells, "plane " + std::to_string(p) + " is not whole");
    }
  }
  if (atoms.size() <= 150 && bulk.positions.size() <= 12) CheckDeepNeighbours(atoms, plan, bulk);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Bytes bytes(data, size);
  const BulkCrystal bulk = MakeCrystal(bytes);
  try {
    const SlabRequest request = MakeRequest(bytes);
    const CrystalFace face(bulk, request);
    const SlabPlan plan(face, request);
    if (plan.AtomCount() <= 20000) CheckSlab(face, plan, request, bulk);
  } catch (const SurfaceOptionError&) {
  } catch (const SlabNotPossible&) {
  }
  return 0;
}
