#include "readers/cif_feed.h"

#include <algorithm>
#include <cstring>

#include "engine/text_input.h"

namespace torix::cif {
namespace {

// Lines before the parser's place are dropped once they fill this much and half of what
// is kept, so that each byte is moved at most about once.
constexpr std::size_t kReleaseSize = 64 * 1024;

bool IsBreak(char ch) { return ch == '\n' || ch == '\r'; }
bool EndsBareValue(char ch) { return IsBlank(ch) || IsBreak(ch); }

// The bytes of the UTF-8 character that starts with `lead`; a byte that starts none
// stands for one replacement character.
std::size_t BytesOf(unsigned char lead) {
  if (lead < 0x80 || (lead & 0xC0) == 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  return 4;
}

}  // namespace

ssize_t LineFeed::Read(void* cookie, char* buffer, std::size_t size) {
  auto& feed = *static_cast<LineFeed*>(cookie);
  std::size_t written = 0;
  try {
    while (written < size) {
      if (feed.given_ < feed.kept_.size()) {
        const std::size_t count = std::min(size - written, feed.kept_.size() - feed.given_);
        std::memcpy(buffer + written, feed.kept_.data() + feed.given_, count);
        feed.given_ += count;
        written += count;
      } else if (feed.input_.AtEnd()) {
        break;
      } else {
        feed.KeepNextLine();
      }
    }
  } catch (...) {
    feed.failure = std::current_exception();
    return -1;
  }
  return static_cast<ssize_t>(written);
}

void LineFeed::KeepNextLine() {
  std::string_view line = input_.ReadLine();
  if (input_.LineNumber() == 1) {
    line = WithoutByteOrderMark(line);
    cif2_ = line.starts_with("#\\#CIF_2.0");
  }
  const std::size_t start = kept_.size();
  lineStarts_.push_back(start);
  // A line end inside the line (a lone LF under the CR rule) starts a line for the
  // parser too; a CR right before the LF added below ends the line with it.
  if (line.find_first_of("\r\n") != std::string_view::npos) {
    for (std::size_t i = 0; i < line.size(); ++i) {
      if (line[i] == '\n' || (line[i] == '\r' && i + 1 < line.size() && line[i + 1] != '\n')) {
        lineStarts_.push_back(start + i + 1);
      }
    }
  }
  kept_.append(line);
  kept_ += '\n';
}

void LineFeed::ReleaseBefore(std::size_t line) {
  if (line <= firstKept_) return;
  const std::size_t dropped = std::min(line - firstKept_, lineStarts_.size());
  const std::size_t offset = dropped < lineStarts_.size() ? lineStarts_[dropped] : kept_.size();
  if (offset < kReleaseSize || offset * 2 < kept_.size() || offset > given_) return;
  kept_.erase(0, offset);
  lineStarts_.erase(lineStarts_.begin(),
                    lineStarts_.begin() + static_cast<std::ptrdiff_t>(dropped));
  for (std::size_t& lineStart : lineStarts_) lineStart -= offset;
  given_ -= offset;
  firstKept_ += dropped;
}

std::size_t LineFeed::OffsetOf(Position at) const {
  if (at.line < firstKept_ || at.column == 0) return std::string::npos;
  const std::size_t index = at.line - firstKept_;
  if (index >= lineStarts_.size()) return std::string::npos;
  const std::size_t end = index + 1 < lineStarts_.size() ? lineStarts_[index + 1] : kept_.size();
  std::size_t offset = lineStarts_[index];
  for (std::size_t characters = at.column - 1; characters > 0; --characters) {
    if (offset >= end) return std::string::npos;
    offset += BytesOf(static_cast<unsigned char>(kept_[offset]));
  }
  return offset < end ? offset : std::string::npos;
}

std::string_view LineFeed::TokenAt(Position at) const {
  const std::size_t offset = OffsetOf(at);
  if (offset == std::string::npos) return {};
  std::size_t end = offset;
  while (end < kept_.size() && !EndsBareValue(kept_[end])) ++end;
  return std::string_view(kept_).substr(offset, end - offset);
}

Value LineFeed::ValueAt(Position at) const {
  Value value;
  const std::size_t offset = OffsetOf(at);
  if (offset == std::string::npos) return value;
  value.at = at;
  value.kind = ValueKind::Text;
  const std::string_view rest = std::string_view(kept_).substr(offset);
  const char first = rest.front();
  std::string_view text;
  if (first == ';' && at.column == 1) {
    // A text field: what follows the semicolon up to the line end before the line that
    // begins with the closing one.
    std::size_t close = rest.find("\n;");
    if (close == std::string_view::npos) close = rest.size();
    text = rest.substr(1, close - 1);
    if (text.ends_with('\r')) text.remove_suffix(1);
  } else if (cif2_ && (rest.starts_with("'''") || rest.starts_with("\"\"\""))) {
    const std::size_t close = rest.find(rest.substr(0, 3), 3);
    text = rest.substr(3, close == std::string_view::npos ? std::string_view::npos : close - 3);
  } else if (first == '\'' || first == '"') {
    // CIF 1.1 ends a quoted value at a quote that a blank or the line end follows;
    // CIF 2.0 at the next quote.
    std::size_t close = 1;
    while (close < rest.size() && !IsBreak(rest[close]) &&
           !(rest[close] == first &&
             (cif2_ || close + 1 == rest.size() || EndsBareValue(rest[close + 1])))) {
      ++close;
    }
    text = rest.substr(1, close - 1);
  } else if (cif2_ && (first == '[' || first == '{')) {
    value.kind = ValueKind::Aggregate;
    return value;
  } else {
    text = TokenAt(at);
    if (text == "?") value.kind = ValueKind::Unknown;
    if (text == ".") value.kind = ValueKind::Inapplicable;
  }
  value.text = text;
  return value;
}

}  // namespace torix::cif
