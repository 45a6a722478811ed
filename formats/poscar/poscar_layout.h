// The POSCAR layout, written from the whole structure once it is read
// (formats/poscar/poscar_layout.cpp has its lines).
#pragma once

#include <memory>

#include "engine/conversion/whole_structure_writer.h"

namespace torix {

std::unique_ptr<WholeStructureWriter> MakePoscarWriter(TextOutput& output,
                                                       const FormatSettings& settings,
                                                       const SaveTypeRow& row);

}  // namespace torix
