// A slab cut from a crystal face, ready to be written: its cell, its atom count and
// depth known before the first atom, and its atoms generated plane by plane from the
// top (z = 0) down, each plane shifted by the stacking vector as the crystal stacks it,
// x and y wrapped into the rectangular cell. Only one period's planes of one
// rectangle are held, so memory does not grow with the layers or the repeats.
//
// The frame: x along the rectangle's side a, y along b, z the depth below the top
// plane's highest atom (along the inward normal); x, y, z are right-handed.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/model/atom_sink.h"
#include "engine/model/cell.h"
#include "engine/crystal/crystal_face.h"
#include "engine/crystal/slab_request.h"

namespace torix {

class SlabPlan {
 public:
  // The slab the request asks of `face` (whose request it must share). Raises
  // SlabNotPossible for a termination past the face's count and for a slab of more
  // than 2,147,483,647 atoms.
  SlabPlan(const CrystalFace& face, const SlabRequest& request);

  double CellA() const { return lengthA_ * repeatX_; }  // Å, along x, the repeats included
  double CellB() const { return lengthB_ * repeatY_; }  // Å, along y
  std::int32_t AtomCount() const { return atomCount_; }
  std::int64_t PlaneCount() const { return planeCount_; }
  double DeepestZ() const { return deepestZ_; }  // the deepest atom's z
  // Species that the slab holds (a slab thinner than a period may miss some).
  std::int32_t SpeciesWritten() const { return speciesWritten_; }
  const std::vector<std::string>& Species() const { return species_; }

  // The whole cell for the layouts that write one: a x b in the plane, periodic; c
  // along z, the deepest z plus `vacuum`, not periodic.
  Cell OutputCell(double vacuum) const;

  // Calls emit(std::string_view Symbol, double X, double Y, double Z) for every atom:
  // plane by plane from the top, within a plane repeat by repeat.
  template <typename Emit>
  void Generate(Emit&& emit) const;

 private:
  struct SlabAtom {
    int species = 0;
    double a = 0, b = 0;  // rectangle fractions, the top atom at (0, 0)
    double z = 0;         // depth in the first period
  };

  std::vector<std::string> species_;
  std::vector<std::vector<SlabAtom>> planes_;  // one period, the top plane first
  std::size_t largestPlane_ = 0;
  double lengthA_ = 0, lengthB_ = 0;
  int repeatX_ = 1, repeatY_ = 1;
  double period_ = 0, shiftA_ = 0, shiftB_ = 0;
  std::int64_t planeCount_ = 0;
  std::int32_t atomCount_ = 0;
  double deepestZ_ = 0;
  std::int32_t speciesWritten_ = 0;
};

// Writes the slab into `sink` as a reader would pass it on: the cell (OutputCell), the
// header, every atom, the trailer. For the preview and the Python module.
void FeedSlab(const SlabPlan& plan, AtomSink& sink, std::string_view title, double vacuum);

template <typename Emit>
void SlabPlan::Generate(Emit&& emit) const {
  // The wrapped in-plane positions of one plane, reused for every plane.
  std::vector<double> xs(largestPlane_), ys(largestPlane_);
  const std::size_t q = planes_.size();
  for (std::int64_t plane = 0; plane < planeCount_; ++plane) {
    const auto periods = static_cast<double>(plane / static_cast<std::int64_t>(q));
    const std::vector<SlabAtom>& atoms = planes_[static_cast<std::size_t>(plane) % q];
    const double dz = periods * period_;
    const double da = periods * shiftA_, db = periods * shiftB_;
    for (std::size_t i = 0; i < atoms.size(); ++i) {
      xs[i] = WrapFraction(atoms[i].a - da);
      ys[i] = WrapFraction(atoms[i].b - db);
    }
    for (int iy = 0; iy < repeatY_; ++iy) {
      for (int ix = 0; ix < repeatX_; ++ix) {
        for (std::size_t i = 0; i < atoms.size(); ++i) {
          emit(std::string_view(species_[atoms[i].species]), (xs[i] + ix) * lengthA_,
               (ys[i] + iy) * lengthB_, atoms[i].z + dz);
        }
      }
    }
  }
}

}  // namespace torix
