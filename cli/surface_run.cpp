/*
 * Turns a bulk crystal into a slab in stages: the input is read into memory, the face is analysed,
 * the slab planned, and only then is the output written. A refusal in the earlier stages therefore
 * leaves the output untouched. Failures arrive both as outcome fields and as exceptions, and each
 * handled one ends as a message and an exit status.
 */
#include "cli/surface_run.h"

#include <unistd.h>

#include <cstdio>
#include <string>

#include "cli/exit_status.h"
#include "cli/messages.h"
#include "cli/terminal_progress.h"
#include "converter/outcome_texts.h"
#include "converter/surface_conversion.h"
#include "engine/crystal/bulk_crystal.h"
#include "engine/crystal/crystal_face.h"
#include "engine/crystal/slab.h"
#include "engine/crystal/slab_errors.h"
#include "engine/crystal/slab_text.h"
#include "engine/io/errors.h"

namespace torix::cli {
namespace {

// Fits only stops that come before the output is touched; a stop during writing is told by
// StoppedText instead.
int Refused(const std::string& why) {
  Error(why + "; nothing was written");
  return kStopped;
}

}  // namespace

int ConvertSurface(const Options& options, const FileJob& job, Converter& converter) {
  const std::string input = Named(options.input, kStandardInput);
  const bool toStandardOutput = options.output == "-";
  try {
    const BulkRead read = ReadBulk(converter, job.inputPath);
    if (!read.outcome.ran) {
      Error(input + " is not an existing file");
      return kUsageError;
    }
    // Tested before the stop reason, since an input damaged at its start can have a reason but no
    // kind.
    if (read.outcome.kind == InputKind::Unknown) {
      Error(NotRecognisedText(input) + "; nothing was written");
      return kUnknownInput;
    }
    // An ordinary conversion may keep the atoms before a stop, but a slab built from part of a
    // cell would be a different crystal.
    if (!read.outcome.stopReason.empty()) {
      return Refused("the crystal in " + input + " was not read whole: " + read.outcome.stopReason);
    }
    const CrystalFace face(BulkCrystalOf(read.structure, input), options.slab);
    // --quiet does not silence this note when the terminations are listed.
    if (!options.quiet || options.listTerminations) Error("note: " + SymmetryNote(face));
    if (options.listTerminations) {
      std::fputs(TerminationsText(face).c_str(), stdout);
      return kConverted;
    }
    // Checked only now, because listing the terminations needs no output path.
    if (options.output.empty()) {
      Error("the output path is empty");
      return kUsageError;
    }
    const SlabPlan plan(face, options.slab);
    // When the slab itself goes to standard output, the status line moves to standard error so as
    // not to mix with it.
    std::FILE* const statusStream = toStandardOutput ? stderr : stdout;
    // A bar redrawn on the terminal that is also showing the structure would garble both.
    const bool structureOnTerminal = toStandardOutput && ::isatty(STDOUT_FILENO);
    TerminalProgress progress(!options.quiet && !structureOnTerminal && ::isatty(STDERR_FILENO));
    const ConvertOutcome outcome = WriteSlab(
        converter, plan, SlabTitle(face), job.inputPath,
        toStandardOutput ? std::string(kStandardOutput) : job.outputPath,
        toStandardOutput ? STDOUT_FILENO : -1, options.saveType, options.conversion, progress);
    const bool stopped = !outcome.stopReason.empty();
    // The status line only of a slab written whole; a stop says what the output keeps.
    if (!options.quiet && !stopped) PrintLine(statusStream, outcome.statusText);
    // Warnings are printed even with --quiet, and also when the write stopped.
    for (const std::string& warning : outcome.warnings) Error("warning: " + warning);
    if (stopped) {
      Error(StoppedText(outcome.stopReason, Named(options.output, kStandardOutput)));
      return kStopped;
    }
    if (!options.quiet) Error(SlabSummaryText(face, plan));
    return kConverted;
  } catch (const SurfaceOptionError& e) {
    Error(e.what());
    std::fprintf(stderr, "Try '%s --help'.\n", kProgram);
    return kUsageError;
  } catch (const SlabNotPossible& e) {
    return Refused(e.what());
  } catch (const IoError& e) {
    Error(DescribeIoError(e, job));
    return kIoError;
  }
}

}  // namespace torix::cli
