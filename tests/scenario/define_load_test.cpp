// Loading the define data: the launch numbers, files that are missing or do not unscramble, the
// agreement of a compiling and a normal launch, every lookup, the animation starts, and compiled
// files that are malformed or hostile.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "define_fixture.h"

namespace deftest {
namespace {

namespace fs = std::filesystem;

// Concatenates n copies of unit. The byte counts in the malformed cases come from here: rep("c",
// 260) is 260 characters, and Image::text then adds the NUL as byte 261. A count of zero or less
// gives an empty string.
std::string rep(const std::string& unit, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += unit;
  return s;
}

// Distinct stand-ins for surfaces: the define data only passes them on.
RasterSurface* fake_surface(int i) {
  // The address of one static byte per index serves as the surface pointer, so equal indexes
  // compare equal and different ones differ. Index 0 is still a non-null pointer. The index must
  // stay below 64, and the pointer may be compared but never dereferenced.
  static char cells[64];
  return reinterpret_cast<RasterSurface*>(&cells[i]);
}

// Adds Run to the folder fixture so that a test can compare two independent sets of tables while
// both use the same files in the current folder.
class DefineLoad : public DefineFolder {
 protected:
  // A second define data object on its own scenario, as a separate run of the program would have.
  struct Run {
    // define takes the addresses of scenario and overlay, so it is declared last: it is built
    // after them and destroyed before them. The host is not attached here; tests that call load()
    // do that themselves with set_host().
    Run() : define(std::make_unique<DefineData>(&scenario, &overlay)) {}
    scetest::RecordingHost host;
    Scenario scenario;
    RecordingOverlay overlay;
    std::unique_ptr<DefineData> define;
  };
};

// ---------------------------------------------------------------------------------------------
// Launch numbers and files

struct LaunchCase {
  // One row of the launch table: which files exist beforehand, which launch number is passed, and
  // what load() returns and leaves behind. When result is 0 the tables are not inspected, so cg0
  // has no effect in such a row.
  const char* label;
  const char* base;
  int launch;
  bool text;
  bool old_file;
  int result;
  const char* cg0;        // the first CG name afterwards ("" for empty tables)
  bool file_from_text;    // "rusk_define.dat" holds the compiled text afterwards
};

// The text and the old file name CG 0 differently ("new" and "old"), so the name found afterwards
// tells which source load() used, and the file's content tells whether a compile replaced it.
TEST_F(DefineLoad, EachLaunchCompilesOrLoadsAsItShould) {
  const std::vector<LaunchCase> cases = {
      {"normal launch reads the file only", "rusk_define", 1, true, true, 1, "old", false},
      {"launch 0", "rusk_define", 0, true, true, 1, "old", false},
      {"debug launch 5", "rusk_define", 5, true, true, 1, "old", false},
      {"debug launch 6", "rusk_define", 6, true, true, 1, "old", false},
      {"launch 2 compiles and goes on", "rusk_define", 2, true, true, 1, "new", true},
      {"launch 3 compiles and goes on", "rusk_define", 3, true, true, 1, "new", true},
      {"launch 4 compiles and ends", "rusk_define", 4, true, true, 0, "", true},
      {"launch 4 without a text reads the file", "rusk_define", 4, false, true, 1, "old", false},
      {"launch 3 without a text reads the file", "rusk_define", 3, false, true, 1, "old", false},
      {"a missing file is no define data", "rusk_define", 1, true, false, 1, "", false},
      {"neither text nor file", "rusk_define", 3, false, false, 1, "", false},
      {"no base name", nullptr, 3, true, true, 0, "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Both files are removed first, because a compiling row leaves its "rusk_define.dat" behind
    // and the next row would otherwise read it.
    fs::remove(root_ / "rusk_define.txt");
    fs::remove(root_ / "rusk_define.dat");
    // Record type 2 is a CG name: the type word, the index, then the text with its NUL. "FCGNS
    // new" in the text source compiles to the same layout, which is why both outcomes below can be
    // compared byte for byte.
    if (c.old_file) write_image(Image().u32(2).u32(0).text("old").b);
    if (c.text) write_text("FCGNS new");
    Run r;
    r.scenario.set_host(&r.host);
    EXPECT_EQ(r.define->load(c.base, c.launch), c.result);
    // A result of 0 means that the launch ends here (launch 4 after its compile, or no base name),
    // so there are no loaded tables to check.
    if (c.result) {
      EXPECT_STREQ(r.define->cg_name(0).c_str(), c.cg0);
      EXPECT_EQ(r.define->cg_name_count(), *c.cg0 ? 1 : 0);
    }
    // Three outcomes are told apart: the file was replaced by the compile, the old file was left
    // as it was, or no file exists. The last one also shows that a compiling launch without a text
    // does not create an empty "rusk_define.dat".
    if (c.file_from_text)
      EXPECT_EQ(written_image(), Image().u32(2).u32(0).text("new").b);
    else if (c.old_file)
      EXPECT_EQ(written_image(), Image().u32(2).u32(0).text("old").b);
    else
      EXPECT_FALSE(fs::exists(root_ / "rusk_define.dat"));
  }
}

// None of these files stops the program: load() still returns 1 and the tables equal those of an
// object that never loaded anything.
TEST_F(DefineLoad, FilesThatDoNotUnscrambleAreNoDefineData) {
  struct BadFile {
    const char* label;
    Bytes bytes;
  };
  // Differs from the header_only tag in its last byte alone (0x8d against 0x8c) and is long enough
  // at 40 bytes, so it is the tag that gets it rejected and not the length.
  Bytes foreign = {0x17, 0x5a, 0x3b, 0x8d};
  foreign.resize(40, 0x11);
  // The accepted tag in a file of exactly 20 bytes, with no content after the header. The
  // nineteen-byte case above is one byte short of this.
  Bytes header_only = {0x17, 0x5a, 0x3b, 0x8c};
  header_only.resize(20, 0x11);
  const std::vector<BadFile> cases = {
      {"empty file", {}},
      {"ten bytes", Bytes(10, 0)},
      {"nineteen bytes", Bytes(19, 0x17)},
      {"foreign tag", foreign},
      {"header only (an empty image)", header_only},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    scetest::write_file(root_ / "rusk_define.dat", c.bytes);
    Run r;
    r.scenario.set_host(&r.host);
    EXPECT_EQ(r.define->load("rusk_define", 1), 1);
    Run empty;
    // The fingerprint covers the counts, names, records and current groups together, so one
    // comparison shows that nothing was partly filled in.
    EXPECT_EQ(fingerprint(*r.define), fingerprint(*empty.define));
  }
}

TEST_F(DefineLoad, ACompiledTextWhoseFileCannotBeReadLeavesEmptyTables) {
  // The compile writes into the current folder; the data is read from the base folder, which
  // holds no compiled file here.
  fs::create_directory(root_ / "data");
  // The text fills several tables (a CG name, an eye-blink record, a lip group and its part), so
  // if load() kept anything from compiling in memory, the comparison with an empty run would show
  // it.
  scetest::write_file(root_ / "data" / "rusk_define.txt",
                      std::string("FCGNS a SMPC e 1 2 3 4 5 6 SKG 0 G SKA k 0 0 0 0 0 0"));
  host_.set_base_folder("data\\");
  // Launch 3 compiles and then reads the result back from "data\", where there is none. The return
  // value stays 1, as for any launch without a compiled file.
  EXPECT_EQ(define_->load("rusk_define", 3), 1);
  EXPECT_TRUE(fs::exists(root_ / "rusk_define.dat"));
  Run empty;
  EXPECT_EQ(fingerprint(*define_), fingerprint(*empty.define));
  EXPECT_EQ(define_->find_mepachi("e"), nullptr);
  // The system parts serve the scenario compiler of the same launch and stay.
  EXPECT_EQ(define_->system_part_count(), 2);
}

// ---------------------------------------------------------------------------------------------
// Compile, then read

const char kFullText[] =
    "SKA early 1 1 1 1 1 1\n"       // before any group: group 0
    "SFA 2 2 2 2 2 2 2 2 2 2\n"     // before any group: group 0, named like it (empty)
    "FCGNS Ayu01 FCGNS Mio01\n"
    "SMPC eye_a 1 2 3 4 5 6 SMTIME 3000 150 40 DCL\n"
    "SKG 5 Bob SKA bob_a 0 0 0 0 0 0 SKA bob_b 0 0 0 0 0 0\n"
    "SFG 3 Town SFA 1 0 0 0 0 0 0 0 0 0 SFA 2 0 0 0 0 0 0 0 0 0 SFAA 3 0 0 0 0 0 0 0 0 0 7 8\n"
    "SetLanguage 2\n"
    "FlowXYSet 0 10 20 0 FlowXYSet 1 11 21 1 FlowXYSet 2 12 22 2 FlowXYSet 3 13 23 9\n"
    "FlowTextSet 2 one two three\n"
    "Alias hero g12\n"
    "MemoryText 4 first second MemoryText 0 a b\n"
    "SystemMessage 7 \"save@gthis?\"\n"
    "SystemPartsFile frame\n";

// The order matters: the first load writes "rusk_define.dat", and the second run, a launch 1 that
// does not compile, reads that same file. Equal fingerprints then show that a compiling launch
// takes its tables from the file just as a normal one does.
TEST_F(DefineLoad, ACompilingLaunchAndANormalLaunchGiveTheSameTables) {
  write_text(kFullText);
  ASSERT_EQ(define_->load("rusk_define", 3), 1);
  Run normal;
  normal.scenario.set_host(&normal.host);
  ASSERT_EQ(normal.define->load("rusk_define", 1), 1);
  EXPECT_EQ(fingerprint(*define_), fingerprint(*normal.define));
  // The compiler must not write a record that the reader refuses; a limit that differed between
  // the two sides would show up here.
  EXPECT_EQ(define_->refused_records(), 0);

  // The records before the first group belong to group 0 in both.
  for (const DefineData* d : {define_.get(), normal.define.get()}) {
    // "SKA early" stands before any SKG, yet it must be counted as a member of group 0 and not be
    // dropped for want of a current group.
    EXPECT_EQ(d->kuti_member_count(0), 1);
    EXPECT_STREQ(d->kuti_member(0, 0), "early");
    EXPECT_EQ(d->kuti_member_count(5), 2);
    EXPECT_EQ(d->full_member_count(0), 1);
    EXPECT_EQ(d->full_member_count(3), 3);
  }
  // Aliases: the compiling launch adds the define's aliases when compiling and again when
  // reading; the first definition wins either way.
  EXPECT_EQ(scenario_->aliases().count(), 2);
  EXPECT_EQ(normal.scenario.aliases().count(), 1);
  // The text defines "hero" in lower case, so this lookup also shows that alias names are matched
  // without regard to case.
  EXPECT_STREQ(normal.scenario.resolve_alias("HERO"), "g12");
}

// Follows each statement of kFullText into its table, then asks just past the end of several
// tables, where the accessors must give an empty entry instead of reading beyond the array.
TEST_F(DefineLoad, EveryTableHoldsWhatTheTextSaid) {
  write_text(kFullText);
  ASSERT_EQ(define_->load("rusk_define", 3), 1);
  const DefineData& d = *define_;
  EXPECT_EQ(d.cg_name_count(), 2);
  EXPECT_STREQ(d.cg_name(1).c_str(), "Mio01");
  EXPECT_EQ(d.mepachi_count(), 1);
  EXPECT_EQ(d.mepachi_time()[0], 3000);
  EXPECT_EQ(d.mepachi_time()[1], 150);
  EXPECT_EQ(d.mepachi_time()[2], 40);
  EXPECT_EQ(d.debug_cg_list(), 1);
  // Counts run over all groups: "early", "bob_a" and "bob_b" make three. Index 1 is therefore
  // "bob_a", the first part of group 5, and it carries that group's name.
  EXPECT_EQ(d.kuti_count(), 3);
  EXPECT_STREQ(d.kuti(1).group_name, "Bob");
  EXPECT_STREQ(d.kuti_group_name(5), "Bob");
  // One record before any SFG plus three in "Town". Index 3 is the SFAA record, whose two extra
  // numbers 7 and 8 go to params[4] and params[5], although they come last in the text.
  EXPECT_EQ(d.full_count(), 4);
  EXPECT_STREQ(d.full_group_name(3), "Town");
  EXPECT_EQ(d.full(3).params[4], 7);
  EXPECT_EQ(d.full(3).params[5], 8);
  EXPECT_EQ(d.language(), 2);
  // The fourth number of FlowXYSet is translated and not stored as it is: 0, 1 and 2 become 5, 6
  // and 7, and the unknown value 9 becomes 0.
  const int kinds[] = {5, 6, 7, 0};
  for (int n = 0; n < 4; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(d.flow_point(n).a, 10 + n);
    EXPECT_EQ(d.flow_point(n).b, 20 + n);
    EXPECT_EQ(d.flow_point(n).kind, kinds[n]);
    EXPECT_EQ(d.flow_point(n).set, 1);
  }
  // The set flag is what tells an unused point from one defined with zeros; points 0 to 3 were set
  // above and 4 was not.
  EXPECT_EQ(d.flow_point(4).set, 0);
  EXPECT_STREQ(d.flow_text(2).t1, "one");
  EXPECT_STREQ(d.flow_text(2).t2, "two");
  EXPECT_STREQ(d.flow_text(2).t3, "three");
  // This counts the texts that were read and is not the highest number plus one: numbers 4 and 0
  // give 2, not 5.
  EXPECT_EQ(d.memory_text_count(), 2);
  EXPECT_STREQ(d.memory_text(0, 4), "first");
  EXPECT_STREQ(d.memory_text(1, 4), "second");
  EXPECT_STREQ(d.system_message(7), "save\r\nthis?");
  EXPECT_EQ(d.is_system_part("FRAME"), 1);
  // Outside the tables: empty answers.
  EXPECT_STREQ(d.cg_name(600).c_str(), "");
  EXPECT_STREQ(d.cg_name(-1).c_str(), "");
  EXPECT_STREQ(d.system_message(10), "");
  EXPECT_STREQ(d.memory_text(2, 0), "");
  EXPECT_EQ(d.flow_point(500).set, 0);
  EXPECT_STREQ(d.kuti_group_name(20), "");
  // "Town" has three members, 0 to 2, so member 3 is the first one past the end of a group that
  // does exist.
  EXPECT_STREQ(d.full_member(3, 3), "");
}

// ---------------------------------------------------------------------------------------------
// Reading records

TEST_F(DefineLoad, LineBreakMarksBecomeCrLfOnlyAsSingleByteCharacters) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"a@gb", "a\r\nb"},
      {"@g@g", "\r\n\r\n"},
      {"\x81\x40g", "\x81\x40g"},              // 　g: the trail byte 0x40 is no '@'
      {"\x83\x40gx@g", "\x83\x40gx\r\n"},       // ァg then a real mark
      {"\x81\x40@g", "\x81\x40\r\n"},
      {"@G@", "@G@"},
      {"x@", "x@"},
      {"\x81", "\x81"},                        // a lone lead byte at the end
  };
  // Each case becomes the system message with its own position as number. Messages are numbered 0
  // to 9 and number 10 is refused, so at most ten cases fit in this list.
  Image im;
  for (size_t i = 0; i < cases.size(); ++i) im.u32(16).u32(static_cast<u32>(i)).text(cases[i].first);
  parse(im);
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    // In CP932 a lead byte takes the next byte with it. For 81 40 67 the reader must step over 81
    // 40 as one character and then see a plain "g"; a bytewise search for "@g" would cut the
    // character in half and insert a line break.
    EXPECT_EQ(std::string(define_->system_message(static_cast<int>(i))), cases[i].second);
  }
}

// Traced: 1 and 17 are skipped, 10 takes 7 as the language, then 15, 0xFFFFFFFF and 0 are skipped,
// and 2 reads CG 0 as "a". Skipping more than one word for 17 would swallow the 10 and lose the
// language.
TEST_F(DefineLoad, UnknownTypesAreSkippedAsOneWord) {
  parse(Image()
            .u32(1)
            .u32(17)
            .u32(10)
            .u32(7)
            .u32(15)
            .u32(0xFFFFFFFFu)
            .u32(0)
            .u32(2)
            .u32(0)
            .text("a"));
  EXPECT_EQ(define_->language(), 7);
  EXPECT_STREQ(define_->cg_name(0).c_str(), "a");
  // An unknown type is passed over without being counted; refused_records() counts known types
  // whose content is not accepted.
  EXPECT_EQ(define_->refused_records(), 0);
}

// The second record for point 3 must be consumed in full even though it is dropped, or the record
// for point 4 after it would be read from the wrong position.
TEST_F(DefineLoad, ADuplicateFlowPointIsReportedAndKeepsTheFirst) {
  parse(Image()
            .u32(11).u32(3).u32(10).u32(20).u32(0)
            .u32(11).u32(3).u32(99).u32(99).u32(1)
            .u32(11).u32(4).u32(1).u32(1).u32(2));
  // An ASSERT, because the next lines index boxes[0]. Exactly one box also means that the new
  // point 4 raised no message.
  ASSERT_EQ(host_.boxes.size(), 1u);
  EXPECT_EQ(host_.boxes[0].first, sj("フローシステムのフラグ設定が重複しています(FlagNo:3)"));
  EXPECT_EQ(host_.boxes[0].second, "SYSTEM");
  EXPECT_EQ(define_->flow_point(3).a, 10);
  EXPECT_EQ(define_->flow_point(3).kind, 5);
  EXPECT_EQ(define_->flow_point(4).kind, 7);
}

// An SFA line has no name of its own: the record takes the name of the open group and the next
// number within it, here 0, 1 and 2. That pair is what find_full_anime() searches by.
TEST_F(DefineLoad, FullAnimationsAreNumberedWithinTheirGroup) {
  write_text("SFG 3 Town SFA 10 0 0 0 0 0 0 0 0 0 SFA 20 0 0 0 0 0 0 0 0 0 "
             "SFA 30 0 0 0 0 0 0 0 0 0");
  ASSERT_EQ(define_->load("rusk_define", 3), 1);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_STREQ(define_->full(i).name, "Town");
    EXPECT_EQ(define_->full(i).group_index, i);
  }
  const AnimePartRecord* third = define_->find_full_anime(2, "Town");
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(third->params[0], 30);
}

// ---------------------------------------------------------------------------------------------
// Lookups

TEST_F(DefineLoad, LookupsFindTheFirstMatchWithoutRegardToCase) {
  // The entries are built as pairs that differ only in case or in group, and params[0] marks each
  // one, so a wrong match shows up as a wrong number.
  Image im;
  im.u32(3).rec("Eye_A", "", {1}).u32(3).rec("eye_a", "", {2});
  im.u32(7).u32(0).text("Ayu").u32(6).rec("m", "Ayu", {1});
  im.u32(7).u32(1).text("Mio").u32(6).rec("m", "Mio", {2});
  im.u32(8).u32(3).text("Town");
  // All three records are written with group_index 0, so finding 30 under number 2 below shows
  // that the number follows the order in the group and not the field in the file.
  for (int i = 1; i <= 3; ++i) im.u32(9).rec("Town", "", {10 * i});
  // A second group whose name differs only in case. Its record must not continue the numbering of
  // "Town": number 3 is expected to find nothing, where a count running across both groups would
  // return 40.
  im.u32(8).u32(4).text("town").u32(9).rec("town", "", {40});
  // 599 is the last valid index. Index 7 repeats the name of index 0 in another case, and the
  // search must return 0, the lower one.
  im.u32(2).u32(0).text("Ayu01").u32(2).u32(599).text("last").u32(2).u32(7).text("ayu01");
  parse(im);
  const DefineData& d = *define_;

  ASSERT_NE(d.find_mepachi("EYE_A"), nullptr);
  EXPECT_EQ(d.find_mepachi("EYE_A")->params[0], 1);
  ASSERT_NE(d.find_kuti("M"), nullptr);
  EXPECT_EQ(d.find_kuti("M")->params[0], 1);
  ASSERT_NE(d.find_kuti_in_group("m", "MIO"), nullptr);
  // Both groups own a part "m". Without a group the first one wins, with params[0] of 1; naming
  // the group is the way to reach the second.
  EXPECT_EQ(d.find_kuti_in_group("m", "MIO")->params[0], 2);
  ASSERT_NE(d.find_full_anime(2, "TOWN"), nullptr);
  EXPECT_EQ(d.find_full_anime(2, "TOWN")->params[0], 30);
  ASSERT_NE(d.find_full_anime(0, "Town"), nullptr);
  EXPECT_EQ(d.find_full_anime(0, "Town")->params[0], 10);
  EXPECT_EQ(d.find_cg_index("AYU01"), 0);
  EXPECT_EQ(d.find_cg_index("LAST"), 599);
  EXPECT_EQ(d.is_system_part("."), 1);
  EXPECT_EQ(d.is_system_part(".."), 1);

  // Nothing found.
  EXPECT_EQ(d.find_mepachi("eye_b"), nullptr);
  EXPECT_EQ(d.find_kuti("n"), nullptr);
  EXPECT_EQ(d.find_kuti_in_group("m", "Nobody"), nullptr);
  EXPECT_EQ(d.find_kuti_in_group("m", nullptr), nullptr);
  EXPECT_EQ(d.find_full_anime(3, "Town"), nullptr);
  EXPECT_EQ(d.find_full_anime(-1, "Town"), nullptr);
  EXPECT_EQ(d.find_cg_index("Ayu02"), -1);
  EXPECT_EQ(d.is_system_part("frame"), 0);
  // Empty and null names match no unused entry.
  for (const char* none : {static_cast<const char*>(nullptr), ""}) {
    EXPECT_EQ(d.find_mepachi(none), nullptr);
    EXPECT_EQ(d.find_kuti(none), nullptr);
    EXPECT_EQ(d.find_kuti_in_group(none, ""), nullptr);
    EXPECT_EQ(d.find_full_anime(0, none), nullptr);
    EXPECT_EQ(d.find_cg_index(none), -1);
  }
  EXPECT_EQ(d.is_system_part(nullptr), 0);
}

// The two start calls must still stop running animations when there is nothing to start, so
// exactly one stop call each is expected and no start.
TEST_F(DefineLoad, WithoutDefineDataEveryLookupFindsNothing) {
  ASSERT_EQ(define_->load("rusk_define", 1), 1);  // no file at all
  EXPECT_EQ(define_->find_mepachi("a"), nullptr);
  EXPECT_EQ(define_->find_kuti("a"), nullptr);
  EXPECT_EQ(define_->find_kuti_in_group("a", ""), nullptr);
  EXPECT_EQ(define_->find_full_anime(0, "a"), nullptr);
  EXPECT_EQ(define_->find_cg_index("a"), -1);
  EXPECT_EQ(define_->cg_name_count(), 0);
  EXPECT_EQ(define_->memory_text_count(), 0);
  define_->start_kuti_for_speaker("a");
  define_->start_full_group("a", fake_surface(0));
  EXPECT_EQ(overlay_.calls, (std::vector<OverlayCall>{{"stop_mouth", 0, "", nullptr, 0, ""},
                                                       {"stop_full", 0, "", nullptr, 0, ""}}));
  // With neither a scenario nor an overlay the start calls and load() have to pass over the
  // missing objects; reaching the end of the test is the check for the two start calls.
  auto unwired = std::make_unique<DefineData>(nullptr, nullptr);
  unwired->start_kuti_for_speaker("a");
  unwired->start_full_group("a", nullptr);
  EXPECT_EQ(unwired->load("rusk_define", 1), 1);
}

// ---------------------------------------------------------------------------------------------
// Animation starts

TEST_F(DefineLoad, AFullGroupOfThreeRecordsGivesNineStartsAndEachRecordOnce) {
  Image im;
  im.u32(8).u32(3).text("Town");
  for (int i = 1; i <= 3; ++i) im.u32(9).rec("Town", "", {i});
  // A further group with a record of its own, so that a start that ran on past "Town" would be
  // noticed.
  im.u32(8).u32(4).text("Other").u32(9).rec("Other", "");
  parse(im);
  define_->start_full_group("TOWN", fake_surface(1));
  // One stop followed by nine starts, in slots 0 to 8. The stop must come first, or it would end
  // the animations just started.
  ASSERT_EQ(overlay_.calls.size(), 10u);
  EXPECT_EQ(overlay_.calls[0].what, "stop_full");
  std::vector<int> found;
  for (int i = 1; i < 10; ++i) {
    SCOPED_TRACE(i);
    const OverlayCall& c = overlay_.calls[i];
    // The name passed on is the one in the table, "Town", and not the caller's "TOWN".
    EXPECT_EQ(c, (OverlayCall{"full", i - 1, "Town", fake_surface(1), 0, ""}));
    // The overlay looks the record up by its slot.
    if (const AnimePartRecord* r = define_->find_full_anime(c.slot, c.name.c_str()))
      found.push_back(r->params[0]);
  }
  // Slots 0, 1 and 2 find records 1, 2 and 3, and slots 3 to 8 find none. So the six surplus
  // starts do not play a record twice.
  EXPECT_EQ(found, (std::vector<int>{1, 2, 3}));

  for (const char* none : {"Nowhere", "", static_cast<const char*>(nullptr)}) {
    overlay_.calls.clear();
    define_->start_full_group(none, fake_surface(1));
    EXPECT_EQ(overlay_.calls, (std::vector<OverlayCall>{{"stop_full", 0, "", nullptr, 0, ""}}));
  }
}

// Shows which on-screen images a speaker animates: every group whose name matches contributes its
// parts, and a part counts when a character slot or the background shows the image of that name.
TEST_F(DefineLoad, TheSpeakersLipFlapStartsOnItsSlotsAndBackground) {
  Image im;
  // "ayu_a" is listed twice on purpose. A character slot must start it once, while the background
  // starts it once per listing.
  im.u32(7).u32(0).text("Ayu").u32(6).rec("ayu_a", "Ayu").u32(6).rec("ayu_b", "Ayu").u32(6).rec(
      "ayu_a", "Ayu");
  im.u32(7).u32(1).text("Mio").u32(6).rec("mio_a", "Mio");
  im.u32(7).u32(2).text("AYU").u32(6).rec("ayu_c", "AYU");
  parse(im);
  Scenario& sc = *scenario_;
  // Fills a character slot as if an image were shown there. The surface is number 10 + s, so the
  // expected calls can be traced back to their slot: slot 3 gives surface 13.
  auto place = [&sc](int s, const char* name, int x) {
    std::strcpy(sc.character_slots[s].image_name, name);
    sc.character_slots[s].left_x = x;
    sc.character_images[s] = fake_surface(10 + s);
  };
  place(3, "AYU_B", 120);
  // Belongs to another speaker and must not start, just like the image in slot 9, which no group
  // lists.
  place(5, "mio_a", 200);
  place(7, "ayu_a", 300);
  place(8, "ayu_c", 400);
  place(9, "other", 500);
  std::strcpy(sc.background_name, "ayu_a");
  sc.background_surface = fake_surface(40);

  define_->start_kuti_for_speaker("ayu");
  // Within a group the character slots come before the background. The background starts are
  // numbered by match: "ayu_a" stands at places 0 and 2 of the group but gets 0 and 1. The part
  // name is taken from the table ("ayu_b", not "AYU_B"), while the group is the speaker as the
  // caller wrote it.
  const std::vector<OverlayCall> want = {
      {"stop_mouth", 0, "", nullptr, 0, ""},
      {"mouth", 3, "ayu_b", fake_surface(13), 120, ""},
      {"mouth", 7, "ayu_a", fake_surface(17), 300, ""},  // once, though listed twice
      {"group_mouth", 0, "ayu_a", fake_surface(40), 0, "ayu"},
      {"group_mouth", 1, "ayu_a", fake_surface(40), 0, "ayu"},
      {"mouth", 8, "ayu_c", fake_surface(18), 400, ""},  // the second group of that name
  };
  EXPECT_EQ(overlay_.calls, want);

  // An empty, null or unknown speaker still silences the previous one, which is why the stop call
  // is expected even here.
  for (const char* none : {"", static_cast<const char*>(nullptr), "Nobody"}) {
    overlay_.calls.clear();
    define_->start_kuti_for_speaker(none);
    EXPECT_EQ(overlay_.calls, (std::vector<OverlayCall>{{"stop_mouth", 0, "", nullptr, 0, ""}}));
  }
}

TEST_F(DefineLoad, AnEmptySpeakerNeverMatchesTheUnnamedGroup) {
  // Parts listed before any group belong to group 0, whose name is empty.
  write_text("SKA mouth 0 0 0 0 0 0");
  ASSERT_EQ(define_->load("rusk_define", 3), 1);
  // Puts the part's image on screen, so that only the check for an empty speaker keeps it from
  // starting; without this line the test would pass for the wrong reason.
  std::strcpy(scenario_->character_slots[0].image_name, "mouth");
  define_->start_kuti_for_speaker("");
  EXPECT_EQ(overlay_.calls.size(), 1u);
}

// ---------------------------------------------------------------------------------------------
// Malformed and hostile files

// Good records around a bad one; the bad one is refused whole and the rest reads as if it were
// not there.
Image good_before() {
  Image im;
  im.u32(2).u32(0).text("a");
  im.u32(7).u32(1).text("Lips").u32(6).rec("m1", "Lips");
  im.u32(8).u32(2).text("Pic").u32(9).rec("Pic", "");
  return im;
}
// Opens its own groups before adding parts. A refused group leaves no group current, and since the
// fingerprint includes the current groups, the runs with and without the bad record become equal
// only after both are set again.
Image good_after() {
  Image im;
  im.u32(7).u32(3).text("Other").u32(6).rec("o1", "Other");
  im.u32(8).u32(4).text("Pic2").u32(9).rec("Pic2", "");
  im.u32(2).u32(1).text("b").u32(10).u32(5);
  im.u32(14).u32(0).text("t1").text("t2");
  return im;
}

// refused is 2 where a group is refused along with the part that follows it. With cut_off set
// nothing may be appended, because the reader would take the following bytes as the rest of the
// bad record.
struct MalformedCase {
  const char* label;
  Image bad;
  int refused;
  bool cut_off;  // the data ends inside the bad record
};

TEST_F(DefineLoad, RefusedRecordsChangeNothingElse) {
  // An alias record is 50 bytes without a length: 40 for the name and 10 for the value. The bytes
  // are given raw so that a field can be filled to its last byte, for instance 40 times "n" with
  // no room left for a NUL.
  auto alias_bytes = [](const std::string& f) { return Image().u32(13).raw(f); };
  const std::vector<MalformedCase> cases = {
      {"CG index 10,000", Image().u32(2).u32(10000).text("far"), 1, false},
      {"CG index 600", Image().u32(2).u32(600).text("x"), 1, false},
      {"CG name of 260 bytes", Image().u32(2).u32(5).text(rep("c", 260)), 1, false},
      {"eye-blink name of 300 bytes", Image().u32(3).rec(rep("n", 300), ""), 1, false},
      {"eye-blink group field without its NUL", Image().u32(3).rec("e", rep("g", 200)), 1, false},
      {"lip group 25 and its part", Image().u32(7).u32(25).text("G").u32(6).rec("lost", "G"), 2,
       false},
      {"lip group name of 120 bytes", Image().u32(7).u32(0).text(rep("g", 120)).u32(6).rec("l", ""),
       2, false},
      {"lip part name without its NUL", Image().u32(6).rec(rep("n", 260), ""), 1, false},
      {"full group 500 and its part", Image().u32(8).u32(500).text("P").u32(9).rec("P", ""), 2,
       false},
      {"full group 0xFFFFFFFF", Image().u32(8).u32(0xFFFFFFFFu).text("P").u32(9).rec("P", ""), 2,
       false},
      {"full group name of 260 bytes", Image().u32(8).u32(9).text(rep("p", 260)), 1, false},
      {"flow point 10,000", Image().u32(11).u32(10000).u32(1).u32(2).u32(3), 1, false},
      {"flow text 500", Image().u32(12).u32(500).text("a").text("b").text("c"), 1, false},
      {"flow text 1 of 80 bytes", Image().u32(12).u32(1).text(rep("a", 80)).text("b").text("c"), 1,
       false},
      {"flow text 3 of 81 bytes", Image().u32(12).u32(1).text("a").text("b").text(rep("c", 81)), 1,
       false},
      {"memory text 100", Image().u32(14).u32(100).text("a").text("b"), 1, false},
      {"memory text of 400 bytes", Image().u32(14).u32(1).text("a").text(rep("m", 400)), 1, false},
      {"system message 10", Image().u32(16).u32(10).text("a"), 1, false},
      {"system message of 270 bytes", Image().u32(16).u32(0).text(rep("s", 270)), 1, false},
      {"alias name without its NUL", alias_bytes(rep("n", 40) + "g1" + std::string(8, '\0')), 1,
       false},
      {"alias value without its NUL", alias_bytes("n" + std::string(39, '\0') + rep("1", 10)), 1,
       false},
      {"a type word cut off", Image().raw("\x02"), 1, true},
      {"a CG record with no index", Image().u32(2).raw("\x01\x00"), 1, true},
      {"a CG name without its end", Image().u32(2).u32(3).raw("abc"), 1, true},
      {"a part record cut off", Image().u32(3).fill(100, 'x'), 1, true},
      {"a part record one byte short", Image().u32(9).fill(511, 0), 1, true},
      {"timing with two words", Image().u32(4).u32(1).u32(2), 1, true},
      {"an alias of 30 bytes", Image().u32(13).fill(30, 0), 1, true},
      {"flow texts, the third missing", Image().u32(12).u32(1).text("a").text("b"), 1, true},
      {"a memory text number only", Image().u32(14).u32(1), 1, true},
      {"a system message without its end", Image().u32(16).u32(1).raw("abc"), 1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // The same good records are read twice, once with the bad record between them and once
    // without. Equal tables afterwards mean that the reader refused it whole and found the start
    // of the next record.
    Image with = good_before();
    with.add(c.bad);
    if (!c.cut_off) with.add(good_after());
    Image without = good_before();
    if (!c.cut_off) without.add(good_after());

    Run clean;
    clean.define->parse_bytes(without.b.data(), static_cast<u32>(without.b.size()));
    // The good records must be accepted on their own, otherwise the refusal count of the other run
    // would include theirs.
    ASSERT_EQ(clean.define->refused_records(), 0);
    Run hostile;
    hostile.define->parse_bytes(with.b.data(), static_cast<u32>(with.b.size()));
    EXPECT_EQ(hostile.define->refused_records(), c.refused);
    EXPECT_EQ(fingerprint(*hostile.define), fingerprint(*clean.define));
    // Aliases go to the scenario and are not part of the fingerprint, so a refused alias that was
    // added all the same would be missed without this check.
    EXPECT_EQ(hostile.scenario.aliases().count(), 0);
  }
}

// Takes the bad records through the whole path of a scrambled file and load(), where the table of
// cases above calls parse_bytes() directly.
TEST_F(DefineLoad, AHostileFileWritesNothingOutsideItsTables) {
  write_image(Image()
                  .u32(2).u32(10000).text("far")
                  .u32(7).u32(25).text("Group")
                  .u32(6).rec("part", "Group")
                  .u32(3).rec(rep("N", 300), "")
                  .b);
  ASSERT_EQ(define_->load("rusk_define", 1), 1);
  // CG 10000, group 25, the part belonging to that group, and the 300-byte name.
  EXPECT_EQ(define_->refused_records(), 4);
  // The refused group leaves no group current; everything else is as after construction.
  EXPECT_EQ(define_->current_kuti_group(), -1);
  // A refused group sets the current lip group to -1, and the fingerprint includes that value. The
  // reference therefore reads one refused group as well, so that the two can be equal; its name
  // "x" does not matter.
  Run reference;
  const Image only_bad_group = Image().u32(7).u32(25).text("x");
  reference.define->parse_bytes(only_bad_group.b.data(), static_cast<u32>(only_bad_group.b.size()));
  EXPECT_EQ(fingerprint(*define_), fingerprint(*reference.define));
  EXPECT_EQ(define_->cg_name_count(), 0);
  EXPECT_EQ(define_->mepachi_count(), 0);
  EXPECT_EQ(define_->kuti_count(), 0);
}

// Every loop writes more records than its table holds. Eye-blink and lip parts are appended, so
// the one too many is refused; CG names and memory texts go to a given number, so extra ones
// overwrite and only their count is capped.
TEST_F(DefineLoad, CountsStopAtTheirTables) {
  Image im;
  for (int i = 0; i < 301; ++i) im.u32(3).rec("e" + std::to_string(i), "");
  im.u32(7).u32(0).text("G");
  for (int i = 0; i < 51; ++i) im.u32(6).rec("k" + std::to_string(i), "G");
  for (int i = 0; i < 700; ++i) im.u32(2).u32(static_cast<u32>(i % 3)).text("c");
  for (int i = 0; i < 150; ++i) im.u32(14).u32(static_cast<u32>(i % 100)).text("a").text("b");
  parse(im);
  EXPECT_EQ(define_->mepachi_count(), 300);
  // Names run from "e0", so "e299" in the last place shows that the first 300 were kept and the
  // late one did not replace an entry.
  EXPECT_STREQ(define_->mepachi(299).name, "e299");
  EXPECT_EQ(define_->find_mepachi("e300"), nullptr);
  EXPECT_EQ(define_->kuti_count(), 50);
  EXPECT_EQ(define_->kuti_member_count(0), 50);
  EXPECT_EQ(define_->find_kuti("k50"), nullptr);
  // Repeated numbers count as often as they are read, but never past the table.
  EXPECT_EQ(define_->cg_name_count(), 600);
  EXPECT_EQ(define_->memory_text_count(), 100);
  // The 301st eye-blink record and the 51st lip part. The 100 surplus CG names and 50 surplus
  // memory texts had valid numbers and are not refusals.
  EXPECT_EQ(define_->refused_records(), 2);
}

// The seed files of the define-file fuzz target, with the refusals each one must give.
TEST_F(DefineLoad, FuzzSeedTableReadsAsDescribed) {
  std::ifstream in(std::string(TEST_FIXTURE_DIR) + "/define_file/records.hex");
  ASSERT_TRUE(in.good());
  std::string line;
  int rows = 0;
  while (std::getline(in, line)) {
    // Blank lines and lines starting with "#" are notes. Every other line holds a name, the
    // expected number of refusals, and hex bytes that may be split by spaces anywhere, since the
    // pieces are joined before decoding.
    if (line.empty() || line[0] == '#') continue;
    std::istringstream ls(line);
    std::string name, hex, part;
    int refused = -1;
    ls >> name >> refused;
    while (ls >> part) hex += part;
    SCOPED_TRACE(name);
    Bytes b;
    // Takes two digits per byte; the condition i + 1 < size leaves out a single digit at the end
    // instead of reading past the string.
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
      b.push_back(static_cast<u8>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    Run r;
    r.define->parse_bytes(b.data(), static_cast<u32>(b.size()));
    EXPECT_EQ(r.define->refused_records(), refused);
    ++rows;
  }
  // Without this a table holding only notes would pass with nothing tested.
  EXPECT_GT(rows, 0);
}

}  // namespace
}  // namespace deftest
