/*
 * Feeds short texts to TextReader and ScriptTextReader and compares the tokens, line numbers and
 * statuses that come out. The token tables go through make_reader, which sets the text, and then
 * read_all, which pulls tokens until a status other than kOk; single tests drive a reader
 * directly. A reader carries its position and line from call to call, so the order of reads within
 * a test matters. The number tables use a fresh reader per case and check last_status beside the
 * value, because 0 is also a valid result.
 */
#include "core/text_reader.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <type_traits>
#include <vector>

#include "byte_fixtures.h"
#include "core/heap.h"

namespace {

using byte_fixtures::TempFolder;

// The size is passed explicitly, so a NUL inside the text reaches the reader instead of ending the
// text. Some callers pass a temporary string that is gone before the first read, so their tests
// rely on the reader not pointing into it.
std::unique_ptr<TextReader> make_reader(bool script, const std::string& text) {
  std::unique_ptr<TextReader> r;
  if (script) {
    // The object is used and destroyed through a TextReader pointer. Script behaviour therefore
    // shows only through virtual dispatch, and deleting it this way needs a virtual destructor in
    // the base.
    r = std::make_unique<ScriptTextReader>();
  } else {
    r = std::make_unique<TextReader>();
  }
  // EXPECT rather than ASSERT, because ASSERT returns without a value and this function must
  // return the reader.
  EXPECT_EQ(r->set_text(text.data(), static_cast<u32>(text.size())), status::kOk);
  return r;
}

// Every token up to the first status that is not 0, each read into a buffer of exactly max + 1
// heap bytes so that any overrun is caught by AddressSanitizer.
struct Tokens {
  std::vector<std::string> tokens;
  // The status that stopped the reading. It stays kOk if the guard in read_all runs out, so a
  // later comparison with kEndOfData fails too.
  StatusCode end = status::kOk;
};

// The max argument counts characters without the NUL and must be at least 1: a bound of 0 gives
// kBadArgument on the first read and so an empty list.
Tokens read_all(TextReader& r, u32 max) {
  Tokens out;
  // The guard turns a reader that stops advancing into a test failure instead of a hang. The
  // longest run here is 2001 tokens: 2000 bytes read one at a time, then "z".
  for (int guard = 0; guard < 100000; ++guard) {
    // The filler is not NUL, so a token left without its terminator makes the strlen below run off
    // the allocation instead of stopping at a zero that was there by chance.
    std::vector<char> buf(max + 1, '\x7f');
    const StatusCode st = r.next_token_bounded(buf.data(), max);
    if (st != status::kOk) {
      out.end = st;
      return out;
    }
    const std::size_t n = std::strlen(buf.data());
    EXPECT_LE(n, max);
    out.tokens.emplace_back(buf.data(), n);
  }
  ADD_FAILURE() << "reader never reached the end";
  return out;
}

struct TokenCase {
  const char* name;
  bool script;
  // A std::string so that a case can hold NUL bytes; such cases need the s suffix on the literal,
  // since a plain one would be cut at the first NUL.
  std::string text;
  const char* delimiters;  // null: the default set
  std::vector<std::string> tokens;
  // The zero-based line after the read that reported the end, so line feeds behind the last token
  // count as well: "a\r\nb\r\n" gives 2.
  int line;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// TokenCase. It prints the case name instead of the raw bytes.
void PrintTo(const TokenCase& c, std::ostream* os) { *os << c.name; }

class TokenizerTable : public ::testing::TestWithParam<TokenCase> {};

TEST_P(TokenizerTable, TokensAndFinalLine) {
  const TokenCase& c = GetParam();
  auto r = make_reader(c.script, c.text);
  // Tests for null, not for emptiness: the case with "" does install its own set, which then holds
  // nothing but the NUL.
  if (c.delimiters) {
    ASSERT_EQ(r->set_delimiters(c.delimiters), status::kOk);
  }
  // The bound is longer than any token in the table, so no token is split here; splitting has its
  // own tests below.
  const Tokens got = read_all(*r, 1000);
  EXPECT_EQ(got.tokens, c.tokens);
  EXPECT_EQ(got.end, status::kEndOfData);
  EXPECT_EQ(r->line(), c.line);
}

using namespace std::string_literals;

// Literals such as "\x81\x40" "a" are written in two pieces because a hex escape takes in every
// hex digit that follows, and the letter a is one. In the unquoted URL case the token ends at
// "http:", and the two slashes then discard everything up to the end of the text, including the
// "y" after the blank. Case names become test names, so they must be unique and use only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, TokenizerTable,
    ::testing::Values(
        TokenCase{"default_set", false, "a,b\r\n\tc", nullptr, {"a", "b", "c"}, 1},
        TokenCase{"lines_counted_once_base", false, "a\nb\nc", nullptr, {"a", "b", "c"}, 2},
        TokenCase{"lines_counted_once_script", true, "a\nb\nc", nullptr, {"a", "b", "c"}, 2},
        TokenCase{"crlf_lines", true, "a\r\nb\r\n", nullptr, {"a", "b"}, 2},
        TokenCase{"blank_lines", true, "a\n\n\nb", nullptr, {"a", "b"}, 3},
        TokenCase{"block_comment_inside_token", true, "x/*\n*/y", nullptr, {"xy"}, 1},
        TokenCase{"line_comment_between_tokens", true, "a // c\nb", nullptr, {"a", "b"}, 1},
        // A line comment inside a token takes its line feed with it: the next line joins on.
        TokenCase{"line_comment_inside_token", true, "a//b\nc d", nullptr, {"ac", "d"}, 1},
        TokenCase{"line_comment_ends_text", true, "a//b", nullptr, {"a"}, 0},
        TokenCase{"unquoted_url_loses_its_rest", true, "http://host/x y", nullptr, {"http:"}, 0},
        TokenCase{"comment_run", true, "//c\n//d\n/*e*/f", nullptr, {"f"}, 2},
        TokenCase{"unterminated_block_comment", true, "/* open", nullptr, {}, 0},
        TokenCase{"unterminated_comment_in_token", true, "a/*\n\n", nullptr, {"a"}, 2},
        TokenCase{"only_line_comment", true, "// only", nullptr, {}, 0},
        TokenCase{"lone_slash_is_text", true, "/x a/", nullptr, {"/x", "a/"}, 0},
        TokenCase{"stray_comment_end_is_text", true, "x*/y", nullptr, {"x*/y"}, 0},
        TokenCase{"base_reader_has_no_comments", false, "a//b /*c*/", nullptr, {"a//b", "/*c*/"}, 0},
        TokenCase{"quoted_blank", true, "\"h i\" j", nullptr, {"h i", "j"}, 0},
        TokenCase{"quote_ends_started_token", true, "ab\"cd\"", nullptr, {"ab", "cd"}, 0},
        TokenCase{"quoted_line_feed", true, "\"a\nb\"", nullptr, {"a\nb"}, 1},
        TokenCase{"empty_quoted", true, "\"\"", nullptr, {""}, 0},
        TokenCase{"quotes_back_to_back", true, "\"x\"\"y\"", nullptr, {"x", "y"}, 0},
        TokenCase{"quoted_comment_is_text", true, "\"//a /*b*/\"", nullptr, {"//a /*b*/"}, 0},
        TokenCase{"unterminated_quote", true, "\"open\nend", nullptr, {"open\nend"}, 1},
        TokenCase{"base_reader_keeps_quotes", false, "\"h i\"", nullptr, {"\"h", "i\""}, 0},
        // NUL is a delimiter, but a read that starts on one reports the end of the text.
        TokenCase{"nul_at_position_ends_text", false, "a\0b"s, nullptr, {"a"}, 0},
        TokenCase{"nul_after_delimiter_is_skipped", false, "a \0b"s, nullptr, {"a", "b"}, 0},
        TokenCase{"nul_in_script_text", true, "a \0b\0c"s, nullptr, {"a", "b"}, 0},
        // 81 40 is the full-width blank: no delimiter. 83 41 and 83 5C hold ASCII trail bytes.
        TokenCase{"shift_jis_bytes_stay_whole", true, "\x81\x40" "a \x83\x41,\x83\x5C", nullptr,
                  {"\x81\x40" "a", "\x83\x41", "\x83\x5C"}, 0},
        // The line reader of the debug display: a run of line feeds is one separator and a
        // carriage return stays at the end of its line.
        TokenCase{"line_set", false, "l1\r\n\nl 3\n", "\n", {"l1\r", "l 3"}, 3},
        TokenCase{"line_feed_not_delimiter_is_copied", false, "a\nb c", " ", {"a\nb", "c"}, 1},
        TokenCase{"empty_delimiter_set_is_nul_only", false, "ab c", "", {"ab c"}, 0}),
    [](const ::testing::TestParamInfo<TokenCase>& info) { return std::string(info.param.name); });

TEST(TextReader, LineIsTheLineTheTokenEndedOn) {
  for (bool script : {false, true}) {
    auto r = make_reader(script, "a\nb\n\nc\n");
    std::vector<int> lines;
    char buf[8];
    while (r->next_token(buf) == status::kOk) lines.push_back(r->line());
    EXPECT_EQ(lines, (std::vector<int>{0, 1, 3})) << "script " << script;
    EXPECT_EQ(r->line(), 4);
  }
}

TEST(TextReader, StatusCodes) {
  TextReader empty;
  char buf[8] = "zz";
  // This reader has no text yet, but the missing buffer is reported first; kNoTables appears only
  // once the buffer is valid.
  EXPECT_EQ(empty.next_token(nullptr, 8), status::kMissingArgument);
  EXPECT_EQ(empty.next_token_bounded(nullptr, 7), status::kMissingArgument);
  EXPECT_EQ(empty.next_token(buf), status::kNoTables);
  EXPECT_STREQ(buf, "");

  auto r = make_reader(false, "abc");
  // The old content is put back before a failing read, so that the empty string afterwards proves
  // the call wrote a terminator.
  std::strcpy(buf, "zz");
  EXPECT_EQ(r->next_token_bounded(buf, 0), status::kBadArgument);
  EXPECT_STREQ(buf, "");
  // This size includes the NUL, while the bound of next_token_bounded does not. A size of 1 and a
  // bound of 0 therefore both leave no room for a character, and both are refused.
  EXPECT_EQ(r->next_token(buf, 1), status::kBadArgument);
  EXPECT_EQ(r->next_token(buf, 0), status::kBadArgument);
  // Refused calls must not move the position, or the next read would lose the start of "abc".
  EXPECT_EQ(r->tell(), 0u);
  EXPECT_EQ(r->next_token(buf), status::kOk);
  EXPECT_STREQ(buf, "abc");
  std::strcpy(buf, "zz");
  EXPECT_EQ(r->next_token(buf), status::kEndOfData);
  EXPECT_STREQ(buf, "");

  // read_token at the end of the text writes an empty token.
  std::strcpy(buf, "zz");
  // The next_token call above returned kEndOfData at this same position. A caller of read_token
  // can't tell the end from the status and has to look at the token.
  EXPECT_EQ(r->read_token(r->delimiters(), r->delimiter_count(), buf, sizeof buf), status::kOk);
  EXPECT_STREQ(buf, "");
  EXPECT_EQ(r->read_token(r->delimiters(), 1, nullptr, 4), status::kMissingArgument);
  EXPECT_EQ(r->read_token(r->delimiters(), 1, buf, 0), status::kBadArgument);
}

TEST(TextReader, ExplicitSetsAndCounts) {
  auto r = make_reader(false, ";;a;b c");
  char buf[16];
  r->skip_delimiters(";", 1);
  EXPECT_EQ(r->tell(), 2u);
  // The set is passed in by hand, and so is the skipping: a skip_delimiters call precedes each
  // read, so the test does not depend on whether a read consumes the delimiter that ends it.
  ASSERT_EQ(r->read_token_bounded(";", 1, buf, 15), status::kOk);
  EXPECT_STREQ(buf, "a");
  r->skip_delimiters(";", 1);
  // Only the first count bytes of the set are delimiters.
  ASSERT_EQ(r->read_token("; ", 1, buf, sizeof buf), status::kOk);
  // With a count of 1 the blank is outside the set, so "b c" stays one token up to the end of the
  // text.
  EXPECT_STREQ(buf, "b c");
}

TEST(TextReader, DelimiterSets) {
  TextReader r;
  EXPECT_STREQ(r.delimiters(), "\r\n\t ,");
  // The count includes the terminating NUL: five characters plus one here, and 2 for "\n" below.
  // That is how NUL comes to be a delimiter in each of these sets.
  EXPECT_EQ(r.delimiter_count(), 6);
  EXPECT_EQ(r.set_delimiters(nullptr), status::kMissingArgument);
  EXPECT_STREQ(r.delimiters(), "\r\n\t ,");
  ASSERT_EQ(r.set_delimiters("\n"), status::kOk);
  EXPECT_EQ(r.delimiter_count(), 2);

  // Makes the next allocation fail. The call must then leave the previous set in use, not a
  // missing or half-built one.
  heap::fail_nth_allocation(1);
  EXPECT_EQ(r.set_delimiters(";"), status::kOutOfMemory);
  // The hook is shared by the whole program, so it is disarmed before anything else allocates.
  heap::fail_nth_allocation(0);
  EXPECT_STREQ(r.delimiters(), "\n");

  EXPECT_EQ(r.set_default_delimiters(), status::kOk);
  EXPECT_EQ(r.delimiter_count(), 6);
}

TEST(TextReader, LoadStartsAgainFromTheTop) {
  TempFolder dir;
  byte_fixtures::write_file(dir.file("src.txt"), byte_fixtures::Bytes{'a', '\n', 'b'});
  byte_fixtures::write_file(dir.file("other.txt"), byte_fixtures::Bytes{'x', 'y', 'z'});
  ScriptTextReader r;
  ASSERT_EQ(r.load(dir.engine("src.txt").c_str()), status::kOk);
  char buf[8];
  ASSERT_EQ(r.next_token(buf), status::kOk);
  // This second read moves both the position and the line off 0, which gives the next load
  // something to reset.
  ASSERT_EQ(r.next_token(buf), status::kOk);
  EXPECT_STREQ(buf, "b");
  EXPECT_EQ(r.line(), 1);
  // A file of the same size: the position must still go back to 0.
  ASSERT_EQ(r.load(dir.engine("other.txt").c_str()), status::kOk);
  EXPECT_EQ(r.line(), 0);
  ASSERT_EQ(r.next_token(buf), status::kOk);
  EXPECT_STREQ(buf, "xyz");
  EXPECT_EQ(r.load(dir.engine("missing.txt").c_str()), status::kOpenFailed);
}

// ---- Bounded reads ------------------------------------------------------------------------

TEST(TextReaderBounds, LongTokenIsSplitWithoutOverrun) {
  const std::string word(2000, 'w');
  for (bool script : {false, true}) {
    // The bounds cover one byte at a time, an uneven split (7), one byte short of the word (1999)
    // and an exact fit (2000).
    for (u32 max : {1u, 7u, 999u, 1999u, 2000u}) {
      auto r = make_reader(script, word + "\nz");
      const Tokens got = read_all(*r, max);
      // Stops here on an empty list, because the loop limit and back() below need at least one
      // token.
      ASSERT_FALSE(got.tokens.empty());
      std::string joined;
      for (std::size_t i = 0; i + 1 < got.tokens.size(); ++i) joined += got.tokens[i];
      EXPECT_EQ(joined, word) << "script " << script << " max " << max;
      EXPECT_EQ(got.tokens.back(), "z");
      // The word's length divided by max, rounded up, plus one for "z". For 7 that is 2006 / 7 =
      // 286 pieces and 287 tokens; for 2000 it is 1 piece and 2 tokens, so an exact fit leaves no
      // empty piece behind.
      EXPECT_EQ(got.tokens.size(), (2000 + max - 1) / max + 1);
      EXPECT_EQ(r->line(), 1);
    }
  }
}

TEST(TextReaderBounds, ArrayOverloadTakesTheBufferSize) {
  auto r = make_reader(true, "abcdefg");
  // The array overload takes the size 4 from the type, which leaves three characters per token
  // beside the NUL.
  char buf[4];
  std::vector<std::string> parts;
  while (r->next_token(buf) == status::kOk) parts.emplace_back(buf);
  EXPECT_EQ(parts, (std::vector<std::string>{"abc", "def", "g"}));
}

struct BoundCase {
  const char* name;
  std::string text;
  // Characters per token, without the NUL.
  u32 max;
  std::vector<std::string> tokens;
  int line;
};
void PrintTo(const BoundCase& c, std::ostream* os) { *os << c.name; }

class ScriptBounds : public ::testing::TestWithParam<BoundCase> {};

TEST_P(ScriptBounds, Tokens) {
  const BoundCase& c = GetParam();
  auto r = make_reader(true, c.text);
  const Tokens got = read_all(*r, c.max);
  EXPECT_EQ(got.tokens, c.tokens);
  EXPECT_EQ(r->line(), c.line);
}

// In the first case the bound is reached after "ab ". The rest, cd" e, is read as plain text: "cd"
// stops at the quote, which then opens a string that runs to the end, " e". When the string fits
// exactly, its closing quote must be consumed with it, or "d" would come out as " d". A comment
// right behind a full token must not produce an empty token.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScriptBounds,
    ::testing::Values(
        // The rest of a cut quoted string is read unquoted: split at blanks, its closing quote
        // opening a new string.
        BoundCase{"quoted_longer_than_bound", "\"ab cd\" e", 3, {"ab ", "cd", " e"}, 0},
        BoundCase{"quoted_exactly_the_bound", "\"abc\" d", 3, {"abc", "d"}, 0},
        BoundCase{"quoted_rest_splits_at_line_feeds", "\"a\nb\nc\"", 2, {"a\n", "b", "c", ""}, 2},
        BoundCase{"comment_after_full_token", "ab/*\n*/ d", 2, {"ab", "d"}, 1},
        BoundCase{"comment_inside_cut_token", "ab/*c*/de", 2, {"ab", "de"}, 0},
        BoundCase{"line_comment_after_full_token", "ab//x\ncd", 2, {"ab", "cd"}, 1}),
    [](const ::testing::TestParamInfo<BoundCase>& info) { return std::string(info.param.name); });

// ---- Number parsers -----------------------------------------------------------------------

template <typename T>
struct NumberCase {
  std::string text;
  T value;
};

// T is named by the caller because it can't be deduced from a braced table; F is deduced from the
// lambda.
template <typename T, typename F>
void check_table(const std::vector<NumberCase<T>>& table, F parse) {
  for (const auto& c : table) {
    // A new reader per case, so no position or status carries over from the case before.
    ScriptTextReader r;
    ASSERT_EQ(r.set_text(c.text.data(), static_cast<u32>(c.text.size())), status::kOk);
    const T v = parse(r);
    // Must come after the parse, whose status it reads. It is kOk even for text such as "+5" that
    // yields 0: the status tells whether a token was read, not whether it was a number.
    EXPECT_EQ(r.last_status(), status::kOk) << c.text;
    // Floating-point results are compared with a tolerance of a few units in the last place,
    // integers exactly.
    if constexpr (std::is_floating_point_v<T>) {
      EXPECT_DOUBLE_EQ(v, c.value) << c.text;
    } else {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
}

// A foreign character multiplies by the base, adds nothing and ends the number: "12a" is 12 * 10 =
// 120, and "0x1G" is 1 * 16. In bit patterns O, o and * are 1 while X, x and - are 0, so "OOX" is
// 110, or 6, and "xxO?" is 001 shifted once, or 2. A leading minus selects decimal, so "-0x10"
// stops at the x with 0.
TEST(ScriptNumbers, ParseInt) {
  check_table<i32>(
      {
          {"-42", -42},
          {"0xff", 255},
          {"0XFF", 255},
          {"0b101", 5},
          {"0B11", 3},
          {"OOX", 6},
          {"xxO?", 2},
          {"o*-x", 12},
          // A foreign last character keeps its shift.
          {"12a", 120},
          {"0x1G", 16},
          {"0b101z", 10},
          {"0b1*O-", 14},
          {"O1", 2},
          {"X1", 0},
          {"+5", 0},
          {"-0x10", 0},
          {"-", 0},
          {"0x", 0},
          {"0", 0},
          {"007", 7},
          {"12 34", 12},
          {"\"12\"", 12},
          {"1/*x*/2", 12},
          // 32 unsigned bits that wrap.
          {"4294967297", 1},
          {"99999999999", 1215752191},
          {"2147483648", INT_MIN},
          {"-2147483648", INT_MIN},
          {"0b" + std::string(33, '1'), -1},
      },
      [](ScriptTextReader& r) { return r.parse_int(); });
}

// Unlike parse_int, a leading minus is a 0 bit here and not a sign. "*1" is a 1 bit shifted once
// by the foreign digit, giving 2, and "*-*" is 101, or 5. An empty quoted token counts as a token,
// so it gives 0 with status kOk.
TEST(ScriptNumbers, ParseUint) {
  check_table<u32>(
      {
          // '-' and '*' open a bit pattern in which digits are foreign.
          {"-5", 0},
          {"-1", 0},
          {"*1", 2},
          {"*-*", 5},
          {"\"\"", 0},
          {"42", 42},
          {"0x10", 16},
          {"0b11", 3},
          {"OX", 2},
          {"12a", 120},
          {"4294967295", 0xFFFFFFFFu},
          {"4294967296", 0},
      },
      [](ScriptTextReader& r) { return r.parse_uint(); });
}

// There is no binary prefix here: in "0b1" the b is a hex digit, giving 0xB1. Nine digits keep the
// low 32 bits, so the first digit is lost.
TEST(ScriptNumbers, ParseHex) {
  check_table<u32>(
      {
          {"ff", 255},
          {"0x10", 16},
          {"1g", 16},
          {"0XaB", 0xAB},
          {"0b1", 0xB1},
          {"00ff", 255},
          {"g", 0},
          {"123456789", 0x23456789u},
      },
      [](ScriptTextReader& r) { return r.parse_hex(); });
}

// Only the first eight characters count, so nine digits lose the last one, where parse_hex loses
// the first. In "1234567G" the G is the eighth character and still shifts; in "12345678G" it is
// the ninth and has no effect. No prefix is recognised: "0x12" stops at the x with 0.
TEST(ScriptNumbers, ParseHex8) {
  check_table<u32>(
      {
          {"123456789", 0x12345678u},
          {"12G", 0x120},
          {"ffffffff", 0xFFFFFFFFu},
          {"1234567G", 0x12345670u},
          {"12345678G", 0x12345678u},
          {"0x12", 0},
          {"a", 10},
      },
      [](ScriptTextReader& r) { return r.parse_hex8(); });
}

// The foreign-character rule applies with base ten, even after the point: "1.2a" is 1.2 * 10 = 12.
// Exponents are not understood, so the e in "-1.5e3" merely shifts -1.5 to -15.
TEST(ScriptNumbers, ParseFloat) {
  check_table<double>(
      {
          {"1.25", 1.25},
          {"1.2a", 12.0},
          {"-0.5", -0.5},
          {"3", 3.0},
          {".5", 0.5},
          {"12.50", 12.5},
          {"2x", 20.0},
          {"a", 0.0},
          // A second point is foreign: it shifts and ends the number.
          {"1.2.5", 12.0},
          {"-1.5e3", -15.0},
      },
      [](ScriptTextReader& r) { return r.parse_float(); });
}

TEST(ScriptNumbers, LastStatusTellsZeroFromTheEnd) {
  ScriptTextReader r;
  // Without any text a parser still returns 0; only last_status shows that nothing was read.
  EXPECT_EQ(r.parse_int(), 0);
  EXPECT_EQ(r.last_status(), status::kNoTables);

  const std::string text = "0 // zero\n 7";
  ASSERT_EQ(r.set_text(text.data(), static_cast<u32>(text.size())), status::kOk);
  EXPECT_EQ(r.parse_int(), 0);
  EXPECT_EQ(r.last_status(), status::kOk);
  EXPECT_EQ(r.parse_uint(), 7u);
  EXPECT_EQ(r.last_status(), status::kOk);
  EXPECT_EQ(r.parse_int(), 0);
  EXPECT_EQ(r.last_status(), status::kEndOfData);
  EXPECT_EQ(r.parse_hex(), 0u);
  EXPECT_EQ(r.parse_hex8(), 0u);
  EXPECT_EQ(r.parse_float(), 0.0);
  // Reports on the parse_float call just above, since each parse replaces the status.
  EXPECT_EQ(r.last_status(), status::kEndOfData);
  EXPECT_EQ(r.line(), 1);
}

TEST(ScriptNumbers, ANumberTokenOfAnyLengthIsConsumedWhole) {
  // 10^32 is 0 in 32 bits, so a 1 followed by many zeros wraps to 0; what matters is that the
  // next number is read from the next token, not from the rest of this one.
  const std::string text = "1" + std::string(5000, '0') + " 7 ff" + std::string(3000, 'f') + " 9";
  ScriptTextReader r;
  ASSERT_EQ(r.set_text(text.data(), static_cast<u32>(text.size())), status::kOk);
  EXPECT_EQ(r.parse_int(), 0);
  EXPECT_EQ(r.parse_int(), 7);
  // The token is 3002 digits long but only eight go into the value. If the rest were left in
  // place, the parse_uint below would start on an f and not return 9.
  EXPECT_EQ(r.parse_hex8(), 0xFFFFFFFFu);
  EXPECT_EQ(r.parse_uint(), 9u);
  EXPECT_EQ(r.last_status(), status::kOk);
}

TEST(ScriptNumbers, FontSettingsShape) {
  // A face name, then three integers in the forms the font settings file allows.
  const std::string text =
      "// font settings\r\n\"\x82\x6c\x82\x72 Gothic\"\r\n1\r\n0x14 /* size */\r\n0b1\r\n";
  ScriptTextReader r;
  ASSERT_EQ(r.set_text(text.data(), static_cast<u32>(text.size())), status::kOk);
  char face[1000];
  ASSERT_EQ(r.next_token(face), status::kOk);
  EXPECT_STREQ(face, "\x82\x6c\x82\x72 Gothic");
  EXPECT_EQ(r.parse_int(), 1);
  EXPECT_EQ(r.parse_int(), 20);
  EXPECT_EQ(r.parse_int(), 1);
  EXPECT_EQ(r.line(), 4);
}

}  // namespace
