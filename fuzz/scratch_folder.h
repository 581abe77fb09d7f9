// A scratch folder of the fuzzing run's own, <temporary folder>/fuzz-<name>-XXXXXX, removed with
// everything in it when the run ends normally (libFuzzer ends a run through exit(), so the handler
// registered here runs; a run stopped by a crash or a timeout leaves it, beside the crash file).
#pragma once
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace fuzz_support {

// The folder, made on the first call; every later call returns the same one.
inline const std::filesystem::path& scratch_folder(const char* name) {
  static std::filesystem::path folder;
  if (folder.empty()) {
    std::error_code ec;
    std::filesystem::path tmp = std::filesystem::temp_directory_path(ec);
    if (ec) tmp = "/tmp";
    std::string tmpl = (tmp / (std::string("fuzz-") + name + "-XXXXXX")).string();
    if (!mkdtemp(tmpl.data())) std::abort();
    folder = tmpl;
    std::atexit([] {
      std::error_code e;
      std::filesystem::remove_all(folder, e);
    });
  }
  return folder;
}

// The scratch folder made the current folder, once.
inline void enter_scratch_folder(const char* name) {
  static bool done = false;
  if (done) return;
  done = true;
  std::filesystem::current_path(scratch_folder(name));
}

}  // namespace fuzz_support
