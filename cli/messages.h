// What torixcraft-convert says: its lines on standard output and standard error, in
// the order they are said, and how it names the paths it was given.
#pragma once

#include <cstdio>
#include <string>

namespace torix::cli {

inline constexpr const char* kProgram = "torixcraft-convert";

// `line` and a line end on `stream`, after whatever waits on stdout (both may go to
// one place), flushed.
void PrintLine(std::FILE* stream, const std::string& line);

// "torixcraft-convert: " + `message` on stderr, as PrintLine writes it.
void Error(const std::string& message);

// A path of the two-path form as messages name it: quoted, or the standard stream
// that "-" stands for.
std::string Named(const std::string& path, const char* standardStream);

}  // namespace torix::cli
