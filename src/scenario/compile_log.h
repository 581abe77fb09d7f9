// compile.log, the developer launches' record of problems: the compiler's and the define
// compiler's lines, and the interpreter's out-of-range flag numbers at run time. The file is
// opened with its header lines at the first line of a run and closed with its end lines after a
// compile that wrote any. Lines are CP932 and end in CR LF. GUI thread only.
#pragma once
#include <string>

#include "core/log_file.h"

class CompileLog {
 public:
  static constexpr char kFileName[] = "compile.log";

  // One line; an empty one is a blank line. While the game runs (set_run_time), lines go through
  // the limit of core/log_file.h, so a damaged scenario that loops cannot grow the file without
  // end; the compiler's own lines do not (the source bounds them).
  void line(const std::string& text);
  void set_run_time(bool on) { run_time_ = on; }
  bool run_time() const { return run_time_; }
  // A new run of the file (it has just been deleted).
  void reset_limit() { limit_.reset(); }
  bool is_open() const { return open_; }
  // The next line opens the file again with its header.
  void reopen_next() { open_ = false; }
  // The end lines, when this run wrote any line.
  void close();
  // The alias names, one a line, appended to "alias_name.log" under their header.
  LogFile& file() { return file_; }

 private:
  void open();
  LogFile file_;
  bool open_ = false;
  bool run_time_ = false;
  LogLimit limit_;
};
