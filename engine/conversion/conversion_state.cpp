/*
 * Looks up a save type's display name and extension in its table row, and screens the maximum
 * readers give a progress sink.
 */
#include "engine/conversion/conversion_state.h"

#include "engine/io/errors.h"
#include "formats/save_types.h"

namespace torix {

std::string_view DisplayName(SaveType type) { return RowOf(type).displayName; }

std::string_view Extension(SaveType type) { return RowOf(type).extension; }

void ConversionProgress::SetMaximum(std::int32_t count) {
  if (count < 0) throw ProgressRefused(count);
  OnSetMaximum(count);
}

}  // namespace torix
