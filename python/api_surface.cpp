// surface, and convert(surface=...): the slab of a face of a bulk crystal, made by
// the engine's slab builder as torixcraft-convert --surface makes it, with the same
// checks and messages: a request wrong whatever the crystal raises ValueError, a
// crystal that cannot give the slab raises torixcraft.Error.
#include <optional>
#include <string>
#include <tuple>

#include "converter/converter.h"
#include "converter/outcome_texts.h"
#include "converter/surface_conversion.h"
#include "engine/conversion/progress.h"
#include "engine/crystal/bulk_crystal.h"
#include "engine/crystal/crystal_face.h"
#include "engine/crystal/miller_indices.h"
#include "engine/crystal/slab.h"
#include "engine/crystal/slab_errors.h"
#include "formats/input_kinds.h"
#include "python/api.h"
#include "python/errors.h"
#include "python/run_released.h"
#include "python/settings.h"

namespace py = pybind11;

namespace torix::python {
namespace {

// Sets the error in the interpreter and then throws the pybind11 exception that carries it. It
// uses Python objects, so the functions below call it outside their RunReleased callbacks.
[[noreturn]] void RaiseSlabNotPossible(const std::string& message) {
  const py::object error = py::module_::import("torixcraft._torixcraft").attr("Error");
  PyErr_SetString(error.ptr(), message.c_str());
  throw py::error_already_set();
}

// The face as --surface takes it: "1,1,1" from (1, 1, 1), a str passed on as it is.
std::string FaceWords(const py::object& face) {
  // A str is a Python sequence too, so it must be taken first; otherwise "1,1,1" would be walked
  // character by character and refused as not whole numbers.
  if (py::isinstance<py::str>(face)) return face.cast<std::string>();
  if (!py::isinstance<py::sequence>(face)) {
    throw py::value_error("the face is three Miller indices (h, k, l) or four (h, k, i, l)");
  }
  std::string words;
  for (const py::handle index : face) {
    // Python's bool is a subclass of int, so without the second test (True, 1, 1) would pass. The
    // number of indices is not checked here.
    if (!py::isinstance<py::int_>(index) || py::isinstance<py::bool_>(index)) {
      throw py::value_error("the face's indices are whole numbers, not " +
                            py::repr(index).cast<std::string>());
    }
    // The comma goes before each index but the first: (1, -1, 0) grows as "1", "1,-1", "1,-1,0".
    if (!words.empty()) words += ',';
    words += py::str(index).cast<std::string>();
  }
  return words;
}

std::pair<int, int> RepeatOf(const py::object& repeat) {
  // The order matters: len is asked only of a sequence, so repeat=3 gets this message instead of
  // Python's TypeError. The str test keeps out "22", a sequence of length two. Only type and count
  // are checked here, not the range of the numbers.
  if (!py::isinstance<py::sequence>(repeat) || py::isinstance<py::str>(repeat) ||
      py::len(repeat) != 2) {
    throw py::value_error("repeat is two whole numbers (nx, ny), such as (2, 2)");
  }
  const py::sequence pair = repeat;
  for (const py::handle n : pair) {
    if (!py::isinstance<py::int_>(n) || py::isinstance<py::bool_>(n)) {
      throw py::value_error("repeat is two whole numbers (nx, ny), such as (2, 2)");
    }
  }
  return {pair[0].cast<int>(), pair[1].cast<int>()};
}

// Gathers the slab options for both Surface and ConvertMaybeSurface, so the two refuse the same
// requests. SurfaceOptionError becomes ValueError here, while the errors of FaceWords and RepeatOf
// are ValueErrors already.
SlabRequest RequestOf(const py::object& face, std::optional<std::int64_t> layers,
                      const py::object& repeat, int termination, std::optional<double> depth,
                      double planeTolerance) {
  SlabRequest request;
  try {
    request.face = ParseMillerIndices(FaceWords(face));
    request.layers = layers;
    request.depth = depth;
    std::tie(request.repeatX, request.repeatY) = RepeatOf(repeat);
    request.termination = termination;
    request.planeTolerance = planeTolerance;
    // Comes last because it looks at the request as a whole, with each field above filled in.
    CheckSlabRequest(request);
  } catch (const SurfaceOptionError& e) {
    throw py::value_error(e.what());
  }
  return request;
}

// The crystal of a file, read whole as it stands; the read's failures raised as read()
// raises them.
PreciseStructure ReadCrystal(const std::string& path) {
  BulkRead read;
  try {
    // A default Converter, with no settings applied: the crystal is read without mirroring,
    // transposing or other options from the caller.
    read = RunReleased([&](const std::atomic<bool>&) { return ReadBulk(Converter{}, path); });
  } catch (const IoError& e) {
    RaiseOsError(e);
  }
  if (!read.outcome.ran) RaiseNoFile(path);
  if (read.outcome.kind == InputKind::Unknown) {
    RaiseNotRecognised(NotRecognisedText(Quoted(path)), path);
  }
  // The partial crystal is not handed over, unlike in Read: both Python arguments are none. A slab
  // cut from it would lack atoms in each repeated cell.
  if (!read.outcome.stopReason.empty()) {
    RaiseBadLine(Quoted(path) + " stopped at a bad line: " + read.outcome.stopReason,
                 read.outcome.stopReason, read.outcome.stopPlace, path, py::none(), py::none());
  }
  // The move is needed because structure is a member of a local, not a local itself; a plain
  // return would copy the atoms.
  return std::move(read.structure);
}

// A Structure held in Python as the engine's structure, for the slab builder.
PreciseStructure EngineCopy(const PyStructure& given) {
  PreciseStructure structure;
  // Assigns only the base part that both types share; the two arrays, one entry per coordinate and
  // one per atom, follow separately. Two atoms give six positions and two indices. The Python
  // object keeps its own data unchanged.
  static_cast<StructureFacts&>(structure) = given;
  structure.positions.assign(given.Positions(), given.Positions() + 3 * given.Size());
  structure.symbolOfAtom.assign(given.Indices(), given.Indices() + given.Size());
  return structure;
}

BulkCrystal CrystalOf(const py::object& structureOrPath) {
  // Anything that is not a Structure is treated as a path. The second argument is how messages
  // name the crystal: "the structure" or the quoted path.
  if (py::isinstance<PyStructure>(structureOrPath)) {
    return BulkCrystalOf(EngineCopy(structureOrPath.cast<const PyStructure&>()), "the structure");
  }
  const std::string path = PathOf(structureOrPath);
  return BulkCrystalOf(ReadCrystal(path), Quoted(path));
}

}  // namespace

PyStructure Surface(const py::object& structureOrPath, const py::object& face,
                    std::optional<std::int64_t> layers, const py::object& repeat, int termination,
                    std::optional<double> depth, double planeTolerance, double vacuum) {
  const SlabRequest request = RequestOf(face, layers, repeat, termination, depth, planeTolerance);
  // Written as a negated comparison to catch NaN, for which vacuum >= 0 is false; vacuum < 0 would
  // let it through. Infinity fails the upper limit.
  if (!(vacuum >= 0) || vacuum > 1e6) {
    throw py::value_error("the vacuum is a number of Å from 0 to 1000000");
  }
  BulkCrystal bulk = CrystalOf(structureOrPath);
  try {
    PreciseStructure slab = RunReleased([&](const std::atomic<bool>&) {
      // The plan is made from the face, and the face also gives the title, so both stay in scope
      // until FeedSlab has finished.
      const CrystalFace crystalFace(bulk, request);
      const SlabPlan plan(crystalFace, request);
      // The slab goes through the same builder that Read uses for files. The zero stands where
      // Read passes the input's byte count, as no file is read here.
      PreciseStructureBuilder builder(ConversionOptions{}, 0);
      FeedSlab(plan, builder, SlabTitle(crystalFace), vacuum);
      return builder.Take();
    });
    return PyStructure::FromEngine(std::move(slab));
  } catch (const SlabNotPossible& e) {
    RaiseSlabNotPossible(e.what());
  }
}

ConvertResult ConvertMaybeSurface(const py::object& inputObject, const py::object& outputObject,
                                  const std::string& to, bool mirrorZ, bool transposeXY,
                                  bool pdbElements, const std::string& lineEnds,
                                  const std::string& decimalSeparator, const py::object& from,
                                  const py::object& species, const std::string& occupancy,
                                  const py::object& vacuum, bool rectangular,
                                  const py::object& surface, std::optional<std::int64_t> layers,
                                  const py::object& repeat, int termination,
                                  std::optional<double> depth, double planeTolerance) {
  if (surface.is_none()) {
    // Converting to a tuple makes the list [1, 1] equal to the default (1, 1). The two tests
    // before it guard that conversion: a number has no elements to convert.
    const bool repeatGiven = !py::isinstance<py::sequence>(repeat) ||
                             py::isinstance<py::str>(repeat) ||
                             !py::tuple(repeat).equal(py::make_tuple(1, 1));
    // A slab option without a face would be dropped without a word: refuse it, as the
    // command line refuses --layers without --surface.
    const char* given = layers                              ? "layers"
                        : depth                             ? "depth"
                        : termination != 1                  ? "termination"
                        : planeTolerance != kPlaneTolerance ? "plane_tolerance"
                        : repeatGiven                       ? "repeat"
                                                            : nullptr;
    if (given != nullptr) {
      throw py::value_error(std::string(given) + "= shapes a slab and goes with surface=(h, k, l)");
    }
    return Convert(inputObject, outputObject, to, mirrorZ, transposeXY, pdbElements, lineEnds,
                   decimalSeparator, from, species, occupancy, vacuum, rectangular);
  }
  // Checked before the paths are resolved and the input is read, so a wrong request fails without
  // waiting for a large file.
  const SlabRequest request =
      RequestOf(surface, layers, repeat, termination, depth, planeTolerance);
  // A slab's cell is rectangular along x and y already: nothing for rectangular= to do.
  if (rectangular)
    throw py::value_error("rectangular= does not go with surface=: a slab's cell is rectangular");
  const std::string input = PathOf(inputObject);
  const std::string output = PathOf(outputObject);
  const SaveType saveType = SaveTypeNamed(to);
  Settings settings = SettingsOf(mirrorZ, transposeXY, lineEnds, decimalSeparator, pdbElements);
  SetReadSettings(settings, py::none(), from, species, occupancy);
  // Always false, since a true rectangular was refused above.
  SetCellSettings(settings, vacuum, false);
  if (output.empty()) throw py::value_error("the output path is empty");
  // Both outlive the callbacks: the second callback builds the crystal from read, and the result
  // takes its kind from it.
  BulkRead read;
  ConvertOutcome outcome;
  try {
    // The crystal is read whole before the output path is passed on, which is why the failures up
    // to the slab's planning can say that nothing was written.
    read = RunReleased([&](const std::atomic<bool>&) {
      Converter converter;
      settings.Apply(converter);
      return ReadBulk(converter, input);
    });
    if (!read.outcome.ran) RaiseNoFile(input);
    if (read.outcome.kind == InputKind::Unknown) {
      RaiseNotRecognised(NotRecognisedText(Quoted(input)) + "; nothing was written", input);
    }
    if (!read.outcome.stopReason.empty()) {
      // An incomplete crystal cannot give the slab, so this raises Error, not the bad-line
      // exception that ReadCrystal raises for a path given to Surface.
      RaiseSlabNotPossible("the crystal in " + Quoted(input) + " was not read whole: " +
                           read.outcome.stopReason + "; nothing was written");
    }
    outcome = RunReleased([&](const std::atomic<bool>&) {
      // The face and the plan come before WriteSlab, the first call to receive the output path, so
      // a slab refused by either leaves the output untouched.
      const CrystalFace crystalFace(BulkCrystalOf(read.structure, Quoted(input)), request);
      const SlabPlan plan(crystalFace, request);
      Converter converter;
      settings.Apply(converter);
      SilentProgress progress;
      return WriteSlab(converter, plan, SlabTitle(crystalFace), input, output, -1, saveType,
                       settings.options, progress);
    });
  } catch (const SlabNotPossible& e) {
    RaiseSlabNotPossible(std::string(e.what()) + "; nothing was written");
  } catch (const IoError& e) {
    RaiseOsError(e);
  }
  // A stop here arose while the slab was written; stops in reading the crystal were raised above.
  // The message therefore names the output.
  if (!outcome.stopReason.empty()) {
    RaiseBadLine(StoppedText(outcome.stopReason, Quoted(output)), outcome.stopReason,
                 outcome.stopPlace, input, py::none(), py::none());
  }
  // The kind is the one found when the crystal was read, not one taken from the slab's outcome.
  return {outcome.atomCount, std::move(outcome.statusText), std::move(outcome.warnings),
          std::string(KindName(read.outcome.kind)), output};
}

}  // namespace torix::python
