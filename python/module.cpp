// The torixcraft Python module, the binding alone: its exceptions, the Structure and
// ConvertResult types, and read, identify, convert, write and save_types with their
// documentation. The functions are python/api_*.cpp; what they are told,
// python/settings.cpp; their errors, python/errors.cpp.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "formats/input_kinds.h"
#include "formats/save_types.h"
#include "python/api.h"
#include "python/errors.h"
#include "python/settings.h"
#include "python/structure_object.h"

namespace py = pybind11;

using namespace torix;
using namespace torix::python;

// Builds the Python module when it is imported: first the exception classes and the Structure
// type, then the result type, then the functions with their defaults and help texts. The functions
// bound here take most options as plain Python objects or words, and the C++ side checks them at
// call time, so a bad option fails in the call and not in the binding. Lists of input kinds in the
// help texts are assembled at import from the engine's table, so they follow it without an edit
// here. The classes come first because the functions raise and return them.
PYBIND11_MODULE(_torixcraft, m) {
  m.doc() = "The TORIXcraft engine: reads, identifies, converts and writes atomic-structure files.";
  m.attr("__version__") = TORIXCRAFT_VERSION;

  // The raising functions find their classes by name on this module, so this has to be done before
  // a bound function can fail.
  DefineErrors(m);
  // Registered ahead of the functions that take or return a Structure, because pybind11 writes a
  // signature at the moment of m.def: a type it does not know yet would appear in help() under its
  // C++ name.
  DefineStructure(m);

  // No constructor is bound, so Python code receives a ConvertResult from a call and cannot make
  // one. The fields are read-only. The output path goes through TextOf, so a file name with bytes
  // that are not UTF-8 can still be returned as a str.
  py::class_<ConvertResult>(m, "ConvertResult", "What tc.convert and tc.write report.")
      .def_readonly("atoms", &ConvertResult::atoms, "The atom count written.")
      .def_readonly("status", &ConvertResult::status,
                    "The status line: \"Converted 6 atoms to PDB format.\"")
      .def_readonly("warnings", &ConvertResult::warnings,
                    "What readers of the output will misread, one text per condition, as "
                    "the command line prints them after 'warning: '.")
      .def_property_readonly(
          "kind",
          [](const ConvertResult& r) -> py::object {
            // Write leaves kind empty, having no input file, and Python sees that as None.
            if (r.kind.empty()) return py::none();
            return py::str(r.kind);
          },
          "The kind of the input (None for tc.write).")
      .def_property_readonly(
          "output", [](const ConvertResult& r) { return TextOf(r.output); }, "The output path.")
      .def("__repr__",
           [](const ConvertResult& r) { return "<torixcraft.ConvertResult '" + r.status + "'>"; });

  // The kinds the documentation names come from the engine's table of input kinds.
  const std::string kinds = InputKindNames();
  // KindNamed lists the same words in its error, so the help text and the refusal agree.
  const std::string kindWords = KindWords();

  // The raw literals are joined with the two lists at run time, so this is a std::string and not a
  // constant. A local is enough, since pybind11 copies the text when the function is defined.
  const std::string readDoc = R"doc(Read an atomic-structure file into a Structure.

The kind is recognised from the content, by exactly the probes and readers of a
conversion: )doc" + kinds + R"doc(.

kind: None (recognise the kind by the content), or a kind word as --from takes it
    ()doc" + kindWords + R"doc(): read the file as that kind without asking the probes.
mirror_z, transpose_xy: negate z; exchange x and y (as --mirror-z, --transpose-xy).
line_ends: 'auto' (the file's first line end decides), 'cr' (only CR ends a line) or
    'any' (CR, CR LF and a lone LF), as --line-ends.
decimal_separator: the decimal separator of every number read (default '.'; the
    command line defaults to the locale's).
from_: the same as kind, as the command line's --from names it.
species: the species of a VASP 4 POSCAR file that does not name them, in the order of
    its counts: "Si,O" or ["Si", "O"] (--species).
occupancy: partly occupied CIF sites that share a place: 'largest' (one atom, of the
    largest occupancy) or 'all' (every site), as --occupancy.

Raises NotRecognisedError (EmptyInputError for an empty file), BadLineError (with the
atoms read before the bad line on .structure; DamagedInputError for a compressed input
cut short or damaged), OSError with errno (FileNotFoundError for no such file). The GIL
is released while the file is read; Ctrl+C stops the read within 64 KiB of input.)doc";
  // The py::arg entries match the C++ parameters by position, not by name, so a new option must go
  // into the same place in both. For callers the order after kw_only does not matter, because
  // those options can be given by name alone. The trailing underscore of from_ is there because
  // from is a Python keyword. Both kind and from_ default to None so that SetReadSettings can tell
  // whether each was given, and refuse the two together.
  m.def("read", &Read, py::arg("path"), py::kw_only(), py::arg("kind") = py::none(),
        py::arg("mirror_z") = false, py::arg("transpose_xy") = false, py::arg("line_ends") = "auto",
        py::arg("decimal_separator") = ".", py::arg("from_") = py::none(),
        py::arg("species") = py::none(), py::arg("occupancy") = "largest", readDoc.c_str());

  const std::string identifyDoc =
      "The kind of a file as a conversion recognises it, its name as --identify prints it (" +
      kinds +
      "); None when it is none of them.\nRaises OSError (FileNotFoundError when no "
      "file is there).";
  // The one option is line_ends; the other options of read() are not accepted here.
  m.def("identify", &Identify, py::arg("path"), py::kw_only(), py::arg("line_ends") = "auto",
        identifyDoc.c_str());

  // Defaults are turned into Python objects once, at import, and shared by all calls, which is
  // harmless for the repeat pair because a tuple cannot change. The save type defaults to 'pdb'
  // here but to 'crystal' in write(), so a caller who leaves out to= gets different layouts from
  // the two.
  m.def("convert", &ConvertMaybeSurface, py::arg("input"), py::arg("output"), py::kw_only(),
        py::arg("to") = "pdb", py::arg("mirror_z") = false, py::arg("transpose_xy") = false,
        py::arg("pdb_elements") = false, py::arg("line_ends") = "auto",
        py::arg("decimal_separator") = ".", py::arg("from_") = py::none(),
        py::arg("species") = py::none(), py::arg("occupancy") = "largest",
        py::arg("vacuum") = kDefaultVacuum, py::arg("rectangular") = false,
        py::arg("surface") = py::none(), py::arg("layers") = py::none(),
        py::arg("repeat") = py::make_tuple(1, 1), py::arg("termination") = 1,
        py::arg("depth") = py::none(), py::arg("plane_tolerance") = 0.05,
        R"doc(Convert a file as torixcraft-convert does, to the same bytes.

to: a save type's command-line word ('alchemy', 'pdb', 'crystal', ...); see save_types().
pdb_elements: PDB atom lines carry the element in columns 77-78 (--pdb-elements).
vacuum: Å added to the atoms' extent where a cell is made (--vacuum; 0 to 1000000).
rectangular: a TORIX crystal of a cell that is not rectangular along x and y holds its
    smallest rectangular supercell (--rectangular); without it, CellRefusedError.
from_, species, occupancy and the other options are those of read().
Every value is checked by the same rules, and refused in the same words, as the
command line's options.
surface: None, or a face (h, k, l) or (h, k, i, l): write the slab of that face of
    the bulk crystal in input instead (as --surface); layers, repeat, termination,
    depth, plane_tolerance and vacuum shape it as in surface().

Returns a ConvertResult (.atoms, .status, .warnings, .kind, .output). Raises
NotRecognisedError (EmptyInputError for an empty input; the output is left empty),
BadLineError (DamagedInputError for a compressed input cut short or damaged; the output
keeps the lines written before it), CellRefusedError (the layout cannot hold the
input's cell), OSError with errno. Ctrl+C stops it at its next atom.)doc");

  // None for layers and depth means "not given", which a number could not express without taking a
  // value from the range. The defaults for repeat, termination and plane_tolerance repeat those of
  // convert(), so a change to one list belongs in the other as well.
  m.def("surface", &Surface, py::arg("structure_or_path"), py::arg("face"), py::kw_only(),
        py::arg("layers") = py::none(), py::arg("repeat") = py::make_tuple(1, 1),
        py::arg("termination") = 1, py::arg("depth") = py::none(),
        py::arg("plane_tolerance") = 0.05, py::arg("vacuum") = 10.0,
        R"doc(The slab of a face of a bulk crystal, as torixcraft-convert --surface writes it.

structure_or_path: a Structure with a cell periodic in three directions, or a path
    read as read() reads it.
face: (h, k, l), or (h, k, i, l) for a crystal with hexagonal axes (i = -(h+k)), the
    indices of the conventional standard cell spglib finds; "1,1,1" as well.
layers: whole planes from the top (default: one period of the stack); depth: every
    plane at most that many Å below the top (not with layers).
repeat: (nx, ny) rectangular cells in the plane. termination: the K-th termination
    as the top (1: the cut breaking fewest bonds). plane_tolerance: atoms whose depths
    differ by less (Å) make one plane. vacuum: Å added below the deepest atom for c.

The top plane lies at z = 0 and z grows into the crystal; x along the rectangular
cell's a, y along b, every atom wrapped into the cell. The cell is a x b x (deepest z
+ vacuum), pbc (True, True, False). Raises ValueError for a request wrong whatever
the crystal (indices all zero, layers < 1, layers with depth, ...), torixcraft.Error
for a crystal that cannot give the slab (no cell periodic in three directions, no
rectangular cell within 50 Å, a termination it does not have), and read()'s errors.)doc");

  // The default vacuum goes through SetCellSettings like a value from the caller, so it must
  // itself pass the check of the vacuum text.
  m.def("write", &Write, py::arg("path"), py::arg("structure"), py::kw_only(),
        py::arg("to") = "crystal", py::arg("decimal_separator") = ".",
        py::arg("pdb_elements") = false, py::arg("vacuum") = kDefaultVacuum,
        py::arg("rectangular") = false,
        R"doc(Write a Structure as a file of one save type, with the bytes a conversion
of the same values writes (the command line's formatters and warnings).

vacuum, rectangular: as convert() takes them. The whole cell and its pbc go to the layouts that hold them (extended XYZ, POSCAR,
CIF); a TORIX crystal holds a rectangular a x b cell.

Returns a ConvertResult. Raises CellRefusedError for a cell the layout cannot hold,
ValueError for other values no layout holds (a position that is not finite, a title
with a line end), OSError; the file is then not created.)doc");

  m.def(
      "save_types",
      [] {
        // A new list on each call, so a caller may change it without affecting the next one. The
        // rows come from the table that SaveTypeNamed lists when it refuses a word.
        py::list words;
        for (const SaveTypeRow& row : SaveTypes()) words.append(py::str(std::string(row.word)));
        return words;
      },
      "The words convert() and write() take for to=, as -t takes them: ['alchemy', 'pdb', "
      "'crystal', ...].");
}
