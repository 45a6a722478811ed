#include "converter/write_structure.h"

#include <limits>
#include <stdexcept>

#include "converter/converter.h"
#include "engine/conversion/conversion.h"
#include "engine/io/text_input.h"
#include "engine/io/text_output.h"

namespace torix {
namespace {

bool HoldsLineEnd(std::string_view text) { return text.find_first_of("\r\n") != text.npos; }

void Check(const StructureToWrite& s) {
  if (s.positions.size() != 3 * s.symbolOfAtom.size()) {
    throw std::invalid_argument("there are " + std::to_string(s.positions.size()) +
                                " coordinates for " + std::to_string(s.symbolOfAtom.size()) +
                                " atoms; each atom needs three");
  }
  if (s.symbolOfAtom.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    throw std::invalid_argument("more atoms than a layout can count");
  }
  for (const std::uint32_t index : s.symbolOfAtom) {
    if (index >= s.symbols.size()) {
      throw std::invalid_argument("an atom's symbol index " + std::to_string(index) +
                                  " is past the " + std::to_string(s.symbols.size()) + " symbols");
    }
  }
  if (HoldsLineEnd(s.title)) throw std::invalid_argument("the title holds a line end");
  for (const std::string& symbol : s.symbols) {
    if (HoldsLineEnd(symbol)) throw std::invalid_argument("a symbol holds a line end");
  }
}

}  // namespace

WrittenStructure WriteStructure(const std::string& path, SaveType saveType,
                                const FormatSettings& format, const StructureToWrite& structure,
                                const std::optional<Cell>& cell) {
  Check(structure);
  const auto atomCount = static_cast<std::int32_t>(structure.symbolOfAtom.size());
  TextInput noInput(std::string{});  // never opened: nothing is read
  TextOutput output(path);
  output.Create();
  SilentProgress progress;
  TypeElementTable typeElements;
  Conversion conversion(noInput, output, saveType, format, progress, typeElements);
  if (cell) conversion.WriteCell(*cell);
  conversion.WriteHeader(atomCount, 0, structure.cellA, structure.cellB, structure.title);
  const double* at = structure.positions.data();
  for (std::int32_t atom = 0; atom < atomCount; ++atom, at += 3) {
    conversion.WriteAtom(structure.symbols[structure.symbolOfAtom[atom]], at[0], at[1], at[2],
                         atom + 1, 0);
  }
  conversion.WriteTrailer(atomCount, structure.cellA, structure.cellB);
  conversion.Finish();
  output.Close();
  return {atomCount, StatusText(atomCount, saveType), conversion.Warnings()};
}

}  // namespace torix
