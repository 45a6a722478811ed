// The TORIX crystal layout of the smallest rectangular supercell (--rectangular), written from the
// whole structure once it is read (formats/crystal/rectangular_crystal_layout.cpp has its lines).
#pragma once

#include <memory>

#include "engine/conversion/whole_structure_writer.h"

namespace torix {

std::unique_ptr<WholeStructureWriter> MakeRectangularCrystalWriter(TextOutput& output,
                                                                   const FormatSettings& settings,
                                                                   const SaveTypeRow& row);

}  // namespace torix
