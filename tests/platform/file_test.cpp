#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/file.h"

namespace fs = std::filesystem;

namespace {

class FileService : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/filesvc-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root_ = tmpl;
  }
  void TearDown() override { fs::remove_all(root_); }

  void make_file(const std::string& rel, const std::string& content) {
    // rel is UTF-8 and keeps its exact case on disk. Its parent folders are created first, since
    // an ofstream does not create them.
    fs::path p = fs::path(root_) / fs::u8path(rel);
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << content;
  }
  // The engine's spelling of a path under the test folder: '\' separators.
  std::string engine(const std::string& rel) const {
    std::string p = root_ + "\\" + rel;
    // Swapping single bytes cannot damage a two-byte name, because '/' is 2F and CP932 trail bytes
    // start at 40. The root is converted too: /tmp/x with cg/foo.kzx gives \tmp\x\cg\foo.kzx.
    for (char& c : p)
      if (c == '/') c = '\\';
    return p;
  }
  std::string read_all(plat::NativeFile* f) {
    // One read of at most 256 bytes, cut to the count reported, so test contents must stay shorter
    // than that.
    std::string s(256, '\0');
    std::uint32_t got = 0;
    EXPECT_TRUE(plat::file_read(f, s.data(), 256, &got));
    s.resize(got);
    return s;
  }

  std::string root_;
};

TEST_F(FileService, ResolvesEveryComponentWithoutRegardToCase) {
  make_file("CG/Foo.KZX", "pixels");
  // A doubled backslash counts as one separator, and '/' is accepted beside '\'.
  const char* spellings[] = {"cg\\foo.kzx", "CG\\FOO.kzx", "cg\\\\foo.KZX", "cg/Foo.kzx"};
  for (const char* s : spellings) {
    plat::NativeFile* f = plat::file_open(engine(s), plat::FileOpen::OpenRead);
    ASSERT_NE(f, nullptr) << s;
    EXPECT_EQ(read_all(f), "pixels") << s;
    plat::file_close(f);
  }
  EXPECT_EQ(plat::native_path(engine("cg\\foo.kzx")), root_ + "/CG/Foo.KZX");
}

TEST_F(FileService, ExactSpellingWinsOverCaseVariants) {
  // Both names match A.txt when case is ignored, so only trying the exact spelling first gives
  // "upper". This needs a case-sensitive file system.
  make_file("data/a.txt", "lower");
  make_file("data/A.txt", "upper");
  plat::NativeFile* f = plat::file_open(engine("data\\A.txt"), plat::FileOpen::OpenRead);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(read_all(f), "upper");
  plat::file_close(f);
}

TEST_F(FileService, TwoByteNamesAndTrailBackslash) {
  // ソ is 83 5C: its second byte is a backslash and must not split the name.
  make_file("\xE3\x82\xBD" "1.txt", "so");  // "ソ1.txt" in UTF-8
  // The literal is split because the digit 1 would otherwise be read as part of the \x5C escape.
  plat::NativeFile* f = plat::file_open(engine("\x83\x5C" "1.txt"), plat::FileOpen::OpenRead);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(read_all(f), "so");
  plat::file_close(f);
}

TEST_F(FileService, NewFileKeepsGivenSpellingInsideExistingFolder) {
  fs::create_directories(fs::path(root_) / "Save");
  // "save" finds the existing folder Save, while New.DAT matches nothing and so is created as
  // spelled.
  plat::NativeFile* f = plat::file_open(engine("save\\New.DAT"), plat::FileOpen::CreateWrite);
  ASSERT_NE(f, nullptr);
  std::uint32_t put = 0;
  EXPECT_TRUE(plat::file_write(f, "abc", 3, &put));
  EXPECT_EQ(put, 3u);
  plat::file_close(f);
  EXPECT_TRUE(fs::exists(fs::path(root_) / "Save" / "New.DAT"));
}

TEST_F(FileService, OpenModes) {
  EXPECT_EQ(plat::file_open(engine("missing.bin"), plat::FileOpen::OpenRead), nullptr);
  plat::NativeFile* f = plat::file_open(engine("x.bin"), plat::FileOpen::OpenOrCreateReadWrite);
  ASSERT_NE(f, nullptr);
  std::uint32_t n = 0;
  EXPECT_TRUE(plat::file_write(f, "12345", 5, &n));
  std::uint32_t size = 0;
  EXPECT_TRUE(plat::file_size(f, &size));
  EXPECT_EQ(size, 5u);
  // The offset counts from the start of the file: 5 bytes less 1 leaves 4 to read, and the zeroed
  // buffer ends the string.
  EXPECT_TRUE(plat::file_seek(f, 1));
  char buf[8] = {};
  EXPECT_TRUE(plat::file_read(f, buf, 8, &n));
  EXPECT_EQ(n, 4u);  // a short read is reported through the count
  EXPECT_STREQ(buf, "2345");
  plat::file_close(f);
  // Truncating open.
  f = plat::file_open(engine("x.bin"), plat::FileOpen::CreateReadWrite);
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(plat::file_size(f, &size));
  EXPECT_EQ(size, 0u);
  plat::file_close(f);
  // A folder is not a file.
  fs::create_directories(fs::path(root_) / "dir");
  EXPECT_EQ(plat::file_open(engine("dir"), plat::FileOpen::OpenRead), nullptr);
}

TEST_F(FileService, DeleteReplaceAndQueries) {
  make_file("a.tmp", "new");
  make_file("A.dat", "old");
  EXPECT_TRUE(plat::file_exists(engine("a.DAT")));
  EXPECT_TRUE(plat::directory_exists(root_));
  // Both arguments resolve without regard to case, so the new content must land under the existing
  // name A.dat, not in a second file a.dat.
  EXPECT_TRUE(plat::file_replace(engine("a.tmp"), engine("a.dat")));
  EXPECT_FALSE(plat::file_exists(engine("a.tmp")));
  std::ifstream in(fs::path(root_) / "A.dat");
  std::string s;
  in >> s;
  EXPECT_EQ(s, "new");
  EXPECT_TRUE(plat::file_delete(engine("A.DAT")));
  EXPECT_FALSE(plat::file_delete(engine("A.DAT")));
  EXPECT_EQ(plat::native_path("d:\\setup\\cg"), "");  // no data disc is mounted
}

// A kept copy is a second name of the file as it is now: replacing the file later (by rename, as
// every save does) leaves the copy with the old bytes; an older copy is replaced; a missing source
// fails and leaves the old copy.
TEST_F(FileService, KeptCopyHoldsTheFileAsItWasBeforeItIsReplaced) {
  auto text_of = [&](const char* name) {
    std::ifstream in(fs::path(root_) / name);
    std::string s;
    in >> s;
    return s;
  };
  make_file("save.dat", "first");
  make_file("save.dat.bak", "older");
  EXPECT_TRUE(plat::file_keep_copy(engine("save.dat"), engine("save.dat.bak")));
  make_file("save.dat.new", "second");
  EXPECT_TRUE(plat::file_replace(engine("save.dat.new"), engine("save.dat")));
  EXPECT_EQ(text_of("save.dat"), "second");
  EXPECT_EQ(text_of("save.dat.bak"), "first");
  EXPECT_FALSE(plat::file_keep_copy(engine("missing.dat"), engine("save.dat.bak")));
  EXPECT_EQ(text_of("save.dat.bak"), "first");
  EXPECT_FALSE(fs::exists(fs::path(root_) / "save.dat.bak.tmp"));
  // A rename into a folder that does not exist fails and leaves the source.
  EXPECT_FALSE(plat::file_replace(engine("save.dat"), engine("nowhere\\save.dat")));
  EXPECT_EQ(text_of("save.dat"), "second");
}

TEST_F(FileService, DirectoryListingMatchesPatternsWithoutRegardToCase) {
  make_file("bgm/01.eog", "");
  make_file("bgm/02.WAV", "");
  make_file("bgm/readme.txt", "");
  make_file("bgm/sub/03.eog", "");
  // The listing does not descend, so sub/03.eog is not counted, and names come back as spelled on
  // disk.
  auto eog = plat::list_directory(engine("BGM"), "*.EOG");
  ASSERT_EQ(eog.size(), 1u);
  EXPECT_EQ(eog[0], "01.eog");
  auto all = plat::list_directory(engine("bgm"), "*");
  // Comparing whole vectors pins the order as well, and shows that the folder sub is left out.
  EXPECT_EQ(all, (std::vector<std::string>{"01.eog", "02.WAV", "readme.txt"}));
  EXPECT_EQ(plat::list_directory(engine("bgm"), "0?.*").size(), 2u);
  EXPECT_TRUE(plat::list_directory(engine("nothing"), "*").empty());
}

}  // namespace
