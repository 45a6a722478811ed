// The Python Structure: what tc.read returns and tc.write takes. The positions stay
// in the engine's one block of doubles, handed to NumPy without a copy (a capsule owns
// the block); each atom's symbol is an index into the distinct symbol texts, and the
// per-atom list of symbols is built only when asked for.
#pragma once

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/model/structure.h"

namespace torix::python {

// The cell a caller gives in Python, as the engine carries it: none; the plane lengths
// a (along x) and b (along y) of a cell that repeats in x and y, its height made from
// the atoms; or the whole cell, its three vectors and which of them repeat.
struct GivenCell {
  double cellA = 0, cellB = 0;
  std::optional<Cell> whole;
  bool Present() const { return whole.has_value() || cellA != 0 || cellB != 0; }
};

// The facts of the structure (title, cell lengths, the whole cell where the file gives
// it, the distinct symbols as read, complete, stop reason) are the engine's own
// StructureFacts; kind is Unknown for a structure built in Python, which is complete.
struct PyStructure : StructureFacts {
  double cellC = 0;               // the height of the cell (0: no cell)
  bool hasCell = false;           // a and b were given, or the whole cell
  pybind11::array positions;      // float64 (N, 3), read-only
  pybind11::array symbolIndices;  // uint32 (N,), read-only
  std::size_t heldBytes = 0;      // what the arrays and symbols take

  static PyStructure FromEngine(PreciseStructure&& read);
  // From values given in Python: per-atom symbols, an (N, 3) array of positions, the
  // cell as GivenCell made it, and the title.
  static PyStructure FromValues(
      const std::vector<std::string>& symbols,
      pybind11::array_t<double, pybind11::array::c_style | pybind11::array::forcecast> positions,
      const GivenCell& cell, std::string title);

  std::size_t Size() const { return static_cast<std::size_t>(symbolIndices.shape(0)); }
  const double* Positions() const { return static_cast<const double*>(positions.data()); }
  const std::uint32_t* Indices() const {
    return static_cast<const std::uint32_t*>(symbolIndices.data());
  }
};

// The cell of `cell` (None, a pair (a, b) or a 3x3 array of the vectors as rows) and
// `pbc` (None or three bools): ValueError for numbers that are not finite, vectors
// that are zero or lie in one plane, and a pbc the cell cannot have.
GivenCell GivenCellOf(const pybind11::object& cell, const pybind11::object& pbc);

// ValueError naming the first atom whose position is not a finite number.
void RefuseNonFinite(const double* positions, std::size_t atomCount);

// Text from a file as a Python str: UTF-8 where the bytes are UTF-8, else each odd
// byte kept as a surrogate (the bytes come back unchanged on the way out).
pybind11::str TextOf(const std::string& bytes);
// The way back: a str encoded as UTF-8, surrogates turned back into their bytes.
std::string BytesOf(const pybind11::handle& text);

void DefineStructure(pybind11::module_& module);

}  // namespace torix::python
