// Where the values a reader passes on go when they are kept in memory rather than
// written as text: header, atoms and trailer, exactly as the text layouts receive
// them. The preview keeps them in single precision (StructureBuilder), the Python
// module in double precision (PreciseStructureBuilder).
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/model/cell.h"

namespace torix {

class AtomSink {
 public:
  virtual ~AtomSink() = default;
  virtual void Header(std::int32_t AtomCount, std::int32_t TypeCount, double CellA, double CellB,
                      std::string_view Title) = 0;
  virtual void Atom(std::string_view Symbol, double X, double Y, double Z) = 0;
  virtual void Trailer(std::int32_t AtomCount, double CellA, double CellB) = 0;
  // The whole cell, where the file gives more than the lengths a and b; before Header.
  virtual void SetCell(const Cell& cell) = 0;
};

}  // namespace torix
