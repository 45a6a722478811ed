/*
 * Checks the arguments of a Python call and turns them into the engine's settings. SettingsOf
 * makes the record, and SetReadSettings and SetCellSettings then fill in the parts a given call
 * needs. Words and lists go to the engine's own parsers, whose refusals are raised as ValueError.
 * The functions work on Python objects, so they run before the interpreter's lock is released.
 */
#include "python/settings.h"

#include <optional>
#include <string_view>
#include <vector>

#include "engine/conversion/setting_values.h"
#include "formats/input_kinds.h"
#include "formats/save_types.h"

namespace py = pybind11;

namespace torix::python {

std::string PathOf(const py::object& path) {
  // os.fsencode takes str, bytes and os.PathLike, and raises TypeError for anything else.
  const py::bytes encoded = py::module_::import("os").attr("fsencode")(path);
  std::string bytes = encoded;
  // C file calls end a name at the first null byte, so "a\0b" would open "a".
  if (bytes.find('\0') != std::string::npos)
    throw py::value_error("embedded null byte in the path");
  return bytes;
}

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

Settings SettingsOf(bool mirrorZ, bool transposeXY, const std::string& lineEnds,
                    const std::string& decimalSeparator, bool pdbElements) {
  Settings settings;
  settings.options.MirrorZ = mirrorZ;
  settings.options.TransposeXY = transposeXY;
  settings.write.pdbElementColumns = pdbElements;
  const std::optional<LineEnds> rule = LineEndsByWord(lineEnds);
  if (!rule)
    throw py::value_error("line_ends must be 'auto', 'cr' or 'any', not '" + lineEnds + "'");
  settings.read.lineEnds = *rule;
  // The size counts bytes, so one character that takes two bytes in UTF-8 is refused as well.
  if (decimalSeparator.size() != 1) {
    throw py::value_error("the decimal separator must be one character, not '" + decimalSeparator +
                          "'");
  }
  settings.read.decimalSeparator = decimalSeparator[0];
  return settings;
}

std::string InputKindNames() { return KindNames(); }

void SetReadSettings(Settings& settings, const py::object& kind, const py::object& from,
                     const py::object& species, const std::string& occupancy) {
  if (!kind.is_none() && !from.is_none())
    throw py::value_error("give the input's kind as kind or as from_, not both");
  const py::object word = kind.is_none() ? from : kind;
  // With neither word given the kind stays Unknown, which leaves it to be recognised from the
  // content.
  settings.read.from = word.is_none() ? InputKind::Unknown : KindNamed(word.cast<std::string>());
  if (!species.is_none()) {
    std::string list;
    // The str test must come first, because a str is also a sequence: "Si,O" would be joined
    // letter by letter into "S,i,,,O".
    if (py::isinstance<py::str>(species)) {
      list = species.cast<std::string>();
    } else {
      // A sequence of names is the list the command line takes, joined by commas.
      bool first = true;
      for (const py::handle name : species.cast<py::sequence>()) {
        if (!first) list += ",";
        list += py::str(name).cast<std::string>();
        first = false;
      }
    }
    CheckedSetting<std::vector<std::string>> names = SpeciesFromList(list);
    // A CheckedSetting reports a refusal through problem, and its value counts when that text is
    // empty.
    if (!names.problem.empty()) throw py::value_error(names.problem);
    settings.read.readerSettings.species = std::move(names.value);
  }
  const CheckedSetting<OccupancyRule> rule = OccupancyFromWord(occupancy);
  if (!rule.problem.empty()) throw py::value_error(rule.problem);
  settings.read.readerSettings.occupancy = rule.value;
}

// Text is passed on as given, while a number becomes a Python float first, so 12 is checked as
// "12.0".
void SetCellSettings(Settings& settings, const py::object& vacuum, bool rectangular) {
  // A number is checked as the text Python writes for it ("12.5", "nan", "-1.0").
  const std::string text = py::isinstance<py::str>(vacuum)
                               ? vacuum.cast<std::string>()
                               : py::str(py::float_(vacuum)).cast<std::string>();
  const CheckedSetting<double> checked = VacuumFromText(text);
  if (!checked.problem.empty()) throw py::value_error(checked.problem);
  settings.write.vacuum = checked.value;
  settings.write.rectangular = rectangular;
}

InputKind KindNamed(const std::string& word) {
  if (const auto kind = KindByWord(word)) return *kind;
  throw py::value_error("kind must be one of " + KindWords() + ", not '" + word + "'");
}

// The list of words is built when the lookup fails, from the table itself, so a new save type
// shows up in the message.
SaveType SaveTypeNamed(const std::string& word) {
  if (const auto type = SaveTypeByWord(word)) return *type;
  std::string words;
  for (const SaveTypeRow& row : SaveTypes()) {
    if (!words.empty()) words += ", ";
    words += "'" + std::string(row.word) + "'";
  }
  throw py::value_error("to must be one of " + words + ", not '" + word + "'");
}

}  // namespace torix::python
