// The module's functions, read, identify, convert and write, as the binding
// (python/module.cpp) exposes them: each through the engine's Converter or structure
// writer, by exactly the probes, readers, options and messages of the command line.
#pragma once

#include <pybind11/pybind11.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "python/structure_object.h"

namespace torix::python {

// What convert and write report (the binding names each field).
struct ConvertResult {
  std::int32_t atoms = 0;
  std::string status;
  std::vector<std::string> warnings;
  std::string kind;
  std::string output;
};

// The module functions of the same names; the binding gives their arguments and docs.
PyStructure Read(const pybind11::object& pathObject, const pybind11::object& kind, bool mirrorZ,
                 bool transposeXY, const std::string& lineEnds, const std::string& decimalSeparator,
                 const pybind11::object& from, const pybind11::object& species,
                 const std::string& occupancy);

pybind11::object Identify(const pybind11::object& pathObject, const std::string& lineEnds);

ConvertResult Convert(const pybind11::object& inputObject, const pybind11::object& outputObject,
                      const std::string& to, bool mirrorZ, bool transposeXY, bool pdbElements,
                      const std::string& lineEnds, const std::string& decimalSeparator,
                      const pybind11::object& from, const pybind11::object& species,
                      const std::string& occupancy, const pybind11::object& vacuum,
                      bool rectangular);

ConvertResult Write(const pybind11::object& pathObject, const PyStructure& structure,
                    const std::string& to, const std::string& decimalSeparator, bool pdbElements,
                    const pybind11::object& vacuum, bool rectangular);

// surface, and convert with surface= (python/api_surface.cpp).
PyStructure Surface(const pybind11::object& structureOrPath, const pybind11::object& face,
                    std::optional<std::int64_t> layers, const pybind11::object& repeat,
                    int termination, std::optional<double> depth, double planeTolerance,
                    double vacuum);

ConvertResult ConvertMaybeSurface(const pybind11::object& inputObject,
                                  const pybind11::object& outputObject, const std::string& to,
                                  bool mirrorZ, bool transposeXY, bool pdbElements,
                                  const std::string& lineEnds, const std::string& decimalSeparator,
                                  const pybind11::object& from, const pybind11::object& species,
                                  const std::string& occupancy, const pybind11::object& vacuum,
                                  bool rectangular, const pybind11::object& surface,
                                  std::optional<std::int64_t> layers,
                                  const pybind11::object& repeat, int termination,
                                  std::optional<double> depth, double planeTolerance);

}  // namespace torix::python
