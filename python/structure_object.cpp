/*
 * Holds the atoms of a structure for Python and defines the Structure class over them. A structure
 * arrives by one of three ways: from an engine read, from values given in Python, or from a
 * pickled state; each ends by moving its coordinates and symbol indices into heap blocks wrapped
 * as read-only NumPy arrays. Symbols are stored once each, and an atom holds an index into that
 * short list, which the properties expand when asked. Cells given in Python are checked and sorted
 * into none, a plane cell of a and b, or a whole cell. Text stays as bytes inside and is decoded
 * on the way out.
 */
#include "python/structure_object.h"

#include <pybind11/stl.h>

#include <array>
#include <cmath>
#include <memory>
#include <unordered_map>

#include "engine/model/elements.h"
#include "engine/model/made_cell.h"
#include "engine/model/rectangular_cell.h"
#include "engine/text/fields.h"
#include "formats/input_kinds.h"
#include "python/settings.h"

namespace py = pybind11;

namespace torix::python {
namespace {

// A read-only NumPy array over the block `owned` holds, which the array keeps alive.
template <typename T, typename Block>
py::array ArrayOver(Block&& block, std::vector<py::ssize_t> shape) {
  // The block moves to the heap so that its address stays fixed as long as the array needs it.
  // Block must be deduced from an rvalue: for an lvalue it would be a reference type, and this
  // line would not compile.
  auto* owned = new Block(std::move(block));
  // The capsule deletes the block when the last array or view that refers to it is gone, even if
  // the Structure went earlier.
  py::capsule owner(owned, [](void* held) { delete static_cast<Block*>(held); });
  // Row-major strides, built from the last axis backwards: for doubles of shape (6, 3) the last
  // axis steps 8 bytes and the first 24.
  std::vector<py::ssize_t> strides(shape.size());
  py::ssize_t stride = sizeof(T);
  for (std::size_t axis = shape.size(); axis-- > 0;) {
    strides[axis] = stride;
    stride *= shape[axis];
  }
  // Passing owner as the base is what prevents a copy; without it pybind11 would copy the data
  // into an array of its own.
  py::array array(py::dtype::of<T>(), std::move(shape), std::move(strides), owned->data(), owner);
  // The same block is handed out on every access, so a write through one array would change the
  // Structure for all its holders.
  array.attr("setflags")(py::arg("write") = false);
  return array;
}

// Trimming is for what Python sees; the stored text keeps its blanks, and Write passes it on
// untrimmed.
std::string TrimmedText(const std::string& text) { return std::string(Trim(text)); }

using CellArray = py::array_t<double, py::array::c_style | py::array::forcecast>;

constexpr const char* kCellShapes = "the cell must be None, (a, b) or a 3x3 array";

// Three flags from None (`fallback`), one bool (all three) or a sequence of three.
std::array<bool, 3> PeriodicOf(const py::object& pbc, std::array<bool, 3> fallback) {
  if (pbc.is_none()) return fallback;
  // A single bool is handled before the conversion below, which would make an array without
  // dimensions of it and refuse it.
  if (py::isinstance<py::bool_>(pbc)) {
    const bool all = pbc.cast<bool>();
    return {all, all, all};
  }
  // ensure gives an empty handle and clears Python's error when it fails, so the ValueError below
  // is what the caller sees. Numbers are converted to flags: [1, 1, 0] is taken as (True, True,
  // False).
  const auto flags = py::array_t<bool, py::array::forcecast>::ensure(pbc);
  if (!flags || flags.ndim() != 1 || flags.shape(0) != 3)
    throw py::value_error("pbc must be None, a bool or three bools");
  return {flags.at(0), flags.at(1), flags.at(2)};
}

// Written as Python prints a tuple, such as "(True, False, True)", so that the message matches
// what the caller typed.
std::string FlagsText(const std::array<bool, 3>& flags) {
  std::string text = "(";
  for (int i = 0; i < 3; ++i)
    text += std::string(i > 0 ? ", " : "") + (flags[i] ? "True" : "False");
  return text + ")";
}

// A cell of a and b alone repeats in x and y and not along its made c.
GivenCell PlaneCell(double a, double b, const py::object& pbc) {
  constexpr std::array<bool, 3> kPlane = {true, true, false};
  const std::array<bool, 3> flags = PeriodicOf(pbc, kPlane);
  // A plane cell is returned without a whole cell, and so has no place to keep other flags. They
  // are refused here, since they would otherwise be lost without a word.
  if (flags != kPlane) {
    throw py::value_error("a cell of a and b alone has pbc (True, True, False), not " +
                          FlagsText(flags) + "; give the three cell vectors for another pbc");
  }
  return {a, b, std::nullopt};
}

}  // namespace

// Sorts the argument into no cell, a plane cell or a whole cell. All-zero input in either shape
// calls this function again with None, so it follows the same rule for pbc as a cell that was not
// given. Anything that does not fit one of the shapes raises ValueError.
GivenCell GivenCellOf(const py::object& cell, const py::object& pbc) {
  if (cell.is_none()) {
    // None, False and three False flags pass; a True in any direction is refused, because nothing
    // could repeat there.
    if (PeriodicOf(pbc, {}) != std::array<bool, 3>{})
      throw py::value_error("pbc names periodic directions, but there is no cell");
    return {};
  }
  const auto values = CellArray::ensure(cell);
  if (!values) throw py::value_error(kCellShapes);
  // Runs over all the values before the shape is looked at, so the comparisons and lengths below
  // never meet a NaN or an infinity.
  for (py::ssize_t i = 0; i < values.size(); ++i) {
    if (!std::isfinite(values.data()[i])) {
      throw py::value_error("the cell holds " +
                            py::repr(py::float_(values.data()[i])).cast<std::string>() +
                            ": every cell value must be a finite number");
    }
  }
  if (values.ndim() == 1 && values.shape(0) == 2) {
    if (values.at(0) == 0 && values.at(1) == 0) return GivenCellOf(py::none(), pbc);
    return PlaneCell(values.at(0), values.at(1), pbc);
  }
  if (values.ndim() != 2 || values.shape(0) != 3 || values.shape(1) != 3)
    throw py::value_error(kCellShapes);
  Cell whole;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) whole.vectors[i][j] = values.at(i, j);
  const auto& [a, b, c] = whole.vectors;
  // Three zero vectors are how ASE holds atoms without a cell.
  if (Length(a) == 0 && Length(b) == 0 && Length(c) == 0) return GivenCellOf(py::none(), pbc);
  if (Length(c) == 0 && Length(a) != 0 && Length(b) != 0) {
    // a and b alone (a slab as ASE holds it, c of 0): the layouts' plane cell, whose
    // a must lie along x and b along y.
    double rows[3][3];
    // A plain array of rows is filled because that is what RectangularLengths is given.
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) rows[i][j] = whole.vectors[i][j];
    try {
      const LengthsAlongXY lengths = RectangularLengths(rows);
      return PlaneCell(lengths.a, lengths.b, pbc);
    } catch (const CellNotWritable& e) {
      // The engine's text tells why a and b do not fit the axes; the added words name the way out,
      // since three full vectors are kept as they are.
      throw py::value_error(std::string(e.what()) + "; give c as well to keep this cell");
    }
  }
  const double scale = Length(a) * Length(b) * Length(c);
  // The volume is compared with the product of the lengths, so the test does not depend on the
  // size of the cell: a cube of edge 4 has 64 against 64, and three vectors in one plane have
  // about 0. The absolute value lets left-handed cells pass. The negated comparison also catches a
  // zero vector, where both sides are 0 and 0 > 0 is false.
  if (!(std::abs(Volume(whole)) > 1e-9 * scale)) {
    throw py::value_error(
        "the cell's vectors a, b and c are zero or lie in one plane: they make no cell");
  }
  whole.periodic = PeriodicOf(pbc, {true, true, true});
  // The lengths of a and b go along with the whole cell, so cellA and cellB are filled for this
  // shape too.
  return {Length(a), Length(b), whole};
}

// Stops at the first atom with a NaN or an infinity and names it by its index from 0, which is its
// row in the positions array. FromValues calls it for new structures; Write calls it again because
// a Structure from a read or a pickle has not passed it. An atomCount of 0 passes.
void RefuseNonFinite(const double* positions, std::size_t atomCount) {
  for (std::size_t atom = 0; atom < atomCount; ++atom) {
    const double* at = positions + 3 * atom;
    if (std::isfinite(at[0]) && std::isfinite(at[1]) && std::isfinite(at[2])) continue;
    auto text = [](double value) { return py::str(py::float_(value)).cast<std::string>(); };
    throw py::value_error("atom " + std::to_string(atom) + " has the position (" + text(at[0]) +
                          ", " + text(at[1]) + ", " + text(at[2]) +
                          "): every coordinate must be a finite number");
  }
}

// Bytes that are not valid UTF-8 become lone surrogates instead of an error: byte 0xFF turns into
// U+DCFF, which BytesOf turns back into 0xFF. Titles, symbols and paths can therefore go to Python
// and come back unchanged.
py::str TextOf(const std::string& bytes) {
  PyObject* text =
      PyUnicode_DecodeUTF8(bytes.data(), static_cast<Py_ssize_t>(bytes.size()), "surrogateescape");
  if (text == nullptr) throw py::error_already_set();
  return py::reinterpret_steal<py::str>(text);
}

std::string BytesOf(const py::handle& text) {
  if (!PyUnicode_Check(text.ptr())) throw py::type_error("a str was expected");
  // Surrogates outside the range that stands for escaped bytes cannot be encoded, and Python's
  // UnicodeEncodeError is passed on.
  PyObject* bytes = PyUnicode_AsEncodedString(text.ptr(), "utf-8", "surrogateescape");
  if (bytes == nullptr) throw py::error_already_set();
  const auto held = py::reinterpret_steal<py::bytes>(bytes);
  return std::string(held);
}

// Takes over an engine read without copying its atoms. The order matters, because read is emptied
// step by step: the made cell and the byte count need it whole, the facts are moved next, and the
// two atom blocks last.
PyStructure PyStructure::FromEngine(PreciseStructure&& read) {
  PyStructure s;
  const MadeCell cell = MadeCellOf(read.cellA, read.cellB, read.positions);
  s.cellC = cell.c;
  s.heldBytes =
      static_cast<std::size_t>(read.BytesPerAtom() * static_cast<double>(read.AtomCount()));
  // Moves the facts part of read alone; the coordinates and indices are still in read for the
  // steps below.
  static_cast<StructureFacts&>(s) = std::move(read);
  s.hasCell = cell.present || s.cell.has_value();  // a whole cell is kept as given
  // A read that stopped with a reason is never complete, whatever the flag said.
  s.complete = s.complete && s.stopReason.empty();
  // Counted while both blocks are still in place, since the next two lines move them away.
  const auto atoms = static_cast<py::ssize_t>(read.AtomCount());
  s.positions = ArrayOver<double>(std::move(read.positions), {atoms, 3});
  s.symbolIndices = ArrayOver<std::uint32_t>(std::move(read.symbolOfAtom), {atoms});
  return s;
}

// Builds a structure from Python values, with the shape, the count and the finiteness checked
// before anything is copied. The arrays it makes have the same form as those of FromEngine, so the
// rest of the code need not tell the two apart.
PyStructure PyStructure::FromValues(
    const std::vector<std::string>& symbols,
    py::array_t<double, py::array::c_style | py::array::forcecast> positions, const GivenCell& cell,
    std::string title) {
  if (positions.ndim() != 2 || positions.shape(1) != 3) {
    throw py::value_error("positions must have the shape (N, 3)");
  }
  if (static_cast<std::size_t>(positions.shape(0)) != symbols.size()) {
    throw py::value_error("there are " + std::to_string(symbols.size()) + " symbols for " +
                          std::to_string(positions.shape(0)) + " positions");
  }
  RefuseNonFinite(positions.data(), symbols.size());
  PyStructure s;
  s.title = std::move(title);
  s.cellA = cell.cellA;
  s.cellB = cell.cellB;
  s.cell = cell.whole;
  s.hasCell = cell.Present();
  s.complete = true;
  // A copy, because the conversion may hand back the caller's own array, and later changes to that
  // must not reach a Structure that promises fixed values.
  std::vector<double> copied(positions.data(), positions.data() + positions.size());
  std::vector<std::uint32_t> indices;
  indices.reserve(symbols.size());
  std::unordered_map<std::string, std::uint32_t> found;
  for (const std::string& symbol : symbols) {
    // The list's current size is the index a new symbol will get; for a known one emplace changes
    // nothing and returns the earlier entry. O, H, H gives the symbols O and H with counts 1 and
    // 2, and the indices 0, 1, 1.
    const auto [entry, added] = found.emplace(symbol, static_cast<std::uint32_t>(s.symbols.size()));
    // The count starts at 0 because the next line adds one for new and known symbols alike.
    if (added) s.symbols.push_back({symbol, ElementNumber(symbol), 0});
    ++s.symbols[entry->second].atomCount;
    indices.push_back(entry->second);
  }
  // A whole cell brings its own c, so one is made for a plane cell alone. This has to come before
  // copied is moved into the array.
  if (s.hasCell && !s.cell) s.cellC = MadeCellOf(s.cellA, s.cellB, copied).c;
  // Three doubles and one 32-bit index make 28 bytes an atom; the distinct symbols are not
  // counted.
  s.heldBytes = copied.size() * sizeof(double) + indices.size() * sizeof(std::uint32_t);
  const auto atoms = static_cast<py::ssize_t>(symbols.size());
  s.positions = ArrayOver<double>(std::move(copied), {atoms, 3});
  s.symbolIndices = ArrayOver<std::uint32_t>(std::move(indices), {atoms});
  return s;
}

namespace {

// What pickle, copy and deepcopy keep of a Structure: every fact and a copy of the
// atoms, so that the copy reads, prints and writes as the original.
py::tuple StateOf(const PyStructure& s) {
  py::list symbols;
  // Texts go in as bytes because they may not be valid UTF-8, which a plain conversion to str
  // would refuse.
  for (const StructureSymbol& symbol : s.symbols)
    symbols.append(py::make_tuple(py::bytes(symbol.text), symbol.element, symbol.atomCount));
  py::object cell = py::none();
  if (s.cell) {
    const auto& v = s.cell->vectors;
    const auto& p = s.cell->periodic;
    // Twelve values: the three vectors row by row, then the three flags. FromState reads them back
    // by the same positions.
    cell = py::make_tuple(v[0][0], v[0][1], v[0][2], v[1][0], v[1][1], v[1][2], v[2][0], v[2][1],
                          v[2][2], p[0], p[1], p[2]);
  }
  // The leading 1 marks this layout, and FromState depends on the order and the count of 15, so a
  // change here needs a matching one there and a new mark. The kind is stored as its enum number,
  // so renumbering InputKind would change the meaning of states already saved. The arrays are
  // copied so that the state does not share memory with the original.
  return py::make_tuple(1, py::bytes(s.title), static_cast<int>(s.kind), s.cellA, s.cellB, s.cellC,
                        s.hasCell, cell, symbols, s.positions.attr("copy")(),
                        s.symbolIndices.attr("copy")(), s.complete, py::bytes(s.stopReason),
                        s.declaredAtomCount, s.heldBytes);
}

PyStructure FromState(const py::tuple& state) {
  // The number of fields is tested first, so that state[0] is not read from an empty tuple.
  if (state.size() != 15 || state[0].cast<int>() != 1)
    throw py::value_error("not the state of a torixcraft.Structure");
  PyStructure s;
  s.title = state[1].cast<std::string>();
  s.kind = static_cast<InputKind>(state[2].cast<int>());
  s.cellA = state[3].cast<double>();
  s.cellB = state[4].cast<double>();
  s.cellC = state[5].cast<double>();
  s.hasCell = state[6].cast<bool>();
  if (!state[7].is_none()) {
    const auto values = state[7].cast<py::tuple>();
    Cell cell;
    // Index 5 goes to row 1, column 2, the reverse of the order in StateOf.
    for (int i = 0; i < 9; ++i) cell.vectors[i / 3][i % 3] = values[i].cast<double>();
    for (int i = 0; i < 3; ++i) cell.periodic[i] = values[9 + i].cast<bool>();
    s.cell = cell;
  }
  for (const py::handle symbol : state[8].cast<py::list>()) {
    const auto fields = symbol.cast<py::tuple>();
    s.symbols.push_back({fields[0].cast<std::string>(), fields[1].cast<std::int32_t>(),
                         fields[2].cast<std::int64_t>()});
  }
  const auto positions = state[9].cast<py::array_t<double, py::array::c_style>>();
  const auto indices = state[10].cast<py::array_t<std::uint32_t, py::array::c_style>>();
  const auto atoms = static_cast<py::ssize_t>(indices.size());
  // The atom count is taken from the indices, and each atom needs three coordinates: 6 indices go
  // with 18 values.
  if (positions.size() != 3 * atoms)
    throw py::value_error("not the state of a torixcraft.Structure");
  // Copied into blocks of its own, so the restored Structure is read-only and independent of the
  // arrays in the state, which can be written to.
  s.positions = ArrayOver<double>(
      std::vector<double>(positions.data(), positions.data() + positions.size()), {atoms, 3});
  s.symbolIndices = ArrayOver<std::uint32_t>(
      std::vector<std::uint32_t>(indices.data(), indices.data() + indices.size()), {atoms});
  s.complete = state[11].cast<bool>();
  s.stopReason = state[12].cast<std::string>();
  s.declaredAtomCount = state[13].cast<std::int32_t>();
  s.heldBytes = state[14].cast<std::size_t>();
  return s;
}

}  // namespace

// Binds the constructor, the read-only properties and pickling. The properties that return stored
// arrays give out the same object each time, while symbols, numbers and cell build a new one on
// every access, so a caller's loop should fetch those once.
void DefineStructure(py::module_& module) {
  py::class_<PyStructure>(module, "Structure", R"doc(
The atoms of a file as TORIXcraft reads them: title, cell and atoms, with the options
of the read (mirror_z, transpose_xy) applied as a conversion applies them.

positions is one float64 NumPy array of shape (N, 3), read-only and shared, not copied;
symbols is built as a list when asked for, from each atom's index into the few distinct
symbols (symbol_indices, distinct_symbols).

Structure(symbols, positions, cell=None, title="", pbc=None) builds one in Python (for
write): symbols a sequence of N str, positions anything NumPy turns into (N, 3) finite
floats; cell None, a pair (a, b) (a along x, b along y, pbc (True, True, False)), or the
three cell vectors as the rows of a 3x3 array, kept whole; pbc None (all True for three
vectors), one bool or three. Pickle, copy and deepcopy keep every fact.
)doc")
      .def(py::init([](const py::sequence& symbols, const py::object& positions,
                       const py::object& cell, const py::str& title, const py::object& pbc) {
             std::vector<std::string> texts;
             texts.reserve(py::len(symbols));
             // BytesOf raises TypeError for an item that is not a str. A single str is itself a
             // sequence, so "OH" counts as the two symbols O and H.
             for (const py::handle symbol : symbols) texts.push_back(BytesOf(symbol));
             const GivenCell given = GivenCellOf(cell, pbc);
             // A failed conversion leaves an empty handle, which becomes a ValueError. Input that
             // is already a C-ordered float64 array may come back as it is, which is why
             // FromValues copies.
             auto values =
                 py::array_t<double, py::array::c_style | py::array::forcecast>::ensure(positions);
             if (!values) throw py::value_error("positions must be numbers of the shape (N, 3)");
             return PyStructure::FromValues(texts, values, given, BytesOf(title));
           }),
           py::arg("symbols"), py::arg("positions"), py::arg("cell") = py::none(),
           py::arg("title") = "", py::arg("pbc") = py::none())
      .def_property_readonly(
          "kind",
          [](const PyStructure& s) -> py::object {
            if (s.kind == InputKind::Unknown) return py::none();
            return py::str(std::string(KindName(s.kind)));
          },
          ("The kind the file was recognised as, its name: " + InputKindNames() +
           " (None when built in Python).")
              .c_str())
      .def_property_readonly(
          "title", [](const PyStructure& s) { return TextOf(s.title); },
          "The title as the file gives it (a TORIX input file has none: \"TORIX model\").")
      .def_property_readonly(
          "positions", [](const PyStructure& s) { return s.positions; },
          "float64 array (N, 3) of x, y, z in angstroms, read-only; no copy is made.")
      .def_property_readonly(
          "symbols",
          [](const PyStructure& s) {
            // One Python str is made for each distinct symbol, and the list refers to these again
            // and again, so a large structure costs one reference an atom and not one string.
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
            // The element numbers are put in a list by symbol index first, which makes the loop
            // over the atoms a plain lookup.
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
            // A new array_t holds whatever was in its memory, so the entries off the diagonal must
            // be cleared.
            for (int i = 0; i < 9; ++i) at[i] = 0;
            if (s.cell) {
              for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) at[3 * i + j] = s.cell->vectors[i][j];
            } else {
              // The nine values lie row by row, so 0, 4 and 8 are the diagonal. Here c is the made
              // one, worked out when the Structure was built.
              at[0] = s.cellA;
              at[4] = s.cellB;
              at[8] = s.cellC;
            }
            // The array is a copy, and a write to it would not reach the Structure; read-only
            // makes such an attempt fail loudly.
            cell.attr("setflags")(py::arg("write") = false);
            return cell;
          },
          "float64 array (3, 3), read-only: the cell vectors a, b, c as rows, a new array on "
          "every access. None without a cell (Alchemy, PDB without CRYST1); the whole cell "
          "where the file (or Structure()) gives it; else [[a, 0, 0], [0, b, 0], [0, 0, c]] "
          "with c the extent of the atoms in z plus 10 A.")
      .def_property_readonly(
          "pbc",
          [](const PyStructure& s) {
            if (s.cell) {
              const auto& flags = s.cell->periodic;
              return py::make_tuple(flags[0], flags[1], flags[2]);
            }
            // A plane cell repeats along a and b and not along its made c; without a cell hasCell
            // is false and so are all three flags.
            return py::make_tuple(s.hasCell, s.hasCell, false);
          },
          "Which cell vectors repeat, three bools, as the extended XYZ writer writes pbc: what "
          "the file says where it gives the whole cell (POSCAR and CIF: all three), "
          "(True, True, False) for a cell of a and b, (False, False, False) without a cell.")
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
          "Bytes held for the atoms. Read from a file: the engine's blocks as allocated (8 "
          "bytes a coordinate, 4 an atom for its symbol index, room a header's atom count "
          "reserved included) and the distinct symbols; built in Python: 28 bytes an atom. "
          "A copy or unpickled Structure reports its original's figure.")
      .def(py::pickle(&StateOf, &FromState))
      .def("__len__", &PyStructure::Size)
      .def("__repr__", [](const PyStructure& s) {
        // Six atoms of a PDB file whose read stopped print as "<torixcraft.Structure 6 atoms, PDB,
        // stopped>"; a part that does not apply is an empty string.
        return py::str("<torixcraft.Structure {} atoms{}{}>")
            .format(s.Size(),
                    s.kind == InputKind::Unknown ? "" : ", " + std::string(KindName(s.kind)),
                    s.complete ? "" : ", stopped");
      });
}

}  // namespace torix::python
