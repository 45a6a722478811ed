// Converting a file: the output created, the input opened and probed, the reader of
// the first probe that says yes run through the seam into the layout, the outcome told,
// both files closed. (converter/read_structure.cpp reads into memory and identifies.)
#include "converter/converter.h"

#include "converter/find_reader.h"
#include "engine/conversion/conversion.h"
#include "engine/io/closing_files.h"
#include "engine/io/path_checks.h"

namespace torix {
namespace {

// Lets a layout that needs the whole structure write it. A failure there (a supercell
// that cannot be made) stops the conversion as a reader's failure does; an I/O error
// goes on up.
void FinishLayout(Conversion& conversion, ConvertOutcome& outcome) {
  try {
    conversion.Finish();
    // The status counts what was written: a supercell's copies, not the atoms read.
    if (const auto written = conversion.AtomsWritten()) outcome.atomCount = *written;
  } catch (const ConversionError& e) {
    if (outcome.stopReason.empty()) outcome.stopReason = e.what();
    outcome.atomCount = 0;
  }
}

}  // namespace

ConvertOutcome Converter::ConvertFile(const std::string& inputPath, const std::string& outputPath,
                                      SaveType saveType, ConversionOptions options,
                                      ConversionProgress& progress) {
  if (!IsExistingFile(inputPath)) return {};
  if (outputPath.empty()) return {};
  RefuseOutputThatIsInput(inputPath, outputPath);
  TextOutput output(outputPath);
  return Run(inputPath, output, saveType, options, progress);
}

ConvertOutcome Converter::ConvertToDescriptor(const std::string& inputPath, int outputFd,
                                              const std::string& outputName, SaveType saveType,
                                              ConversionOptions options,
                                              ConversionProgress& progress) {
  if (!IsExistingFile(inputPath)) return {};
  RefuseDescriptorThatIsInput(inputPath, outputFd, outputName);
  TextOutput output(outputFd, outputName);
  return Run(inputPath, output, saveType, options, progress);
}

ConvertOutcome Converter::Run(const std::string& inputPath, TextOutput& output, SaveType saveType,
                              ConversionOptions options, ConversionProgress& progress) {
  TextInput input(inputPath, lineEnds);
  output.Create();
  return ClosingAfter(input, &output, [&] {
    ConvertOutcome outcome;
    outcome.ran = true;
    if (afterOutputCreated) afterOutputCreated();
    outcome.input = OpenInput(input, lineEnds);
    Conversion conversion(input, output, saveType, Settings(options), progress, typeElements_);
    conversion.readerSettings = readerSettings;
    if (const ReaderEntry* reader = FindReader(input, outcome.input, from)) {
      outcome.kind = reader->kind;
      outcome.atomCount = reader->convert(conversion);
      outcome.stopReason = std::move(conversion.stopReason);
      outcome.cellRefused = conversion.cellRefused;
      outcome.stopPlace = conversion.stopPlace;
      FinishLayout(conversion, outcome);
      outcome.warnings = conversion.Warnings();
    }
    if (outcome.stopReason.empty()) outcome.stopReason = outcome.input.damage;
    outcome.statusText = StatusText(outcome.atomCount, saveType);
    progress.Finished(outcome.atomCount, outcome.statusText);
    return outcome;
  });
}

FormatSettings Converter::Settings(ConversionOptions options) const {
  return FormatOf(options, decimalSeparator, *this);
}

}  // namespace torix
