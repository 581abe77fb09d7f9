/*
 * Compiles a define text into a stream of typed binary records, reads such a stream back into
 * fixed-size tables, and answers lookups and starts animations from them. Compiler takes tokens
 * from reader_, collects records in memory and saves them scrambled; Parser walks the unscrambled
 * bytes. Both work on the tables of one DefineData: the compiler fills some of them only to
 * enforce the limits, and parse clears them before it reads. load ties the steps together,
 * compiling first in the launches that ask for it. Parts belong to the group that was named last,
 * so the order of records carries meaning.
 */
#include "scenario/define_data.h"

#include <cstring>
#include <string>
#include <vector>

#include "graphics/game_overlay.h"
#include "platform/desktop.h"
#include "platform/text.h"
#include "scenario/compile_texts.h"
#include "scenario/scenario.h"
#include "scenario/scenario_host.h"

namespace {

// Texts of the define compiler's compile.log lines and of the loader's box, as CP932 bytes.
namespace msg {
using define_text::kFlowDuplicateHead;
using define_text::kFullMid;
using define_text::kFullMid2;
using define_text::kGroupHead;
using define_text::kMembersMid;
using define_text::kNoGroupMid;
using define_text::kNumberMid;
using define_text::kRangeMid;
using define_text::kRangeTail;
using define_text::kRefusedTail;
using define_text::kTextMid;
using define_text::kTooLongMid;
using define_text::kTooLongTail;
}  // namespace msg

// Tokens longer than any field; one that fills the bound is a text whose closing quote is missing.
constexpr u32 kTokenBound = 1000;
// A log line quotes at most this many bytes of an overlong text.
constexpr size_t kQuotedHead = 30;

constexpr int kAliasNameSize = 40;
constexpr int kAliasValueSize = 10;
// An alias record has a fixed 50 bytes: the name from byte 0 and the value from byte 40, each
// followed by at least one NUL.
constexpr u32 kAliasRecordSize = kAliasNameSize + kAliasValueSize;
// The reader demands this many bytes for a part record, while put_record writes it field by field.
// A change to the struct has to keep the two equal.
constexpr u32 kAnimeRecordSize = sizeof(AnimePartRecord);
constexpr int kFlowText1Size = sizeof(FlowText::t1);
constexpr int kFlowText2Size = sizeof(FlowText::t2);
constexpr int kFlowText3Size = sizeof(FlowText::t3);

// Commands, parts, groups and pictures are all compared through here, so case never distinguishes
// two names.
bool same_name(const char* a, const char* b) { return plat::compare_nocase(a, b) == 0; }

// The first bytes of t, at most kQuotedHead, ending on a character boundary.
std::string head_of(const std::string& t) {
  size_t i = 0;
  while (i < t.size()) {
    size_t step = is_sjis_lead(static_cast<u8>(t[i])) ? 2 : 1;
    // A character that would cross the limit is left out whole: after 29 single bytes a two-byte
    // character stops the loop at 29, since 29 + 2 > 30. The second test drops a lead byte that
    // ends the text without its partner.
    if (i + step > kQuotedHead || i + step > t.size()) break;
    i += step;
  }
  return t.substr(0, i);
}

// Stores text (known to fit) into a field of size bytes, zero-filling the rest.
void store_text(char* field, size_t size, const char* text, size_t len) {
  // Clearing first also supplies the final NUL, provided len is below size, which callers check
  // beforehand. text must not lie inside field, as it would be wiped before the copy.
  std::memset(field, 0, size);
  std::memcpy(field, text, len);
}

// The bytes behind the first NUL of a field are zeroed, so equal texts give equal records.
// False when the field holds no NUL.
bool normalize_field(char* field, size_t size) {
  char* nul = static_cast<char*>(std::memchr(field, 0, size));
  if (!nul) return false;
  std::memset(nul, 0, size - static_cast<size_t>(nul - field));
  return true;
}

// "@g" stands for a line break in system messages; a trail byte 0x40 of a two-byte character
// is never taken for '@'.
void expand_line_breaks(char* s) {
  // Works in place because "@g" and the line break are both two bytes long: the length stays the
  // same, and a text that fitted its field still does.
  size_t i = 0;
  while (s[i]) {
    u8 b = static_cast<u8>(s[i]);
    if (is_sjis_lead(b)) {
      // A lead byte right before the NUL ends the walk; a step of two would jump over the
      // terminator.
      if (!s[i + 1]) break;
      i += 2;
    } else if (b == '@' && s[i + 1] == 'g') {
      s[i] = '\r';
      s[i + 1] = '\n';
      i += 2;
    } else {
      ++i;
    }
  }
}

// Stands in wherever there is no scenario. The one object is built at the first call and then
// reused.
DefaultScenarioHost& fallback_host() {
  static DefaultScenarioHost host;
  return host;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The compiler of the define text

struct DefineData::Compiler {
  explicit Compiler(DefineData& data) : d(data) {}

  // The compiler has no reader or counters of its own: it takes tokens from d.reader_, which must
  // be loaded, and counts in d's tables, which must be cleared first.
  DefineData& d;
  // The whole record stream gathers here and reaches the disk only at the end of run, so a compile
  // that gives up on the way leaves the existing file untouched.
  std::vector<u8> out;
  // The command being handled, as written in the text, for the log lines that quote it.
  std::string keyword;
  // Once set it stays set: token and number stop reading, and run returns 0 without saving.
  bool overflow = false;

  ScenarioHost& host() const { return d.scenario_ ? d.scenario_->host() : fallback_host(); }

  enum class Token { kRead, kEnd, kOverflow };
  // A token; the end of the text (empty token); or a token that overran the bound.
  Token token(std::string* t) {
    t->clear();
    if (overflow) return Token::kOverflow;
    char buf[kTokenBound + 1];
    buf[0] = 0;
    if (d.reader_.next_token_bounded(buf, kTokenBound) != status::kOk) return Token::kEnd;
    size_t n = std::strlen(buf);
    // The buffer has one byte more than the bound for the NUL. A token of 999 bytes passes; one of
    // 1000 counts as overrun and stops the compile.
    if (n >= kTokenBound) {
      std::string line = sce_text::kOverflowHead;
      line += head_of(std::string(buf, n));
      line += sce_text::kOverflowTail;
      if (d.scenario_) d.scenario_->compile_log(line);
      overflow = true;
      return Token::kOverflow;
    }
    t->assign(buf, n);
    return Token::kRead;
  }

  // Yields an empty text both at the end of the define text and after an overrun, so a missing
  // operand looks like an empty one.
  std::string text_operand() {
    std::string t;
    token(&t);
    return t;
  }

  // A number operand in the reader's unsigned forms; 0 at the end of the text.
  u32 number() { return overflow ? 0 : d.reader_.parse_uint(); }

  // Lowest byte first, whatever the machine: 0x12345678 goes out as 78 56 34 12, the order in
  // which Parser::word puts it together again.
  void put_u32(u32 v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<u8>(v >> (8 * i)));
  }
  void put_bytes(const void* p, size_t n) {
    const u8* b = static_cast<const u8*>(p);
    out.insert(out.end(), b, b + n);
  }
  void put_text(const std::string& t) {
    put_bytes(t.data(), t.size());
    out.push_back(0);
  }
  // The order name, group name, parameters, index is the one Parser::record expects; the fields
  // carry no lengths, so a reordering would go unnoticed there.
  void put_record(const AnimePartRecord& r) {
    put_bytes(r.name, sizeof r.name);
    put_bytes(r.group_name, sizeof r.group_name);
    for (i32 p : r.params) put_u32(static_cast<u32>(p));
    put_u32(0);  // the place within the group is given when the file is read
  }

  // compile.log, with the define text's line.
  void log(std::string line) {
    if (!d.scenario_) return;
    line += "(Line:";
    // Handlers read their operands before they log, so this is the line the reader has reached by
    // then, which can lie below that of the command.
    line += std::to_string(d.reader_.line() + 1);
    line += ")";
    d.scenario_->compile_log(line);
  }
  std::string quoted_keyword() const { return std::string(sce_text::kOpenBracket) + keyword; }
  void log_range(u32 n, int limit) {
    log(quoted_keyword() + msg::kNumberMid + std::to_string(n) + msg::kRangeMid + std::to_string(limit - 1) +
        msg::kRangeTail);
  }
  void log_table_full(int capacity, const std::string& name) {
    log(quoted_keyword() + msg::kFullMid + std::to_string(capacity) + msg::kFullMid2 + name +
        msg::kRefusedTail);
  }
  void log_members_full(const char* group, const std::string& name) {
    log(std::string(msg::kGroupHead) + group + msg::kMembersMid + std::to_string(kGroupMembers) +
        msg::kFullMid2 + name + msg::kRefusedTail);
  }
  void log_no_group(const std::string& name) {
    log(quoted_keyword() + msg::kNoGroupMid + name + msg::kRefusedTail);
  }
  // True when t fits a field of size bytes (with its NUL); else the line and false.
  bool fits(const std::string& t, int size) {
    // size includes the NUL: a field of 40 takes up to 39 bytes, and the log line names 39 as the
    // limit.
    if (t.size() < static_cast<size_t>(size)) return true;
    log(quoted_keyword() + msg::kTextMid + head_of(t) + msg::kTooLongMid + std::to_string(size - 1) +
        msg::kTooLongTail);
    return false;
  }

  // Reads the operands of a part record in source order into the parameter slots given.
  void read_params(AnimePartRecord* r, const int* slots, int n) {
    // Operand i goes to params[slots[i]]. Slots not listed keep the zero of the caller's freshly
    // initialised record.
    for (int i = 0; i < n; ++i) r->params[slots[i]] = static_cast<i32>(number());
  }

  void cg_name() {
    // Operands are consumed before any check, here and in the other handlers. A refused command
    // thus leaves the reader at the next command instead of in the middle of its own operands.
    std::string name = text_operand();
    if (d.cg_name_count_ >= kCgNames) return log_table_full(kCgNames, name);
    if (!fits(name, kNameSize)) return;
    put_u32(define_record::kCgName);
    // The count so far serves as the index in the record. The name itself is not stored in
    // cg_names_ now; that happens when the file is read.
    put_u32(static_cast<u32>(d.cg_name_count_));
    put_text(name);
    ++d.cg_name_count_;
  }

  void mepachi() {
    // Operands 1 2 3 4 5 6 fill params 0 to 3 with 1 2 3 4 and params 6 and 7 with 5 and 6; params
    // 4 and 5 stay 0.
    static constexpr int kSlots[] = {0, 1, 2, 3, 6, 7};
    AnimePartRecord r{};
    std::string name = text_operand();
    read_params(&r, kSlots, 6);
    if (d.mepachi_count_ >= kRecords) return log_table_full(kRecords, name);
    if (!fits(name, kNameSize)) return;
    store_text(r.name, sizeof r.name, name.data(), name.size());
    put_u32(define_record::kMepachi);
    put_record(r);
    // The entry is kept here too, so that the count tested above grows with the records written.
    d.mepachi_[d.mepachi_count_++] = r;
  }

  void mepachi_time() {
    u32 v[3];
    for (u32& x : v) x = number();
    put_u32(define_record::kMepachiTime);
    for (int i = 0; i < 3; ++i) {
      put_u32(v[i]);
      d.mepachi_time_[i] = static_cast<i32>(v[i]);
    }
  }

  void kuti_anime() {
    static constexpr int kSlots[] = {0, 1, 2, 3, 6, 7};
    AnimePartRecord r{};
    std::string name = text_operand();
    read_params(&r, kSlots, 6);
    const int g = d.current_kuti_group_;
    // Has to come before the member count is looked up, because -1 is no index. It is the value
    // left behind by a refused group command.
    if (g < 0) return log_no_group(name);
    if (d.kuti_count_ >= kRecords) return log_table_full(kRecords, name);
    if (d.kuti_member_count_[g] >= kGroupMembers) return log_members_full(d.kuti_group_names_[g], name);
    if (!fits(name, kNameSize)) return;
    store_text(r.name, sizeof r.name, name.data(), name.size());
    // The part carries a copy of its group's name, which find_kuti_in_group compares later, so it
    // does not depend on the group table.
    store_text(r.group_name, sizeof r.group_name, d.kuti_group_names_[g],
               std::strlen(d.kuti_group_names_[g]));
    put_u32(define_record::kKutiAnime);
    put_record(r);
    // Members are held as indexes into kuti_. The index stored is that of the entry appended on
    // the next line, so the count may not be raised before this.
    d.kuti_members_[g][d.kuti_member_count_[g]++] = static_cast<i16>(d.kuti_count_);
    d.kuti_[d.kuti_count_++] = r;
  }

  // Shared by the two group commands: a refused group leaves no group current, so that its parts
  // are refused too instead of joining the group before it.
  void group(u32 type, int limit, int name_size, int* current, char* names) {
    // Naming a group number again makes it current once more and replaces its name; the members it
    // already has stay.
    u32 n = number();
    std::string name = text_operand();
    if (n >= static_cast<u32>(limit)) {
      *current = -1;
      return log_range(n, limit);
    }
    if (!fits(name, name_size)) {
      *current = -1;
      return;
    }
    put_u32(type);
    put_u32(n);
    put_text(name);
    *current = static_cast<int>(n);
    // names is the first byte of a two-dimensional table seen as one run of bytes: the name of
    // group 3 begins 3 * name_size bytes in.
    store_text(names + static_cast<size_t>(n) * static_cast<size_t>(name_size),
               static_cast<size_t>(name_size), name.data(), name.size());
  }

  void full_anime(bool alpha) {
    // With alpha, operands 1 to 12 give params 1 2 3 4 11 12 5 6 10 7 8 9. Without it only the
    // first ten operands are read, and params 4 and 5 stay 0.
    static constexpr int kSlots[] = {0, 1, 2, 3, 6, 7, 9, 10, 11, 8, 4, 5};
    AnimePartRecord r{};
    read_params(&r, kSlots, alpha ? 12 : 10);
    const int g = d.current_full_group_;
    if (g < 0) return log_no_group(std::string());
    const char* name = d.full_group_names_[g];
    if (d.full_count_ >= kRecords) return log_table_full(kRecords, name);
    if (d.full_member_count_[g] >= kGroupMembers) return log_members_full(name, name);
    // There is no name operand: the part takes its group's name as its own, and start_full_group
    // and find_full_anime look for it under that name.
    store_text(r.name, sizeof r.name, name, std::strlen(name));
    put_u32(define_record::kFullAnime);
    put_record(r);
    // Set only after the record was written, so the file holds 0 here and read_full_anime works
    // the number out again. The first part of a group gets 0.
    r.group_index = d.full_member_count_[g];
    d.full_members_[g][d.full_member_count_[g]++] = static_cast<i16>(d.full_count_);
    d.full_[d.full_count_++] = r;
  }

  void language() {
    u32 n = number();
    put_u32(define_record::kLanguage);
    put_u32(n);
    d.language_ = static_cast<int>(n);
  }

  // Nothing is entered in flow_points_ while compiling, so a number used twice passes here and is
  // met when the file is read.
  void flow_point() {
    u32 v[4];
    for (u32& x : v) x = number();
    if (v[0] >= static_cast<u32>(kFlowEntries)) return log_range(v[0], kFlowEntries);
    put_u32(define_record::kFlowPoint);
    for (u32 x : v) put_u32(x);
  }

  void flow_text() {
    u32 n = number();
    // The declarators of one declaration are evaluated from left to right, so the three texts come
    // off the reader in source order. Arguments of a single call would not guarantee that.
    std::string t1 = text_operand(), t2 = text_operand(), t3 = text_operand();
    if (n >= static_cast<u32>(kFlowEntries)) return log_range(n, kFlowEntries);
    // One text that is too long drops the whole record. The tests stop at the first failure, so a
    // command logs a single line.
    if (!fits(t1, kFlowText1Size) || !fits(t2, kFlowText2Size) || !fits(t3, kFlowText3Size)) return;
    put_u32(define_record::kFlowText);
    put_u32(n);
    put_text(t1);
    put_text(t2);
    put_text(t3);
  }

  void alias() {
    std::string name = text_operand(), value = text_operand();
    if (name.size() >= static_cast<size_t>(kAliasNameSize) ||
        value.size() >= static_cast<size_t>(kAliasValueSize)) {
      log(std::string(sce_text::kAliasTooLongHead) + name + sce_text::kAliasTooLongTail);
      return;
    }
    // Starting from zeros puts a NUL behind both parts, which read_alias insists on, and gives the
    // unused bytes a fixed value.
    u8 rec[kAliasRecordSize] = {};
    std::memcpy(rec, name.data(), name.size());
    std::memcpy(rec + kAliasNameSize, value.data(), value.size());
    put_u32(define_record::kAlias);
    put_bytes(rec, sizeof rec);
    // The record is already in out at this point: an alias the scenario does not take is logged,
    // yet remains in the compiled file.
    if (!d.scenario_) return;
    if (d.scenario_->add_alias(name.c_str(), value.c_str()) == AliasAdd::Added)
      d.scenario_->warn_alias(name.c_str(), value.c_str());
    else
      log(std::string(sce_text::kAliasFullHead) + name + sce_text::kAliasFullTail);
  }

  // One number addresses a pair of texts; both must fit, or neither is written.
  void memory_text() {
    u32 n = number();
    std::string t1 = text_operand(), t2 = text_operand();
    if (n >= static_cast<u32>(kMemoryTexts)) return log_range(n, kMemoryTexts);
    if (!fits(t1, kMemoryTextSize) || !fits(t2, kMemoryTextSize)) return;
    put_u32(define_record::kMemoryText);
    put_u32(n);
    put_text(t1);
    put_text(t2);
  }

  void system_message() {
    u32 n = number();
    std::string t = text_operand();
    if (n >= static_cast<u32>(kSystemMessages)) return log_range(n, kSystemMessages);
    if (!fits(t, kSystemMessageSize)) return;
    put_u32(define_record::kSystemMessage);
    put_u32(n);
    // "@g" goes into the file as written and is expanded on reading. As the expansion keeps the
    // length, the check above holds for the final text too.
    put_text(t);
  }

  // Writes no record: the names live only in this object. A launch that just reads the compiled
  // file therefore knows only the two entries set by reset_system_parts.
  void system_part() {
    std::string name = text_operand();
    if (d.system_part_count_ >= kSystemParts) return log_table_full(kSystemParts, name);
    if (!fits(name, kNameSize)) return;
    store_text(d.system_parts_[d.system_part_count_++], kNameSize, name.data(), name.size());
  }

  // One command; false for a token that names none.
  bool command(const std::string& t) {
    // Long and short spellings lead to the same handler. A token that matches none returns false,
    // and since run moves on to the next token, surplus operands are passed over one at a time.
    const char* k = t.c_str();
    if (same_name(k, "FlagCGNameSet") || same_name(k, "FCGNS")) {
      cg_name();
    } else if (same_name(k, "SetMepachi") || same_name(k, "SMPC")) {
      mepachi();
    } else if (same_name(k, "SetMepachiTime") || same_name(k, "SMTIME")) {
      mepachi_time();
    } else if (same_name(k, "DebugCgList") || same_name(k, "DCL")) {
      // This command has no operands, so its record is the type word alone.
      put_u32(define_record::kDebugCgList);
    } else if (same_name(k, "SetKutiAnime") || same_name(k, "SKA")) {
      kuti_anime();
    } else if (same_name(k, "SetKutiGroup") || same_name(k, "SKG")) {
      group(define_record::kKutiGroup, kKutiGroups, kKutiGroupNameSize, &d.current_kuti_group_,
            &d.kuti_group_names_[0][0]);
    } else if (same_name(k, "SetFullGroup") || same_name(k, "SFG")) {
      group(define_record::kFullGroup, kFullGroups, kNameSize, &d.current_full_group_,
            &d.full_group_names_[0][0]);
    } else if (same_name(k, "SetFullAnime") || same_name(k, "SFA")) {
      full_anime(false);
    } else if (same_name(k, "SetFullAnimeAlpha") || same_name(k, "SFAA")) {
      full_anime(true);
    } else if (same_name(k, "SetLanguage")) {
      language();
    } else if (same_name(k, "FlowXYSet")) {
      flow_point();
    } else if (same_name(k, "FlowTextSet")) {
      flow_text();
    } else if (same_name(k, "Alias")) {
      alias();
    } else if (same_name(k, "MemoryText")) {
      memory_text();
    } else if (same_name(k, "SystemMessage")) {
      system_message();
    } else if (same_name(k, "SystemPartsFile")) {
      system_part();
    } else {
      return false;
    }
    return true;
  }

  int run(const char* path) {
    for (;;) {
      std::string t;
      Token st = token(&t);
      // Leaves before anything is saved; the records gathered so far are dropped with the
      // compiler.
      if (st == Token::kOverflow) return 0;
      if (st != Token::kRead) break;
      keyword = t;
      command(t);
      if (overflow) return 0;
    }
    MemoryFile plain, scrambled;
    if (!out.empty()) {
      if (plain.alloc(static_cast<u32>(out.size())) != status::kOk) return 0;
      std::memcpy(plain.data(), out.data(), out.size());
    }
    out.clear();
    // clear alone keeps the capacity, so this asks for the memory back before the scrambler makes
    // its own copy of the stream.
    out.shrink_to_fit();
    if (d.scrambler_.scramble_buffer(&plain, &scrambled) != status::kOk) return 0;
    plain.free();
    return scrambled.save_file(path, 0) == status::kOk ? 1 : 0;
  }
};

// ---------------------------------------------------------------------------------------------
// The reader of the compiled define file

struct DefineData::Parser {
  Parser(DefineData& data, const u8* bytes, u32 n) : d(data), p(bytes), size(n) {}

  DefineData& d;
  // Points at the caller's bytes, and text hands out pointers into them, so they must stay in
  // place until run returns.
  const u8* p;
  u32 size;
  // Never passes size. The length tests rely on that: size - pos is unsigned and would wrap to a
  // huge number otherwise.
  u32 pos = 0;

  bool word(u32* v) {
    if (size - pos < 4) return false;
    *v = static_cast<u32>(p[pos]) | static_cast<u32>(p[pos + 1]) << 8 | static_cast<u32>(p[pos + 2]) << 16 |
         static_cast<u32>(p[pos + 3]) << 24;
    pos += 4;
    return true;
  }
  // A NUL-terminated text inside the data; false when its end is not there.
  bool text(const char** s, size_t* len) {
    // The search covers only the remaining bytes, so a text without an end cannot lead past the
    // data. For "ab" at pos 10, len becomes 2 and pos 13, just behind the NUL.
    const void* nul = std::memchr(p + pos, 0, size - pos);
    if (!nul) return false;
    *s = reinterpret_cast<const char*>(p + pos);
    *len = static_cast<size_t>(static_cast<const u8*>(nul) - (p + pos));
    pos += static_cast<u32>(*len) + 1;
    return true;
  }
  bool raw(void* dst, u32 n) {
    if (size - pos < n) return false;
    std::memcpy(dst, p + pos, n);
    pos += n;
    return true;
  }
  // A part record, its texts terminated inside their fields. *ok is false for a record that
  // has to be refused; the return is false when the data ends inside it.
  bool record(AnimePartRecord* r, bool* ok) {
    // This one test covers the whole record, which is why the results of word are ignored further
    // down.
    if (size - pos < kAnimeRecordSize) return false;
    std::memcpy(r->name, p + pos, sizeof r->name);
    std::memcpy(r->group_name, p + pos + offsetof(AnimePartRecord, group_name), sizeof r->group_name);
    pos += offsetof(AnimePartRecord, params);
    for (i32& v : r->params) {
      u32 w = 0;
      word(&w);
      v = static_cast<i32>(w);
    }
    u32 w = 0;
    word(&w);
    r->group_index = static_cast<i32>(w);
    *ok = normalize_field(r->name, sizeof r->name) && normalize_field(r->group_name, sizeof r->group_name);
    // True even for a refused record: all its bytes are consumed, and the next record can be read
    // from here.
    return true;
  }

  // One record after its type word: false when the data ends inside it; *ok false when refused.
  bool read_record(u32 type, bool* ok) {
    *ok = true;
    // Each reader takes its whole record before it judges the contents. Stopping early would leave
    // pos inside the record, and its remaining bytes would be taken for a type word.
    switch (type) {
      case define_record::kCgName: return read_cg_name(ok);
      case define_record::kMepachi: return read_mepachi(ok);
      case define_record::kMepachiTime: return read_mepachi_time();
      case define_record::kDebugCgList: d.debug_cg_list_ = 1; return true;
      case define_record::kKutiAnime: return read_kuti_anime(ok);
      case define_record::kKutiGroup:
        return group(kKutiGroups, kKutiGroupNameSize, &d.current_kuti_group_, &d.kuti_group_names_[0][0], ok);
      case define_record::kFullGroup:
        return group(kFullGroups, kNameSize, &d.current_full_group_, &d.full_group_names_[0][0], ok);
      case define_record::kFullAnime: return read_full_anime(ok);
      case define_record::kLanguage: return read_language();
      case define_record::kFlowPoint: return read_flow_point(ok);
      case define_record::kFlowText: return read_flow_text(ok);
      case define_record::kAlias: return read_alias(ok);
      case define_record::kMemoryText: return read_memory_text(ok);
      case define_record::kSystemMessage: return read_system_message(ok);
      default:
        // Types this build does not know consume only their type word.
        return true;
    }
  }

  bool read_cg_name(bool* ok) {
    u32 index;
    const char* s;
    size_t len;
    if (!word(&index) || !text(&s, &len)) return false;
    // The comma expression below sets *ok to false and returns true: this record is dropped, but
    // reading goes on. The other readers refuse in the same way.
    if (index >= static_cast<u32>(kCgNames) || len >= static_cast<size_t>(kNameSize))
      return *ok = false, true;
    // The place comes from the record and not from the count, so entries can be filled in any
    // order and with gaps.
    d.cg_names_[index].assign(s);
    if (d.cg_name_count_ < kCgNames) ++d.cg_name_count_;
    return true;
  }

  bool read_mepachi(bool* ok) {
    AnimePartRecord r;
    if (!record(&r, ok)) return false;
    if (!*ok || d.mepachi_count_ >= kRecords) return *ok = false, true;
    d.mepachi_[d.mepachi_count_++] = r;
    return true;
  }

  bool read_mepachi_time() {
    // All three words are read before any is stored; a record cut short leaves the earlier times
    // as they were.
    u32 v[3];
    for (u32& x : v)
      if (!word(&x)) return false;
    for (int i = 0; i < 3; ++i) d.mepachi_time_[i] = static_cast<i32>(v[i]);
    return true;
  }

  bool read_kuti_anime(bool* ok) {
    AnimePartRecord r;
    if (!record(&r, ok)) return false;
    const int g = d.current_kuti_group_;
    // The test of g stands ahead of the member count because -1 must not be used as an index.
    if (!*ok || g < 0 || d.kuti_count_ >= kRecords || d.kuti_member_count_[g] >= kGroupMembers)
      return *ok = false, true;
    d.kuti_members_[g][d.kuti_member_count_[g]++] = static_cast<i16>(d.kuti_count_);
    d.kuti_[d.kuti_count_++] = r;
    return true;
  }

  bool read_full_anime(bool* ok) {
    AnimePartRecord r;
    if (!record(&r, ok)) return false;
    const int g = d.current_full_group_;
    if (!*ok || g < 0 || d.full_count_ >= kRecords || d.full_member_count_[g] >= kGroupMembers)
      return *ok = false, true;
    // Replaces whatever index the file holds by the place within the group: the parts of a group
    // are numbered 0, 1, 2 in file order.
    r.group_index = d.full_member_count_[g];
    d.full_members_[g][d.full_member_count_[g]++] = static_cast<i16>(d.full_count_);
    d.full_[d.full_count_++] = r;
    return true;
  }

  bool read_language() {
    u32 v;
    if (!word(&v)) return false;
    d.language_ = static_cast<int>(v);
    return true;
  }

  bool read_flow_point(bool* ok) {
    u32 v[4];
    for (u32& x : v)
      if (!word(&x)) return false;
    if (v[0] >= static_cast<u32>(kFlowEntries)) return *ok = false, true;
    FlowPoint& f = d.flow_points_[v[0]];
    // The first record for a number wins. A later one brings up a box and changes nothing, yet
    // does not count as refused, because *ok stays true.
    if (f.set) {
      std::string box = msg::kFlowDuplicateHead;
      box += std::to_string(v[0]);
      box += ")";
      ScenarioHost& h = d.scenario_ ? d.scenario_->host() : fallback_host();
      h.message_box(box.c_str(), "SYSTEM", plat::BoxIcon::None);
      return true;
    }
    f.a = static_cast<i32>(v[1]);
    f.b = static_cast<i32>(v[2]);
    f.c = static_cast<i32>(v[3]);
    // Values 0, 1 and 2 become kinds 5, 6 and 7; a 3 gives 0. The comparison is unsigned, so a
    // value meant as negative is very large and gives 0 as well.
    f.kind = v[3] <= 2 ? 5 + static_cast<i32>(v[3]) : 0;
    f.set = 1;
    return true;
  }

  bool read_flow_text(bool* ok) {
    u32 n;
    const char* t[3];
    size_t len[3];
    if (!word(&n)) return false;
    for (int i = 0; i < 3; ++i)
      if (!text(&t[i], &len[i])) return false;
    if (n >= static_cast<u32>(kFlowEntries) || len[0] >= sizeof(FlowText::t1) ||
        len[1] >= sizeof(FlowText::t2) || len[2] >= sizeof(FlowText::t3))
      return *ok = false, true;
    // Unlike a flow point, a text for a number already used replaces the earlier one.
    FlowText& f = d.flow_texts_[n];
    store_text(f.t1, sizeof f.t1, t[0], len[0]);
    store_text(f.t2, sizeof f.t2, t[1], len[1]);
    store_text(f.t3, sizeof f.t3, t[2], len[2]);
    return true;
  }

  bool read_alias(bool* ok) {
    char rec[kAliasRecordSize];
    if (!raw(rec, sizeof rec)) return false;
    // Each part must end within its own bytes. Without its NUL the name would run on into the
    // value, and the value past the end of rec.
    if (!std::memchr(rec, 0, kAliasNameSize) || !std::memchr(rec + kAliasNameSize, 0, kAliasValueSize))
      return *ok = false, true;
    if (d.scenario_) d.scenario_->add_alias(rec, rec + kAliasNameSize);
    return true;
  }

  bool read_memory_text(bool* ok) {
    u32 n;
    const char* t[2];
    size_t len[2];
    if (!word(&n) || !text(&t[0], &len[0]) || !text(&t[1], &len[1])) return false;
    if (n >= static_cast<u32>(kMemoryTexts) || len[0] >= static_cast<size_t>(kMemoryTextSize) ||
        len[1] >= static_cast<size_t>(kMemoryTextSize))
      return *ok = false, true;
    // The first text goes to row 0 and the second to row 1, the values memory_text expects as
    // which.
    for (int i = 0; i < 2; ++i) store_text(d.memory_texts_[i][n], kMemoryTextSize, t[i], len[i]);
    if (d.memory_text_count_ < kMemoryTexts) ++d.memory_text_count_;
    return true;
  }

  bool read_system_message(bool* ok) {
    u32 n;
    const char* s;
    size_t len;
    if (!word(&n) || !text(&s, &len)) return false;
    if (n >= static_cast<u32>(kSystemMessages) || len >= static_cast<size_t>(kSystemMessageSize))
      return *ok = false, true;
    store_text(d.system_messages_[n], kSystemMessageSize, s, len);
    // Expansion is done on the copy in the table, as the data being parsed is read-only.
    expand_line_breaks(d.system_messages_[n]);
    return true;
  }

  bool group(int limit, int name_size, int* current, char* names, bool* ok) {
    u32 n;
    const char* s;
    size_t len;
    if (!word(&n) || !text(&s, &len)) return false;
    // As in the compiler, a refused group makes no group current, so the parts behind it are
    // refused as well instead of joining the previous group.
    if (n >= static_cast<u32>(limit) || len >= static_cast<size_t>(name_size)) {
      *current = -1;
      return *ok = false, true;
    }
    *current = static_cast<int>(n);
    store_text(names + static_cast<size_t>(n) * static_cast<size_t>(name_size),
               static_cast<size_t>(name_size), s, len);
    return true;
  }

  void run() {
    // Each pass consumes at least the four bytes of a type word or returns, so the loop comes to
    // an end on any input.
    while (pos < size) {
      u32 type;
      bool ok = true;
      if (!word(&type) || !read_record(type, &ok)) {
        ++d.refused_records_;  // cut off by the end of the data: nothing more can follow
        return;
      }
      if (!ok) ++d.refused_records_;
    }
  }
};

// ---------------------------------------------------------------------------------------------

DefineData::DefineData() : DefineData(&g_scenario, &g_overlay) {}

// Both pointers are borrowed and may be null. Without a scenario the fallback host is used and
// nothing is logged or aliased; without an overlay the start functions do nothing.
DefineData::DefineData(Scenario* scenario, GameOverlay* overlay) : scenario_(scenario), overlay_(overlay) {
  std::memset(mepachi_, 0, sizeof mepachi_);
  std::memset(kuti_, 0, sizeof kuti_);
  std::memset(full_, 0, sizeof full_);
  // Done here too, so that is_system_part knows "." and ".." even if no text is ever compiled.
  reset_system_parts();
}

void DefineData::reset_system_parts() {
  std::memset(system_parts_, 0, sizeof system_parts_);
  store_text(system_parts_[0], kNameSize, ".", 1);
  store_text(system_parts_[1], kNameSize, "..", 2);
  // The two fixed entries count toward kSystemParts, which leaves kSystemParts - 2 places for the
  // define text.
  system_part_count_ = 2;
}

DefineData::~DefineData() = default;

// Leaves the system parts and the refused-record count alone. The system parts come only from a
// compile and must survive the parse that follows it.
void DefineData::clear_tables() {
  for (String& s : cg_names_) s.assign("");
  cg_name_count_ = 0;
  std::memset(mepachi_, 0, sizeof mepachi_);
  mepachi_count_ = 0;
  memory_text_count_ = 0;
  std::memset(mepachi_time_, 0, sizeof mepachi_time_);
  debug_cg_list_ = 0;
  std::memset(kuti_, 0, sizeof kuti_);
  kuti_count_ = 0;
  // 0 and not -1: parts that come before the first group command go to group 0.
  current_kuti_group_ = 0;
  std::memset(kuti_member_count_, 0, sizeof kuti_member_count_);
  std::memset(kuti_members_, 0, sizeof kuti_members_);
  std::memset(kuti_group_names_, 0, sizeof kuti_group_names_);
  std::memset(full_, 0, sizeof full_);
  full_count_ = 0;
  current_full_group_ = 0;
  std::memset(full_member_count_, 0, sizeof full_member_count_);
  std::memset(full_members_, 0, sizeof full_members_);
  std::memset(full_group_names_, 0, sizeof full_group_names_);
  std::memset(memory_texts_, 0, sizeof memory_texts_);
  std::memset(system_messages_, 0, sizeof system_messages_);
  language_ = 0;
  std::memset(flow_points_, 0, sizeof flow_points_);
  std::memset(flow_texts_, 0, sizeof flow_texts_);
}

// Returns 0 for a null name, after a failed compile and after a launch that only compiles the
// defines; ended_after_compile_ is true just for the last when it succeeded. Otherwise 1, even if
// no define data could be read.
int DefineData::load(const char* base_name, int launch) {
  if (!base_name) return 0;
  ScenarioHost& host = scenario_ ? scenario_->host() : fallback_host();
  const std::string base = host.base_folder();
  const std::string text_path = base + base_name + ".txt";
  const std::string file_path = base + base_name + ".dat";

  ended_after_compile_ = false;
  if (launch == kLaunchCompileOnly || launch == kLaunchCompileAndPlay || launch == kLaunchCompileDefine) {
    // A text that does not load is no error: the launch carries on with the compiled file.
    if (reader_.load(text_path.c_str()) == status::kOk) {
      const int ok = compile_text(base_name);
      reader_.free();
      ended_after_compile_ = ok && launch == kLaunchCompileDefine;
      if (!ok || launch == kLaunchCompileDefine) return 0;
    }
  }

  // No file, or one that does not unscramble: the game runs without define data.
  BinaryBuffer file;
  buffer_.free();
  // Unscrambling is tried only once the file has loaded. If either step fails, the tables are
  // emptied, so no data from an earlier load stays behind.
  if (file.load_file(file_path.c_str(), 0) != status::kOk ||
      scrambler_.unscramble_buffer(&file, &buffer_) != status::kOk) {
    buffer_.free();
    clear_tables();
    return 1;
  }
  parse();
  return 1;
}

int DefineData::compile_text(const char* base_name) {
  if (!base_name) return 0;
  // The compiler counts in these tables to find out when one is full, so leftovers of an earlier
  // load would make it refuse entries too soon.
  clear_tables();
  reset_system_parts();
  Compiler c(*this);
  const std::string path = std::string(base_name) + ".dat";
  return c.run(path.c_str());
}

void DefineData::parse() {
  clear_tables();
  refused_records_ = 0;
  // Without a buffer the tables simply stay empty, with no record counted as refused.
  if (buffer_.data()) {
    Parser p(*this, buffer_.data(), buffer_.buffer_size());
    p.run();
  }
  // Only now, since the parser was reading straight from this memory. A second parse needs the
  // buffer filled again.
  buffer_.free();
}

// Takes bytes that are already unscrambled. data must not point into buffer_, which is freed
// first. Null data, size 0 or a failed allocation all end in empty tables.
void DefineData::parse_bytes(const u8* data, u32 size) {
  buffer_.free();
  if (data && size > 0 && buffer_.alloc(size) == status::kOk) std::memcpy(buffer_.data(), data, size);
  parse();
}

// ---------------------------------------------------------------------------------------------
// Lookups

const AnimePartRecord* DefineData::find_mepachi(const char* name) const {
  if (!name || !*name) return nullptr;
  for (int i = 0; i < mepachi_count_; ++i)
    if (same_name(mepachi_[i].name, name)) return &mepachi_[i];
  return nullptr;
}

// Searches the parts of all groups; when a name occurs more than once, the one defined first is
// returned.
const AnimePartRecord* DefineData::find_kuti(const char* name) const {
  if (!name || !*name) return nullptr;
  for (int i = 0; i < kuti_count_; ++i)
    if (same_name(kuti_[i].name, name)) return &kuti_[i];
  return nullptr;
}

const AnimePartRecord* DefineData::find_kuti_in_group(const char* name, const char* group) const {
  // An empty group name is accepted and matches parts that carry none; only a null one is turned
  // away.
  if (!name || !*name || !group) return nullptr;
  for (int i = 0; i < kuti_count_; ++i)
    if (same_name(kuti_[i].name, name) && same_name(kuti_[i].group_name, group)) return &kuti_[i];
  return nullptr;
}

const AnimePartRecord* DefineData::find_full_anime(int index, const char* name) const {
  // index is the place within the group: 2 finds the third part of the group called name.
  if (!name || !*name) return nullptr;
  for (int i = 0; i < full_count_; ++i)
    if (full_[i].group_index == index && same_name(full_[i].name, name)) return &full_[i];
  return nullptr;
}

int DefineData::find_cg_index(const char* name) const {
  // An empty name must be refused here because unfilled entries are empty too and would match it.
  if (!name || !*name) return -1;
  // Runs over the whole table and not up to the count, since records choose their own index and
  // may leave gaps.
  for (int i = 0; i < kCgNames; ++i)
    if (same_name(cg_names_[i].c_str(), name)) return i;
  return -1;
}

int DefineData::is_system_part(const char* name) const {
  if (!name) return 0;
  for (int i = 0; i < system_part_count_; ++i)
    if (same_name(system_parts_[i], name)) return 1;
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Starting animations

void DefineData::start_kuti_for_speaker(const char* speaker) {
  if (!overlay_) return;
  // Stops the running mouths before looking at the speaker, so a null or empty speaker serves to
  // silence them.
  overlay_->stop_mouth_anims();
  if (!speaker || !*speaker || !scenario_) return;
  Scenario& sc = *scenario_;
  int started = 0;
  // Goes on after a match, so several groups bearing the speaker's name all contribute.
  for (int g = 0; g < kKutiGroups; ++g) {
    if (!same_name(kuti_group_names_[g], speaker)) continue;
    const int members = kuti_member_count_[g];
    for (int s = 0; s < Scenario::kCharacterSlots; ++s) {
      const CharacterSlot& slot = sc.character_slots[s];
      if (!slot.image_name[0]) continue;
      for (int m = 0; m < members; ++m) {
        const char* member = kuti_[kuti_members_[g][m]].name;
        if (!same_name(slot.image_name, member)) continue;
        // Looks the name up in the whole table, so the record found may be an earlier one of the
        // same name from another group.
        const AnimePartRecord* r = find_kuti(member);
        if (!r) continue;
        overlay_->start_mouth_anim(s, r->name, sc.character_images[s], slot.left_x);
        // One animation per character slot and group; the background loop below has no such stop
        // and starts one for every matching member.
        break;
      }
    }
    if (!sc.background_name[0]) continue;
    for (int m = 0; m < members; ++m) {
      const char* member = kuti_[kuti_members_[g][m]].name;
      if (!same_name(sc.background_name, member)) continue;
      const AnimePartRecord* r = find_kuti(member);
      if (!r) continue;
      // started runs on across the groups, giving the background animations the consecutive
      // numbers 0, 1, 2.
      overlay_->start_group_mouth_anim(started++, r->name, sc.background_surface, 0, speaker);
    }
  }
}

void DefineData::start_full_group(const char* name, RasterSurface* surface) {
  if (!overlay_) return;
  // As with the mouths, stopping comes first: a null or empty name only ends what is running.
  overlay_->stop_full_anims();
  if (!name || !*name) return;
  int started = 0;
  for (int g = 0; g < kFullGroups; ++g) {
    if (!same_name(full_group_names_[g], name)) continue;
    for (int m = 0; m < full_member_count_[g]; ++m) {
      const char* member = full_[full_members_[g][m]].name;
      // A part keeps the name its group had when the part was added, so it can differ if the group
      // was named again later.
      if (!same_name(member, name)) continue;
      for (int r = 0; r < full_count_; ++r)
        if (same_name(full_[r].name, member)) overlay_->start_full_anim(started++, full_[r].name, surface, 0);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Table accessors

const String& DefineData::cg_name(int i) const {
  // Static, because a reference is returned and must stay valid after the call.
  static const String empty;
  return i >= 0 && i < kCgNames ? cg_names_[i] : empty;
}

const char* DefineData::kuti_group_name(int g) const {
  return g >= 0 && g < kKutiGroups ? kuti_group_names_[g] : "";
}

const char* DefineData::full_group_name(int g) const {
  return g >= 0 && g < kFullGroups ? full_group_names_[g] : "";
}

int DefineData::kuti_member_count(int g) const {
  return g >= 0 && g < kKutiGroups ? kuti_member_count_[g] : 0;
}

int DefineData::full_member_count(int g) const {
  return g >= 0 && g < kFullGroups ? full_member_count_[g] : 0;
}

const char* DefineData::kuti_member(int g, int m) const {
  // A bad g gives a member count of 0, which turns every m away, so both subscripts below are in
  // range.
  if (m < 0 || m >= kuti_member_count(g)) return "";
  return kuti_[kuti_members_[g][m]].name;
}

const char* DefineData::full_member(int g, int m) const {
  if (m < 0 || m >= full_member_count(g)) return "";
  return full_[full_members_[g][m]].name;
}

const char* DefineData::memory_text(int which, int n) const {
  // which picks the first (0) or second (1) text of the pair stored under n.
  if (which < 0 || which > 1 || n < 0 || n >= kMemoryTexts) return "";
  return memory_texts_[which][n];
}

const char* DefineData::system_message(int n) const {
  return n >= 0 && n < kSystemMessages ? system_messages_[n] : "";
}

const char* DefineData::system_part(int i) const {
  // Bounded by the entries in use, not by the table's capacity.
  return i >= 0 && i < system_part_count_ ? system_parts_[i] : "";
}

const FlowPoint& DefineData::flow_point(int n) const {
  // All zero, so its set field reads like that of an entry no record has filled.
  static const FlowPoint none{};
  return n >= 0 && n < kFlowEntries ? flow_points_[n] : none;
}

const FlowText& DefineData::flow_text(int n) const {
  static const FlowText none{};
  return n >= 0 && n < kFlowEntries ? flow_texts_[n] : none;
}
