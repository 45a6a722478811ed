#include "python/settings.h"

#include <optional>
#include <string_view>
#include <vector>

#include "formats/input_kinds.h"
#include "formats/save_types.h"

namespace py = pybind11;

namespace torix::python {

std::string PathOf(const py::object& path) {
  const py::bytes encoded = py::module_::import("os").attr("fsencode")(path);
  std::string bytes = encoded;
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

std::string InputKindNames() {
  std::vector<std::string_view> names;
  for (const InputKindRow& row : InputKinds()) {
    if (!row.word.empty())
      names.push_back(row.name);  // a kind read under another's word is that kind to the user
  }
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += i + 1 == names.size() ? " or " : ", ";
    text += names[i];
  }
  return text;
}

InputKind KindNamed(const std::string& word) {
  if (const auto kind = KindByWord(word)) return *kind;
  throw py::value_error("kind must be one of " + KindWords() + ", not '" + word + "'");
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

}  // namespace torix::python
