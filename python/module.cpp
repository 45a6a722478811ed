// The torixcraft Python module: read, identify, convert and write through the engine's
// Converter, by exactly the probes, readers, options and messages of the command line.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cerrno>
#include <string>

#include "converter/converter.h"
#include "converter/outcome_texts.h"
#include "converter/stop_place.h"
#include "converter/write_structure.h"
#include "engine/conversion/progress.h"
#include "engine/conversion/save_type_row.h"
#include "engine/conversion/settings.h"
#include "engine/io/errors.h"
#include "engine/model/conversion_options.h"
#include "engine/model/input_kind.h"
#include "engine/model/made_cell.h"
#include "engine/model/structure.h"
#include "formats/input_kinds.h"
#include "formats/save_types.h"
#include "python/run_released.h"
#include "python/structure_object.h"

namespace py = pybind11;

namespace torix::python {
namespace {

constexpr const char* kModuleName = "torixcraft._torixcraft";

// A path as str, bytes or os.PathLike, in the file system's encoding.
std::string PathOf(const py::object& path) {
  const py::bytes encoded = py::module_::import("os").attr("fsencode")(path);
  std::string bytes = encoded;
  if (bytes.find('\0') != std::string::npos)
    throw py::value_error("embedded null byte in the path");
  return bytes;
}

// How messages name a path: quoted, as the command line does.
std::string Quoted(const std::string& path) { return "'" + path + "'"; }

struct Settings {
  ConversionOptions options;
  char decimalSeparator = '.';
  LineEnds lineEnds = LineEnds::Auto;
  bool pdbElements = false;

  void Apply(Converter& converter) const {
    converter.decimalSeparator = decimalSeparator;
    converter.lineEnds = lineEnds;
    converter.pdbElementColumns = pdbElements;
  }
};

Settings SettingsOf(bool mirrorZ, bool transposeXY, const std::string& lineEnds,
                    const std::string& decimalSeparator, bool pdbElements) {
  Settings settings;
  settings.options.MirrorZ = mirrorZ;
  settings.options.TransposeXY = transposeXY;
  settings.pdbElements = pdbElements;
  const std::optional<LineEnds> rule = LineEndsByWord(lineEnds);
  if (!rule)
    throw py::value_error("line_ends must be 'auto', 'cr' or 'any', not '" + lineEnds + "'");
  settings.lineEnds = *rule;
  if (decimalSeparator.size() != 1) {
    throw py::value_error("the decimal separator must be one character, not '" + decimalSeparator +
                          "'");
  }
  settings.decimalSeparator = decimalSeparator[0];
  return settings;
}

[[noreturn]] void RaiseOsError(const IoError& error) {
  py::object exception =
      py::module_::import("builtins")
          .attr("OSError")(error.Code(), TextOf(error.what()), TextOf(error.Path()));
  PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(exception.ptr())), exception.ptr());
  throw py::error_already_set();
}

[[noreturn]] void RaiseNoFile(const std::string& path) {
  if (IsExistingFolder(path)) RaiseOsError(IoError(EISDIR, "A folder, not a file", path));
  RaiseOsError(MakeIoError(ENOENT, path));
}

[[noreturn]] void RaiseNamed(const py::object& exception) {
  PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(exception.ptr())), exception.ptr());
  throw py::error_already_set();
}

py::object ErrorClass(const char* name) { return py::module_::import(kModuleName).attr(name); }

[[noreturn]] void RaiseNotRecognised(const std::string& message, const std::string& path) {
  py::object exception = ErrorClass("NotRecognisedError")(TextOf(message));
  exception.attr("path") = TextOf(path);
  RaiseNamed(exception);
}

// A BadLineError for `reason`; `structure` the atoms read before it (None for a
// conversion, whose output file keeps them).
[[noreturn]] void RaiseBadLine(const std::string& message, const std::string& reason,
                               const std::string& path, py::object atomsRead,
                               py::object structure) {
  py::object exception = ErrorClass("BadLineError")(TextOf(message));
  const StopPlace place = StopPlaceOf(reason);
  exception.attr("reason") = TextOf(reason);
  exception.attr("path") = TextOf(path);
  exception.attr("line") = place.line > 0 ? py::object(py::int_(place.line)) : py::none();
  exception.attr("columns") =
      place.firstColumn > 0
          ? py::object(py::make_tuple(
                place.firstColumn,
                place.lastColumn > 0 ? py::object(py::int_(place.lastColumn)) : py::none()))
          : py::none();
  exception.attr("atoms_read") = atomsRead;
  exception.attr("structure") = structure;
  RaiseNamed(exception);
}

// The kind a `kind=` word names, as the command line's --from takes it.
InputKind KindNamed(const std::string& word) {
  if (const auto kind = KindByWord(word)) return *kind;
  throw py::value_error("kind must be one of " + KindWords() + ", not '" + word + "'");
}

PyStructure Read(const py::object& pathObject, const std::optional<std::string>& kind, bool mirrorZ,
                 bool transposeXY, const std::string& lineEnds,
                 const std::string& decimalSeparator) {
  const std::string path = PathOf(pathObject);
  const Settings settings = SettingsOf(mirrorZ, transposeXY, lineEnds, decimalSeparator, false);
  const InputKind from = kind ? KindNamed(*kind) : InputKind::Unknown;
  std::optional<PreciseStructureBuilder> builder;
  SinkOutcome outcome;
  try {
    outcome = RunReleased([&](const std::atomic<bool>& stop) {
      Converter converter;
      settings.Apply(converter);
      converter.from = from;
      SilentProgress progress;
      return converter.ReadInto(
          path, settings.options, progress,
          [&](std::uint64_t inputBytes) -> AtomSink& {
            return builder.emplace(settings.options, inputBytes);
          },
          &stop);
    });
  } catch (const IoError& e) {
    RaiseOsError(e);
  }
  if (!outcome.ran) RaiseNoFile(path);
  if (outcome.kind == InputKind::Unknown) {
    RaiseNotRecognised(NotRecognisedText(Quoted(path)), path);
  }
  PreciseStructure read = builder->Take();
  read.kind = outcome.kind;
  read.stopReason = std::move(outcome.stopReason);
  if (!read.stopReason.empty()) {
    const std::string reason = read.stopReason;
    const auto atoms = read.AtomCount();
    py::object structure = py::cast(PyStructure::FromEngine(std::move(read)));
    RaiseBadLine(Quoted(path) + " stopped at a bad line: " + reason + "; the " +
                     std::to_string(atoms) + " atoms before it are on the exception",
                 reason, path, py::int_(atoms), structure);
  }
  return PyStructure::FromEngine(std::move(read));
}

py::object Identify(const py::object& pathObject, const std::string& lineEnds) {
  const std::string path = PathOf(pathObject);
  const Settings settings = SettingsOf(false, false, lineEnds, ".", false);
  if (!IsExistingFile(path)) RaiseNoFile(path);
  InputKind kind = InputKind::Unknown;
  try {
    kind = RunReleased([&](const std::atomic<bool>&) {
      Converter converter;
      settings.Apply(converter);
      return converter.Identify(path);
    });
  } catch (const IoError& e) {
    RaiseOsError(e);
  }
  if (kind == InputKind::Unknown) return py::none();
  return py::str(std::string(KindName(kind)));
}

SaveType SaveTypeNamed(const std::string& word) {
  if (const auto type = SaveTypeByWord(word)) return *type;
  std::string words;
  for (const SaveTypeRow& row : SaveTypes()) {
    if (!words.empty()) words += ", ";
    words += "'" + std::string(row.word) + "'";
  }
  throw py::value_error("to must be one of " + words + ", not '" + word + "'");
}

struct ConvertResult {
  std::int32_t atoms = 0;
  std::string status;
  std::vector<std::string> warnings;
  std::string kind;
  std::string output;
};

// Stops a conversion at its next atom once the flag is set.
class StoppableProgress final : public ConversionProgress {
 public:
  explicit StoppableProgress(const std::atomic<bool>& stop) : stop_(stop) {}
  void Reset() override {}
  void Step() override {
    if (stop_.load(std::memory_order_relaxed)) throw ReadCancelled();
  }
  void Finished(std::int32_t, std::string_view) override {}

 protected:
  void OnSetMaximum(std::int32_t) override {}

 private:
  const std::atomic<bool>& stop_;
};

ConvertResult Convert(const py::object& inputObject, const py::object& outputObject,
                      const std::string& to, bool mirrorZ, bool transposeXY, bool pdbElements,
                      const std::string& lineEnds, const std::string& decimalSeparator) {
  const std::string input = PathOf(inputObject);
  const std::string output = PathOf(outputObject);
  const SaveType saveType = SaveTypeNamed(to);
  const Settings settings =
      SettingsOf(mirrorZ, transposeXY, lineEnds, decimalSeparator, pdbElements);
  if (output.empty()) throw py::value_error("the output path is empty");
  ConvertOutcome outcome;
  try {
    outcome = RunReleased([&](const std::atomic<bool>& stop) {
      Converter converter;
      settings.Apply(converter);
      StoppableProgress progress(stop);
      return converter.ConvertFile(input, output, saveType, settings.options, progress);
    });
  } catch (const IoError& e) {
    RaiseOsError(e);
  }
  if (!outcome.ran) RaiseNoFile(input);
  if (outcome.kind == InputKind::Unknown) {
    RaiseNotRecognised(NotRecognisedText(Quoted(input)) + "; " + Quoted(output) + " was left empty",
                       input);
  }
  if (!outcome.stopReason.empty()) {
    RaiseBadLine(StoppedText(outcome.stopReason, Quoted(output)), outcome.stopReason, input,
                 py::none(), py::none());
  }
  return {outcome.atomCount, std::move(outcome.statusText), std::move(outcome.warnings),
          std::string(KindName(outcome.kind)), output};
}

ConvertResult Write(const py::object& pathObject, const PyStructure& structure,
                    const std::string& to, const std::string& decimalSeparator, bool pdbElements) {
  const std::string path = PathOf(pathObject);
  const SaveType saveType = SaveTypeNamed(to);
  const Settings settings = SettingsOf(false, false, "auto", decimalSeparator, pdbElements);
  StructureToWrite values;
  values.title = structure.title;
  values.cellA = structure.cellA;
  values.cellB = structure.cellB;
  values.positions = {structure.Positions(), 3 * structure.Size()};
  std::vector<std::string> symbols;
  for (const StructureSymbol& symbol : structure.symbols) symbols.push_back(symbol.text);
  values.symbols = symbols;
  values.symbolOfAtom = {structure.Indices(), structure.Size()};
  WrittenStructure written;
  try {
    written = RunReleased([&](const std::atomic<bool>&) {
      return WriteStructure(
          path, saveType,
          FormatSettings{settings.options, settings.decimalSeparator, settings.pdbElements},
          values);
    });
  } catch (const IoError& e) {
    RaiseOsError(e);
  } catch (const std::invalid_argument& e) {
    throw py::value_error(e.what());
  }
  return {written.atomCount, std::move(written.statusText), std::move(written.warnings), {}, path};
}

}  // namespace
}  // namespace torix::python

using namespace torix;
using namespace torix::python;

PYBIND11_MODULE(_torixcraft, m) {
  m.doc() = "The TORIXcraft engine: reads, identifies, converts and writes atomic-structure files.";
  m.attr("__version__") = TORIXCRAFT_VERSION;

  py::object base = py::reinterpret_steal<py::object>(PyErr_NewExceptionWithDoc(
      "torixcraft.Error", "Base of the errors a TORIX file raises when it is read.",
      PyExc_ValueError, nullptr));
  m.attr("Error") = base;
  m.attr("NotRecognisedError") = py::reinterpret_steal<py::object>(PyErr_NewExceptionWithDoc(
      "torixcraft.NotRecognisedError",
      "The file is not a PDB, Alchemy, TORIX crystal, TORIX input or TORIX output file "
      ".path names it.",
      base.ptr(), nullptr));
  m.attr("BadLineError") = py::reinterpret_steal<py::object>(PyErr_NewExceptionWithDoc(
      "torixcraft.BadLineError",
      "The reader stopped at a line it cannot read. .reason is the command line's text "
      "(\"line 12, columns 31-38: 'x.5' is not a number\"), .line the line number "
      "(None if the reason names none), .columns (first, last) or (first, None) for "
      "'to the end' or None, .path the input; for tc.read .atoms_read and .structure "
      "give the atoms read before it, for tc.convert they are None (the output keeps "
      "the lines written before it).",
      base.ptr(), nullptr));

  DefineStructure(m);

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
            if (r.kind.empty()) return py::none();
            return py::str(r.kind);
          },
          "The kind of the input (None for tc.write).")
      .def_property_readonly(
          "output", [](const ConvertResult& r) { return TextOf(r.output); }, "The output path.")
      .def("__repr__",
           [](const ConvertResult& r) { return "<torixcraft.ConvertResult '" + r.status + "'>"; });

  m.def("read", &Read, py::arg("path"), py::kw_only(), py::arg("kind") = py::none(),
        py::arg("mirror_z") = false, py::arg("transpose_xy") = false, py::arg("line_ends") = "auto",
        py::arg("decimal_separator") = ".",
        R"doc(Read an atomic-structure file into a Structure.

The kind is recognised from the content, by exactly the probes and readers of a
conversion: PDB, Alchemy, TORIX crystal, TORIX input or TORIX output.

kind: None (recognise the kind by the content), or a kind word as --from takes it
    ('pdb', 'alchemy', 'crystal', 'input', 'output', ...): read the file as that kind
    without asking the probes.
mirror_z, transpose_xy: negate z; exchange x and y (as --mirror-z, --transpose-xy).
line_ends: 'auto' (the file's first line end decides), 'cr' (only CR ends a line) or
    'any' (CR, CR LF and a lone LF), as --line-ends.
decimal_separator: the decimal separator of every number read (default '.'; the
    command line defaults to the locale's).

Raises NotRecognisedError, BadLineError (with the atoms read before the bad line on
.structure), OSError with errno (FileNotFoundError for no such file). The GIL is
released while the file is read; Ctrl+C stops the read within 64 KiB of input.)doc");

  m.def("identify", &Identify, py::arg("path"), py::kw_only(), py::arg("line_ends") = "auto",
        R"doc(The kind of a file as a conversion recognises it: "PDB", "Alchemy",
"TORIX crystal", "TORIX input" or "TORIX output"; None when it is none of them.
Raises OSError (FileNotFoundError when no file is there).)doc");

  m.def("convert", &Convert, py::arg("input"), py::arg("output"), py::kw_only(),
        py::arg("to") = "pdb", py::arg("mirror_z") = false, py::arg("transpose_xy") = false,
        py::arg("pdb_elements") = false, py::arg("line_ends") = "auto",
        py::arg("decimal_separator") = ".",
        R"doc(Convert a file as torixcraft-convert does, to the same bytes.

to: a save type's command-line word ('alchemy', 'pdb', 'crystal', ...); see save_types().
pdb_elements: PDB atom lines carry the element in columns 77-78 (--pdb-elements).
The other options are those of read().

Returns a ConvertResult (.atoms, .status, .warnings, .kind, .output). Raises
NotRecognisedError (the output is left empty), BadLineError (the output keeps the
lines written before it), OSError with errno. Ctrl+C stops it at its next atom.)doc");

  m.def("write", &Write, py::arg("path"), py::arg("structure"), py::kw_only(),
        py::arg("to") = "crystal", py::arg("decimal_separator") = ".",
        py::arg("pdb_elements") = false,
        R"doc(Write a Structure as a file of one save type, with the bytes a conversion
of the same values writes (the command line's formatters and warnings).

Returns a ConvertResult. Raises ValueError for values no layout holds, OSError.)doc");

  m.def(
      "save_types",
      [] {
        py::list words;
        for (const SaveTypeRow& row : SaveTypes()) words.append(py::str(std::string(row.word)));
        return words;
      },
      "The words convert() and write() take for to=, as -t takes them: ['alchemy', 'pdb', "
      "'crystal', ...].");
}
