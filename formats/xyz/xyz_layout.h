// The extended XYZ layout, written from the whole structure once it is read
// (formats/xyz/xyz_layout.cpp has its lines).
#pragma once

#include <memory>

#include "engine/conversion/whole_structure_writer.h"

namespace torix {

std::unique_ptr<WholeStructureWriter> MakeXyzWriter(TextOutput& output,
                                                    const FormatSettings& settings,
                                                    const SaveTypeRow& row);

}  // namespace torix
