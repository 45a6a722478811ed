/*
 * Raises engine failures as Python exceptions that carry their facts as attributes, and creates
 * the exception classes at module start. The raising functions share one path: look the class up
 * on the module, build an instance from the message, set its attributes, then hand it to Python
 * through RaiseNamed. That lookup needs DefineErrors to have run. Texts and paths pass through
 * TextOf, so bytes that are not UTF-8 do not turn one error into another. All of it touches Python
 * objects, so the caller must hold the interpreter's lock.
 */
#include "python/errors.h"

#include <cerrno>

#include "engine/io/path_checks.h"
#include "python/settings.h"
#include "python/structure_object.h"

namespace py = pybind11;

namespace torix::python {
namespace {

constexpr const char* kModuleName = "torixcraft._torixcraft";

// Sets a finished instance, not a class and a message, as the current error, because the
// attributes must already be on it. PyErr_SetObject takes its own references, so the local object
// may go as the C++ exception unwinds.
[[noreturn]] void RaiseNamed(const py::object& exception) {
  PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(exception.ptr())), exception.ptr());
  throw py::error_already_set();
}

// Looked up at each raise, so no Python object sits in a C++ static that could outlive the
// interpreter.
py::object ErrorClass(const char* name) { return py::module_::import(kModuleName).attr(name); }

}  // namespace

[[noreturn]] void RaiseOsError(const IoError& error) {
  // Python picks the subclass of OSError from the errno: ENOENT makes a FileNotFoundError, EISDIR
  // an IsADirectoryError.
  py::object exception =
      py::module_::import("builtins")
          .attr("OSError")(error.Code(), TextOf(error.what()), TextOf(error.Path()));
  RaiseNamed(exception);
}

[[noreturn]] void RaiseNoFile(const std::string& path) {
  // The folder test comes first, since ENOENT would claim that an existing folder is not there.
  if (IsExistingFolder(path)) RaiseOsError(IoError(EISDIR, "A folder, not a file", path));
  RaiseOsError(MakeIoError(ENOENT, path));
}

[[noreturn]] void RaiseNotRecognised(const std::string& message, const std::string& path) {
  py::object exception = ErrorClass("NotRecognisedError")(TextOf(message));
  exception.attr("path") = TextOf(path);
  RaiseNamed(exception);
}

[[noreturn]] void RaiseEmptyInput(const std::string& message, const std::string& path) {
  py::object exception = ErrorClass("EmptyInputError")(TextOf(message));
  exception.attr("path") = TextOf(path);
  RaiseNamed(exception);
}

[[noreturn]] void RaiseCellRefused(const std::string& message, const std::string& reason,
                                   const std::string& path) {
  py::object exception = ErrorClass("CellRefusedError")(TextOf(message));
  exception.attr("reason") = TextOf(reason);
  exception.attr("path") = path.empty() ? py::object(py::none()) : py::object(TextOf(path));
  RaiseNamed(exception);
}

[[noreturn]] void RaiseBadLine(const std::string& message, const std::string& reason,
                               const StopPlace& place, const std::string& path,
                               py::object atomsRead, py::object structure, bool damaged) {
  py::object exception =
      ErrorClass(damaged ? "DamagedInputError" : "BadLineError")(TextOf(message));
  exception.attr("reason") = TextOf(reason);
  exception.attr("path") = TextOf(path);
  // A line of 0 or less means that no line is known and becomes None.
  exception.attr("line") = place.line > 0 ? py::object(py::int_(place.line)) : py::none();
  // Columns 31 and 38 give (31, 38), 31 and 0 give (31, None), and a first column of 0 gives None
  // whatever the last one is.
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

void DefineErrors(py::module_& module) {
  auto define = [&](const char* name, const std::string& doc, PyObject* base) {
    // The call returns a new reference, which reinterpret_steal takes over without counting it
    // again.
    py::object type = py::reinterpret_steal<py::object>(PyErr_NewExceptionWithDoc(
        ("torixcraft." + std::string(name)).c_str(), doc.c_str(), base, nullptr));
    module.attr(name) = type;
    return type;
  };
  // Deriving from ValueError lets a caller's plain "except ValueError" catch these too. A base has
  // to be created before the classes that name it.
  const py::object base =
      define("Error", "Base of the errors a file raises when it is read, converted or written.",
             PyExc_ValueError);
  const py::object notRecognised =
      define("NotRecognisedError",
             "The file is of no kind TORIXcraft reads (" + InputKindNames() + "); .path names it.",
             base.ptr());
  define("EmptyInputError",
         "The input has not one byte to read (\"'in.pdb' is empty\"); a NotRecognisedError, "
         "with .path.",
         notRecognised.ptr());
  define("CellRefusedError",
         "The output's layout cannot hold the input's cell (a TORIX crystal of a cell that is "
         "not rectangular along x and y; rectangular=True writes its smallest rectangular "
         "supercell instead). .reason is the command line's text, .path the input (None for "
         "tc.write).",
         base.ptr());
  const py::object badLine = py::reinterpret_steal<py::object>(PyErr_NewExceptionWithDoc(
      "torixcraft.BadLineError",
      "The reader stopped at a line it cannot read. .reason is the command line's text "
      "(\"line 12, columns 31-38: 'x.5' is not a number\"), .line the line number "
      "(None if the reason names none), .columns (first, last) or (first, None) for "
      "'to the end' or None, .path the input; for tc.read .atoms_read and .structure "
      "give the atoms read before it, for tc.convert they are None (the output keeps "
      "the lines written before it).",
      base.ptr(), nullptr));
  module.attr("BadLineError") = badLine;
  // Built on BadLineError, so a handler for bad lines also gets damaged input, with the same
  // attributes.
  define("DamagedInputError",
         "A compressed input is cut short or damaged (\"the gzip stream ends early after 1,024 "
         "bytes\"): a BadLineError whose .reason is the stream's fault, .line None; the atoms "
         "before the fault are read.",
         badLine.ptr());
}

}  // namespace torix::python
