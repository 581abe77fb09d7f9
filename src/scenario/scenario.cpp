/*
 * Turns a scenario name into a loaded, playable script and writes the logs that go with it. A load
 * optionally compiles the source text, reads the scrambled image from disk, unscrambles it into
 * the code buffer and splits it into label and text tables; a debug launch also gathers the line
 * map and numbered source lines. Layers and the text writer are requested from the host only once
 * the tables are accepted. The compiler and the loader share one host, which is replaced for both
 * together.
 */
#include "scenario/scenario.h"
#include "scenario/launch.h"

#include <cstring>

#include "platform/file.h"
#include "platform/system.h"
#include "platform/text.h"
#include "scenario/compile_texts.h"
#include "scenario/scenario_host.h"

namespace {

DefaultScenarioHost& default_host() {
  static DefaultScenarioHost host;
  return host;
}

constexpr char kAliasLogName[] = "alias_name.log";
constexpr char kAliasLogStopped[] =
    "(the alias list was written 3 times: later lists in this run are not written)";
constexpr char kLineMapName[] = "modebug.bin";

}  // namespace

Scenario::Scenario() : host_(&default_host()), interp_host_(nullptr) {
  compiler_.set_host(host_);
  set_interpreter_host(nullptr);
}

// Release calls into the host, so an installed host must outlive this object.
Scenario::~Scenario() { release(); }

// Null selects the built-in host, so host_ can be used everywhere without a check.
void Scenario::set_host(ScenarioHost* host) {
  host_ = host ? host : &default_host();
  compiler_.set_host(host_);
}

void Scenario::release() {
  label_names_.clear();
  label_offsets_.clear();
  texts_.clear();
  compiler_.reset();
  debug_lines_.clear();
  host_->release_layers();
}

// ---------------------------------------------------------------------------------------------
// compile.log and the alias log

void CompileLog::open() {
  (void)file_.set_path(kFileName);
  (void)file_.log_newlines(1);
  (void)file_.log_line(sce_text::kLogStart, 1);
  (void)file_.log_newlines(2);
  open_ = true;
}

void CompileLog::line(const std::string& text) {
  if (!open_) open();
  (void)file_.set_path(kFileName);
  // Only run-time lines pass through the limiter; compile-time lines are all written, an empty one
  // as a bare line break.
  if (run_time_)
    (void)limit_.write_line(&file_, text);
  else if (text.empty())
    (void)file_.log_newlines(1);
  else
    (void)file_.log_line(text.c_str(), 1);
}

// Without an earlier open nothing is written, so a run that logged nothing gets no end line.
void CompileLog::close() {
  if (!open_) return;
  (void)file_.set_path(kFileName);
  (void)file_.log_newlines(2);
  (void)file_.log_line(sce_text::kLogEnd, 1);
}

int Scenario::check_flag_number(u32 n) { return compiler_.check_flag_number(n); }

void Scenario::warn_alias(const char* name, const char* value) { compiler_.warn_alias(name, value); }

void Scenario::write_alias_log() {
  LogFile& log = log_.file();
  if (alias_logs_written_ > kAliasLogRepeats) return;
  (void)log.set_path(kAliasLogName);
  // The counter moves on even for the notice. With a limit of 3, calls 1 to 3 write the list, call
  // 4 writes only the notice, and later calls return at the check above.
  if (alias_logs_written_++ == kAliasLogRepeats) {
    (void)log.log_line(kAliasLogStopped, 1);
    return;
  }
  (void)log.log_newlines(1);
  (void)log.log_line(sce_text::kAliasListHeader, 1);
  (void)log.log_newlines(2);
  for (int i = 0; i < aliases_.count(); ++i) {
    const char* name = aliases_.entry(i).name;
    // An unnamed entry still takes a line, which keeps line order in step with alias index.
    if (*name)
      (void)log.log_line(name, 1);
    else
      (void)log.log_newlines(1);
  }
}

// ---------------------------------------------------------------------------------------------
// Loading

int Scenario::load_tables() {
  compiled::ParsedImage parsed;
  // Parsing goes into a local, so a refused image leaves the previous tables untouched.
  if (compiled::parse_image(code_.data(), code_.buffer_size(), &parsed) != status::kOk) return 0;
  label_names_.clear();
  label_offsets_.clear();
  for (auto& l : parsed.labels) {
    // Names and offsets are parallel: index i in both describes the same label.
    label_names_.push_back(std::move(l.name));
    label_offsets_.push_back(l.offset);
  }
  texts_ = std::move(parsed.texts);
  code_.seek(code_.buffer_size());
  return 1;
}

void Scenario::load_debug_data(const std::string& source_path) {
  line_records_.clear();
  BinaryBuffer map;
  std::string map_path = host_->base_folder() + kLineMapName;
  if (map.load_file(map_path.c_str(), 0) == status::kOk)
    line_records_ = compiled::parse_line_map(map.data(), map.buffer_size());

  // Source lines by number for the running-scenario display. Every line feed ends a line, so
  // blank lines keep their numbers; a carriage return stays at the end of its line.
  debug_lines_.clear();
  MemoryFile text;
  if (text.load_file(source_path.c_str(), 0) != status::kOk) return;
  const char* p = reinterpret_cast<const char*>(text.data());
  const char* end = p + text.buffer_size();
  bool boxed = false;
  while (p < end) {
    const char* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
    const char* stop = lf ? lf : end;
    // "a\n\nb" gives "1 a", "2 " and "3 b"; a final line feed adds no extra line. Past the cap,
    // lines are dropped.
    if (static_cast<int>(debug_lines_.size()) < kMaxDebugLines) {
      std::string line = std::to_string(debug_lines_.size() + 1);
      line += ' ';
      line.append(p, static_cast<size_t>(stop - p));
      debug_lines_.push_back(std::move(line));
    }
    if (!boxed && static_cast<int>(debug_lines_.size()) >= kMaxDebugLines) {
      host_->message_box(sce_text::kBoxDebugLines, "SYSTEM", plat::BoxIcon::None);
      boxed = true;
    }
    if (!lf) break;
    p = lf + 1;
  }
}

// Returns 1 only when the scenario is ready to play. A successful compile-only launch also returns
// 0; ended_after_compile_ tells it from a failure.
int Scenario::load(const char* base_name, int launch) {
  plat::file_delete(CompileLog::kFileName);
  log_.reset_limit();
  if (!base_name) return 0;
  std::string base = host_->base_folder();
  std::string source_path = base + base_name + ".txt";
  std::string image_path = base + base_name + ".dat";

  bool have_source = compiler_.source().load(source_path.c_str()) == status::kOk;
  ended_after_compile_ = false;
  source_found_ = have_source;
  // Compile-and-play without a source skips this block and plays the existing image.
  if (launch == kLaunchCompileOnly || (launch == kLaunchCompileAndPlay && have_source)) {
    if (!have_source) return 0;
    int ok = compiler_.compile();
    compiler_.release_output();
    if (compiler_.compile_must_exit()) plat::exit_process(1);
    ended_after_compile_ = launch == kLaunchCompileOnly && ok;
    if (launch == kLaunchCompileOnly || !ok) return 0;
  }

  BinaryBuffer file;
  // An image that can't be read returns before code_ is freed, so the earlier code stays.
  if (file.load_file(image_path.c_str(), 0) != status::kOk) return 0;
  code_.free();
  // A file that does not unscramble, or whose tables do not fit its bytes, is refused whole (the
  // caller reports an unreadable scenario).
  if (scrambler_.unscramble_buffer(&file, &code_) != status::kOk || !load_tables()) {
    code_.free();
    return 0;
  }
  if (!host_->create_layers()) return 0;
  if (!host_->setup_text_writer()) return 0;

  debug_mode_ = launch::is_debug(launch) ? 1 : 0;
  if (debug_mode_) load_debug_data(source_path);
  return 1;
}
