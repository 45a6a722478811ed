/*
 * Prints lines and names paths for messages; Error goes through PrintLine, whose flush of stdout
 * keeps buffered text ahead of a later stderr line.
 */
#include "cli/messages.h"

namespace torix::cli {

void PrintLine(std::FILE* stream, const std::string& line) {
  if (stream != stdout) std::fflush(stdout);
  std::fprintf(stream, "%s\n", line.c_str());
  std::fflush(stream);
}

void Error(const std::string& message) {
  PrintLine(stderr, std::string(kProgram) + ": " + message);
}

std::string Named(const std::string& path, const char* standardStream) {
  return path == "-" ? standardStream : "'" + path + "'";
}

}  // namespace torix::cli
