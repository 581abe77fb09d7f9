/*
 * Checks a LogFile against real files in a temporary folder: text and CR LF line ends, appending,
 * a file lookup that ignores case, failure codes and a 0/1 flag. A test hands dir.engine(name) to
 * set_path, writes through log_line or log_newlines, then reads the bytes back through
 * dir.file(name). set_path has to succeed before a write can; without a path the write calls
 * return kOpenFailed. The failure test also arms heap::fail_nth_allocation and sets it back to 0
 * afterwards.
 */
#include "core/log_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "byte_fixtures.h"
#include "core/heap.h"

namespace {

using byte_fixtures::Bytes;
using byte_fixtures::TempFolder;

std::string read_text(const std::filesystem::path& p) {
  const Bytes b = byte_fixtures::read_file(p);
  return std::string(b.begin(), b.end());
}

struct LineCase {
  const char* name;
  const char* text;  // null: log_newlines
  int n;
  std::string expected;
};
// googletest finds this overload by its name and prints the row's name for a failing case instead
// of the raw bytes of the struct.
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class LogLineTable : public ::testing::TestWithParam<LineCase> {};

TEST_P(LogLineTable, WritesTextAndLineEndsIntoANewFile) {
  const LineCase& c = GetParam();
  TempFolder dir;
  LogFile log;
  ASSERT_EQ(log.set_path(dir.engine("compile.log").c_str()), status::kOk);
  ASSERT_FALSE(std::filesystem::exists(dir.file("compile.log")));
  // A null text selects log_newlines, so one table covers both calls; n = 0 still gives one line
  // end in either.
  const StatusCode st = c.text ? log.log_line(c.text, c.n) : log.log_newlines(c.n);
  EXPECT_EQ(st, status::kOk);
  EXPECT_EQ(read_text(dir.file("compile.log")), c.expected);
  // No file stays open between calls, so the finished line can be read while the LogFile still
  // exists.
  EXPECT_FALSE(log.is_open());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LogLineTable,
    ::testing::Values(LineCase{"zero_ends_is_one", "abc", 0, "abc\r\n"},
                      LineCase{"one_end", "abc", 1, "abc\r\n"},
                      LineCase{"three_ends", "abc", 3, "abc\r\n\r\n\r\n"},
                      LineCase{"negative_is_one", "abc", -4, "abc\r\n"},
                      LineCase{"empty_text_writes_its_line_end", "", 1, "\r\n"},
                      LineCase{"empty_text_two_ends", "", 2, "\r\n\r\n"},
                      LineCase{"newlines_zero_is_one", nullptr, 0, "\r\n"},
                      LineCase{"newlines_two", nullptr, 2, "\r\n\r\n"},
                      // Shift-JIS bytes go out as they are.
                      LineCase{"shift_jis_text", "\x83\x41\x83\x5C", 1, "\x83\x41\x83\x5C\r\n"}),
    [](const ::testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

TEST(LogFile, AppendsToWhatIsThere) {
  TempFolder dir;
  byte_fixtures::write_file(dir.file("fontlist.log"), Bytes{'o', 'l', 'd', '\r', '\n'});
  LogFile log;
  ASSERT_EQ(log.set_path(dir.engine("fontlist.log").c_str()), status::kOk);
  EXPECT_EQ(log.log_line("one", 1), status::kOk);
  EXPECT_EQ(log.log_newlines(1), status::kOk);
  EXPECT_EQ(log.log_line("two", 2), status::kOk);
  // Traced: "old" and its CR LF were there, "one" adds one CR LF, log_newlines(1) adds a bare CR
  // LF, and "two" adds two of them, so the file ends in an empty line.
  EXPECT_EQ(read_text(dir.file("fontlist.log")), "old\r\none\r\n\r\ntwo\r\n\r\n");
}

TEST(LogFile, FindsTheLogWhateverItsCase) {
  TempFolder dir;
  byte_fixtures::write_file(dir.file("Compile.LOG"), Bytes{'a', '\r', '\n'});
  LogFile log;
  ASSERT_EQ(log.set_path(dir.engine("compile.log").c_str()), status::kOk);
  EXPECT_EQ(log.log_line("b", 1), status::kOk);
  EXPECT_EQ(read_text(dir.file("Compile.LOG")), "a\r\nb\r\n");
  EXPECT_FALSE(std::filesystem::exists(dir.file("compile.log")));
}

TEST(LogFile, FailuresAreReportedAndWriteNothing) {
  TempFolder dir;
  LogFile log;
  EXPECT_EQ(log.log_line("x", 1), status::kOpenFailed);  // no path yet

  EXPECT_EQ(log.set_path(dir.engine("no_such_folder\\a.log").c_str()), status::kOk);
  // set_path does not look for the folder. Its absence shows up at the first write, and the write
  // does not create it.
  EXPECT_EQ(log.log_line("x", 1), status::kOpenFailed);
  EXPECT_FALSE(std::filesystem::exists(dir.file("no_such_folder")));

  // A failed set_path leaves no path, so the lines cannot land in the previous log.
  ASSERT_EQ(log.set_path(dir.engine("first.log").c_str()), status::kOk);
  ASSERT_EQ(log.log_line("first", 1), status::kOk);
  heap::fail_nth_allocation(1);
  EXPECT_EQ(log.set_path(dir.engine("second.log").c_str()), status::kOutOfMemory);
  // Zero disarms the failure, so the kOpenFailed below can come from the missing path alone.
  heap::fail_nth_allocation(0);
  EXPECT_EQ(log.path(), nullptr);
  EXPECT_EQ(log.log_line("second", 1), status::kOpenFailed);
  EXPECT_EQ(log.set_path(nullptr), status::kMissingArgument);
  EXPECT_EQ(log.log_newlines(1), status::kOpenFailed);
  EXPECT_EQ(read_text(dir.file("first.log")), "first\r\n");
  EXPECT_FALSE(std::filesystem::exists(dir.file("second.log")));
}

TEST(LogFile, Flag) {
  LogFile log;
  EXPECT_EQ(log.flag(), 0);
  log.set_flag();
  EXPECT_EQ(log.flag(), 1);
  log.clear_flag();
  EXPECT_EQ(log.flag(), 0);
}

}  // namespace
