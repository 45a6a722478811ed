#include "engine/io/text_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace torix {
TextOutput::TextOutput(std::string path) : path_(std::move(path)) {}

TextOutput::TextOutput(int descriptor, std::string name)
    : path_(std::move(name)), descriptor_(descriptor) {}

TextOutput::~TextOutput() {
  if (fd_ >= 0) ::close(fd_);
}

void TextOutput::Create() {
  // A duplicate shares the descriptor's position and O_APPEND, and closing it leaves
  // the caller's descriptor open.
  fd_ = descriptor_ >= 0 ? ::fcntl(descriptor_, F_DUPFD_CLOEXEC, 0)
                         : ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd_ < 0 && errno == EISDIR) throw IoError(EISDIR, "'" + path_ + "' is a folder, not a file");
  if (fd_ < 0) throw MakeIoError(errno, path_);
  const Compression compression =
      descriptor_ >= 0 ? Compression::None : CompressionOfOutputPath(path_);
  encoder_ =
      compression == Compression::None ? nullptr : std::make_unique<StreamEncoder>(compression);
  if (!buffer_) buffer_ = std::make_unique_for_overwrite<char[]>(kBufferSize);
  used_ = 0;
  error_.reset();
}

void TextOutput::WriteAll(const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd_, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      error_ = MakeIoError(errno, path_);
      throw *error_;
    }
    if (n == 0) {  // nothing stored: the disk is full
      error_ = MakeIoError(kShortWriteCode, path_);
      throw *error_;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

void TextOutput::Flush() {
  if (error_) throw *error_;
  const std::size_t size = used_;
  used_ = 0;
  Put(buffer_.get(), size);
}

void TextOutput::Put(const char* data, std::size_t size) {
  if (!encoder_) return WriteAll(data, size);
  encoder_->Encode(data, size, [this](const char* bytes, std::size_t n) { WriteAll(bytes, n); });
}

void TextOutput::WriteLine(std::string_view text) {
  if (error_) throw *error_;
  const std::size_t needed = text.size() + 2;
  if (kBufferSize - used_ < needed) {
    Flush();
    if (needed > kBufferSize) {  // a line longer than the buffer goes out directly
      Put(text.data(), text.size());
      Put("\r\n", 2);
      return;
    }
  }
  char* at = buffer_.get() + used_;
  std::memcpy(at, text.data(), text.size());
  at[text.size()] = '\r';
  at[text.size() + 1] = '\n';
  used_ += needed;
}

void TextOutput::Write(std::string_view text) {
  if (error_) throw *error_;
  if (kBufferSize - used_ < text.size()) {
    Flush();
    if (text.size() > kBufferSize) {
      WriteAll(text.data(), text.size());
      return;
    }
  }
  if (!text.empty()) std::memcpy(buffer_.get() + used_, text.data(), text.size());
  used_ += text.size();
}

void TextOutput::Close() {
  if (fd_ < 0) return;
  std::optional<IoError> failure = error_;
  if (!failure) {
    try {
      Flush();
      if (encoder_)
        encoder_->Finish([this](const char* data, std::size_t n) { WriteAll(data, n); });
    } catch (const IoError& e) {
      failure = e;
    }
  }
  const int fd = fd_;
  fd_ = -1;
  // The open file outlives its name: if the file or its folder was removed while it
  // was written, every write succeeded but nothing will be left. Say so. (A caller's
  // descriptor may name no file by design, so it is not asked.)
  struct stat st {};
  if (!failure && descriptor_ < 0 && ::fstat(fd, &st) == 0 && st.st_nlink == 0)
    failure = MakeIoError(ENOENT, path_);
  if (::close(fd) != 0 && errno != EINTR && !failure) failure = MakeIoError(errno, path_);
  if (failure) throw *failure;
}

}  // namespace torix
