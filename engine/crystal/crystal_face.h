// One face of a bulk crystal, worked out once: spglib's analysis, the in-plane lattice
// and stacking vector, the smallest rectangular cell, and the planes of one period
// with their terminations. A SlabPlan is cut from it; --terminations lists it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/crystal/bulk_crystal.h"
#include "engine/crystal/crystal_symmetry.h"
#include "engine/crystal/plane_stack.h"
#include "engine/crystal/slab_request.h"
#include "engine/crystal/surface_lattice.h"
#include "engine/crystal/surface_rectangle.h"

namespace torix {

// A plane of the period as the top of a slab.
struct Termination {
  int number = 1;             // K of --termination: 1 is the default top
  std::string composition;    // per rectangular cell, "Ti2O2"
  std::int64_t atoms = 0;     // per rectangular cell
  double atomsPerArea = 0;    // atoms per Å²
  double spacingBelow = 0;    // Å from this plane to the next one down
  std::int64_t bondsCut = 0;  // per rectangular cell, by the cut that makes it the top
};

class CrystalFace {
 public:
  // Uses the request's face and tolerances. Raises SurfaceOptionError for a request
  // CheckSlabRequest refuses, and SlabNotPossible: no bulk crystal,
  // spglib cannot analyse it, four indices for a crystal without hexagonal axes, no
  // rectangular cell within kMostCellSide, no separate planes.
  CrystalFace(const BulkCrystal& bulk, const SlabRequest& request);

  const std::string& Name() const { return name_; }
  const MillerIndices& Face() const { return face_; }
  const std::vector<std::string>& Species() const { return species_; }
  const CrystalSymmetry& Symmetry() const { return symmetry_; }
  const SurfaceLattice& Lattice() const { return lattice_; }
  const SurfaceRectangle& Rectangle() const { return rectangle_; }
  const PlaneStack& Stack() const { return stack_; }

  // The distinct tops of one period (PlaneStack::terminationTops), from the default
  // down: the K-th is what --termination K puts on top.
  std::vector<Termination> Terminations() const;

 private:
  std::string name_;
  MillerIndices face_;
  std::vector<std::string> species_;
  CrystalSymmetry symmetry_;
  SurfaceLattice lattice_;
  SurfaceRectangle rectangle_;
  PlaneStack stack_;
};

// "Fm-3m (225)".
std::string SpaceGroupText(const CrystalSymmetry& symmetry);

}  // namespace torix
