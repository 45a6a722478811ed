// Running torixcraft-convert through the shell, as a user or a script does.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "tests/test_support.h"

namespace torix::test {

struct ShellRun {
  int status = -1;  // the exit status, or -1 when a signal ended the command
  std::string out, err;
};

inline std::string Quote(const std::string& text) { return "'" + text + "'"; }

// The converter under test, quoted for the shell.
inline std::string Convert() { return Quote(TORIXCRAFT_CONVERT); }

// Runs `command` as a bash script with no standard input; its stdout and stderr are
// collected in files of `dir` (command.sh, stdout.txt and stderr.txt, apart from the
// files a test compares).
inline ShellRun RunShell(const ScratchDir& dir, const std::string& command) {
  const std::string script = dir.Write("command.sh", command + "\n");
  const std::string out = dir.File("stdout.txt"), err = dir.File("stderr.txt");
  const std::string line =
      "bash " + Quote(script) + " >" + Quote(out) + " 2>" + Quote(err) + " </dev/null";
  const int raw = std::system(line.c_str());
  ShellRun run;
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.out = ReadFile(out);
  run.err = ReadFile(err);
  return run;
}

}  // namespace torix::test
