#include "python/structure_object.h"

#include <pybind11/stl.h>

#include <cmath>
#include <memory>
#include <unordered_map>

#include "engine/model/elements.h"
#include "engine/model/made_cell.h"
#include "engine/model/rectangular_cell.h"
#include "engine/text/fields.h"
#include "formats/input_kinds.h"

namespace py = pybind11;

namespace torix::python {
namespace {

// A read-only NumPy array over the block `owned` holds, which the array keeps alive.
template <typename T, typename Block>
py::array ArrayOver(Block&& block, std::vector<py::ssize_t> shape) {
  auto* owned = new Block(std::move(block));
  py::capsule owner(owned, [](void* held) { delete static_cast<Block*>(held); });
  std::vector<py::ssize_t> strides(shape.size());
  py::ssize_t stride = sizeof(T);
  for (std::size_t axis = shape.size(); axis-- > 0;) {
    strides[axis] = stride;
    stride *= shape[axis];
  }
  py::array array(py::dtype::of<T>(), std::move(shape), std::move(strides), owned->data(), owner);
  array.attr("setflags")(py::arg("write") = false);
  return array;
}

std::string TrimmedText(const std::string& text) { return std::string(Trim(text)); }

// The plane cell lengths of a cell given in Python: None, a pair (a, b) or three edge
// vectors; a cell that the layouts cannot hold raises ValueError with the engine's text.
std::pair<double, double> PlaneLengthsOf(const py::object& cell) {
  if (cell.is_none()) return {0, 0};
  const auto values = py::array_t<double, py::array::c_style | py::array::forcecast>::ensure(cell);
  if (!values) throw py::value_error("the cell must be None, (a, b) or a 3x3 array");
  if (values.ndim() == 1 && values.shape(0) == 2) return {values.at(0), values.at(1)};
  if (values.ndim() != 2 || values.shape(0) != 3 || values.shape(1) != 3) {
    throw py::value_error("the cell must be None, (a, b) or a 3x3 array");
  }
  double rows[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) rows[i][j] = values.at(i, j);
  try {
    const LengthsAlongXY lengths = RectangularLengths(rows);
    return {lengths.a, lengths.b};
  } catch (const CellNotWritable& e) {
    throw py::value_error(e.what());
  }
}

}  // namespace

py::str TextOf(const std::string& bytes) {
  PyObject* text =
      PyUnicode_DecodeUTF8(bytes.data(), static_cast<Py_ssize_t>(bytes.size()), "surrogateescape");
  if (text == nullptr) throw py::error_already_set();
  return py::reinterpret_steal<py::str>(text);
}

std::string BytesOf(const py::handle& text) {
  if (!PyUnicode_Check(text.ptr())) throw py::type_error("a str was expected");
  PyObject* bytes = PyUnicode_AsEncodedString(text.ptr(), "utf-8", "surrogateescape");
  if (bytes == nullptr) throw py::error_already_set();
  const auto held = py::reinterpret_steal<py::bytes>(bytes);
  return std::string(held);
}

PyStructure PyStructure::FromEngine(PreciseStructure&& read) {
  PyStructure s;
  const MadeCell cell = MadeCellOf(read.cellA, read.cellB, read.positions);
  s.cellC = cell.c;
  s.heldBytes =
      static_cast<std::size_t>(read.BytesPerAtom() * static_cast<double>(read.AtomCount()));
  static_cast<StructureFacts&>(s) = std::move(read);
  s.hasCell = cell.present || s.cell.has_value();  // a whole cell is kept as given
  s.complete = s.complete && s.stopReason.empty();
  const auto atoms = static_cast<py::ssize_t>(read.AtomCount());
  s.positions = ArrayOver<double>(std::move(read.positions), {atoms, 3});
  s.symbolIndices = ArrayOver<std::uint32_t>(std::move(read.symbolOfAtom), {atoms});
  return s;
}

PyStructure PyStructure::FromValues(
    const std::vector<std::string>& symbols,
    py::array_t<double, py::array::c_style | py::array::forcecast> positions, double cellA,
    double cellB, bool hasCell, std::string title) {
  if (positions.ndim() != 2 || positions.shape(1) != 3) {
    throw py::value_error("positions must have the shape (N, 3)");
  }
  if (static_cast<std::size_t>(positions.shape(0)) != symbols.size()) {
    throw py::value_error("there are " + std::to_string(symbols.size()) + " symbols for " +
                          std::to_string(positions.shape(0)) + " positions");
  }
  PyStructure s;
  s.title = std::move(title);
  s.cellA = cellA;
  s.cellB = cellB;
  s.hasCell = hasCell;
  s.complete = true;
  std::vector<double> copied(positions.data(), positions.data() + positions.size());
  std::vector<std::uint32_t> indices;
  indices.reserve(symbols.size());
  std::unordered_map<std::string, std::uint32_t> found;
  for (const std::string& symbol : symbols) {
    const auto [entry, added] = found.emplace(symbol, static_cast<std::uint32_t>(s.symbols.size()));
    if (added) s.symbols.push_back({symbol, ElementNumber(symbol), 0});
    ++s.symbols[entry->second].atomCount;
    indices.push_back(entry->second);
  }
  if (hasCell) s.cellC = MadeCellOf(cellA, cellB, copied).c;
  s.heldBytes = copied.size() * sizeof(double) + indices.size() * sizeof(std::uint32_t);
  const auto atoms = static_cast<py::ssize_t>(symbols.size());
  s.positions = ArrayOver<double>(std::move(copied), {atoms, 3});
  s.symbolIndices = ArrayOver<std::uint32_t>(std::move(indices), {atoms});
  return s;
}

void DefineStructure(py::module_& module) {
  py::class_<PyStructure>(module, "Structure", R"doc(
The atoms of a file as TORIXcraft reads them: title, cell and atoms, with the options
of the read (mirror_z, transpose_xy) applied as a conversion applies them.

positions is one float64 NumPy array of shape (N, 3), read-only and shared, not copied;
symbols is built as a list when asked for, from each atom's index into the few distinct
symbols (symbol_indices, distinct_symbols).

Structure(symbols, positions, cell=None, title="") builds one in Python (for write):
symbols a sequence of N str, positions anything NumPy turns into (N, 3) floats, cell
None, a pair (a, b), or a 3x3 cell whose a lies along x and b along y.
)doc")
      .def(py::init([](const py::sequence& symbols, const py::object& positions,
                       const py::object& cell, const py::str& title) {
             std::vector<std::string> texts;
             texts.reserve(py::len(symbols));
             for (const py::handle symbol : symbols) texts.push_back(BytesOf(symbol));
             const auto [a, b] = PlaneLengthsOf(cell);
             auto values =
                 py::array_t<double, py::array::c_style | py::array::forcecast>::ensure(positions);
             if (!values) throw py::value_error("positions must be numbers of the shape (N, 3)");
             return PyStructure::FromValues(texts, values, a, b, a != 0 || b != 0, BytesOf(title));
           }),
           py::arg("symbols"), py::arg("positions"), py::arg("cell") = py::none(),
           py::arg("title") = "")
      .def_property_readonly(
          "kind",
          [](const PyStructure& s) -> py::object {
            if (s.kind == InputKind::Unknown) return py::none();
            return py::str(std::string(KindName(s.kind)));
          },
          "The kind the file was recognised as: \"PDB\", \"Alchemy\", \"TORIX crystal\", "
          "\"TORIX input\" or \"TORIX output\" (None when built in Python).")
      .def_property_readonly(
          "title", [](const PyStructure& s) { return TextOf(s.title); },
          "The title as the file gives it (a TORIX input file has none: \"TORIX model\").")
      .def_property_readonly(
          "positions", [](const PyStructure& s) { return s.positions; },
          "float64 array (N, 3) of x, y, z in angstroms, read-only; no copy is made.")
      .def_property_readonly(
          "symbols",
          [](const PyStructure& s) {
            std::vector<py::str> distinct;
            for (const StructureSymbol& symbol : s.symbols)
              distinct.push_back(TextOf(TrimmedText(symbol.text)));
            py::list list(s.Size());
            const std::uint32_t* index = s.Indices();
            for (std::size_t atom = 0; atom < s.Size(); ++atom) {
              list[atom] = distinct[index[atom]];
            }
            return list;
          },
          "Each atom's symbol as read, trimmed of blanks: a new list of str on every access.")
      .def_property_readonly(
          "distinct_symbols",
          [](const PyStructure& s) {
            py::tuple texts(s.symbols.size());
            for (std::size_t i = 0; i < s.symbols.size(); ++i) {
              texts[i] = TextOf(TrimmedText(s.symbols[i].text));
            }
            return texts;
          },
          "The distinct symbols (trimmed) in order of first appearance.")
      .def_property_readonly(
          "symbol_indices", [](const PyStructure& s) { return s.symbolIndices; },
          "uint32 array (N,): each atom's index into distinct_symbols, read-only.")
      .def_property_readonly(
          "numbers",
          [](const PyStructure& s) {
            std::vector<std::int32_t> elements;
            for (const StructureSymbol& symbol : s.symbols) elements.push_back(symbol.element);
            py::array_t<std::int32_t> numbers(static_cast<py::ssize_t>(s.Size()));
            std::int32_t* out = numbers.mutable_data();
            const std::uint32_t* index = s.Indices();
            for (std::size_t atom = 0; atom < s.Size(); ++atom) out[atom] = elements[index[atom]];
            return numbers;
          },
          "int32 array (N,) of atomic numbers the symbols name (0 for a symbol that names "
          "no element; case is ignored and \"OW\" or \"C1\" name O and C), a new array on "
          "every access.")
      .def_property_readonly(
          "cell",
          [](const PyStructure& s) -> py::object {
            if (!s.hasCell) return py::none();
            py::array_t<double> cell({3, 3});
            double* at = cell.mutable_data();
            if (s.cell) {
              for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) at[3 * i + j] = s.cell->vectors[i][j];
              return cell;
            }
            for (int i = 0; i < 9; ++i) at[i] = 0;
            at[0] = s.cellA;
            at[4] = s.cellB;
            at[8] = s.cellC;
            return cell;
          },
          "None without a cell (Alchemy, PDB without CRYST1); the three cell vectors as rows "
          "where the file gives them; else [[a, 0, 0], [0, b, 0], [0, 0, c]] with c the "
          "extent of the atoms in z plus 10 A.")
      .def_property_readonly(
          "pbc", [](const PyStructure& s) { return py::make_tuple(s.hasCell, s.hasCell, false); },
          "Which cell vectors repeat: (True, True, False) for a cell of a and b, as the file "
          "says for a whole cell, (False, False, False) without a cell.")
      .def_property_readonly(
          "complete", [](const PyStructure& s) { return s.complete; },
          "False for the atoms a BadLineError carries: those read before the bad line.")
      .def_property_readonly(
          "stop_reason",
          [](const PyStructure& s) -> py::object {
            if (s.stopReason.empty()) return py::none();
            return TextOf(s.stopReason);
          },
          "Why the read stopped (the text the command line prints), or None.")
      .def_property_readonly(
          "nbytes", [](const PyStructure& s) { return s.heldBytes; },
          "Bytes held for the atoms: positions, symbol indices and distinct symbols.")
      .def("__len__", &PyStructure::Size)
      .def("__repr__", [](const PyStructure& s) {
        return py::str("<torixcraft.Structure {} atoms{}{}>")
            .format(s.Size(),
                    s.kind == InputKind::Unknown ? "" : ", " + std::string(KindName(s.kind)),
                    s.complete ? "" : ", stopped");
      });
}

}  // namespace torix::python
