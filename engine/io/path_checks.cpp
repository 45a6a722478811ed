/*
 * Answers questions about paths with fresh stat calls and keeps no state, so an answer can be out
 * of date as soon as it is given. The two refusals differ only in how they look at the output, by
 * path or by open descriptor, and share one comparison with the input.
 */
#include "engine/io/path_checks.h"

#include <sys/stat.h>

#include <cerrno>

#include "engine/io/errors.h"

namespace torix {
namespace {

// Inode numbers are unique only within one device, so both numbers must match. An input that stat
// cannot reach passes without an error.
void RefuseSameFile(const std::string& inputPath, const struct stat& out,
                    const std::string& outputName) {
  struct stat in {};
  if (::stat(inputPath.c_str(), &in) != 0) return;
  if (in.st_dev == out.st_dev && in.st_ino == out.st_ino) {
    throw IoError(EEXIST, "The output file is the input file", outputName);
  }
}

}  // namespace

bool IsExistingFile(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool IsExistingFolder(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::optional<std::uint64_t> ExistingFileSize(const std::string& path) {
  struct stat st {};
  // The second stat fills st for the size, and can still fail if the file vanished after the
  // first.
  if (!IsExistingFile(path) || ::stat(path.c_str(), &st) != 0) return std::nullopt;
  return static_cast<std::uint64_t>(st.st_size);
}

void RefuseOutputThatIsInput(const std::string& inputPath, const std::string& outputPath) {
  struct stat out {};
  if (::stat(outputPath.c_str(), &out) != 0) return;  // no such file yet: cannot be the input
  RefuseSameFile(inputPath, out, outputPath);
}

void RefuseDescriptorThatIsInput(const std::string& inputPath, int outputFd,
                                 const std::string& outputName) {
  struct stat out {};
  if (::fstat(outputFd, &out) != 0) return;  // a closed descriptor fails when it is used
  RefuseSameFile(inputPath, out, outputName);
}

}  // namespace torix
