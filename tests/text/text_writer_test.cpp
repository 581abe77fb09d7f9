// The typesetter on the fixed-metric fake backend: pen positions, line breaks and slot expansions of
// '@' texts, its status codes, and texts that once read past their end or never ended.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "graphics/display_device.h"
#include "graphics/raster_surface.h"
#include "platform/font_fake.h"
#include "text/text_writer.h"

namespace {

// Shift-JIS bytes of the characters the cases use.
#define A_ "\x82\xa0"    // あ
#define I_ "\x82\xa2"    // い
#define U_ "\x82\xa4"    // う
#define E_ "\x82\xa6"    // え
#define O_ "\x82\xa8"    // お
#define KA "\x82\xa9"    // か
#define MARU "\x81\x42"  // 。
#define KAGI "\x81\x76"  // 」

struct Draw {
  int x, y;
  std::string text;
  u32 colour;
};

std::ostream& operator<<(std::ostream& o, const Draw& d) {
  return o << "(" << d.x << "," << d.y << ",\"" << d.text << "\"," << std::hex << d.colour << std::dec << ")";
}

// A writer on a DIB surface of a real device with a shadow-less, single-strike style, so that every
// line drawn is one text-out call.
class WriterTest : public ::testing::Test {
 protected:
  void make(int width, int height = 200) {
    ASSERT_EQ(writer.create(&device, width, height), status::kOk);
    TextStyle s{};
    ASSERT_EQ(writer.default_style(&s), status::kOk);
    s.font_style.double_strike = 0;
    ASSERT_EQ(writer.set_style(&s), status::kOk);
  }
  // The non-empty draws of one text.
  std::vector<Draw> run(const char* text) {
    fake.clear_calls();
    EXPECT_EQ(writer.draw_text(text), status::kOk);
    std::vector<Draw> out;
    for (const auto& r : fake.text_out_calls())
      if (!r.text.empty()) out.push_back({r.x, r.y, r.text, r.colour});
    return out;
  }
  std::string joined(const char* text) {
    std::string s;
    for (const Draw& d : run(text)) s += d.text;
    return s;
  }

  plat::FakeTextBackend fake;
  plat::ScopedTextBackend use{&fake};
  DisplayDevice32 device;
  TextWriter writer;
};

void expect_draws(const std::vector<Draw>& got, const std::vector<Draw>& want, const char* text) {
  ASSERT_EQ(got.size(), want.size()) << text << ::testing::PrintToString(got);
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got[i].x, want[i].x) << text << " draw " << i;
    EXPECT_EQ(got[i].y, want[i].y) << text << " draw " << i;
    EXPECT_EQ(got[i].text, want[i].text) << text << " draw " << i;
    EXPECT_EQ(got[i].colour, want[i].colour) << text << " draw " << i;
  }
}

constexpr u32 W = 0xFFFFFF;  // the default text colour

// Font 16 x 8, line height 20, gap 4: line tops at 0, 24, 48; a 200-pixel surface (limit 184).
TEST_F(WriterTest, CommandsPlaceThePen) {
  make(200);
  struct Case {
    const char* text;
    std::vector<Draw> want;
  };
  const Case cases[] = {
      {"abc", {{0, 0, "abc", W}}},
      {"a@Nb", {{0, 0, "a", W}, {0, 24, "b", W}}},
      {"abc@Cff0000def", {{0, 0, "abc", W}, {24, 0, "def", 0x0000FF}}},
      {"abc@cFF0000def", {{0, 0, "abc", W}, {24, 0, "def", 0x0000FF}}},
      {"@C00ff00a@CS0000ffb", {{0, 0, "a", 0x00FF00}, {8, 0, "b", 0x00FF00}}},
      {"@Cff0000a@Rb", {{0, 0, "a", 0x0000FF}, {8, 0, "b", W}}},
      // One break for "@N@N": the break is a flag set twice; a blank line needs text between.
      {"ab@N@Nxy", {{0, 0, "ab", W}, {0, 24, "xy", W}}},
      {"ab@N @Nxy", {{0, 0, "ab", W}, {0, 24, " ", W}, {0, 48, "xy", W}}},
      {"ab@nXY", {{0, 0, "ab", W}, {0, 24, "XY", W}}},
      {"ab@Ncd", {{0, 0, "ab", W}, {0, 24, "d", W}}},  // "@Nc" is @NC,
      {"ab@NA010cd", {{0, 0, "ab", W}, {0, 34, "cd", W}}},
      {"ab@NHcd", {{0, 0, "ab", W}, {0, 32, "cd", W}}},
      {"a@NAcdef", {{0, 0, "a", W}, {0, 24, "f", W}}},  // "cde" read as the number 0
      // The centring of @NC, @NM, @NR is undone by the break they carry.
      {"ab@NCcd", {{0, 0, "ab", W}, {0, 24, "cd", W}}},
      {"ab@NMcd", {{0, 0, "ab", W}, {0, 24, "cd", W}}},
      {"ab@NRcd", {{0, 0, "ab", W}, {0, 24, "cd", W}}},
      {"ab@NXcd", {{0, 0, "ab", W}, {0, 24, "Xcd", W}}},  // only the N is taken
      {"@LC002ab", {{16, 0, "ab", W}}},
      {"@lc002ab", {{16, 0, "ab", W}}},
      {"@LH030ab@Nxy", {{0, 0, "ab", W}, {0, 34, "xy", W}}},
      {"@LD000ab@Nxy", {{0, 0, "ab", W}, {0, 20, "xy", W}}},
      // The left margin applies from the next line: this one started before the command.
      {"@ML010ab@Nxy", {{0, 0, "ab", W}, {10, 24, "xy", W}}},
      {"@ML010@MEab@Nxy", {{0, 0, "ab", W}, {0, 24, "xy", W}}},
      {"@MR040abcdef", {{0, 0, "ab", W}, {0, 24, "cd", W}, {0, 48, "ef", W}}},  // limit 24
      {"@PD005@PR003ab", {{3, 5, "ab", W}}},
      {"@PU005@PR010@PL004ab", {{6, -5, "ab", W}}},
      {"@PXab", {{0, 0, "ab", W}}},
      {"@S024ab@Cff0000c", {{0, -8, "ab", W}, {24, -8, "c", 0x0000FF}}},  // the pen y is the line bottom
      {"@s024ab", {{0, -8, "ab", W}}},
      {"@X", {{0, 0, "X", W}}},
      {"@Ax", {{0, 0, "Ax", W}}},
      {"@Lx", {{0, 0, "Lx", W}}},
      {"@Mx", {{0, 0, "Mx", W}}},
      {"@1", {{0, 0, "1", W}}},
      {"a@@b", {{0, 0, "a", W}, {8, 0, "b", W}}},  // "@@" is no literal '@'
      {"@Zabcd", {{0, 0, "cd", W}}},
      {"@Z01x", {{0, 0, "x", W}}},  // an empty slot shows nothing
      {"@ZEx", {{0, 0, "x", W}}},
      {"@ABeautiful", {{0, 0, "autiful", W}}},
      {"@AEx", {{0, 0, "x", W}}},
  };
  for (const Case& c : cases) expect_draws(run(c.text), c.want, c.text);
}

TEST_F(WriterTest, AttributeCommandsInBothCases) {
  make(200);
  struct Case {
    const char* text;
    u8 double_strike, italic, shadow, underline;
    int height, width;
  };
  // The saved style here has double strike 0; the others start at 0.
  const Case cases[] = {
      {"@AB", 1, 0, 0, 0, 16, 8},          {"@ab", 1, 0, 0, 0, 16, 8},
      {"@ABE", 0, 0, 0, 0, 16, 8},         {"@AI", 0, 1, 0, 0, 16, 8},
      {"@AIe", 0, 0, 0, 0, 16, 8},         {"@AS", 0, 0, 1, 0, 16, 8},
      {"@ase", 0, 0, 0, 0, 16, 8},         {"@AU", 0, 0, 0, 1, 16, 8},
      {"@AUE", 0, 0, 0, 0, 16, 8},         {"@AB@AI@AS@AU@AE", 0, 0, 0, 0, 16, 8},
      {"@AB@AI@AS@AU", 1, 1, 1, 1, 16, 8}, {"@S024", 0, 0, 0, 0, 24, 12},
      {"@SH030", 0, 0, 0, 0, 30, 8},       {"@sw010", 0, 0, 0, 0, 16, 10},
      {"@S1x4", 0, 0, 0, 0, 104, 52},      {"@S999", 0, 0, 0, 0, 999, 499},
  };
  for (const Case& c : cases) {
    run(c.text);
    const FontStyle& f = writer.current_style().font_style;
    EXPECT_EQ(f.double_strike, c.double_strike) << c.text;
    EXPECT_EQ(f.font.italic, c.italic) << c.text;
    EXPECT_EQ(f.shadow, c.shadow) << c.text;
    EXPECT_EQ(f.font.underline, c.underline) << c.text;
    EXPECT_EQ(f.font.height, c.height) << c.text;
    EXPECT_EQ(f.font.width, c.width) << c.text;
  }
  // @AE takes only its two letters: the text after it is drawn.
  EXPECT_EQ(joined("@AEItalic"), "Italic");
  // @ML and the line metrics, read back.
  run("@ML007@MR123@LH033@LD009");
  EXPECT_EQ(writer.current_style().left_margin, 7);
  EXPECT_EQ(writer.current_style().right_margin, 123);
  EXPECT_EQ(writer.current_style().line_height, 33);
  EXPECT_EQ(writer.current_style().line_gap, 9);
}

// A 100-pixel surface with the reserve for a hanging character: the limit is 84.
TEST_F(WriterTest, LineBreaksAndHangingCharacters) {
  make(100);
  struct Case {
    const char* text;
    std::vector<Draw> want;
  };
  const Case cases[] = {
      {A_ I_ U_ E_ O_ KA, {{0, 0, A_ I_ U_ E_ O_, W}, {0, 24, KA, W}}},
      {A_ I_ U_ E_ O_ MARU, {{0, 0, A_ I_ U_ E_ O_ MARU, W}}},
      {A_ I_ U_ E_ O_ MARU KAGI, {{0, 0, A_ I_ U_ E_ O_ MARU, W}, {0, 24, KAGI, W}}},
      // Half-width katakana are single bytes, one cell each.
      {"\xb1\xb2\xb3\xb4\xb5\xb6\xb7\xb8\xb9\xba\xbb",
       {{0, 0, "\xb1\xb2\xb3\xb4\xb5\xb6\xb7\xb8\xb9\xba", W}, {0, 24, "\xbb", W}}},
      // Spaces are characters: one that does not fit starts the next line.
      {"abcdefghij k", {{0, 0, "abcdefghij", W}, {0, 24, " k", W}}},
      // Words move whole: (3 + 9) x 9 >= 84.
      {"xx abcdefghi", {{0, 0, "xx ", W}, {0, 24, "abcdefghi", W}}},
      // A word counted at the line start fits as long as its cells do.
      {"abcdefghi", {{0, 0, "abcdefghi", W}}},
      {"abcdefghij", {{0, 0, "abcdefghij", W}}},
      // A word wider than a line is broken between characters.
      {"abcdefghijklm", {{0, 0, "abcdefghij", W}, {0, 24, "klm", W}}},
      {"it's a well-known x", {{0, 0, "it's a ", W}, {0, 24, "well-known", W}, {0, 48, " x", W}}},
      // A mid-line command keeps the line, and the word test sees the cells already used.
      {"ab@Cff0000 cdefghij", {{0, 0, "ab", W}, {16, 0, " ", 0x0000FF}, {0, 24, "cdefghij", 0x0000FF}}},
  };
  for (const Case& c : cases) expect_draws(run(c.text), c.want, c.text);

  // Without the reserve the limit is the margin and nothing hangs: six characters fit (96 < 100).
  writer.set_flags(0);
  expect_draws(run(A_ I_ U_ E_ O_ KA MARU), {{0, 0, A_ I_ U_ E_ O_ KA, W}, {0, 24, MARU, W}}, "no reserve");
  // Without word wrap words break where the cells end.
  writer.set_flags(TextWriter::kReserveForbidden);
  expect_draws(run("xx abcdefghi"), {{0, 0, "xx abcdefg", W}, {0, 24, "hi", W}}, "no word wrap");
}

TEST_F(WriterTest, EveryTextEndsWhateverItsCells) {
  make(200);
  struct Case {
    const char* text;
    std::size_t lines;
  };
  const Case cases[] = {
      {"@S120" A_ I_ U_, 3},                   // two cells of 60 exceed the limit of 80
      {"@MR005abc", 3},                        // the limit is negative
      {"@ML250@Nxyz", 3},                      // the margin lies past the limit
      {"@SW200abc", 3},      {"@S000abc", 1},  // zero-width cells all fit
      {"@LC999abc", 2},                        // the pen starts far past the limit
      {"@PL001abc", 2},                        // the pen wraps to 65535
      {"@MR002wordword", 8},
  };
  for (const Case& c : cases) EXPECT_EQ(run(c.text).size(), c.lines) << c.text;
}

TEST_F(WriterTest, SlotsDefineExpandAndEnd) {
  make(200);
  EXPECT_TRUE(run("@ZS05Name@ZE").empty());
  EXPECT_STREQ(writer.slot(5), "Name");
  expect_draws(run("@Z05here"), {{0, 0, "Namehere", W}}, "@Z05here");
  expect_draws(run("@z05"), {{0, 0, "Name", W}}, "@z05");
  EXPECT_EQ(joined("a@ZS06x@Cff0000y@zeb"), "ab");
  EXPECT_STREQ(writer.slot(6), "x@Cff0000y") << "commands are stored as text";
  EXPECT_EQ(joined("@Z06"), "xy");
  // A reference to the slot just expanded stays and is swallowed.
  run("@ZS01x@ZE");
  EXPECT_EQ(joined("@Z01@Z01"), "x");
  // Two empty slots, and slots that refer to each other in a ring, end.
  EXPECT_EQ(joined("a@Z11@Z12b"), "ab");
  run("@ZS21a@Z22@ZE@ZS22b@Z21@ZE");
  EXPECT_STREQ(writer.slot(21), "a@Z22");
  EXPECT_STREQ(writer.slot(22), "b@Z21");
  const std::string ring = joined("@Z21");
  EXPECT_EQ(ring.size(), 100u) << "100 expansions, then the leftover reference is swallowed";
  // A definition running to the end of the text.
  run("@ZS07tail");
  EXPECT_STREQ(writer.slot(7), "tail");
  // release frees the slots (owners that release for every text lose them).
  writer.release();
  EXPECT_EQ(writer.slot(5), nullptr);
  make(200);
  EXPECT_EQ(joined("[@Z05]"), "[]");
}

// Texts that end inside a command or a character, each at the very end of an exact-size heap block:
// under AddressSanitizer a read of the byte after the NUL fails the test.
TEST_F(WriterTest, TruncatedTextsStopAtTheirEnd) {
  make(200);
  struct Case {
    const char* text;
    const char* shown;
  };
  const Case cases[] = {
      {"@S0", ""}, {"@C12", ""}, {"@LC1", ""}, {"@ZS0", ""},        {"ab\x82", "ab"}, {"\x82", ""},
      {"@A", "A"}, {"@AB", ""},  {"@N", ""},   {"@NA1", ""},        {"@P", ""},       {"@PD", ""},
      {"@Z", ""},  {"@Z0", ""},  {"@ZS", ""},  {"@ZS01ab\x82", ""}, {"@CS", ""},      {"@", ""},
      {"@S", ""},  {"@M", "M"},  {"@L", "L"},  {"@z", ""},          {"@z0", ""},      {"x@Z02", "x"},
  };
  for (const Case& c : cases) {
    const std::size_t n = std::strlen(c.text) + 1;
    std::unique_ptr<char[]> block(new char[n]);
    std::memcpy(block.get(), c.text, n);
    EXPECT_EQ(joined(block.get()), c.shown) << c.text;
  }
  EXPECT_STREQ(writer.slot(1), "ab") << "a lead byte without its trail is not kept";
  // A missing digit counts as 0 in its place.
  run("@C12");
  EXPECT_EQ(writer.current_style().font_style.text_colour, 0x000012u);
  run("@S12");
  EXPECT_EQ(writer.current_style().font_style.font.height, 120);
}

TEST_F(WriterTest, StatusCodesAndForbiddenSet) {
  TextWriter bare;
  EXPECT_EQ(bare.draw_text("a"), status::kNoSurface) << "no surface";
  EXPECT_EQ(bare.clear(), status::kNoSurface);
  EXPECT_EQ(bare.create(nullptr, 8, 8), status::kMissingArgument);
  EXPECT_EQ(bare.create(&device, 0, 8), status::kBadArgument);
  EXPECT_EQ(bare.create(&device, 8, -1), status::kBadArgument);
  EXPECT_EQ(bare.surface(), nullptr);
  TextStyle s{};
  EXPECT_EQ(bare.default_style(&s), status::kOk);
  EXPECT_EQ(s.right_margin, 0) << "no surface yet";
  EXPECT_EQ(bare.default_style(nullptr), status::kMissingArgument);
  EXPECT_EQ(bare.set_style(nullptr), status::kMissingArgument);
  EXPECT_EQ(bare.render(nullptr), status::kMissingArgument);
  EXPECT_EQ(bare.render_lines(nullptr), status::kMissingArgument);
  EXPECT_EQ(bare.set_text(nullptr), status::kMissingArgument);
  EXPECT_EQ(bare.flags(), 0x101);

  make(120, 40);
  ASSERT_NE(writer.surface(), nullptr);
  EXPECT_EQ(writer.surface()->width(), 120);
  EXPECT_TRUE(surface_kind::is_dib(surface_kind::kDib) && writer.surface()->get_dc() != nullptr);
  EXPECT_EQ(writer.default_style(&s), status::kOk);
  EXPECT_EQ(s.size, 96);
  EXPECT_EQ(s.background, 0xFF00FFu);
  EXPECT_EQ(s.right_margin, 120);
  EXPECT_EQ(s.line_height, 20);
  EXPECT_EQ(s.line_gap, 4);
  EXPECT_EQ(s.font_style.double_strike, 1);
  s.size = 76;
  s.line_gap = 50;
  EXPECT_EQ(writer.set_style(&s), status::kBadRecordSize);
  EXPECT_EQ(writer.saved_style().line_gap, 4);
  EXPECT_EQ(writer.parse_command(), status::kNotSupported) << "not at an '@'";

  // 、。！？）」 by default; refused sets keep the old one.
  EXPECT_STREQ(writer.forbidden_chars(), "\x81\x41\x81\x42\x81\x49\x81\x48\x81\x6a\x81\x76");
  EXPECT_EQ(writer.set_forbidden_chars(nullptr), status::kMissingArgument);
  for (const char* bad : {"", A_ I_ "a", "a" A_ "b", "ab", A_ "\x41\x82"})
    EXPECT_EQ(writer.set_forbidden_chars(bad), status::kBadArgument) << bad;
  EXPECT_STREQ(writer.forbidden_chars(), "\x81\x41\x81\x42\x81\x49\x81\x48\x81\x6a\x81\x76");
  EXPECT_EQ(writer.set_forbidden_chars(KA), status::kOk);
  make(100);
  expect_draws(run(A_ I_ U_ E_ O_ KA), {{0, 0, A_ I_ U_ E_ O_ KA, W}}, "custom set");
  expect_draws(run(A_ I_ U_ E_ O_ MARU), {{0, 0, A_ I_ U_ E_ O_, W}, {0, 24, MARU, W}}, "custom set");

  // The surface is filled with the background before every text.
  TextStyle green{};
  writer.default_style(&green);
  green.background = 0x00FF00;
  writer.set_style(&green);
  ASSERT_EQ(writer.draw_text(""), status::kOk);
  const auto* px = static_cast<const u32*>(writer.surface()->lock());
  EXPECT_EQ(px[0], 0x0000FF00u);
  writer.surface()->unlock();
  // render_lines continues from the pen and does not clear.
  fake.clear_calls();
  writer.render("a");
  writer.render_lines("@Nb");
  ASSERT_GE(fake.text_out_calls().size(), 2u);
  EXPECT_EQ(fake.text_out_calls().back().y, 24);
  const int registered = device.registry_count();
  writer.release();
  EXPECT_EQ(device.registry_count(), registered - 1) << "the surface goes back to its device";
  EXPECT_EQ(writer.surface(), nullptr);
}

}  // namespace
