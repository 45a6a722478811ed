// Reads a file for the structure preview, as the preview does, and nothing else: for
// timing the read against a conversion of the same file on the command line.
//
//   build-bench/bench/torixcraft_preview_load [-d C] INPUT
//   hyperfine -N "build-bench/bench/torixcraft_preview_load -d . IN"
//                "build-bench/cli/torixcraft-convert -q -d . -t crystal IN /tmp/out.crs"
//
// Prints the kind, the atom count and the bytes held per atom.
#include <cstdio>
#include <cstring>
#include <string>

#include "converter/converter.h"
#include "engine/conversion/progress.h"
#include "engine/io/errors.h"
#include "formats/input_kinds.h"

int main(int argc, char** argv) {
  torix::Converter converter;
  int first = 1;
  if (argc > 3 && std::strcmp(argv[1], "-d") == 0) {
    converter.decimalSeparator = argv[2][0];
    first = 3;
  }
  if (argc != first + 1) {
    std::fprintf(stderr, "usage: %s [-d C] INPUT\n", argv[0]);
    return 2;
  }
  torix::CancellableProgress progress;
  try {
    const torix::StructureOutcome read = converter.ReadStructure(argv[first], {}, progress);
    if (!read.ran) {
      std::fprintf(stderr, "'%s' is not an existing file\n", argv[first]);
      return 2;
    }
    const std::string_view kind = torix::KindName(read.kind);
    std::printf(
        "%.*s, %zu atoms, %.1f bytes per atom%s%s\n", int(kind.size()), kind.data(),
        read.structure.atoms.size(), read.structure.BytesPerAtom(),
        read.structure.stopReason.empty() ? "" : "; stopped: ", read.structure.stopReason.c_str());
  } catch (const torix::IoError& e) {
    std::fprintf(stderr, "%s: %s\n", e.what(), e.Path().c_str());
    return 1;
  }
  return 0;
}
