// The installed-face filter, the message font list and "fonttype.txt".
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "message_test_support.h"
#include "text/font_list.h"
#include "text/font_style.h"

namespace {

using message_test::MessageFixture;
using message_test::RecordingHost;

// Hands one made-up face to the enumeration callback and returns its answer: 1 asks for the next
// face, 0 ends the enumeration.
int offer(const char* face, std::uint32_t type) {
  plat::LogFont lf{};
  plat::logfont_set_face(&lf, face);
  return font_enum_proc(&lf, type, nullptr);
}

TEST(InstalledFonts, FilterAndCap) {
  g_installed_font_count = 0;
  struct Case {
    const char* face;
    std::uint32_t type;
    bool kept;
  };
  // A leading @, $ or & rejects a face. SYMBOL is matched as a whole name without regard to case,
  // so "Symbols" stays. Types 1 and 2 are rejected, type 4 passes.
  const Case cases[] = {
      {"@x", 4, false},     {"$x", 4, false},     {"&x", 4, false},  {"SYMBOL", 4, false}, {"symbol", 4, false},
      {"Raster", 1, false}, {"Device", 2, false}, {"Kept", 4, true}, {"Symbols", 4, true},
  };
  for (const Case& c : cases) {
    const int before = g_installed_font_count;
    // A rejected face must still answer 1, or the faces after it would never be offered.
    EXPECT_EQ(offer(c.face, c.type), 1) << c.face;
    EXPECT_EQ(g_installed_font_count - before, c.kept ? 1 : 0) << c.face;
  }
  while (g_installed_font_count < kMaxInstalledFonts) ASSERT_EQ(offer("Face", 4), 1);
  // The list was filled with one face repeated, so duplicates each take a slot.
  EXPECT_EQ(offer("One too many", 4), 0) << "the 1001st ends the enumeration";
  EXPECT_EQ(g_installed_font_count, kMaxInstalledFonts);
  g_installed_font_count = 0;
}

class Fonts : public MessageFixture {
 protected:
  // A fresh folder as the base folder (engine path with a trailing separator) and the current one.
  void use_folder() {
    char tmpl[] = "/tmp/velmora-fonts-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    // A non-empty folder also tells TearDown that there is something to undo, so it is set before
    // the steps that can still fail.
    folder = tmpl;
    host.base = folder + "/";
    ASSERT_NE(getcwd(old_cwd, sizeof old_cwd), nullptr);
    ASSERT_EQ(chdir(folder.c_str()), 0);
  }
  void TearDown() override {
    if (!folder.empty()) {
      // The current folder belongs to the whole process, so it is restored for later tests. Both
      // files go before rmdir, which removes only an empty folder; removing a file that was never
      // written does no harm.
      EXPECT_EQ(chdir(old_cwd), 0);
      std::remove((folder + "/fonttype.txt").c_str());
      std::remove((folder + "/fontlist.log").c_str());
      rmdir(folder.c_str());
    }
    MessageFixture::TearDown();
  }
  void write(const std::string& name, const std::string& bytes) {
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // init reads it.
    std::ofstream(folder + "/" + name, std::ios::binary) << bytes;
  }
  std::string read(const std::string& name) {
    std::ifstream f(folder + "/" + name, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
  std::string folder;
  char old_cwd[4096] = {};
};

TEST_F(Fonts, FontTypeFileTokens) {
  use_folder();
  // The fake backend lists ＭＳ ゴシック and ＭＳ 明朝.
  const std::string mincho = "\x82\x6c\x82\x72\x20\x96\xbe\x92\xa9";
  struct Case {
    std::string file;
    std::string face;
    int size;
    int antialias;
  };
  // The tokens are face, antialias, size and log flag. A size of 0 falls back to 20, and 256 does
  // too because its low byte is 0. In the unquoted case the second half of the face is read as
  // antialias and the 0 as the size, so 24 never becomes the size.
  const Case cases[] = {
      {"\"" + mincho + "\" 0 24 0", mincho, 24, 0},  // quoted, with its blank
      {"\"No Such Face\" 1 0x14 0", kDefaultFaceName, 20, 1},
      {"\"\" 0 256 0", kDefaultFaceName, 20, 0},  // only the low byte counts
      {"// comment\n\"" + mincho + "\" 2 0 0", mincho, 20, 0},
      // Unquoted, the face is split at its blank and every later token shifts by one.
      {std::string(kDefaultFaceName) + " 0 24 0", kDefaultFaceName, 20, 0},
  };
  for (const Case& c : cases) {
    // init runs again on the same window for each case, so the antialias flag and entry 0 are
    // reset first; otherwise a result could be left over from the case before.
    host.antialias = 0;
    write("fonttype.txt", c.file);
    window->fonts[0].assign(kDefaultFaceName);
    ASSERT_EQ(window->init(), 1);
    EXPECT_STREQ(window->fonts[0].c_str(), c.face.c_str()) << c.file;
    EXPECT_EQ(window->base_text_size, c.size) << c.file;
    EXPECT_EQ(window->text_size, c.size) << c.file;
    EXPECT_EQ(host.antialias, c.antialias) << c.file;
    EXPECT_EQ(window->window_font.height, c.size);
    EXPECT_EQ(window->window_font.width, c.size / 2);
  }
  // The log flag rewrites fontlist.log, one face a line.
  write("fontlist.log", "old contents\r\n");
  // The fourth token, 1, asks for the log. The face x is not installed, yet the log lists only the
  // backend's two faces.
  write("fonttype.txt", "x 0 20 1");
  ASSERT_EQ(window->init(), 1);
  EXPECT_EQ(read("fontlist.log"), std::string(kDefaultFaceName) + "\r\n" + mincho + "\r\n");
  // A missing file changes nothing.
  std::remove((folder + "/fonttype.txt").c_str());
  // 33 is neither the fallback size nor one used above, so any write by init would show.
  window->base_text_size = window->text_size = 33;
  ASSERT_EQ(window->init(), 1);
  EXPECT_EQ(window->base_text_size, 33);
}

TEST_F(Fonts, FontListOperations) {
  const char* mincho = "\x82\x6c\x82\x72\x20\x96\xbe\x92\xa9";
  // Entry 0, the default face, is there from the start, which leaves 99 slots for add_font. An
  // uninstalled face still uses one of them.
  EXPECT_EQ(window->font_count, 1);
  window->add_font(mincho);
  window->add_font("Not Installed");
  EXPECT_STREQ(window->fonts[1].c_str(), mincho);
  EXPECT_STREQ(window->fonts[2].c_str(), kDefaultFaceName) << "an uninstalled face becomes entry 0";
  while (window->font_count < MessageWindow::kFontSlots) window->add_font(mincho);
  window->add_font(mincho);
  EXPECT_EQ(window->font_count, 100) << "the 101st is ignored";

  window->select_font(1);
  EXPECT_STREQ(window->window_font.face_name, mincho);
  EXPECT_EQ(window->current_font, 0) << "select_font leaves the current entry";
  // The last entry is 99, so 100 is out of range and the selected face stays.
  window->select_font(100);
  EXPECT_STREQ(window->window_font.face_name, mincho);
  window->set_default_font("Not Installed");
  EXPECT_STREQ(window->fonts[0].c_str(), kDefaultFaceName);
  window->set_default_font("\x82\x6c\x82\x72\x20\x96\xbe\x92\xa9");
  EXPECT_STREQ(window->fonts[0].c_str(), mincho);
  EXPECT_EQ(window->is_font_installed("\x82\x6c\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4e"), 1);

  struct Weight {
    int antialias, bold, weight;
  };
  // Entry 0 still holds the face set above, and the loop expects the default one in the filled
  // LogFont.
  window->fonts[0].assign(kDefaultFaceName);
  // Weight 700 needs both antialiasing and @b; either one alone stays at 400.
  for (const Weight& w : {Weight{0, 0, 400}, Weight{0, 1, 400}, Weight{1, 0, 400}, Weight{1, 1, 700}}) {
    host.antialias = w.antialias;
    window->style = 4;
    show(nullptr, w.bold ? "@bx" : "x");
    EXPECT_EQ(runs().back().font.weight, w.weight) << w.antialias << w.bold;
    plat::LogFont lf{};
    window->fill_logfont(&lf);
    EXPECT_EQ(lf.height, 20);
    EXPECT_STREQ(lf.face_name, kDefaultFaceName);
  }
}

}  // namespace
