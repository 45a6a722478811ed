// read and identify: a file into a Structure, and the kind of a file.
#include <optional>

#include "converter/converter.h"
#include "converter/outcome_texts.h"
#include "engine/conversion/progress.h"
#include "engine/model/structure.h"
#include "formats/input_kinds.h"
#include "python/api.h"
#include "python/errors.h"
#include "python/run_released.h"
#include "python/settings.h"

namespace py = pybind11;

namespace torix::python {

PyStructure Read(const py::object& pathObject, const py::object& kind, bool mirrorZ,
                 bool transposeXY, const std::string& lineEnds, const std::string& decimalSeparator,
                 const py::object& from, const py::object& species, const std::string& occupancy) {
  const std::string path = PathOf(pathObject);
  Settings settings = SettingsOf(mirrorZ, transposeXY, lineEnds, decimalSeparator, false);
  SetReadSettings(settings, kind, from, species, occupancy);
  // Declared outside the callback because ReadInto works through a reference to it and Take is
  // called after the callback has returned. It stays empty if ReadInto ends without asking for a
  // sink.
  std::optional<PreciseStructureBuilder> builder;
  SinkOutcome outcome;
  try {
    outcome = RunReleased([&](const std::atomic<bool>& stop) {
      Converter converter;
      settings.Apply(converter);
      SilentProgress progress;
      return converter.ReadInto(
          path, settings.options, progress,
          [&](std::uint64_t inputBytes) -> AtomSink& {
            // The builder can only be made here, once ReadInto supplies the input's byte count;
            // emplace returns a reference to the object held by the optional.
            return builder.emplace(settings.options, inputBytes);
          },
          &stop);
    });
  } catch (const IoError& e) {
    RaiseOsError(e);
  }
  if (!outcome.ran) RaiseNoFile(path);
  // Tested before the kind, so that an empty file is reported as empty even when its kind is
  // Unknown.
  if (outcome.input.empty) RaiseEmptyInput(Quoted(path) + " is empty", path);
  // A compressed input damaged before a probe could tell its kind says why.
  const bool damaged = !outcome.input.damage.empty() && outcome.stopReason == outcome.input.damage;
  if (outcome.kind == InputKind::Unknown && !damaged) {
    RaiseNotRecognised(NotRecognisedText(Quoted(path)), path);
  }
  // Without a builder an empty structure takes its place, so a read stopped before the first atom
  // still reaches the stop handling below.
  PreciseStructure read = builder ? builder->Take() : PreciseStructure{};
  read.kind = outcome.kind;
  read.stopReason = std::move(outcome.stopReason);
  if (!read.stopReason.empty()) {
    // The reason and the atom count are taken now because the next step moves the whole structure
    // into the Python object, and the message needs both afterwards.
    const std::string reason = read.stopReason;
    const auto atoms = read.AtomCount();
    py::object structure = py::cast(PyStructure::FromEngine(std::move(read)));
    const std::string stopped =
        damaged ? Quoted(path) + ": " : Quoted(path) + " stopped at a bad line: ";
    // The atoms read before the stop are not lost: the exception carries their count and the
    // partial structure. Damage leaves out the words "stopped at a bad line", since no line was at
    // fault.
    RaiseBadLine(stopped + reason + "; the " + std::to_string(atoms) +
                     " atoms before it are on the exception",
                 reason, outcome.stopPlace, path, py::int_(atoms), structure, damaged);
  }
  return PyStructure::FromEngine(std::move(read));
}

py::object Identify(const py::object& pathObject, const std::string& lineEnds) {
  const std::string path = PathOf(pathObject);
  const Settings settings = SettingsOf(false, false, lineEnds, ".", false);
  // Identify's result is only a kind, with no "did not run" mark like the one Read tests, so a
  // missing file is sorted out first.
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
  // An unknown kind is an answer here, not an error as it is in Read.
  if (kind == InputKind::Unknown) return py::none();
  return py::str(std::string(KindName(kind)));
}

}  // namespace torix::python
