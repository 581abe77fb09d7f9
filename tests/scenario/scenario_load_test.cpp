// Loading the compiled scenario for every launch number, the round trip through the scrambled
// file, the refusal of malformed images, and the debug launches' line map and source lines.
#include <gtest/gtest.h>

#include "core/file.h"
#include "core/scrambler.h"
#include "scenario/compiled_scenario.h"
#include "scenario_fixture.h"

namespace scetest {
namespace {

// Both helpers check with EXPECT because ASSERT needs a function returning void; after a failure
// the test is marked failed but the buffer still comes back.
Bytes scramble(const Bytes& plain) {
  Scrambler s;
  Bytes out(plain.size() + kScrambleHeaderSize);
  u32 n = 0;
  // data() of an empty vector may be null, so an empty image goes in as a pointer to this byte
  // with length 0.
  static const u8 kNone = 0;
  EXPECT_EQ(s.scramble(plain.empty() ? &kNone : plain.data(), static_cast<u32>(plain.size()), out.data(),
                       static_cast<u32>(out.size()), &n),
            status::kOk);
  return out;
}

Bytes unscramble(const Bytes& file) {
  Scrambler s;
  Bytes out(file.size());
  u32 n = 0;
  EXPECT_EQ(s.unscramble(file.data(), static_cast<u32>(file.size()), out.data(),
                         static_cast<u32>(out.size()), &n),
            status::kOk);
  out.resize(n);
  return out;
}

// A small image built by hand: code "E9 0 0 01", one label, the given texts.
Bytes make_image(const std::vector<std::string>& labels, const std::vector<std::string>& texts) {
  // The 12-byte header holds the label table's offset L at 0 and the text pool's offset T at 4;
  // the last word stays 0 here. L and T are filled in at the end, once known.
  Bytes b(12, 0);
  Bytes code = {0xE9, 0, 0, 0, 0, 0, 0, 0, 0, 0x01};
  b.insert(b.end(), code.begin(), code.end());
  u32 L = static_cast<u32>(b.size());
  for (const auto& l : labels) {
    b.insert(b.end(), l.begin(), l.end());
    b.push_back(0);
    // A label record is the name, a NUL and a 32-bit code offset; 12 is the first code byte, right
    // behind the header.
    le32(&b, 12);
  }
  b.push_back(0);
  u32 T = static_cast<u32>(b.size());
  for (const auto& t : texts) {
    b.insert(b.end(), t.begin(), t.end());
    b.push_back(0);
  }
  b.push_back(0);
  // For {"lab"} and {"text"}: code in bytes 12 to 21, L = 22, the label record in 22 to 29, its
  // table's closing NUL at 30, T = 31, the text in 31 to 35 and the last NUL at 36.
  for (int i = 0; i < 4; ++i) b[i] = static_cast<u8>(L >> (8 * i)), b[4 + i] = static_cast<u8>(T >> (8 * i));
  return b;
}

void set32(Bytes* b, size_t at, u32 v) {
  for (int i = 0; i < 4; ++i) (*b)[at + i] = static_cast<u8>(v >> (8 * i));
}

TEST(CompiledImage, ParsesLabelsAndTextsIncludingEmptyOnes) {
  // The pool reads a, NUL, NUL, c, NUL, NUL. The first double NUL is the empty text, so a reader
  // that stopped there would lose "c".
  Bytes im = make_image({"start", "end"}, {"a", "", "c"});
  compiled::ParsedImage p;
  ASSERT_EQ(compiled::parse_image(im.data(), static_cast<u32>(im.size()), &p), status::kOk);
  ASSERT_EQ(p.labels.size(), 2u);
  EXPECT_EQ(p.labels[1].name, "end");
  EXPECT_EQ(p.labels[1].offset, 12u);
  EXPECT_EQ(p.texts, (std::vector<std::string>{"a", "", "c"}));
}

struct Malformed {
  const char* name;
  Bytes image;
};

std::vector<Malformed> malformed_images() {
  Bytes good = make_image({"lab"}, {"text"});
  std::vector<Malformed> v;
  // Every edit gets its own copy of the 37-byte good image, so these cases do not build on one
  // another.
  auto with = [&](const char* name, auto edit) {
    Bytes b = good;
    edit(&b);
    v.push_back({name, b});
  };
  v.push_back({"empty", {}});
  v.push_back({"header_only", Bytes(12, 0)});
  with("truncated_in_pool", [](Bytes* b) { b->resize(b->size() - 3); });
  // 26 bytes keep "lab" and its NUL but lose the offset behind them.
  with("truncated_in_labels", [](Bytes* b) { b->resize(26); });
  with("label_offset_past_end", [](Bytes* b) { set32(b, 0, 0x7FFFFFFF); });
  with("pool_offset_past_end", [](Bytes* b) { set32(b, 4, static_cast<u32>(b->size())); });
  with("pool_before_labels", [](Bytes* b) { set32(b, 4, 20); });
  with("label_table_at_header", [](Bytes* b) { set32(b, 0, 12); });
  // Byte 21 is the last code byte, the 0x01 right before the label table.
  with("no_end_marker", [](Bytes* b) { (*b)[21] = 0x0B; });
  // This overwrites the NUL of "text"; the closing NUL then ends "textx" and nothing is left to
  // close the pool.
  with("unterminated_pool", [](Bytes* b) { (*b)[b->size() - 2] = 'x'; });
  with("no_closing_nul", [](Bytes* b) { b->back() = 'x'; });
  with("label_runs_into_pool", [](Bytes* b) {
    u32 T = compiled::read_le32(b->data() + 4);
    set32(b, 4, T - 3);  // the pool offset cuts the label record
  });
  with("pool_starts_inside_label_table", [](Bytes* b) {
    u32 T = compiled::read_le32(b->data() + 4);
    // T moves from 31 to 33, so the label table's closing NUL at 30 is no longer the byte right
    // before the pool.
    set32(b, 4, T + 2);
  });
  {
    std::vector<std::string> many(1001, "x");
    v.push_back({"too_many_labels", make_image(many, {})});
  }
  return v;
}

TEST(CompiledImage, MalformedImagesAreRefused) {
  for (const auto& m : malformed_images()) {
    compiled::ParsedImage p;
    EXPECT_NE(compiled::parse_image(m.image.data(), static_cast<u32>(m.image.size()), &p), status::kOk)
        << m.name;
  }
}

TEST(CompiledImage, LineMapTakesEveryWholeRecord) {
  Bytes b;
  for (u32 i = 0; i < 60001; ++i) {
    le32(&b, i + 13);
    le32(&b, static_cast<u32>(-1));
  }
  // The whole records take 60001 * 8 = 480008 bytes; this one byte more must be dropped without
  // costing the records before it.
  b.push_back(7);  // a partial record
  auto recs = compiled::parse_line_map(b.data(), static_cast<u32>(b.size()));
  ASSERT_EQ(recs.size(), 60001u);
  EXPECT_EQ(recs.back().offset, 60013u);
  EXPECT_EQ(recs.back().line, -1);
}

class Load : public ScenarioFolder {
 protected:
  void source(const std::string& text) { write_file(root_ / "rusk_sce.txt", text); }
  int load(int launch) { return scenario_->load("rusk_sce", launch); }
};

TEST_F(Load, CompileOnlyLaunchWritesFilesAndAnswersZero) {
  source(sj("Label top 「あ」"));
  // A compile-only launch answers 0 even when it succeeds, so the files and the absent log are
  // what show that it worked.
  EXPECT_EQ(load(2), 0);
  EXPECT_TRUE(fs::exists(root_ / "rusk_sce.dat"));
  EXPECT_TRUE(fs::exists(root_ / "modebug.bin"));
  EXPECT_FALSE(has_log());
}

TEST_F(Load, CompileOnlyLaunchWithoutSourceDoesNothing) {
  EXPECT_EQ(load(2), 0);
  EXPECT_FALSE(fs::exists(root_ / "rusk_sce.dat"));
}

TEST_F(Load, RoundTripThroughTheScrambledFile) {
  write_file(root_ / "rusk_sce.txt", sj("Label top\n太郎「あ」\nSelect case はい 「y」 break case いいえ 「n」 endselect\nGoto top"));
  ASSERT_EQ(scenario_->source().load("rusk_sce.txt"), status::kOk);
  ASSERT_EQ(scenario_->compile(), 1);
  Bytes image = scenario_->compiled_image();
  std::vector<std::string> texts = scenario_->compiler().texts();
  EXPECT_EQ(unscramble(read_file(root_ / "rusk_sce.dat")), image);
  EXPECT_EQ(read_file(root_ / "modebug.bin"), scenario_->compiled_line_map());

  Scenario fresh;
  fresh.set_host(&host_);
  ASSERT_EQ(fresh.load("rusk_sce", 0), 1);
  EXPECT_EQ(fresh.texts(), texts);
  EXPECT_EQ(fresh.label_names(), (std::vector<std::string>{"top", "_SYSLABEL_00000", "_SYSLABEL_00001"}));
  ASSERT_EQ(fresh.code().buffer_size(), image.size());
  EXPECT_EQ(Bytes(fresh.code().data(), fresh.code().data() + image.size()), image);
  EXPECT_EQ(fresh.debug_mode(), 0);
  // The code starts behind the 12-byte header; the reads advance, so the u32 comes from byte 13.
  fresh.code().seek(12);
  EXPECT_EQ(fresh.read_u8(), 0xE7);
  EXPECT_EQ(fresh.read_u32(), 0u);
}

TEST_F(Load, CompileAndPlayLaunchLoadsWhatItCompiled) {
  source(sj("「あ」 「い」"));
  ASSERT_EQ(load(3), 1);
  EXPECT_EQ(scenario_->texts(), (std::vector<std::string>{sj("「あ」"), sj("「い」")}));
}

TEST_F(Load, AnEmptyTextDoesNotHideTheTextsBehindIt) {
  source("CompileLevel 1 w0001001 " + sj("「b」") + " \"\"");
  // The pool order differs from the source order: the empty text, written last, comes second, with
  // a text behind it that must survive.
  ASSERT_EQ(load(3), 1);
  EXPECT_EQ(scenario_->texts(), (std::vector<std::string>{"w0001001", "", sj("「b」")}));
}

TEST_F(Load, CompileAndPlayLaunchWithoutSourceLoadsTheOldImage) {
  source(sj("「あ」"));
  ASSERT_EQ(load(2), 0);
  fs::remove(root_ / "rusk_sce.txt");
  Scenario s;
  s.set_host(&host_);
  EXPECT_EQ(s.load("rusk_sce", 3), 1);
  EXPECT_EQ(s.texts(), (std::vector<std::string>{sj("「あ」")}));
}

TEST_F(Load, FailedCompileEndsTheCompileAndPlayLaunch) {
  source("FlagAdd g900 1");
  EXPECT_EQ(load(3), 0);
}

TEST_F(Load, NormalLaunchDoesNotCompileAndDeletesTheLog) {
  source(sj("「あ」"));
  ASSERT_EQ(load(2), 0);
  // The source now differs from the image, so finding the old text after the load proves that
  // nothing was compiled.
  source(sj("「い」"));
  write_file(root_ / "compile.log", std::string("old"));
  Scenario s;
  s.set_host(&host_);
  EXPECT_EQ(s.load("rusk_sce", 0), 1);
  EXPECT_EQ(s.texts(), (std::vector<std::string>{sj("「あ」")}));
  EXPECT_FALSE(has_log());
}

TEST_F(Load, MissingImageAnswersZero) {
  EXPECT_EQ(load(0), 0);
  EXPECT_EQ(scenario_->load(nullptr, 0), 0);
}

TEST_F(Load, CorruptFilesAreRefused) {
  Bytes good = scramble(make_image({"a"}, {"t"}));
  std::vector<std::pair<const char*, Bytes>> files;
  files.push_back({"short", Bytes(good.begin(), good.begin() + 10)});
  files.push_back({"header_only", Bytes(good.begin(), good.begin() + 20)});
  Bytes tag = good;
  tag[0] ^= 0xFF;
  files.push_back({"foreign_tag", tag});
  files.push_back({"truncated", Bytes(good.begin(), good.end() - 4)});
  // These images are scrambled correctly, so unscrambling succeeds and the refusal has to come
  // from parsing the image.
  for (const auto& m : malformed_images()) files.push_back({m.name, scramble(m.image)});
  for (const auto& f : files) {
    write_file(root_ / "rusk_sce.dat", f.second);
    host_.boxes.clear();
    Scenario s;
    s.set_host(&host_);
    EXPECT_EQ(s.load("rusk_sce", 0), 0) << f.first;
    // A refused file must leave neither code nor texts behind, even if parsing had got as far as
    // some of them.
    EXPECT_EQ(s.code().buffer_size(), 0u) << f.first;
    EXPECT_TRUE(s.texts().empty()) << f.first;
  }
}

TEST_F(Load, DebugLaunchKeepsEveryLineRecordAndNumbersBlankLines) {
  source(sj("「あ」\n\n\n「い」\n"));
  ASSERT_EQ(load(2), 0);
  Bytes map;
  for (u32 i = 0; i < 60000; ++i) {
    le32(&map, 13 + i);
    le32(&map, i);
  }
  // This replaces the line map the compile wrote with 60000 records, far more than the source has
  // lines.
  write_file(root_ / "modebug.bin", map);
  for (int launch : {1, 5, 6}) {
    Scenario s;
    s.set_host(&host_);
    ASSERT_EQ(s.load("rusk_sce", launch), 1);
    EXPECT_EQ(s.debug_mode(), 1);
    ASSERT_EQ(s.line_records().size(), 60000u);
    EXPECT_EQ(s.line_records()[59999].line, 59999);
    // Blank lines keep their numbers, and the newline at the end of the source does not start a
    // fifth line.
    EXPECT_EQ(s.debug_lines(),
              (std::vector<std::string>{"1 " + sj("「あ」"), "2 ", "3 ", "4 " + sj("「い」")}));
  }
  EXPECT_TRUE(host_.boxes.empty());
}

TEST_F(Load, DebugSourceLinesStopAt50000WithOneBox) {
  source(sj("「あ」"));
  ASSERT_EQ(load(2), 0);
  // The box already comes at exactly 50000 lines, not just beyond them. The long source is only
  // listed, not compiled: the image is the one made above.
  for (int lines : {50000, 50001}) {
    std::string text;
    for (int i = 0; i < lines; ++i) text += "x\r\n";
    source(text);
    host_.boxes.clear();
    Scenario s;
    s.set_host(&host_);
    ASSERT_EQ(s.load("rusk_sce", 1), 1);
    EXPECT_EQ(s.debug_lines().size(), 50000u);
    // Lines are split at the newline alone, so the carriage return stays in the text.
    EXPECT_EQ(s.debug_lines().back(), "50000 x\r");
    ASSERT_EQ(host_.boxes.size(), 1u) << lines;
    EXPECT_EQ(host_.boxes[0].second, "SYSTEM");
  }
}

TEST_F(Load, ACompileThatMustEndTheProgramExitsWithCodeOne) {
  source(sj("「") + std::string(2000, 'a'));
  // The death test runs the load in a child process, so the exit does not end the test program;
  // the empty pattern accepts whatever is on stderr.
  EXPECT_EXIT(load(2), ::testing::ExitedWithCode(1), "");
}

}  // namespace
}  // namespace scetest
