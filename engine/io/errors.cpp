/*
 * Turns a system error code into an IoError with a short message, grouping codes that mean the
 * same to a user; the original code is kept in the error.
 */
#include "engine/io/errors.h"

#include <sys/stat.h>

#include <cerrno>

namespace torix {
namespace {

bool FolderOfPathExists(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return true;  // relative to the current folder
  // For a path such as "/name" the part before the slash is empty, so the root is named outright.
  const std::string folder = slash == 0 ? "/" : path.substr(0, slash);
  struct stat st {};
  return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

IoError MakeIoError(int code, const std::string& path) {
  switch (code) {
    case ENOENT:
      // ENOENT covers both a missing file and a missing folder, so the folder is looked up to
      // choose the message.
      return IoError(code, FolderOfPathExists(path) ? "File not found" : "Invalid filename", path);
    case ENOTDIR:
    case ENAMETOOLONG: return IoError(code, "Invalid filename", path);
    case EMFILE:
    case ENFILE: return IoError(code, "Too many open files", path);
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return IoError(code, "File access denied", path);
    case ENOSPC:
    case EDQUOT:
    case kShortWriteCode: return IoError(code, "Disk full", path);
    default: return IoError(code, "I/O error " + std::to_string(code), path);
  }
}

}  // namespace torix
