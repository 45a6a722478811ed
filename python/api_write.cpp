// write: a Structure written as a file of one save type.
#include <stdexcept>

#include "converter/write_structure.h"
#include "python/api.h"
#include "python/errors.h"
#include "python/run_released.h"
#include "python/settings.h"

namespace py = pybind11;

namespace torix::python {

// Turns the arguments of a Python call into engine settings and a description of the atoms, then
// has the engine write one file on a helper thread. Path, save type, settings and coordinates are
// checked first, while the interpreter's lock is held, so a bad value raises before the engine is
// asked to write. The arrays go over as pointer and count, so structure and the local symbol list
// must outlive RunReleased, which joins its worker before it returns. Engine exceptions resurface
// here with the lock held again and become Python errors.
ConvertResult Write(const py::object& pathObject, const PyStructure& structure,
                    const std::string& to, const std::string& decimalSeparator, bool pdbElements,
                    const py::object& vacuum, bool rectangular) {
  const std::string path = PathOf(pathObject);
  const SaveType saveType = SaveTypeNamed(to);
  // Nothing is read here, so the transforms are off and the line-end rule is just a word
  // SettingsOf accepts.
  Settings settings = SettingsOf(false, false, "auto", decimalSeparator, pdbElements);
  SetCellSettings(settings, vacuum, rectangular);
  StructureToWrite values;
  values.title = structure.title;
  values.cellA = structure.cellA;
  values.cellB = structure.cellB;
  values.cell = structure.cell;
  RefuseNonFinite(structure.Positions(), structure.Size());
  // Three doubles an atom: 6 atoms give 18 values.
  values.positions = {structure.Positions(), 3 * structure.Size()};
  std::vector<std::string> symbols;
  for (const StructureSymbol& symbol : structure.symbols) symbols.push_back(symbol.text);
  values.symbols = symbols;
  values.symbolOfAtom = {structure.Indices(), structure.Size()};
  WrittenStructure written;
  try {
    written = RunReleased([&](const std::atomic<bool>&) {
      return WriteStructure(path, saveType, settings.Format(), values);
    });
  } catch (const IoError& e) {
    RaiseOsError(e);
  } catch (const CellRefused& e) {
    // The empty path becomes None in the exception's .path.
    RaiseCellRefused(e.what(), e.what(), "");
  } catch (const std::invalid_argument& e) {
    throw py::value_error(e.what());
  }
  return {written.atomCount, std::move(written.statusText), std::move(written.warnings), {}, path};
}

}  // namespace torix::python
