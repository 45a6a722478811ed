#include "engine/crystal/plane_stack.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <tuple>

#include "engine/crystal/lattice_centering.h"
#include "engine/crystal/number_text.h"
#include "engine/crystal/slab_errors.h"
#include "engine/crystal/vector_math.h"

namespace torix {

namespace {

// A primitive atom placed in the stack: the ideal frame's position and what the
// rectangle and the normal make of it.
struct PlacedAtom {
  int species = 0;
  Vector3 r{};
  double a = 0, b = 0, height = 0;
};

// The in-plane lattice vectors inside the rectangle, as rectangle fractions in [0, 1):
// (s, t) in the basis u, v is alpha a + beta b with (alpha, beta) = (s, t) M^-1, M the
// rows aInPlane, bInPlane; exact in integers over det M.
std::vector<std::array<double, 2>> LatticePointsInRectangle(const SurfaceRectangle& rectangle) {
  const auto [as, at] = rectangle.aInPlane;
  const auto [bs, bt] = rectangle.bInPlane;
  std::int64_t det = as * bt - at * bs;
  const std::int64_t sign = det < 0 ? -1 : 1;
  det *= sign;
  const std::int64_t lowS = std::min({std::int64_t{0}, as, bs, as + bs});
  const std::int64_t highS = std::max({std::int64_t{0}, as, bs, as + bs});
  const std::int64_t lowT = std::min({std::int64_t{0}, at, bt, at + bt});
  const std::int64_t highT = std::max({std::int64_t{0}, at, bt, at + bt});
  std::vector<std::array<double, 2>> points;
  for (std::int64_t s = lowS; s <= highS; ++s) {
    for (std::int64_t t = lowT; t <= highT; ++t) {
      const std::int64_t alpha = sign * (s * bt - t * bs);
      const std::int64_t beta = sign * (as * t - at * s);
      if (alpha < 0 || alpha >= det || beta < 0 || beta >= det) continue;
      points.push_back({static_cast<double>(alpha) / static_cast<double>(det),
                        static_cast<double>(beta) / static_cast<double>(det)});
    }
  }
  return points;
}

// A bond seen from its lower atom: the atom and how far the bond rises along the normal.
struct RisingBond {
  std::size_t atom = 0;
  double rise = 0;
};

// Every bond once, from its lower end. The nearest-neighbour distance of an atom is at
// most the shortest lattice vector, so every bond is shorter than kBondLengthFactor
// times the shortest primitive basis vector, and lattice translations up to that reach
// suffice.
std::vector<RisingBond> RisingBonds(const CrystalSymmetry& symmetry,
                                    const std::vector<PlacedAtom>& atoms, const Vector3& normal) {
  const std::array<IntVector3, 3> basisSixths = PrimitiveBasisInSixths(symmetry.centering);
  Cell primitive;
  for (int k = 0; k < 3; ++k)
    primitive.vectors[k] = CartesianOfSixths(symmetry.idealVectors, basisSixths[k]);
  const double volume = std::abs(Volume(primitive));
  double shortest = std::numeric_limits<double>::infinity();
  for (const Vector3& vector : primitive.vectors) shortest = std::min(shortest, Length(vector));
  const double reach = kBondLengthFactor * shortest;
  std::array<int, 3> most{};
  for (int k = 0; k < 3; ++k) {
    const double reciprocal =
        Length(Cross(primitive.vectors[(k + 1) % 3], primitive.vectors[(k + 2) % 3])) / volume;
    most[k] = static_cast<int>(std::ceil(reach * reciprocal)) + 1;
  }
  // Each atom wrapped into the primitive cell, so that differences stay within one cell.
  const FractionalMap toFractional(primitive);
  std::vector<Vector3> wrapped(atoms.size());
  for (std::size_t i = 0; i < atoms.size(); ++i) {
    Vector3 f = toFractional(atoms[i].r);
    for (double& x : f) x -= std::floor(x);
    wrapped[i] = Cartesian(primitive, f);
  }

  struct Neighbour {
    std::size_t i, j;
    double distance, rise;
  };
  std::vector<Neighbour> near;
  std::vector<double> nearest(atoms.size(), std::numeric_limits<double>::infinity());
  for (std::size_t i = 0; i < atoms.size(); ++i) {
    for (std::size_t j = 0; j < atoms.size(); ++j) {
      const Vector3 base = Difference(wrapped[j], wrapped[i]);
      for (int n0 = -most[0]; n0 <= most[0]; ++n0) {
        for (int n1 = -most[1]; n1 <= most[1]; ++n1) {
          for (int n2 = -most[2]; n2 <= most[2]; ++n2) {
            if (i == j && n0 == 0 && n1 == 0 && n2 == 0) continue;
            Vector3 d = base;
            d = Sum(d, Scaled(primitive.vectors[0], n0));
            d = Sum(d, Scaled(primitive.vectors[1], n1));
            d = Sum(d, Scaled(primitive.vectors[2], n2));
            const double distance = Length(d);
            if (distance > reach) continue;
            nearest[i] = std::min(nearest[i], distance);
            near.push_back({i, j, distance, Dot(d, normal)});
          }
        }
      }
    }
  }
  std::vector<RisingBond> bonds;
  for (const Neighbour& pair : near) {
    const double bondLength = kBondLengthFactor * std::max(nearest[pair.i], nearest[pair.j]);
    if (pair.distance <= bondLength && pair.rise > 0) bonds.push_back({pair.i, pair.rise});
  }
  return bonds;
}

// Bonds per lattice cell that cross the height `cut`: a bond from an atom at height h
// rising by r crosses it once for every period m with h + m d < cut < h + m d + r.
std::int64_t BondsCrossing(const std::vector<RisingBond>& bonds,
                           const std::vector<PlacedAtom>& atoms, double period, double cut) {
  std::int64_t count = 0;
  for (const RisingBond& bond : bonds) {
    const double above = (cut - atoms[bond.atom].height) / period;
    const double below = (cut - atoms[bond.atom].height - bond.rise) / period;
    count += static_cast<std::int64_t>(std::ceil(above) - std::floor(below) - 1);
  }
  return count;
}

// The least m for which m stacking vectors come back to the in-plane lattice: m times
// the stacking vector's in-plane part, in the basis u, v, is whole.
std::int64_t RegistryPeriods(const std::array<Vector3, 3>& ideal, const SurfaceLattice& lattice) {
  const Vector3 u = CartesianOfSixths(ideal, lattice.inPlane[0]);
  const Vector3 v = CartesianOfSixths(ideal, lattice.inPlane[1]);
  const Vector3 s = CartesianOfSixths(ideal, lattice.stacking);
  const double uu = Dot(u, u), uv = Dot(u, v), vv = Dot(v, v), su = Dot(s, u), sv = Dot(s, v);
  const double det = uu * vv - uv * uv;
  const double alongU = (su * vv - sv * uv) / det, alongV = (sv * uu - su * uv) / det;
  auto whole = [](double x) { return std::abs(x - std::round(x)) < 1e-6; };
  for (std::int64_t m = 1; m <= kMostRegistryPeriods; ++m) {
    const auto periods = static_cast<double>(m);
    if (whole(periods * alongU) && whole(periods * alongV)) return m;
  }
  return 0;
}

// A period as seen from one top atom: per plane, its atoms' species names, wrapped
// fractions and depths, rounded to 1e-6 and sorted.
struct SignatureAtom {
  std::size_t plane;
  std::string species;
  long long a, b, depth;
  auto operator<=>(const SignatureAtom&) const = default;
};
using Signature = std::vector<SignatureAtom>;

// A map of the rectangle onto itself that keeps the normal, acting on rectangle
// fractions: (a, b) -> (m[0] a + m[1] b, m[2] a + m[3] b).
using PlaneMap = std::array<int, 4>;
inline constexpr PlaneMap kIdentity{1, 0, 0, 1};

// The rectangle's own symmetries (2mm; 4mm for a square): a plane the crystal's symmetry
// maps onto another top maps the slab's period by one of them.
std::vector<PlaneMap> RectangleMaps(bool square) {
  std::vector<PlaneMap> maps{kIdentity, {-1, 0, 0, -1}, {-1, 0, 0, 1}, {1, 0, 0, -1}};
  if (square) {
    for (const PlaneMap& m :
         std::vector<PlaneMap>{{0, 1, 1, 0}, {0, -1, -1, 0}, {0, 1, -1, 0}, {0, -1, 1, 0}}) {
      maps.push_back(m);
    }
  }
  return maps;
}

Signature SignatureFrom(const std::vector<std::vector<PatternAtom>>& period,
                        const std::vector<std::string>& species, const PatternAtom& origin,
                        double highest, const PlaneMap& map = kIdentity) {
  Signature signature;
  for (std::size_t p = 0; p < period.size(); ++p) {
    for (const PatternAtom& atom : period[p]) {
      const double a = atom.a - origin.a, b = atom.b - origin.b;
      signature.push_back({p, species[atom.species],
                           std::llround(WrapFraction(map[0] * a + map[1] * b) * 1e6),
                           std::llround(WrapFraction(map[2] * a + map[3] * b) * 1e6),
                           std::llround((highest - atom.height) * 1e6)});
    }
  }
  std::sort(signature.begin(), signature.end());
  return signature;
}

double Highest(const std::vector<PatternAtom>& plane) {
  double highest = plane.front().height;
  for (const PatternAtom& atom : plane) highest = std::max(highest, atom.height);
  return highest;
}

// The origin ChooseOrigin picks, with its signature.
std::pair<SlabOrigin, Signature> BestOrigin(const std::vector<std::vector<PatternAtom>>& period,
                                            const std::vector<std::string>& species) {
  const std::vector<PatternAtom>& top = period.front();
  const double highest = Highest(top);
  std::pair<SlabOrigin, Signature> best;
  bool found = false;
  for (const PatternAtom& atom : top) {
    Signature signature = SignatureFrom(period, species, atom, highest);
    if (!found || signature < best.second) {
      found = true;
      best = {{atom.a, atom.b, highest}, std::move(signature)};
    }
  }
  return best;
}

// Two periods of planes from `top` down: the second tells where the stacking vector
// puts the next period, so that slabs alike in two periods are alike all the way down.
std::vector<std::vector<PatternAtom>> TwoPeriodsFrom(const PlaneStack& stack, std::size_t top) {
  std::vector<std::vector<PatternAtom>> planes = PeriodFrom(stack, top);
  const std::size_t q = planes.size();
  for (std::size_t p = 0; p < q; ++p) {
    std::vector<PatternAtom> atoms = planes[p];
    for (PatternAtom& atom : atoms) {
      atom.a -= stack.shiftA;
      atom.b -= stack.shiftB;
      atom.height -= stack.period;
    }
    planes.push_back(std::move(atoms));
  }
  return planes;
}

// Whether the slab whose period is `other` is the one whose period seen from its best
// origin is `signature`, moved and turned in the plane.
bool SameSlab(const Signature& signature, const std::vector<std::vector<PatternAtom>>& other,
              const std::vector<std::string>& species, bool square) {
  const double highest = Highest(other.front());
  for (const PlaneMap& map : RectangleMaps(square)) {
    for (const PatternAtom& origin : other.front()) {
      if (SignatureFrom(other, species, origin, highest, map) == signature) return true;
    }
  }
  return false;
}

}  // namespace

std::vector<std::vector<PatternAtom>> PeriodFrom(const PlaneStack& stack, std::size_t top) {
  const std::size_t q = stack.planes.size();
  std::vector<std::vector<PatternAtom>> period;
  for (std::size_t k = 0; k < q; ++k) {
    const std::size_t index = (top + k) % q;
    std::vector<PatternAtom> atoms = stack.planes[index].atoms;
    if (index < top) {
      for (PatternAtom& atom : atoms) {
        atom.a -= stack.shiftA;
        atom.b -= stack.shiftB;
        atom.height -= stack.period;
      }
    }
    period.push_back(std::move(atoms));
  }
  return period;
}

SlabOrigin ChooseOrigin(const PlaneStack& stack, std::size_t top,
                        const std::vector<std::string>& species) {
  return BestOrigin(TwoPeriodsFrom(stack, top), species).first;
}

std::string CompositionText(const std::vector<PatternAtom>& atoms,
                            const std::vector<std::string>& species) {
  std::vector<std::int64_t> counts(species.size(), 0);
  for (const PatternAtom& atom : atoms) ++counts[atom.species];
  std::string text;
  for (std::size_t s = 0; s < species.size(); ++s) {
    if (counts[s] == 0) continue;
    text += species[s];
    if (counts[s] > 1) text += std::to_string(counts[s]);
  }
  return text;
}

PlaneStack BuildPlaneStack(const CrystalSymmetry& symmetry, const std::vector<std::string>& species,
                           const SurfaceLattice& lattice, const SurfaceRectangle& rectangle,
                           double planeTolerance) {
  const std::array<Vector3, 3>& ideal = symmetry.idealVectors;
  const Vector3 sideA = CartesianOfSixths(ideal, rectangle.a);
  const Vector3 sideB = CartesianOfSixths(ideal, rectangle.b);
  const Vector3 stacking = CartesianOfSixths(ideal, lattice.stacking);
  const double aa = Dot(sideA, sideA), bb = Dot(sideB, sideB);

  PlaneStack stack;
  stack.period = lattice.period;
  stack.shiftA = Dot(stacking, sideA) / aa;
  stack.shiftB = Dot(stacking, sideB) / bb;
  stack.registryPeriods = RegistryPeriods(ideal, lattice);
  const double d = lattice.period;

  // Every primitive atom, moved by whole stacking vectors into one period [0, d).
  std::vector<PlacedAtom> atoms;
  for (const PrimitiveAtom& primitive : symmetry.primitiveAtoms) {
    PlacedAtom atom;
    atom.species = primitive.species;
    for (int axis = 0; axis < 3; ++axis) {
      atom.r = Sum(atom.r, Scaled(ideal[axis], primitive.conventional[axis]));
    }
    const double height = Dot(atom.r, lattice.normal);
    const double periods = -std::floor(height / d);
    atom.r = Sum(atom.r, Scaled(stacking, periods));
    atom.a = Dot(atom.r, sideA) / aa;
    atom.b = Dot(atom.r, sideB) / bb;
    atom.height = Dot(atom.r, lattice.normal);
    atoms.push_back(atom);
  }
  std::sort(atoms.begin(), atoms.end(),
            [](const PlacedAtom& p, const PlacedAtom& q) { return p.height < q.height; });

  // The period starts above its largest gap (the one across the boundary counts too),
  // so that no plane is split by the boundary.
  const std::size_t n = atoms.size();
  std::size_t start = 0;
  double largestGap = atoms.front().height + d - atoms.back().height;
  for (std::size_t i = 0; i + 1 < n; ++i) {
    const double gap = atoms[i + 1].height - atoms[i].height;
    if (gap > largestGap) {
      largestGap = gap;
      start = i + 1;
    }
  }
  if (largestGap < planeTolerance) {
    throw SlabNotPossible(
        "no gap between the atoms' heights along the normal reaches the "
        "plane tolerance of " +
        ShortestText(planeTolerance) + " Å");
  }
  for (std::size_t i = 0; i < start; ++i) {
    atoms[i].r = Sum(atoms[i].r, stacking);
    atoms[i].a += stack.shiftA;
    atoms[i].b += stack.shiftB;
    atoms[i].height += d;
  }
  std::rotate(atoms.begin(), atoms.begin() + static_cast<std::ptrdiff_t>(start), atoms.end());

  // Planes from the highest down; each primitive atom once per lattice point of the
  // rectangle.
  const std::vector<std::array<double, 2>> points = LatticePointsInRectangle(rectangle);
  for (std::size_t i = n; i-- > 0;) {
    if (stack.planes.empty() || stack.planes.back().bottom - atoms[i].height >= planeTolerance) {
      StackPlane plane;
      plane.top = atoms[i].height;
      stack.planes.push_back(plane);
    }
    StackPlane& plane = stack.planes.back();
    plane.bottom = atoms[i].height;
    for (const auto& point : points) {
      plane.atoms.push_back(
          {atoms[i].species, atoms[i].a + point[0], atoms[i].b + point[1], atoms[i].height});
    }
  }
  for (StackPlane& plane : stack.planes) {
    double sum = 0;
    for (const PatternAtom& atom : plane.atoms) sum += atom.height;
    plane.meanHeight = sum / static_cast<double>(plane.atoms.size());
    plane.composition = CompositionText(plane.atoms, species);
  }

  // Bonds broken by the cut above each plane, and the default top.
  const std::size_t q = stack.planes.size();
  if (q > 1) {
    const std::vector<RisingBond> bonds = RisingBonds(symmetry, atoms, lattice.normal);
    for (std::size_t p = 0; p < q; ++p) {
      const double above = p == 0 ? stack.planes[q - 1].bottom + d : stack.planes[p - 1].bottom;
      const double cut = (above + stack.planes[p].top) / 2;
      stack.planes[p].bondsCutAbove = BondsCrossing(bonds, atoms, d, cut) * rectangle.latticeCells;
    }
    auto key = [&](std::size_t p) {
      const StackPlane& plane = stack.planes[p];
      return std::make_tuple(plane.bondsCutAbove, -static_cast<std::int64_t>(plane.atoms.size()),
                             std::cref(plane.composition));
    };
    std::vector<std::size_t> best{0};
    for (std::size_t p = 1; p < q; ++p) {
      if (key(p) < key(best.front()))
        best = {p};
      else if (key(p) == key(best.front()))
        best.push_back(p);
    }
    stack.defaultTop = best.front();
    if (best.size() > 1) {
      Signature first = BestOrigin(TwoPeriodsFrom(stack, best.front()), species).second;
      for (std::size_t k = 1; k < best.size(); ++k) {
        Signature signature = BestOrigin(TwoPeriodsFrom(stack, best[k]), species).second;
        if (signature < first) {
          first = std::move(signature);
          stack.defaultTop = best[k];
        }
      }
    }
  }
  // The distinct tops: a plane whose slab is an earlier top's, moved and turned in the
  // plane, is left out.
  const bool square = std::abs(rectangle.lengthA - rectangle.lengthB) <= 1e-9 * rectangle.lengthB;
  std::vector<Signature> kept;
  for (std::size_t k = 0; k < q; ++k) {
    const std::size_t top = (stack.defaultTop + k) % q;
    const std::vector<std::vector<PatternAtom>> period = TwoPeriodsFrom(stack, top);
    const bool seen = std::any_of(kept.begin(), kept.end(), [&](const Signature& signature) {
      return SameSlab(signature, period, species, square);
    });
    if (seen) continue;
    kept.push_back(BestOrigin(period, species).second);
    stack.terminationTops.push_back(top);
  }
  return stack;
}

}  // namespace torix
