// Helpers for tests of the byte library: hex fixtures, fixture tables and a private temp folder.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <random>
#include <string>
#include <vector>

#include "core/types.h"

namespace byte_fixtures {

using Bytes = std::vector<std::uint8_t>;

// "01 ab\n ff" -> {0x01, 0xab, 0xff}; blanks are ignored.
inline Bytes from_hex(const std::string& text) {
  Bytes out;
  int high = -1;
  for (char c : text) {
    int v;
    if (c >= '0' && c <= '9') v = c - '0';
    else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
    else continue;
    if (high < 0) {
      high = v;
    } else {
      out.push_back(static_cast<std::uint8_t>(high * 16 + v));
      high = -1;
    }
  }
  EXPECT_LT(high, 0) << "odd number of hex digits in " << text;
  return out;
}

// One line of a fixture table: "<name> <status> <hex bytes...>"; '#' starts a comment line.
struct HexCase {
  std::string name;
  StatusCode status = status::kOk;
  Bytes bytes;
};

inline std::vector<HexCase> load_hex_cases(const std::string& path) {
  std::vector<HexCase> cases;
  std::ifstream in(path);
  EXPECT_TRUE(in.good()) << "cannot read " << path;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    HexCase c;
    if (!(fields >> c.name) || c.name[0] == '#') continue;
    int number = 0;
    fields >> number;
    c.status = static_cast<StatusCode>(number);
    std::string rest((std::istreambuf_iterator<char>(fields)), std::istreambuf_iterator<char>());
    c.bytes = from_hex(rest);
    cases.push_back(c);
  }
  return cases;
}

inline Bytes read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void write_file(const std::filesystem::path& p, const Bytes& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A fresh folder for one test, removed afterwards. engine(name) is the engine path of a file in
// it (absolute, '\' separators, as the engine builds paths).
class TempFolder {
 public:
  TempFolder() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string leaf = std::string("byte_fixtures_") + info->test_suite_name() + "_" + info->name();
    for (char& c : leaf) {
      if (c == '/') c = '_';
    }
    // Unique per run too: two builds may run the same test at the same time.
    leaf += "_" + std::to_string(std::random_device{}());
    path_ = std::filesystem::temp_directory_path() / leaf;
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path file(const std::string& name) const { return path_ / name; }
  std::string engine(const std::string& name) const {
    std::string s = (path_ / name).string();
    for (char& c : s) {
      if (c == '/') c = '\\';
    }
    return s;
  }

 private:
  std::filesystem::path path_;
};

}  // namespace byte_fixtures
