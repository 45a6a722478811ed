// Compressed fixtures made by the distribution's own tools (gzip, xz, zstd), so that
// what TORIXcraft reads and writes is checked against an independent implementation.
#pragma once

#include <string>

#include "tests/cli_support.h"
#include "tests/test_support.h"

namespace torix::test {

struct Tool {
  const char* name;        // "gzip", as the engine names the compression
  const char* suffix;      // ".gz"
  const char* command;     // compresses stdin to stdout
  const char* decompress;  // decompresses stdin to stdout
};

inline constexpr Tool kTools[] = {
    {"gzip", ".gz", "gzip -c", "gzip -dc"},
    {"xz", ".xz", "xz -c", "xz -dc"},
    {"zstd", ".zst", "zstd -q -c", "zstd -q -dc"},
};

// Runs `command` with the file `from` on stdin and returns its stdout.
inline std::string Filter(const ScratchDir& dir, const std::string& command,
                          const std::string& from) {
  const ShellRun run =
      RunShell(dir, command + " < " + Quote(from) + " > " + Quote(dir.File("filtered")));
  EXPECT_EQ(run.status, 0) << command << ": " << run.err;
  return ReadFile(dir.File("filtered"));
}

// Writes `bytes` compressed by `tool` to `name` in `dir`; returns its path.
inline std::string WriteCompressed(const ScratchDir& dir, const Tool& tool, const std::string& name,
                                   const std::string& bytes) {
  const std::string plain = dir.Write(name + ".plain", bytes);
  return dir.Write(name, Filter(dir, tool.command, plain));
}

}  // namespace torix::test
