/*
 * Tests a slab request on its own values and throws SurfaceOptionError at the first failure, so
 * the order of the tests decides which message appears when several values are wrong.
 */
#include "engine/crystal/slab_request.h"

#include <cmath>
#include <string>

#include "engine/crystal/number_text.h"
#include "engine/crystal/slab_errors.h"

namespace torix {

void CheckSlabRequest(const SlabRequest& request) {
  if (request.layers && request.depth) {
    throw SurfaceOptionError("--layers and --depth both say how deep the slab goes: give one");
  }
  // SlabPlan's deepest plane is number layers - 1, so 0 layers would make it look for plane -1.
  if (request.layers && *request.layers < 1) {
    throw SurfaceOptionError("--layers " + std::to_string(*request.layers) +
                             ": a slab needs at least one plane");
  }
  // NaN < 0 is false, so only the isfinite test stops a NaN. A depth of 0 is valid and still keeps
  // the top plane.
  if (request.depth && (!std::isfinite(*request.depth) || *request.depth < 0)) {
    throw SurfaceOptionError("--depth " + ShortestText(*request.depth) +
                             ": the depth is a length in Å, 0 or more");
  }
  if (request.repeatX < 1 || request.repeatY < 1) {
    throw SurfaceOptionError("--repeat " + std::to_string(request.repeatX) + "," +
                             std::to_string(request.repeatY) +
                             ": each repeat is a whole number, 1 or more");
  }
  // SlabPlan tests only the upper bound, then uses termination - 1 as an unsigned index, which 0
  // would wrap to a huge number.
  if (request.termination < 1) {
    throw SurfaceOptionError("--termination " + std::to_string(request.termination) +
                             ": terminations are counted from 1");
  }
  if (!std::isfinite(request.planeTolerance) || request.planeTolerance <= 0) {
    throw SurfaceOptionError("--plane-tolerance " + ShortestText(request.planeTolerance) +
                             ": the tolerance is a length in Å, more than 0");
  }
  if (!std::isfinite(request.symmetryTolerance) || request.symmetryTolerance <= 0) {
    throw SurfaceOptionError("the symmetry tolerance " + ShortestText(request.symmetryTolerance) +
                             " is not a length in Å more than 0");
  }
}

}  // namespace torix
