// The planes of one period of a crystal along a face's normal, for one rectangular
// cell of the face: which atoms each plane holds and where, how far apart the planes
// are, how many bonds a cut above each plane breaks, and which plane makes the default
// top.
//
// A plane is a set of atoms whose heights differ by less than the plane tolerance,
// clustered transitively, also across the period's boundary. Bonds are the pairs of
// atoms closer than kBondLengthFactor times the nearest-neighbour distance of either
// atom. The default top is the plane under the cut that breaks the fewest bonds (per
// cell: every cut has the same area); ties go to the densest plane, then to the first
// composition in alphabetical order, then to the plane whose planes, seen from its top
// atom, come first in a fixed order (ChooseOrigin), so that planes the symmetry relates
// (GaN's two Ga planes, related by the screw axis) give one slab whatever origin or
// cell the file has. That is
// the bulk termination a surface scientist starts from: GaN (0001) cut through the
// bonds along c gives Ga on top, (000-1) N; rutile (110) gets its bridging oxygen rows
// on top (two bonds broken per cell against three for the other cuts); SrTiO3 (001),
// whose two cuts break as many bonds, gets the denser TiO2 plane.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/crystal/crystal_symmetry.h"
#include "engine/crystal/surface_lattice.h"
#include "engine/crystal/surface_rectangle.h"

namespace torix {

inline constexpr double kPlaneTolerance = 0.05;  // Å

// A fraction wrapped into [0, 1); within 1e-9 of 1 is a rounding of 0 and becomes 0,
// so that an atom on the cell's edge is written at 0, not at the edge's length.
inline double WrapFraction(double fraction) {
  const double wrapped = fraction - std::floor(fraction);
  return wrapped >= 1 - 1e-9 ? 0.0 : wrapped;
}
inline constexpr double kBondLengthFactor = 1.2;  // over the nearest-neighbour distance

// An atom of a plane's pattern in one rectangle: its in-plane position as fractions of
// the rectangle's sides (not wrapped) and its height along the normal (Å).
struct PatternAtom {
  int species = 0;
  double a = 0, b = 0;
  double height = 0;
};

struct StackPlane {
  std::vector<PatternAtom> atoms;  // those of one rectangle
  double top = 0, bottom = 0;      // the highest and lowest atom's height
  double meanHeight = 0;
  std::int64_t bondsCutAbove = 0;  // per rectangle, by a cut just above the plane
  std::string composition;         // per rectangle, "Ti2O2"
};

struct PlaneStack {
  // One period, highest plane first, all heights within one period.
  std::vector<StackPlane> planes;
  std::size_t defaultTop = 0;  // index into planes
  // The distinct tops, from the default down (the K-th is --termination K): a plane
  // whose slab is an earlier top's slab moved, turned or mirrored in the plane (by a
  // symmetry of the rectangle) is the same termination and is left out (hcp's A and B
  // planes, GaN's two Ga planes, related by the screw axis along c).
  std::vector<std::size_t> terminationTops;
  double period = 0;  // Å
  // What the stacking vector adds to an atom's rectangle fractions and height: one
  // period down is (-shiftA, -shiftB, -period).
  double shiftA = 0, shiftB = 0;
  // Stacking periods until the planes come back to the same in-plane registry (3 for
  // the ABC of fcc (111), 2 for the AB of hcp (0001)); 0 where they do not within
  // kMostRegistryPeriods (a face whose normal is no lattice direction).
  std::int64_t registryPeriods = 0;
};

inline constexpr std::int64_t kMostRegistryPeriods = 10000;

// Raises SlabNotPossible when the atoms form no separate planes along the normal (every
// gap between heights below the tolerance).
PlaneStack BuildPlaneStack(const CrystalSymmetry& symmetry, const std::vector<std::string>& species,
                           const SurfaceLattice& lattice, const SurfaceRectangle& rectangle,
                           double planeTolerance);

// One period of planes from plane `top` of the stack down: the planes above it in the
// stack's period are moved one period down, below the others.
std::vector<std::vector<PatternAtom>> PeriodFrom(const PlaneStack& stack, std::size_t top);

// Where a slab with plane `top` of the stack on top is anchored: the height of the top
// plane's highest atom (z = 0) and the rectangle fractions of the top atom placed at
// x = y = 0. That atom is the one from which two periods of planes, written relative to
// it (species names, wrapped fractions and depths, rounded to 1e-6), come first in
// lexicographic order: atoms the symmetry relates give the same slab, so the choice
// does not depend on the file's origin.
struct SlabOrigin {
  double a = 0, b = 0;
  double height = 0;
};
SlabOrigin ChooseOrigin(const PlaneStack& stack, std::size_t top,
                        const std::vector<std::string>& species);

// "Ti2O2": the count of each species (in the order of `species`), 1 left out.
std::string CompositionText(const std::vector<PatternAtom>& atoms,
                            const std::vector<std::string>& species);

}  // namespace torix
