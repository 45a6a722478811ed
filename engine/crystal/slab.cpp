#include "engine/crystal/slab.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <tuple>

#include "engine/crystal/slab_errors.h"

namespace torix {

namespace {

inline constexpr std::int64_t kMostAtoms = std::numeric_limits<std::int32_t>::max();

std::string AtomsText(double count) {
  return count >= 1e15 ? "more than 10^15" : std::to_string(static_cast<std::int64_t>(count));
}

}  // namespace

SlabPlan::SlabPlan(const CrystalFace& face, const SlabRequest& request)
    : species_(face.Species()),
      lengthA_(face.Rectangle().lengthA),
      lengthB_(face.Rectangle().lengthB),
      repeatX_(request.repeatX),
      repeatY_(request.repeatY) {
  CheckSlabRequest(request);
  const PlaneStack& stack = face.Stack();
  const std::size_t q = stack.planes.size();
  const std::size_t distinct = stack.terminationTops.size();
  if (static_cast<std::size_t>(request.termination) > distinct) {
    throw SlabNotPossible("--termination " + std::to_string(request.termination) + ": the " +
                          FaceText(face.Face()) + " face of " + face.Name() + " has " +
                          std::to_string(distinct) +
                          (distinct == 1 ? " termination" : " terminations"));
  }
  period_ = stack.period;
  shiftA_ = stack.shiftA;
  shiftB_ = stack.shiftB;

  // The period from the chosen top down, anchored at its canonical top atom; each
  // plane's atoms in the order of their y, x and species (rounded to 1e-6, so that the
  // rounding of another cell of the same crystal cannot reorder them): the same crystal
  // gives the same lines in the same order.
  const std::size_t top = stack.terminationTops[static_cast<std::size_t>(request.termination) - 1];
  const std::vector<std::vector<PatternAtom>> period = PeriodFrom(stack, top);
  const SlabOrigin origin = ChooseOrigin(stack, top, species_);
  for (const std::vector<PatternAtom>& atoms : period) {
    std::vector<SlabAtom> plane;
    for (const PatternAtom& atom : atoms) {
      plane.push_back(
          {atom.species, atom.a - origin.a, atom.b - origin.b, origin.height - atom.height});
    }
    const auto key = [&](const SlabAtom& atom) {
      return std::make_tuple(std::llround(WrapFraction(atom.b) * 1e6),
                             std::llround(WrapFraction(atom.a) * 1e6),
                             std::cref(species_[atom.species]));
    };
    std::sort(plane.begin(), plane.end(),
              [&](const SlabAtom& p, const SlabAtom& q) { return key(p) < key(q); });
    largestPlane_ = std::max(largestPlane_, plane.size());
    planes_.push_back(std::move(plane));
  }

  // How many planes: --layers, every plane down to --depth (plane e of period m lies at
  // its top's depth plus m periods), or the planes until the registry repeats.
  double planes = static_cast<double>(q) *
                  static_cast<double>(std::max<std::int64_t>(1, stack.registryPeriods));
  if (request.layers) {
    planes = static_cast<double>(*request.layers);
  } else if (request.depth) {
    planes = 0;
    for (const std::vector<SlabAtom>& plane : planes_) {
      double topZ = plane.front().z;
      for (const SlabAtom& atom : plane) topZ = std::min(topZ, atom.z);
      if (topZ <= *request.depth) planes += std::floor((*request.depth - topZ) / period_) + 1;
    }
  }
  double periodAtoms = 0;
  for (const std::vector<SlabAtom>& plane : planes_)
    periodAtoms += static_cast<double>(plane.size());
  const double cells = static_cast<double>(repeatX_) * repeatY_;
  const double roughAtoms = (planes / static_cast<double>(q) + 1) * periodAtoms * cells;
  if (roughAtoms > 2.0 * kMostAtoms) {
    throw SlabNotPossible("the slab would hold " + AtomsText(planes / q * periodAtoms * cells) +
                          " atoms, more than " + std::to_string(kMostAtoms));
  }
  planeCount_ = static_cast<std::int64_t>(planes);
  const auto qSize = static_cast<std::int64_t>(q);
  std::int64_t atoms = 0;
  std::vector<bool> present(species_.size(), false);
  for (std::int64_t e = 0; e < std::min(planeCount_, qSize); ++e) {
    const std::vector<SlabAtom>& plane = planes_[static_cast<std::size_t>(e)];
    const std::int64_t copies = (planeCount_ - e + qSize - 1) / qSize;  // planes e, e+q, ...
    atoms += copies * static_cast<std::int64_t>(plane.size());
    for (const SlabAtom& atom : plane) present[atom.species] = true;
  }
  atoms *= static_cast<std::int64_t>(repeatX_) * repeatY_;
  if (atoms > kMostAtoms) {
    throw SlabNotPossible("the slab would hold " + std::to_string(atoms) + " atoms, more than " +
                          std::to_string(kMostAtoms));
  }
  atomCount_ = static_cast<std::int32_t>(atoms);
  speciesWritten_ = static_cast<std::int32_t>(std::count(present.begin(), present.end(), true));

  // The deepest atom is in the last plane, computed as Generate computes it.
  const std::int64_t last = planeCount_ - 1;
  const double dz = static_cast<double>(last / qSize) * period_;
  for (const SlabAtom& atom : planes_[static_cast<std::size_t>(last % qSize)]) {
    deepestZ_ = std::max(deepestZ_, atom.z + dz);
  }
}

Cell SlabPlan::OutputCell(double vacuum) const {
  Cell cell;
  cell.vectors = {{{CellA(), 0, 0}, {0, CellB(), 0}, {0, 0, deepestZ_ + vacuum}}};
  cell.periodic = {true, true, false};
  return cell;
}

void FeedSlab(const SlabPlan& plan, AtomSink& sink, std::string_view title, double vacuum) {
  sink.SetCell(plan.OutputCell(vacuum));
  sink.Header(plan.AtomCount(), plan.SpeciesWritten(), plan.CellA(), plan.CellB(), title);
  plan.Generate(
      [&](std::string_view symbol, double x, double y, double z) { sink.Atom(symbol, x, y, z); });
  sink.Trailer(plan.AtomCount(), plan.CellA(), plan.CellB());
}

}  // namespace torix
