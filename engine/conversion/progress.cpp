/*
 * Passes a progress maximum of zero or more to the sink's OnSetMaximum.
 */
#include "engine/conversion/progress.h"

namespace torix {

void ConversionProgress::SetMaximum(std::int32_t count) {
  if (count < 0) throw ProgressRefused(count);
  OnSetMaximum(count);
}

}  // namespace torix
