// What the user asks of the slab builder (--surface, --layers, --depth, --repeat,
// --termination, --plane-tolerance), and the checks that need no crystal.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/crystal/crystal_symmetry.h"
#include "engine/crystal/miller_indices.h"
#include "engine/crystal/plane_stack.h"

namespace torix {

struct SlabRequest {
  MillerIndices face;
  // Whole planes from the top. Neither this nor depth: the planes of one period of
  // the stack along the normal, until the in-plane registry repeats (ABC: three planes
  // of fcc (111)); where it never repeats, one stacking period.
  std::optional<std::int64_t> layers;
  std::optional<double> depth;  // every plane whose depth (Å) is at most this
  int repeatX = 1, repeatY = 1;
  int termination = 1;  // 1: the default top; K: the K-th plane of the period from it
  double planeTolerance = kPlaneTolerance;
  double symmetryTolerance = kSymmetryTolerance;
};

// Raises SurfaceOptionError, in the command line's words, for --layers below 1,
// --layers with --depth, a negative or non-finite --depth, a repeat or termination
// below 1, and tolerances that are not positive numbers.
void CheckSlabRequest(const SlabRequest& request);

}  // namespace torix
