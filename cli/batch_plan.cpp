#include "cli/batch_plan.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <memory>
#include <utility>

#include "cli/exit_status.h"
#include "cli/output_name.h"
#include "engine/io/errors.h"

namespace torix::cli {
namespace {

// The names of the regular files directly inside `folder` (links followed), sorted
// byte by byte.
std::vector<std::string> FilesIn(const std::string& folder) {
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
  if (!dir) throw MakeIoError(errno, folder);
  std::vector<std::string> names;
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(dir.get());
    if (!entry) {
      if (errno != 0) throw MakeIoError(errno, folder);
      break;
    }
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat st {};
    const std::string path = JoinPath(folder, name);
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

bool IsFolder(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// The name an output is named after: the input's, without the suffix of its
// compression when it is a regular file that really is compressed so (a plain file
// named "x.gz" keeps its whole name, as it always has). Streams are not looked at:
// their first bytes can be read only once.
std::string_view NameToConvert(const std::string& input) {
  const std::string_view name = BaseName(input);
  const Compression named = CompressionOfOutputPath(name);
  if (named == Compression::None) return name;
  // Opening a FIFO would let its writer start (and fail when it is closed unread).
  struct stat st {};
  if (::stat(input.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return name;
  const int fd = ::open(input.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return name;
  char head[kCompressionHeadSize];
  const ssize_t n = ::read(fd, head, sizeof head);
  ::close(fd);
  if (n <= 0 || CompressionOf(std::string_view(head, static_cast<std::size_t>(n))) != named)
    return name;
  return name.substr(0, name.size() - CompressionSuffix(named).size());
}

}  // namespace

std::string JoinPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

std::vector<BatchItem> PlanBatch(const std::vector<std::string>& inputs,
                                 const std::string& outputDir, SaveType saveType,
                                 Compression compress) {
  std::vector<BatchItem> items;
  auto add = [&](const std::string& input) {
    std::string name = OutputFileName(NameToConvert(input), saveType);
    name += CompressionSuffix(compress);
    items.push_back({input, JoinPath(outputDir, name)});
  };
  for (const std::string& input : inputs) {
    if (IsFolder(input)) {
      for (const std::string& name : FilesIn(input)) add(JoinPath(input, name));
    } else {
      add(input);
    }
  }

  std::string refusals;
  auto refuse = [&](const std::string& line) {
    if (!refusals.empty()) refusals += '\n';
    refusals += line;
  };
  std::map<std::string, std::size_t> firstByOutput;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const auto [at, isNew] = firstByOutput.emplace(items[i].output, i);
    if (!isNew) {
      refuse(Quoted(items[at->second].input) + " and " + Quoted(items[i].input) +
             " would both be written to " + Quoted(items[i].output));
    }
  }
  if (!refusals.empty()) throw BatchRefused(kUsageError, refusals);

  // An output that exists and is one of the inputs would be emptied before it is read.
  std::map<std::pair<dev_t, ino_t>, std::size_t> inputByFile;
  for (std::size_t i = 0; i < items.size(); ++i) {
    struct stat st {};
    if (::stat(items[i].input.c_str(), &st) == 0)
      inputByFile.emplace(std::pair{st.st_dev, st.st_ino}, i);
  }
  for (const BatchItem& item : items) {
    struct stat st {};
    if (::stat(item.output.c_str(), &st) != 0) continue;
    const auto input = inputByFile.find({st.st_dev, st.st_ino});
    if (input == inputByFile.end()) continue;
    const std::string& overwritten = items[input->second].input;
    refuse(&overwritten == &item.input
               ? Quoted(item.input) + " would be overwritten by its own output " +
                     Quoted(item.output)
               : Quoted(item.input) + " would be written to " + Quoted(item.output) +
                     ", which is the input " + Quoted(overwritten));
  }
  if (!refusals.empty()) throw BatchRefused(kIoError, refusals);
  return items;
}

void MakeOutputFolder(const std::string& outputDir) {
  struct stat st {};
  if (::stat(outputDir.c_str(), &st) == 0) {
    if (!S_ISDIR(st.st_mode))
      throw BatchRefused(kUsageError, Quoted(outputDir) + " is not a folder");
    return;
  }
  // Each missing folder from the top down, as mkdir -p makes them.
  for (std::size_t slash = outputDir.find('/', 1);; slash = outputDir.find('/', slash + 1)) {
    const std::string part = outputDir.substr(0, slash);
    if (::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) throw MakeIoError(errno, part);
    if (slash == std::string::npos) break;
  }
  if (!IsFolder(outputDir)) throw BatchRefused(kUsageError, Quoted(outputDir) + " is not a folder");
}

}  // namespace torix::cli
