/*
 * Carries what a reader passes on to one of three ends: formatted lines, a whole-structure writer,
 * or a structure in memory. The constructors fix the end, and sideEnd_ sends the header, atoms and
 * trailer past the inline text path to the Side methods here. WriteCell comes before the header,
 * and decides what each end gets of the cell and which losses are told. Finish lets a
 * whole-structure writer produce its output, and Warnings gathers the texts afterwards.
 */
#include "engine/conversion/conversion.h"

#include <charconv>
#include <cmath>

#include "engine/model/rectangular_cell.h"

namespace torix {
namespace {

std::string Number(double value) {
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, std::round(value * 1e4) / 1e4);
  return std::string(text, result.ptr);
}

// The writer of a layout that needs the whole structure first; none for one written
// line by line.
std::unique_ptr<WholeStructureWriter> WriterFor(TextOutput& output, SaveType saveType,
                                                const FormatSettings& format) {
  const SaveTypeRow& row = RowOf(saveType);
  // A layout's own writer takes precedence, so the rectangular setting matters only for layouts
  // that are otherwise written line by line.
  if (row.makeWriter != nullptr) return row.makeWriter(output, format, row);
  if (format.rectangular && row.makeRectangularWriter != nullptr) {
    return row.makeRectangularWriter(output, format, row);
  }
  return nullptr;
}

}  // namespace

// sideEnd_ reads writer_, and members are initialised in the order of their declaration: writer_
// must stay declared before it.
Conversion::Conversion(TextInput& input, TextOutput& output, SaveType saveType,
                       FormatSettings format, ConversionProgress& progress,
                       TypeElementTable& typeElements)
    : input(input),
      saveType(saveType),
      format(format),
      progress(progress),
      typeElements(typeElements),
      warnings(saveType, format),
      output_(&output),
      writer_(WriterFor(output, saveType, format)),
      sideEnd_(writer_ != nullptr),
      atomWriter_(RowOf(saveType).atom) {}

// The save type only fills the const member and the warnings' constructor. With sideEnd_ set, no
// line is formatted or checked against it.
Conversion::Conversion(TextInput& input, AtomSink& structure, FormatSettings format,
                       ConversionProgress& progress, TypeElementTable& typeElements)
    : input(input),
      saveType(SaveType::Pdb),
      format(format),
      progress(progress),
      typeElements(typeElements),
      warnings(saveType, format),
      structure_(&structure),
      sideEnd_(true) {}

Conversion::~Conversion() = default;

void Conversion::WriteCell(const Cell& cell, bool sayWhatIsLost) {
  // Kept as given, before the options move it, so GivenCell returns the input's cell.
  cell_ = cell;
  // The ends that keep the whole cell get it moved with the atoms, so that it still
  // describes them; the line layouts write a and b as the file gives them.
  if (structure_ != nullptr) {
    structure_->SetCell(TransformCell(format.options, cell));
    return;
  }
  const SaveTypeRow& row = RowOf(saveType);
  const std::string layout = "the " + std::string(row.name) + " layout written here";
  if (writer_ != nullptr) {
    writer_->SetCell(TransformCell(format.options, cell));
    // The rectangular crystal holds a and b only: the repeat along c is lost there too.
    if (sayWhatIsLost && saveType == SaveType::Crystal && cell.periodic[2]) {
      cellWarnings_.push_back("the cell's c of " + Number(ParametersOf(cell).c) +
                              " Å is lost: " + layout + " holds a and b only");
    }
    return;
  }
  // Leaves before the refusal below as well: with false, the crystal layout takes a cell that is
  // not rectangular without stopping.
  if (!sayWhatIsLost) return;
  if (row.cellHeld == CellHeld::None) {
    cellWarnings_.push_back("the cell is lost: " + layout + " holds no cell");
    return;
  }
  if (!IsRectangularAlongXY(cell)) {
    if (saveType == SaveType::Crystal) throw CellRefusal(RectangularCellProblem(cell));
    const CellParameters parameters = ParametersOf(cell);
    // Two ways to miss the rectangle: gamma 120 is lost as an angle, while a cell with gamma 90
    // but a not along x is only turned. The tolerance keeps rounding in the computed angle from
    // counting as a skew.
    cellWarnings_.push_back(
        std::abs(parameters.gamma - 90) > 1e-6
            ? "the cell's gamma of " + Number(parameters.gamma) + " degrees is lost: " + layout +
                  " holds a and b at right angles"
            : "the cell's turn is lost: " + layout + " holds a along x and b along y");
  }
  // Not an else: a skewed cell that also repeats along c gets both warnings. Without a repeat
  // along c there is nothing to lose.
  if (cell.periodic[2]) {
    const CellParameters parameters = ParametersOf(cell);
    cellWarnings_.push_back("the cell's c of " + Number(parameters.c) + " Å is lost: " + layout +
                            " holds a and b only");
  }
}

void Conversion::WriteNoCell() {
  if (structure_ != nullptr || saveType != SaveType::Crystal) return;
  cellWarnings_.push_back(
      "the input gives no cell: the TORIX crystal layout written here holds a = b = 0; "
      "-t xyz, poscar or cif write a box of the atoms' extent plus --vacuum instead");
}

void Conversion::NoteTransposedCell(double CellA, double CellB) {
  // With a = 10 and b = 20, exchanged atoms reach 20 along x while the line still says a = 10.
  // Equal lengths fit either way, and a length of 0 or less describes no cell. Header and trailer
  // both ask, since either may bring the lengths; the flag keeps the warning single.
  if (transposedCellNoted_ || CellA <= 0 || CellB <= 0 || CellA == CellB) return;
  if (RowOf(saveType).cellHeld == CellHeld::None) return;
  transposedCellNoted_ = true;
  cellWarnings_.push_back(
      "the cell written no longer matches the atoms: x and y of the atoms "
      "were exchanged, but the " +
      std::string(RowOf(saveType).name) +
      " layout keeps a along x and b along y as the input gives them (a " + Number(CellA) + ", b " +
      Number(CellB) + " Å)");
}

// The Side methods run only with sideEnd_ set, which guarantees that writer_ is there whenever
// structure_ is null.
void Conversion::SideHeader(std::int32_t AtomCount, std::int32_t TypeCount, double CellA,
                            double CellB, std::string_view Title) {
  if (structure_ != nullptr) {
    structure_->Header(AtomCount, TypeCount, CellA, CellB, Title);
  } else {
    writer_->Header(AtomCount, TypeCount, CellA, CellB, Title);
  }
}

// Serial and type number stop at this point: these ends get the symbol and the untouched
// coordinates, and the options are theirs to apply.
void Conversion::SideAtom(std::string_view Symbol, double X, double Y, double Z) {
  if (structure_ != nullptr) {
    structure_->Atom(Symbol, X, Y, Z);
  } else {
    writer_->Atom(Symbol, X, Y, Z);
  }
}

void Conversion::SideTrailer(std::int32_t AtomCount, double CellA, double CellB) {
  if (structure_ != nullptr) {
    structure_->Trailer(AtomCount, CellA, CellB);
  } else {
    writer_->Trailer(AtomCount, CellA, CellB);
  }
}

void Conversion::Finish() {
  // The other two ends have already passed everything on, so there is nothing left to do for them.
  if (writer_ != nullptr) writer_->Finish();
}

std::vector<std::string> Conversion::Warnings() const {
  std::vector<std::string> texts = notes_;
  texts.insert(texts.end(), cellWarnings_.begin(), cellWarnings_.end());
  // With a writer, the field checks of the text path never ran, so its own warnings take their
  // place. They follow the reader's notes and the cell's losses.
  const std::vector<std::string> layout =
      writer_ != nullptr ? writer_->Warnings() : warnings.Texts();
  texts.insert(texts.end(), layout.begin(), layout.end());
  return texts;
}

}  // namespace torix
