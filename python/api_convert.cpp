// convert: a file converted as torixcraft-convert converts it.
#include "converter/converter.h"
#include "converter/outcome_texts.h"
#include "engine/conversion/progress.h"
#include "formats/input_kinds.h"
#include "python/api.h"
#include "python/errors.h"
#include "python/run_released.h"
#include "python/settings.h"

namespace py = pybind11;

namespace torix::python {
namespace {

// Stops a conversion at its next atom once the flag is set.
class StoppableProgress final : public ConversionProgress {
 public:
  // Keeps a reference, not a copy, so the flag must outlive the object; Convert meets this by
  // building it inside the callback that receives the flag.
  explicit StoppableProgress(const std::atomic<bool>& stop) : stop_(stop) {}
  void Reset() override {}
  void Step() override {
    // Relaxed order is enough because the flag guards no other data here. Step returns nothing, so
    // the exception is its way to end the run.
    if (stop_.load(std::memory_order_relaxed)) throw ReadCancelled();
  }
  void Finished(std::int32_t, std::string_view) override {}

 protected:
  void OnSetMaximum(std::int32_t) override {}

 private:
  const std::atomic<bool>& stop_;
};

}  // namespace

ConvertResult Convert(const py::object& inputObject, const py::object& outputObject,
                      const std::string& to, bool mirrorZ, bool transposeXY, bool pdbElements,
                      const std::string& lineEnds, const std::string& decimalSeparator,
                      const py::object& from, const py::object& species,
                      const std::string& occupancy, const py::object& vacuum, bool rectangular) {
  const std::string input = PathOf(inputObject);
  const std::string output = PathOf(outputObject);
  const SaveType saveType = SaveTypeNamed(to);
  Settings settings = SettingsOf(mirrorZ, transposeXY, lineEnds, decimalSeparator, pdbElements);
  // The none stands where Read passes its kind argument: convert offers no way to force the kind.
  SetReadSettings(settings, py::none(), from, species, occupancy);
  SetCellSettings(settings, vacuum, rectangular);
  // Tested before ConvertFile is given the path, so a bad call ends before any conversion starts.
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
  // True only when the damage itself stopped the run. If damage is recorded but a bad line gave
  // the stop reason, the texts differ and the failure counts as a bad line.
  const bool damaged = !outcome.input.damage.empty() && outcome.stopReason == outcome.input.damage;
  if (outcome.input.empty) {
    RaiseEmptyInput(Quoted(input) + " is empty; " + Quoted(output) + " was left empty", input);
  }
  // A damaged input of unknown kind passes this test and is raised below with its stop reason,
  // which says more than "not recognised".
  if (outcome.kind == InputKind::Unknown && !damaged) {
    RaiseNotRecognised(NotRecognisedText(Quoted(input)) + "; " + Quoted(output) + " was left empty",
                       input);
  }
  if (!outcome.stopReason.empty()) {
    // Tested first so that a refused cell gets its own exception; both cases carry a stop reason.
    if (outcome.cellRefused) {
      RaiseCellRefused(CellRefusedText(outcome.stopReason, Quoted(output)), outcome.stopReason,
                       input);
    }
    RaiseBadLine(StoppedText(outcome.stopReason, Quoted(output)), outcome.stopReason,
                 outcome.stopPlace, input, py::none(), py::none(), damaged);
  }
  // The values follow the order in which ConvertResult declares its fields: atoms, status,
  // warnings, kind, output.
  return {outcome.atomCount, std::move(outcome.statusText), std::move(outcome.warnings),
          std::string(KindName(outcome.kind)), output};
}

}  // namespace torix::python
