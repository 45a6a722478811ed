// torixcraft-convert --surface: the slab of a face of the bulk crystal INPUT written
// as OUTPUT, or its terminations listed.
#pragma once

#include "cli/file_conversion.h"
#include "cli/options.h"
#include "converter/converter.h"

namespace torix::cli {

// Reads `job`'s input whole, analyses the crystal, writes the slab `options` asks for
// (or, with --terminations, lists them on stdout) and tells the user as a conversion
// does. Returns the exit status: 2 for a missing input, 3 for one not recognised, 4
// for a crystal that cannot give the slab (nothing is written then), 1 for I/O.
int ConvertSurface(const Options& options, const FileJob& job, Converter& converter);

}  // namespace torix::cli
