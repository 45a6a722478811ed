// Parsing a CIF into the items the reader uses: the input's lines, each followed by LF,
// go to the COMCIFS CIF API through a stdio stream (cif_feed.h), parsed without a model
// of the file: its handler callbacks pass on each loop value as it is parsed, and a
// value outside a loop is read from the place the parser reports for it. Text without
// an encoding mark is taken as UTF-8. Parsing ends with the first data block that has
// atom sites.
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
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/io/errors.h"
#include "engine/io/text_input.h"
#include "formats/cif/cif_feed.h"
#include "formats/cif/cif_species.h"

namespace torix::cif {
namespace {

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
constexpr FieldName kFieldNames[] = {
    {"_atom_site_label", kLabel},
    {"_atom_site_type_symbol", kTypeSymbol},
    {"_atom_site_fract_x", kFractX},
    {"_atom_site_fract_y", kFractY},
    {"_atom_site_fract_z", kFractZ},
    {"_atom_site_cartn_x", kCartnX},
    {"_atom_site_cartn_y", kCartnY},
    {"_atom_site_cartn_z", kCartnZ},
    {"_atom_site_occupancy", kOccupancy},
    {"_atom_site_disorder_group", kDisorderGroup},
    {"_atom_site_label_alt_id", kAltId},
    {"_atom_site_auth_asym_id", kAsymId},
    {"_atom_site_label_asym_id", kAsymId},
    {"_atom_site_auth_seq_id", kSeqId},
    {"_atom_site_label_seq_id", kSeqId},
    {"_atom_site_pdbx_pdb_ins_code", kInsCode},
    {"_atom_site_auth_atom_id", kAtomId},
    {"_atom_site_label_atom_id", kAtomId},
    {"_atom_site_pdbx_pdb_model_num", kModel},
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
};

Field FieldOf(std::string_view name) {
  for (const FieldName& entry : kFieldNames) {
    if (entry.name == name) return entry.field;
  }
  return kNoField;
}

// The items of a site; the first of them up to the occupancy make a loop the site loop.
bool IsSiteField(Field field) { return field >= kLabel && field <= kModel; }
bool MakesSiteLoop(Field field) { return field >= kLabel && field <= kOccupancy; }

// ---------------------------------------------------------------------------------
// The parse

// A data name or block code as the library compares them, for telling a repeated one:
// in lower case.
std::string CompareKey(std::string_view text) {
  std::string key(text);
  for (char& ch : key) ch = Lower(ch);
  return key;
}

// The labels read as elements that are told one by one; more are counted.
constexpr std::size_t kMostLabelReadings = 10;

struct NamePlace {
  std::string key;
  Position at;
};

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
  // The callbacks of the parser, each guarded: an exception is kept and ends the parse
  // at the next callback that can end it.
  template <typename Body>
  int Guarded(Body&& body) noexcept {
    if (failure_) return CIF_CLIENT_ERROR;
    try {
      return body();
    } catch (...) {
      failure_ = std::current_exception();
      return CIF_CLIENT_ERROR;
    }
  }
  template <typename Body>
  void GuardedSyntax(Body&& body) noexcept {
    if (failure_) return;
    try {
      body();
    } catch (...) {
      failure_ = std::current_exception();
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
  // The value of an item outside a loop, once the parser has passed it.
  void TakePendingValue();
  void CheckNotRepeated(const std::string& key, std::string_view name, Position at);
  void StartSiteLoop();
  void AddSite(std::array<Value, kFieldCount>& row, Position rowAt);
  // An mmCIF atom of an alternate location other than the first seen for that atom.
  bool IsLaterAltloc(const std::array<Value, kFieldCount>& row);
  void NoteLabelReading(const std::string& label, const std::string& symbol);

  LineFeed& feed_;
  std::exception_ptr failure_;
  Position tokenAt_;  // where the token being parsed starts
  // Scratch for a data name: as written, as compared, and with "." read as "_".
  std::string written_, key_, name_;

  // An item outside a loop whose value is wanted: its field, and where its value starts
  // once the parser has reached it.
  enum class Pending { None, Name, Value };
  Pending pending_ = Pending::None;
  Field pendingField_ = kNoField;
  Position pendingAt_;

  // The data names of the loop being opened, in column order, with their places.
  bool inLoopHeader_ = false;
  std::vector<Field> loopFields_;
  std::vector<Position> loopNameAt_;
  std::vector<std::string> loopKeys_;
  bool inLoop_ = false;
  bool siteLoop_ = false;
  std::size_t column_ = 0;
  std::array<Value, kFieldCount> row_;
  Position rowAt_;

  // Names a block cannot give twice: those of the loops whose values are kept (the
  // library's own check, which needs a model of the file); and the block codes.
  std::vector<NamePlace> keptNames_;
  std::vector<NamePlace> blockCodes_;

  std::unordered_map<std::string, std::string> firstAltlocs_;  // atom -> its first altloc
  std::unordered_set<std::string> labelsRead_;                 // labels told or counted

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
  block_.mixedCount = 0;
  block_.firstMixed.clear();
  block_.labelReadings.clear();
  block_.labelReadingCount = 0;
  block_.droppedAltlocs = 0;
  block_.laterModelAtoms = 0;
  block_.firstModel.clear();
  keptNames_.clear();
  firstAltlocs_.clear();
  labelsRead_.clear();
  pending_ = Pending::None;
}

void BlockReader::TakeValue(Value& into, cif_value_tp* value) {
  into.at = tokenAt_;
  into.text.clear();
  switch (cif_value_kind(value)) {
    case CIF_CHAR_KIND:
    case CIF_NUMB_KIND: {
      UChar* text = nullptr;
      if (cif_value_get_text(value, &text) != CIF_OK || text == nullptr) {
        Fail(tokenAt_, "the CIF parser could not give a value's text");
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

void BlockReader::TakePendingValue() {
  if (pending_ == Pending::Value) block_.scalars[pendingField_] = feed_.ValueAt(pendingAt_);
  pending_ = Pending::None;
}

void BlockReader::CheckNotRepeated(const std::string& key, std::string_view name, Position at) {
  const auto where = [](Position first) {
    return "(first at line " + std::to_string(first.line) + ", column " +
           std::to_string(first.column) + ")";
  };
  if (inLoopHeader_) {
    const auto same = std::find(loopKeys_.begin(), loopKeys_.end(), key);
    if (same != loopKeys_.end()) {
      Fail(at, "the loop names " + std::string(name) + " twice " +
                   where(loopNameAt_[static_cast<std::size_t>(same - loopKeys_.begin())]));
    }
  }
  for (const NamePlace& kept : keptNames_) {
    if (kept.key == key) {
      Fail(at, "the data block gives " + std::string(name) + " twice " + where(kept.at));
    }
  }
}

int BlockReader::BlockStart(cif_container_tp*, void* context) {
  BlockReader& self = Of(context);
  return self.Guarded([&] {
    self.ResetBlock();
    // The header "data_" and the block code, where the parser placed its first token.
    const std::string header = self.feed_.TokenAt(self.tokenAt_);
    if (header.size() > 5) self.block_.title = header.substr(5);
    std::string key = CompareKey(self.block_.title);
    for (const NamePlace& code : self.blockCodes_) {
      if (code.key == key) {
        Fail(self.tokenAt_, "the data block name '" + self.block_.title +
                                "' is given twice (first at line " + std::to_string(code.at.line) +
                                ")");
      }
    }
    self.blockCodes_.push_back({std::move(key), self.tokenAt_});
    return CIF_TRAVERSE_CONTINUE;
  });
}

int BlockReader::BlockEnd(cif_container_tp*, void* context) {
  BlockReader& self = Of(context);
  return self.Guarded([&] {
    self.TakePendingValue();
    Block& block = self.block_;
    // Site items given once, outside a loop: one site.
    if (!self.siteLoopSeen_ && (block.scalars[kFractX].kind != ValueKind::Absent ||
                                block.scalars[kCartnX].kind != ValueKind::Absent)) {
      self.loopFields_.clear();
      for (int field = kLabel; field <= kModel; ++field) {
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
    const bool sites = std::any_of(self.loopFields_.begin(), self.loopFields_.end(), MakesSiteLoop);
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
    for (std::size_t k = 0; k < self.loopKeys_.size(); ++k) {
      self.keptNames_.push_back({self.loopKeys_[k], self.loopNameAt_[k]});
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

// Without a model of the file the parser reports only the values of loops.
int BlockReader::Item(UChar*, cif_value_tp* value, void* context) {
  BlockReader& self = Of(context);
  return self.Guarded([&] {
    if (!self.inLoop_) return CIF_TRAVERSE_SKIP_CURRENT;
    const std::size_t column = self.column_++;
    if (column == 0) self.rowAt_ = self.tokenAt_;
    const Field field = column < self.loopFields_.size() ? self.loopFields_[column] : kNoField;
    if (field == kNoField) return CIF_TRAVERSE_CONTINUE;
    if (field == kOperation) {
      if (!self.siteLoop_) self.TakeValue(self.block_.operations.emplace_back(), value);
    } else if (self.siteLoop_ && IsSiteField(field) && !self.row_[field].HasText()) {
      // Of two names for one item (mmCIF's label_ and auth_ ids), the first that gives
      // a text; "." or "?" leaves room for the other.
      self.TakeValue(self.row_[field], value);
    }
    return CIF_TRAVERSE_CONTINUE;
  });
}

void BlockReader::Whitespace(std::size_t line, std::size_t column, const UChar*, std::size_t length,
                             void* context) {
  BlockReader& self = Of(context);
  self.GuardedSyntax([&] {
    // Whitespace after the value of a wanted item: the parser has passed the value.
    if (self.pending_ == Pending::Value) self.TakePendingValue();
    if (length != 0) return;
    // A run of no length marks where the next token starts.
    self.tokenAt_ = Position{line, column};
    if (self.pending_ == Pending::Name) {
      self.pending_ = Pending::Value;
      self.pendingAt_ = self.tokenAt_;
    }
    self.feed_.ReleaseBefore(line);
  });
}

void BlockReader::Keyword(std::size_t, std::size_t, const UChar*, std::size_t, void* context) {
  BlockReader& self = Of(context);
  self.GuardedSyntax([&] {
    self.TakePendingValue();
    self.inLoopHeader_ = true;
    self.loopFields_.clear();
    self.loopNameAt_.clear();
    self.loopKeys_.clear();
  });
}

void BlockReader::DataName(std::size_t line, std::size_t column, const UChar* text,
                           std::size_t length, void* context) {
  BlockReader& self = Of(context);
  self.GuardedSyntax([&] {
    self.TakePendingValue();
    std::string& written = self.written_;
    written.clear();
    AppendUtf8(written, text, length);
    self.key_.assign(written);
    self.name_.assign(written);
    for (std::size_t i = 0; i < written.size(); ++i) {
      self.key_[i] = Lower(written[i]);
      self.name_[i] = self.key_[i] == '.' ? '_' : self.key_[i];
    }
    // The parser gives the column of the name's last character.
    const Position at{line, column + 1 > length ? column + 1 - length : 1};
    self.CheckNotRepeated(self.key_, written, at);
    const Field field = FieldOf(self.name_);
    if (self.inLoopHeader_) {
      self.loopFields_.push_back(field);
      self.loopNameAt_.push_back(at);
      self.loopKeys_.push_back(self.key_);
    } else if (field != kNoField && self.block_.scalars[field].kind == ValueKind::Absent) {
      self.pending_ = Pending::Name;
      self.pendingField_ = field;
    }
  });
}

int BlockReader::Error(int code, std::size_t line, std::size_t column, const UChar* text,
                       std::size_t length, void* context) {
  BlockReader& self = Of(context);
  return self.Guarded([&] {
    if (code == CIF_INVALID_BARE_VALUE) {
      // CIF 1.1 reserves only the first character of a bare value; brackets and braces
      // inside it, and a brace first, are objections of CIF 2.0, which a file without
      // its version line is not held to.
      const std::string value = self.feed_.TokenAt(self.tokenAt_);
      const char first = value.empty() ? '\0' : value.front();
      if (!self.feed_.Cif2() && first != '[' && first != ']' && first != '$') return CIF_OK;
      std::string quoted(value.substr(0, 40));
      Fail(self.tokenAt_, "the CIF does not parse: " + ParserReason(code) + " at '" + quoted +
                              (value.size() > 40 ? "...'" : "'"));
    }
    // Only the first of the problems read past is told.
    const bool recoverable = IsRecoverable(code);
    if (recoverable && self.block_.recoveredCount > 0) {
      ++self.block_.recoveredCount;
      return CIF_OK;
    }
    // Characters are decoded a block ahead of the parse, so the place of one that does
    // not decode is not known.
    const bool decoding = code == CIF_INVALID_CHAR || code == CIF_UNMAPPED_CHAR;
    const Position at = decoding ? Position{} : Position{line, column};
    std::string reason = "the CIF does not parse: " + ParserReason(code);
    if (text != nullptr && length > 0) {
      std::string token;
      AppendUtf8(token, text, std::min<std::size_t>(length, 40));
      reason += " at '" + token + (length > 40 ? "...'" : "'");
    }
    if (recoverable) {
      ++self.block_.recoveredCount;
      self.block_.firstRecovered = Where(at) + reason;
      return CIF_OK;
    }
    Fail(at, reason);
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

bool BlockReader::IsLaterAltloc(const std::array<Value, kFieldCount>& row) {
  const Value& altloc = row[kAltId];
  if (!altloc.HasText()) return false;
  // The atom: its chain, residue, insertion code and name, else its label.
  std::string atom;
  if (row[kAtomId].HasText()) {
    for (const Field field : {kAsymId, kSeqId, kInsCode, kAtomId}) {
      if (row[field].HasText()) atom += row[field].text;
      atom += '\x1F';
    }
  } else if (row[kLabel].HasText()) {
    atom = row[kLabel].text;
  } else {
    return false;
  }
  const auto [first, isNew] = firstAltlocs_.try_emplace(std::move(atom), altloc.text);
  return !isNew && first->second != altloc.text;
}

void BlockReader::NoteLabelReading(const std::string& label, const std::string& symbol) {
  if (!labelsRead_.insert(label).second) return;
  ++block_.labelReadingCount;
  if (block_.labelReadings.size() < kMostLabelReadings) {
    block_.labelReadings.push_back({label, symbol});
  }
}

void BlockReader::AddSite(std::array<Value, kFieldCount>& row, Position rowAt) {
  // mmCIF: the first model only, as the PDB reader reads up to the first ENDMDL.
  if (const Value& model = row[kModel]; model.HasText()) {
    if (block_.firstModel.empty()) block_.firstModel = model.text;
    if (model.text != block_.firstModel) {
      ++block_.laterModelAtoms;
      return;
    }
  }
  if (IsLaterAltloc(row)) {
    ++block_.droppedAltlocs;
    return;
  }
  Site& site = block_.sites.emplace_back();
  const Value& label = row[kLabel];
  const Value& type = row[kTypeSymbol];
  site.at = rowAt;
  static const std::string kNoName;
  const std::string& name = label.HasText() ? label.text : type.HasText() ? type.text : kNoName;
  if (type.HasText()) {
    site.symbol = ElementAtStart(type.text);
    if (site.symbol.empty()) {
      // "0.75Si + 0.25Al": the largest part stands for the site.
      site.symbol = LargestPartOfMixture(type.text);
      if (!site.symbol.empty() && block_.mixedCount++ == 0) {
        block_.firstMixed = (label.HasText() ? label.text + " " : std::string()) + type.Quoted() +
                            " as " + site.symbol;
      }
    }
  }
  if (site.symbol.empty() && label.HasText()) {
    bool lettersLeft = false;
    site.symbol = ElementOfLabel(label.text, lettersLeft);
    if (lettersLeft) NoteLabelReading(label.text, site.symbol);
  }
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
    site.occupancy = NumberOrFail(occupancy, "the occupancy");
    if (site.occupancy < 1 && block_.partialCount++ == 0) {
      block_.firstPartial = (name.empty() ? site.symbol : name) + ", " + occupancy.text;
    }
  }
  if (site.occupancy < 1) {
    const Value& group = row[kDisorderGroup];
    block_.partialSites.push_back(
        {block_.sites.size() - 1, name, group.HasText() ? group.text : std::string()});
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

  // No model of the file: building one (an SQLite database) costs far more than the
  // parse, and nothing is kept in it.
  const int result = cif_parse(stream, options.get(), nullptr);
  if (feed_.failure) std::rethrow_exception(feed_.failure);
  if (failure_) std::rethrow_exception(failure_);
  if (result != CIF_OK) Fail(tokenAt_, ParserReason(result));
}

}  // namespace

Block ReadSiteBlock(TextInput& input) {
  LineFeed feed(input);
  const cookie_io_functions_t functions{LineFeed::Read, nullptr, nullptr, nullptr};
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
