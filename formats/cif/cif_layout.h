// The CIF layout, written from the whole structure once it is read
// (formats/cif/cif_layout.cpp has its lines).
#pragma once

#include <memory>

#include "engine/conversion/whole_structure_writer.h"

namespace torix {

std::unique_ptr<WholeStructureWriter> MakeCifWriter(TextOutput& output,
                                                    const FormatSettings& settings,
                                                    const SaveTypeRow& row);

}  // namespace torix
