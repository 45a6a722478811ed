#include "formats/cif/cif_feed.h"

#include <algorithm>
#include <cstring>

#include "engine/io/text_input.h"

namespace torix::cif {
namespace {

// Lines before the parser's place are dropped once they fill this much and half of what
// is kept, so that each byte is moved at most about once.
constexpr std::size_t kReleaseSize = 64 * 1024;

bool IsBreak(char ch) { return ch == '\n' || ch == '\r'; }
bool EndsBareValue(char ch) { return IsSpaceOrTab(ch) || IsBreak(ch); }

// The bytes of the UTF-8 character that starts with `lead`; a byte that starts none
// stands for one replacement character.
std::size_t BytesOf(unsigned char lead) {
  if (lead < 0x80 || (lead & 0xC0) == 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  return 4;
}

// The length of the well-formed UTF-8 character at the start of `text`, 0 when it
// starts with none (a stray continuation byte, a cut or overlong sequence, a surrogate).
std::size_t WellFormedLength(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (text.size() < length || byte(1) < low || byte(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  }
  return length;
}

// Text as the parser hands it on: up to a NUL, which ends its strings, and with '*' for
// each byte that is no part of a well-formed UTF-8 character, as it decodes them.
std::string AsParsed(std::string_view text) {
  std::string parsed;
  parsed.reserve(text.size());
  for (std::size_t at = 0; at < text.size() && text[at] != '\0';) {
    const std::size_t length = WellFormedLength(text.substr(at));
    if (length == 0) {
      parsed += '*';
      ++at;
    } else {
      parsed.append(text.substr(at, length));
      at += length;
    }
  }
  return parsed;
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
  // (Two memchr calls: string_view's find_first_of tests each byte against the set.)
  if (!line.empty() && (std::memchr(line.data(), '\n', line.size()) != nullptr ||
                        std::memchr(line.data(), '\r', line.size()) != nullptr)) {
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
  // Called for every token: what is handed on bounds what may be dropped, so nothing
  // is looked up until that is past the release size.
  if (given_ < kReleaseSize || line <= firstKept_) return;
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

std::string_view LineFeed::RawTokenAt(Position at) const {
  const std::size_t offset = OffsetOf(at);
  if (offset == std::string::npos) return {};
  std::size_t end = offset;
  while (end < kept_.size() && !EndsBareValue(kept_[end])) ++end;
  return std::string_view(kept_).substr(offset, end - offset);
}

std::string LineFeed::TokenAt(Position at) const { return AsParsed(RawTokenAt(at)); }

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
    text = RawTokenAt(at);
    if (text == "?") value.kind = ValueKind::Unknown;
    if (text == ".") value.kind = ValueKind::Inapplicable;
  }
  if (value.kind == ValueKind::Text) value.text = AsParsed(text);
  return value;
}

}  // namespace torix::cif
