// What a reader works with during one conversion: the input, the settings, the shared
// tables, helpers that read numbered lines, and the one seam where what the reader
// passes on (header, atoms, trailer) goes: into formatted lines of an output file, or
// into a structure in memory. Readers never learn which.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/conversion/field_warnings.h"
#include "engine/conversion/line_layout.h"
#include "engine/conversion/progress.h"
#include "engine/conversion/save_type_row.h"
#include "engine/conversion/settings.h"
#include "engine/conversion/type_element_table.h"
#include "engine/conversion/whole_structure_writer.h"
#include "engine/io/errors.h"
#include "engine/io/text_input.h"
#include "engine/io/text_output.h"
#include "engine/model/atom_sink.h"
#include "engine/model/cell.h"
#include "engine/model/conversion_options.h"
#include "engine/model/structure.h"
#include "engine/text/line.h"

namespace torix {

class Conversion {
 public:
  // Writes what the reader passes on as the layout `saveType` into `output`: line by
  // line as it comes, or, for a layout that needs the whole structure first, through
  // its WholeStructureWriter.
  Conversion(TextInput& input, TextOutput& output, SaveType saveType, FormatSettings format,
             ConversionProgress& progress, TypeElementTable& typeElements);
  // Keeps what the reader passes on in `structure`, which applies the options of
  // `format` as the atom lines would. Nothing is formatted: `saveType` goes unused and
  // there is nothing to warn about.
  Conversion(TextInput& input, AtomSink& structure, FormatSettings format,
             ConversionProgress& progress, TypeElementTable& typeElements);
  ~Conversion();

  TextInput& input;
  const SaveType saveType;
  const FormatSettings format;
  ConversionProgress& progress;
  TypeElementTable& typeElements;
  // Numbers written wider than their fields, and counts past the layout's cap.
  FieldWarnings warnings;

  char DecimalSeparator() const { return format.decimalSeparator; }

  // What a reader may be told beyond the file itself.
  ReaderSettings readerSettings;

  // The next input line with its number, for fields that name it when they fail.
  Line ReadLine() {
    const std::string_view text = input.ReadLine();
    return Line(text, input.LineNumber(), format.decimalSeparator);
  }

  // The whole cell, for a file that gives more than the lengths a and b (three
  // vectors, angles, or which directions repeat); called before WriteHeader, whose
  // CellA and CellB are then the lengths of a and b. A layout that holds less says
  // what it loses; a TORIX crystal of a cell that is not rectangular along x and y
  // stops here (ConversionError) unless the rectangular supercell is asked for.
  // `sayWhatIsLost` false: the file has always been converted to the layouts that hold
  // less without a word (a PDB file's whole CRYST1), so nothing is said.
  void WriteCell(const Cell& cell, bool sayWhatIsLost = true);
  const std::optional<Cell>& GivenCell() const { return cell_; }

  // The file gives no cell at all (a reader whose files may have none says so in place
  // of WriteCell): the TORIX crystal layout, a crystal of a = b = 0 then, warns.
  void WriteNoCell();

  // A note about the input that the user should read (partial occupancies kept, ...):
  // told after the status line, with the warnings.
  void AddNote(std::string text) { notes_.push_back(std::move(text)); }

  void WriteHeader(std::int32_t AtomCount, std::int32_t TypeCount, double CellA, double CellB,
                   std::string_view Title) {
    if (sideEnd_) [[unlikely]] {
      SideHeader(AtomCount, TypeCount, CellA, CellB, Title);
      return;
    }
    if (format.options.TransposeXY) [[unlikely]]
      NoteTransposedCell(CellA, CellB);
    FormatHeader(text_, format, saveType, AtomCount, TypeCount, CellA, CellB, Title);
    output_->WriteLine(text_);
    linesWritten_ += LinesOf(text_);
    warnings.CheckHeader(AtomCount, TypeCount, CellA, CellB);
  }
  // The line's length tells whether every number fit; only a line that widened is
  // looked at again, out of line.
  void WriteAtom(std::string_view Symbol, double X, double Y, double Z, std::int32_t Serial,
                 std::int32_t TypeNumber) {
    if (sideEnd_) [[unlikely]] {
      SideAtom(Symbol, X, Y, Z);
      return;
    }
    ++linesWritten_;
    output_->WriteLineWith(AtomLineRoom(Symbol.size()), [&](char* at) {
      double x = X, y = Y, z = Z;
      ApplyOptions(format.options, x, y, z);
      char* const end = atomWriter_(at, format, Symbol, x, y, z, Serial, TypeNumber);
      const auto length = static_cast<std::size_t>(end - at);
      if (!warnings.AtomLineFits(length, Symbol.size(), Serial)) [[unlikely]] {
        warnings.CheckAtom(linesWritten_, length, Symbol.size(), X, Y, Z, Serial, TypeNumber);
      }
      return end;
    });
  }
  void WriteTrailer(std::int32_t AtomCount, double CellA, double CellB) {
    if (sideEnd_) [[unlikely]] {
      SideTrailer(AtomCount, CellA, CellB);
      return;
    }
    if (format.options.TransposeXY) [[unlikely]]
      NoteTransposedCell(CellA, CellB);
    FormatTrailer(text_, format, saveType, AtomCount, CellA, CellB);
    output_->WriteLine(text_);
    warnings.CheckTrailer(linesWritten_ + 1, AtomCount, CellA, CellB);
  }

  // Sets the progress maximum to the atom count and the position to 0. A negative
  // count is refused (ProgressRefused).
  void StartProgress(std::int32_t AtomCount) {
    progress.SetMaximum(AtomCount);
    progress.Reset();
  }

  // After the reader returned: a layout that needs the whole structure writes what
  // was read, also after a stop. Raises IoError and ConversionError (a supercell that
  // cannot be made); then the output keeps what was written.
  void Finish();
  // After Finish: the atoms the layout wrote, where it wrote another number than it
  // was given (a rectangular supercell's copies); none where each atom went once.
  std::optional<std::int32_t> AtomsWritten() const {
    return writer_ != nullptr ? writer_->AtomsWritten() : std::nullopt;
  }
  // What the user should read after the status line: the reader's notes, then the
  // warnings about what the output holds.
  std::vector<std::string> Warnings() const;

  // Why the reader stopped; empty when it completed.
  std::string stopReason;
  // Where it stopped, where stopReason names a place of the input.
  StopPlace stopPlace;
  // The stop was the layout's refusal of the cell (CellRefusal): nothing was written.
  bool cellRefused = false;

 private:
  // The output lines a formatted text fills: one, and one more for each CR LF inside
  // it (a title cannot hold a CR, which always ends an input line).
  static std::int64_t LinesOf(std::string_view text) {
    std::int64_t lines = 1;
    for (std::size_t at = text.find("\r\n"); at != std::string_view::npos;
         at = text.find("\r\n", at + 2)) {
      ++lines;
    }
    return lines;
  }
  // A line layout keeps a along x and b along y: with x and y exchanged and a != b,
  // the written cell no longer fits the atoms. Said once.
  void NoteTransposedCell(double CellA, double CellB);
  // Out of line, so that the text path of a reader's atom loop keeps its own registers.
  void SideHeader(std::int32_t AtomCount, std::int32_t TypeCount, double CellA, double CellB,
                  std::string_view Title);
  void SideAtom(std::string_view Symbol, double X, double Y, double Z);
  void SideTrailer(std::int32_t AtomCount, double CellA, double CellB);

  // The ends of the seam; exactly one is set.
  TextOutput* const output_ = nullptr;
  AtomSink* const structure_ = nullptr;
  std::unique_ptr<WholeStructureWriter> writer_;
  bool sideEnd_ = false;             // structure_ or writer_: not the text path
  AtomWriter atomWriter_ = nullptr;  // the layout's, looked up once
  std::optional<Cell> cell_;
  std::vector<std::string> notes_;
  std::vector<std::string> cellWarnings_;  // what a layout that holds less loses of the cell
  std::string text_;                       // reused for every formatted text
  std::int64_t linesWritten_ = 0;          // output lines before the trailer
  bool transposedCellNoted_ = false;
};

// Runs a reader's body under the reader contract: any failure stops it, is recorded
// in `conversion.stopReason`, and makes the result 0. What was written stays.
template <typename Body>
std::int32_t RunReader(Conversion& conversion, Body&& body) noexcept {
  try {
    return body();
  } catch (const CellRefusal& e) {
    conversion.stopReason = e.what();
    conversion.cellRefused = true;
  } catch (const LineError& e) {
    conversion.stopReason = e.what();
    conversion.stopPlace = e.Place();
  } catch (const IoError& e) {
    conversion.stopReason = std::string(e.what()) + " (" + e.Path() + ")";
  } catch (const std::exception& e) {
    conversion.stopReason = e.what();
  } catch (...) {
    conversion.stopReason = "unknown failure";
  }
  return 0;
}

}  // namespace torix
