// The module's exceptions: the engine's failures raised as the Python errors a caller
// catches, with the facts as attributes.
#pragma once

#include <pybind11/pybind11.h>

#include <string>

#include "engine/io/errors.h"

namespace torix::python {

// OSError with the engine's errno, message and path.
[[noreturn]] void RaiseOsError(const IoError& error);
// OSError for a path that names no existing file: FileNotFoundError, or a folder.
[[noreturn]] void RaiseNoFile(const std::string& path);
// NotRecognisedError with .path.
[[noreturn]] void RaiseNotRecognised(const std::string& message, const std::string& path);
// EmptyInputError (a NotRecognisedError) with .path: the input has not one byte.
[[noreturn]] void RaiseEmptyInput(const std::string& message, const std::string& path);
// CellRefusedError with .reason, the engine's text, and .path.
[[noreturn]] void RaiseCellRefused(const std::string& message, const std::string& reason,
                                   const std::string& path);
// A BadLineError for `reason` (a DamagedInputError where `damaged`: the reason is
// the fault of a compressed input); `structure` the atoms read before it (None for a
// conversion, whose output file keeps them).
[[noreturn]] void RaiseBadLine(const std::string& message, const std::string& reason,
                               const StopPlace& place, const std::string& path,
                               pybind11::object atomsRead, pybind11::object structure,
                               bool damaged = false);

// Adds Error and the errors derived from it to the module.
void DefineErrors(pybind11::module_& module);

}  // namespace torix::python
