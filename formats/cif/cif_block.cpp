// Parsing a CIF into the items the reader uses: the input's lines, each followed by LF,
// go to the COMCIFS CIF API through a stdio stream; its handler callbacks pass each value
// on as it is parsed and are told to keep nothing, so that no model of the file is built.
// Text without an encoding mark is taken as UTF-8. Parsing ends with the first data
// block that has atom sites.
#include "formats/cif/cif_block.h"

#include <cif.h>
#include <cif_error.h>
#include <stdio.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/io/errors.h"
#include "engine/io/text_input.h"

namespace torix::cif {
namespace {

// ---------------------------------------------------------------------------------
// Feeding the parser: the input's lines, each followed by LF, through a stdio stream.
// An exception from the input (an I/O error, a cancelled read) cannot cross the C
// library; it is kept and raised again once the parser has returned.

struct LineFeed {
  TextInput* input = nullptr;
  std::string_view rest;  // what is left of the current line
  bool lineEndDue = false;
  std::exception_ptr failure;
};

ssize_t ReadFeed(void* cookie, char* buffer, std::size_t size) {
  auto& feed = *static_cast<LineFeed*>(cookie);
  std::size_t written = 0;
  try {
    while (written < size) {
      if (!feed.rest.empty()) {
        const std::size_t count = std::min(size - written, feed.rest.size());
        std::memcpy(buffer + written, feed.rest.data(), count);
        feed.rest.remove_prefix(count);
        written += count;
      } else if (feed.lineEndDue) {
        buffer[written++] = '\n';
        feed.lineEndDue = false;
      } else if (feed.input->AtEnd()) {
        break;
      } else {
        feed.rest = feed.input->ReadLine();
        if (feed.input->LineNumber() == 1) feed.rest = WithoutByteOrderMark(feed.rest);
        feed.lineEndDue = true;
      }
    }
  } catch (...) {
    feed.failure = std::current_exception();
    return -1;
  }
  return static_cast<ssize_t>(written);
}

struct FileCloser {
  void operator()(FILE* file) const { std::fclose(file); }
};

// ---------------------------------------------------------------------------------
// The library's text and error codes

// UTF-16 text of the library as UTF-8, appended to `out`.
void AppendUtf8(std::string& out, const UChar* text, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i) {
    std::uint32_t code = text[i];
    if (code >= 0xD800 && code < 0xDC00 && i + 1 < length && text[i + 1] >= 0xDC00 &&
        text[i + 1] < 0xE000) {
      code = 0x10000 + ((code - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    }
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (code >> 18));
      out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }
}

std::size_t LengthOf(const UChar* text) {
  std::size_t length = 0;
  while (text[length] != 0) ++length;
  return length;
}

// A data name as it is compared: lower case, "." read as "_".
void NormalName(std::string& out, const UChar* name) {
  out.clear();
  for (; *name != 0; ++name) {
    const UChar ch = *name;
    if (ch >= 0x80) {
      out += '?';
    } else {
      out += ch == '.' ? '_' : Lower(static_cast<char>(ch));
    }
  }
}

// What the library says about an error code.
std::string ParserReason(int code) {
  if (code >= 11 && code < cif_nerr && cif_errlist[code][0] != '\0') return cif_errlist[code];
  if (code == CIF_MEMORY_ERROR) return "the parser ran out of memory";
  return "the CIF parser failed (error " + std::to_string(code) + ")";
}

// Errors after which the parser goes on with the data intact: characters that do not
// decode or are not allowed (a replacement character takes their place), and lines
// longer than CIF allows.
bool IsRecoverable(int code) {
  return code == CIF_INVALID_CHAR || code == CIF_UNMAPPED_CHAR || code == CIF_DISALLOWED_CHAR ||
         code == CIF_DISALLOWED_INITIAL_CHAR || code == CIF_OVERLENGTH_LINE ||
         code == CIF_WRONG_ENCODING;
}

// ---------------------------------------------------------------------------------
// The items the reader uses, by name

struct FieldName {
  std::string_view name;
  Field field;
};

// Where two names mean the same, the first in this table is preferred.
constexpr std::array<FieldName, 23> kFieldNames = {{
    {"_atom_site_label", kLabel},
    {"_atom_site_type_symbol", kTypeSymbol},
    {"_atom_site_fract_x", kFractX},
    {"_atom_site_fract_y", kFractY},
    {"_atom_site_fract_z", kFractZ},
    {"_atom_site_cartn_x", kCartnX},
    {"_atom_site_cartn_y", kCartnY},
    {"_atom_site_cartn_z", kCartnZ},
    {"_atom_site_occupancy", kOccupancy},
    {"_space_group_symop_operation_xyz", kOperation},
    {"_symmetry_equiv_pos_as_xyz", kOperation},
    {"_cell_length_a", kCellA},
    {"_cell_length_b", kCellB},
    {"_cell_length_c", kCellC},
    {"_cell_angle_alpha", kAlpha},
    {"_cell_angle_beta", kBeta},
    {"_cell_angle_gamma", kGamma},
    {"_space_group_name_h-m_alt", kHmSymbol},
    {"_symmetry_space_group_name_h-m", kHmSymbol},
    {"_space_group_name_hall", kHallSymbol},
    {"_symmetry_space_group_name_hall", kHallSymbol},
    {"_space_group_it_number", kGroupNumber},
    {"_symmetry_int_tables_number", kGroupNumber},
}};

Field FieldOf(std::string_view name) {
  for (const FieldName& entry : kFieldNames) {
    if (entry.name == name) return entry.field;
  }
  return kNoField;
}

bool IsSiteField(Field field) { return field >= kLabel && field <= kOccupancy; }

// ---------------------------------------------------------------------------------
// The parse

class BlockReader {
 public:
  explicit BlockReader(LineFeed& feed) : feed_(feed) {}

  // Parses until the first data block with atom sites has ended; raises a
  // ConversionError for a syntax error or a value that cannot be used.
  void Parse(FILE* stream);

  bool Found() const { return found_; }
  // What the parse collected; the block with atom sites when Found().
  Block Take() { return std::move(block_); }

 private:
  // The callbacks of the parser, each guarded: an exception is kept and ends the parse.
  template <typename Body>
  int Guarded(Body&& body) noexcept {
    try {
      return body();
    } catch (...) {
      if (!failure_) failure_ = std::current_exception();
      return CIF_CLIENT_ERROR;
    }
  }
  static BlockReader& Of(void* context) { return *static_cast<BlockReader*>(context); }
  static int BlockStart(cif_container_tp* block, void* context);
  static int BlockEnd(cif_container_tp* block, void* context);
  static int FrameStart(cif_container_tp*, void*) { return CIF_TRAVERSE_SKIP_CURRENT; }
  static int LoopStart(cif_loop_tp* loop, void* context);
  static int LoopEnd(cif_loop_tp* loop, void* context);
  static int PacketStart(cif_packet_tp* packet, void* context);
  static int PacketEnd(cif_packet_tp* packet, void* context);
  static int Item(UChar* name, cif_value_tp* value, void* context);
  static void Whitespace(std::size_t line, std::size_t column, const UChar* text,
                         std::size_t length, void* context);
  static void Keyword(std::size_t line, std::size_t column, const UChar* text, std::size_t length,
                      void* context);
  static void DataName(std::size_t line, std::size_t column, const UChar* text, std::size_t length,
                       void* context);
  static int Error(int code, std::size_t line, std::size_t column, const UChar* text,
                   std::size_t length, void* context);

  void ResetBlock();
  void TakeValue(Value& into, cif_value_tp* value);
  void StartSiteLoop();
  void AddSite(std::array<Value, kFieldCount>& row, Position rowAt);

  LineFeed& feed_;
  std::exception_ptr failure_;
  Position tokenAt_;  // where the token being parsed starts
  std::string name_;  // scratch for a normalised name

  // The data names of the loop being opened, in column order, with their places.
  bool inLoopHeader_ = false;
  std::vector<Field> loopFields_;
  std::vector<Position> loopNameAt_;
  bool inLoop_ = false;
  bool siteLoop_ = false;
  std::size_t column_ = 0;
  std::array<Value, kFieldCount> row_;
  Position rowAt_;

  bool found_ = false;
  Block block_;  // the block being parsed; its recoveredCount counts over every block
  bool operationsTaken_ = false;  // a later list of operations is left alone
  bool siteLoopSeen_ = false;
};

void BlockReader::ResetBlock() {
  block_.title.clear();
  for (Value& value : block_.scalars) value = Value{};
  block_.operations.clear();
  operationsTaken_ = false;
  block_.sites.clear();
  siteLoopSeen_ = false;
  block_.fractional = true;
  block_.partialCount = 0;
  block_.firstPartial.clear();
}

void BlockReader::TakeValue(Value& into, cif_value_tp* value) {
  into.at = tokenAt_;
  into.text.clear();
  switch (cif_value_kind(value)) {
    case CIF_CHAR_KIND:
    case CIF_NUMB_KIND: {
      UChar* text = nullptr;
      if (cif_value_get_text(value, &text) != CIF_OK || text == nullptr) {
        throw ConversionError(Where(tokenAt_) + "the CIF parser could not give a value's text");
      }
      const std::unique_ptr<UChar, decltype(&std::free)> owned(text, &std::free);
      AppendUtf8(into.text, text, LengthOf(text));
      into.kind = ValueKind::Text;
      break;
    }
    case CIF_UNK_KIND: into.kind = ValueKind::Unknown; break;
    case CIF_NA_KIND: into.kind = ValueKind::Inapplicable; break;
    default: into.kind = ValueKind::Aggregate; break;
  }
}

int BlockReader::BlockStart(cif_container_tp* block, void* context) {
  BlockReader& self = Of(context);
  return self.Guarded([&] {
    self.ResetBlock();
    UChar* code = nullptr;
    if (block != nullptr && cif_container_get_code(block, &code) == CIF_OK && code != nullptr) {
      AppendUtf8(self.block_.title, code, LengthOf(code));
      std::free(code);
    }
    return CIF_TRAVERSE_CONTINUE;
  });
}

int BlockReader::BlockEnd(cif_container_tp*, void* context) {
  BlockReader& self = Of(context);
  return self.Guarded([&] {
    Block& block = self.block_;
    // Site items given once, outside a loop: one site.
    if (!self.siteLoopSeen_ && (block.scalars[kFractX].kind != ValueKind::Absent ||
                                block.scalars[kCartnX].kind != ValueKind::Absent)) {
      self.loopFields_.clear();
      for (int field = kLabel; field <= kOccupancy; ++field) {
        if (block.scalars[field].kind != ValueKind::Absent)
          self.loopFields_.push_back(static_cast<Field>(field));
      }
      self.loopNameAt_.assign(self.loopFields_.size(), block.scalars[kFractX].at);
      self.StartSiteLoop();
      std::array<Value, kFieldCount> row = block.scalars;
      self.AddSite(row, block.scalars[kLabel].at);
    }
    if (block.operations.empty() && block.scalars[kOperation].kind != ValueKind::Absent) {
      block.operations.push_back(block.scalars[kOperation]);
    }
    if (block.sites.empty()) return CIF_TRAVERSE_CONTINUE;
    self.found_ = true;
    return CIF_TRAVERSE_END;
  });
}

int BlockReader::LoopStart(cif_loop_tp*, void* context) {
  BlockReader& self = Of(context);
  return self.Guarded([&] {
    self.inLoopHeader_ = false;
    self.column_ = 0;
    const bool sites = std::any_of(self.loopFields_.begin(), self.loopFields_.end(), IsSiteField);
    const bool operations = std::find(self.loopFields_.begin(), self.loopFields_.end(),
                                      kOperation) != self.loopFields_.end();
    self.siteLoop_ = false;
    if (sites && !self.siteLoopSeen_) {
      self.StartSiteLoop();
      self.siteLoop_ = true;
      self.siteLoopSeen_ = true;
    } else if (operations && !self.operationsTaken_) {
      self.operationsTaken_ = true;
    } else {
      // Nothing is wanted from this loop; its values and its end go unreported.
      return CIF_TRAVERSE_SKIP_CURRENT;
    }
    self.inLoop_ = true;
    return CIF_TRAVERSE_CONTINUE;
  });
}

int BlockReader::LoopEnd(cif_loop_tp*, void* context) {
  Of(context).inLoop_ = false;
  return CIF_TRAVERSE_CONTINUE;
}

int BlockReader::PacketStart(cif_packet_tp*, void* context) {
  BlockReader& self = Of(context);
  self.column_ = 0;
  for (Value& value : self.row_) value.kind = ValueKind::Absent;
  self.rowAt_ = Position{};
  return CIF_TRAVERSE_CONTINUE;
}

int BlockReader::PacketEnd(cif_packet_tp*, void* context) {
  BlockReader& self = Of(context);
  return self.Guarded([&] {
    if (self.siteLoop_) self.AddSite(self.row_, self.rowAt_);
    return CIF_TRAVERSE_SKIP_CURRENT;  // the packet is not kept
  });
}

int BlockReader::Item(UChar* name, cif_value_tp* value, void* context) {
  BlockReader& self = Of(context);
  return self.Guarded([&] {
    if (self.inLoop_) {
      const std::size_t column = self.column_++;
      if (column == 0) self.rowAt_ = self.tokenAt_;
      const Field field = column < self.loopFields_.size() ? self.loopFields_[column] : kNoField;
      if (field == kNoField) return CIF_TRAVERSE_CONTINUE;
      if (field == kOperation) {
        if (!self.siteLoop_) self.TakeValue(self.block_.operations.emplace_back(), value);
      } else if (self.siteLoop_ && IsSiteField(field) &&
                 self.row_[field].kind == ValueKind::Absent) {
        self.TakeValue(self.row_[field], value);
      }
      return CIF_TRAVERSE_CONTINUE;
    }
    if (name == nullptr) return CIF_TRAVERSE_SKIP_CURRENT;
    NormalName(self.name_, name);
    const Field field = FieldOf(self.name_);
    if (field != kNoField && self.block_.scalars[field].kind == ValueKind::Absent) {
      self.TakeValue(self.block_.scalars[field], value);
    }
    return CIF_TRAVERSE_SKIP_CURRENT;  // the item is not kept
  });
}

void BlockReader::Whitespace(std::size_t line, std::size_t column, const UChar*, std::size_t length,
                             void* context) {
  // A run of no length marks where the next token starts.
  if (length == 0) Of(context).tokenAt_ = Position{line, column};
}

void BlockReader::Keyword(std::size_t, std::size_t, const UChar*, std::size_t, void* context) {
  BlockReader& self = Of(context);
  self.inLoopHeader_ = true;
  self.loopFields_.clear();
  self.loopNameAt_.clear();
}

void BlockReader::DataName(std::size_t line, std::size_t column, const UChar* text,
                           std::size_t length, void* context) {
  BlockReader& self = Of(context);
  if (!self.inLoopHeader_) return;
  try {
    self.name_.clear();
    for (std::size_t i = 0; i < length; ++i) {
      const UChar ch = text[i];
      self.name_ += ch >= 0x80 ? '?' : ch == '.' ? '_' : Lower(static_cast<char>(ch));
    }
    self.loopFields_.push_back(FieldOf(self.name_));
    // The parser gives the column of the name's last character.
    self.loopNameAt_.push_back(Position{line, column + 1 > length ? column + 1 - length : 1});
  } catch (...) {
    if (!self.failure_) self.failure_ = std::current_exception();
  }
}

int BlockReader::Error(int code, std::size_t line, std::size_t column, const UChar* text,
                       std::size_t length, void* context) {
  BlockReader& self = Of(context);
  return self.Guarded([&] {
    // Characters are decoded a block ahead of the parse, so the place of one that does
    // not decode is not known.
    const bool decoding = code == CIF_INVALID_CHAR || code == CIF_UNMAPPED_CHAR;
    std::string message = Where(decoding ? Position{} : Position{line, column}) +
                          "the CIF does not parse: " + ParserReason(code);
    if (text != nullptr && length > 0) {
      std::string token;
      AppendUtf8(token, text, std::min<std::size_t>(length, 40));
      message += " at '" + token + (length > 40 ? "...'" : "'");
    }
    if (IsRecoverable(code)) {
      if (self.block_.recoveredCount++ == 0) self.block_.firstRecovered = message;
      return CIF_OK;
    }
    throw ConversionError(message);
    return CIF_OK;
  });
}

void BlockReader::StartSiteLoop() {
  const auto has = [&](Field field) {
    return std::find(loopFields_.begin(), loopFields_.end(), field) != loopFields_.end();
  };
  const Position at = loopNameAt_.empty() ? tokenAt_ : loopNameAt_.front();
  const int fractCount = has(kFractX) + has(kFractY) + has(kFractZ);
  const int cartnCount = has(kCartnX) + has(kCartnY) + has(kCartnZ);
  if (fractCount == 3) {
    block_.fractional = true;
  } else if (cartnCount == 3) {
    block_.fractional = false;
  } else {
    const Field first = fractCount > 0 ? kFractX : kCartnX;
    for (int axis = 0; axis < 3; ++axis) {
      if ((fractCount > 0 || cartnCount > 0) && !has(static_cast<Field>(first + axis))) {
        Fail(at, "the atom sites give no " + std::string(NameOf(static_cast<Field>(first + axis))));
      }
    }
    Fail(at,
         "the atom sites give no coordinates (_atom_site_fract_x, _y and _z, or "
         "_atom_site_Cartn_x, _y and _z)");
  }
}

void BlockReader::AddSite(std::array<Value, kFieldCount>& row, Position rowAt) {
  Site& site = block_.sites.emplace_back();
  const Value& label = row[kLabel];
  const Value& type = row[kTypeSymbol];
  site.at = rowAt;
  if (type.HasText()) site.symbol = ElementAtStart(type.text);
  if (site.symbol.empty() && label.HasText()) site.symbol = ElementAtStart(label.text);
  const std::string name = label.HasText() ? label.text : type.HasText() ? type.text : "";
  if (site.symbol.empty()) {
    if (type.HasText()) Fail(type.at, "the type symbol " + type.Quoted() + " names no element");
    if (label.HasText()) Fail(label.at, "the label " + label.Quoted() + " names no element");
    Fail(rowAt, "the site has neither a type symbol nor a label that names its element");
  }
  const Field first = block_.fractional ? kFractX : kCartnX;
  for (int axis = 0; axis < 3; ++axis) {
    const Field field = static_cast<Field>(first + axis);
    const Value& value = row[field];
    if (value.HasText()) {
      if (const auto number = NumberOf(value.text)) {
        site.coordinates[axis] = *number;
        continue;
      }
    }
    Fail(value.at, "the site " + (name.empty() ? std::string("") : "'" + name + "' ") +
                       "has no usable " + std::string(NameOf(field)) + ": it is " + value.Quoted());
  }
  const Value& occupancy = row[kOccupancy];
  if (occupancy.HasText()) {
    const double fraction = NumberOrFail(occupancy, "the occupancy");
    if (fraction < 1 && block_.partialCount++ == 0) {
      block_.firstPartial = (name.empty() ? site.symbol : name) + ", " + occupancy.text;
    }
  }
}

void BlockReader::Parse(FILE* stream) {
  cif_handler_tp handler{};
  handler.handle_block_start = BlockStart;
  handler.handle_block_end = BlockEnd;
  handler.handle_frame_start = FrameStart;
  handler.handle_loop_start = LoopStart;
  handler.handle_loop_end = LoopEnd;
  handler.handle_packet_start = PacketStart;
  handler.handle_packet_end = PacketEnd;
  handler.handle_item = Item;

  struct cif_parse_opts_s* rawOptions = nullptr;
  if (cif_parse_options_create(&rawOptions) != CIF_OK || rawOptions == nullptr) {
    throw ConversionError("the CIF parser could not be set up");
  }
  const std::unique_ptr<struct cif_parse_opts_s, decltype(&std::free)> options(rawOptions,
                                                                               &std::free);
  options->default_encoding_name = "UTF-8";
  options->handler = &handler;
  options->whitespace_callback = Whitespace;
  options->keyword_callback = Keyword;
  options->dataname_callback = DataName;
  options->error_callback = Error;
  options->user_data = this;

  // A model of the file is needed for the handlers to see items outside loops, but
  // they keep nothing in it.
  cif_tp* model = nullptr;
  const int result = cif_parse(stream, options.get(), &model);
  if (model != nullptr) [[maybe_unused]]
    const int destroyed = cif_destroy(model);
  if (feed_.failure) std::rethrow_exception(feed_.failure);
  if (failure_) std::rethrow_exception(failure_);
  if (result != CIF_OK) throw ConversionError(Where(tokenAt_) + ParserReason(result));
}

}  // namespace

Block ReadSiteBlock(TextInput& input) {
  LineFeed feed;
  feed.input = &input;
  const cookie_io_functions_t functions{ReadFeed, nullptr, nullptr, nullptr};
  const std::unique_ptr<FILE, FileCloser> stream(fopencookie(&feed, "r", functions));
  if (!stream) throw ConversionError("the CIF parser's input could not be opened");

  BlockReader reader(feed);
  reader.Parse(stream.get());
  if (!reader.Found()) {
    throw ConversionError(
        "no data block has atom sites (an _atom_site_ loop with _atom_site_fract_x, _y and "
        "_z or _atom_site_Cartn_x, _y and _z)");
  }
  return reader.Take();
}

std::string_view NameOf(Field field) {
  for (const FieldName& entry : kFieldNames) {
    if (entry.field == field) return entry.name;
  }
  return {};
}

}  // namespace torix::cif
