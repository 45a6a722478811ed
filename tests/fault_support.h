// Helpers for the fault tests: a record of every file under a folder, and a way to
// meet the file system as an ordinary user even when the tests run as root (root
// ignores permission bits, so a read-only file would not stop it).
#pragma once

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "tests/test_support.h"

namespace torix::test {

constexpr uid_t kNobody = 65534;

// Every file under `folder` (links not followed) with its bytes; folders as "<dir>".
inline std::map<std::string, std::string> Snapshot(const std::filesystem::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    const std::string name = std::filesystem::relative(entry.path(), folder).string();
    if (entry.is_symlink()) {
      files[name] = "<link " + std::filesystem::read_symlink(entry.path()).string() + ">";
    } else if (entry.is_directory()) {
      files[name] = "<dir>";
    } else {
      files[name] = ReadFile(entry.path().string());
    }
  }
  return files;
}

// Runs `body` in a child process that, when this process is root, first becomes the
// user and group 65534 (nobody), and returns what the body returned. Nothing when
// the child could not give up root.
inline std::optional<std::string> AsOrdinaryUser(const std::function<std::string()>& body) {
  int channel[2];
  if (::pipe(channel) != 0) return std::nullopt;
  const pid_t child = ::fork();
  if (child < 0) return std::nullopt;
  if (child == 0) {
    ::close(channel[0]);
    if (::geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setresgid(kNobody, kNobody, kNobody) != 0 ||
         ::setresuid(kNobody, kNobody, kNobody) != 0)) {
      ::_exit(99);
    }
    const std::string result = body();
    const ssize_t written = ::write(channel[1], result.data(), result.size());
    ::_exit(written == static_cast<ssize_t>(result.size()) ? 0 : 98);
  }
  ::close(channel[1]);
  std::string result;
  char block[512];
  for (ssize_t n; (n = ::read(channel[0], block, sizeof block)) > 0;) result.append(block, n);
  ::close(channel[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return result;
}

// The prefix that runs a command as user 65534 when this process is root ("" when it
// is not root); nothing when root has no way to do that here.
inline std::optional<std::string> OrdinaryUserPrefix() {
  if (::geteuid() != 0) return std::string();
  if (std::system("setpriv --version >/dev/null 2>&1") != 0) return std::nullopt;
  return std::string("setpriv --reuid=65534 --regid=65534 --clear-groups ");
}

}  // namespace torix::test
