// What the converter checks about its paths before it opens anything: whether a path
// names an existing file or folder, and that the output is not the input.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace torix {

// True when the path names an existing file (a folder does not count).
bool IsExistingFile(const std::string& path);
// True when the path names an existing folder.
bool IsExistingFolder(const std::string& path);
// The size in bytes of the existing file `path` names; none when it names no existing
// file.
std::optional<std::uint64_t> ExistingFileSize(const std::string& path);

// Raises an IoError when the output path names the input file under another spelling
// or through a link: creating the output would empty the input before it is read.
void RefuseOutputThatIsInput(const std::string& inputPath, const std::string& outputPath);

// The same for an output descriptor (named `outputName` in the error): writing to the
// input while reading it would feed the conversion its own output.
void RefuseDescriptorThatIsInput(const std::string& inputPath, int outputFd,
                                 const std::string& outputName);

}  // namespace torix
