// Fuzzes the pack directory reader: the input becomes a pack file, which is opened; every entry is
// then looked up by name (also spelled in capitals) and by id and read back whole.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/file.h"
#include "core/pack_archive.h"
#include "input_file.h"

namespace {

const std::string& input_path() { return fuzz_support::input_path("pack_directory", ".pck"); }

bool write_input(const uint8_t* data, size_t size) {
  return fuzz_support::write_input(input_path(), data, size);
}

// Capitals for the single-byte letters; the second byte of a two-byte character stays as it is.
std::string upper(const char* s) {
  std::string u(s);
  for (std::size_t i = 0; i < u.size(); ++i) {
    const auto b = static_cast<std::uint8_t>(u[i]);
    if (is_sjis_lead(b) && i + 1 < u.size()) {
      ++i;
    } else if (b >= 'a' && b <= 'z') {
      u[i] = static_cast<char>(b - 'a' + 'A');
    }
  }
  return u;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20) || !write_input(data, size)) return 0;
  PackArchive pack;
  if (pack.open(input_path().c_str()) != status::kOk) {
    PackEntry e;
    if (pack.entry_info("a", &e) != status::kNoDirectory) __builtin_trap();
    return 0;
  }
  std::vector<std::uint8_t> buffer;
  for (int i = 0; i < pack.count(); ++i) {
    const char* name = pack.entry_name(i);
    const PackEntry* rec = pack.entry(i);
    if (name == nullptr || rec == nullptr || std::strlen(name) > kPackNameMax) __builtin_trap();
    // Every record the reader accepted lies inside the file.
    if (static_cast<std::uint64_t>(rec->offset) + rec->size > size) __builtin_trap();
    PackEntry e{};
    if (pack.entry_info(upper(name).c_str(), &e) != status::kOk) __builtin_trap();
    if (pack.find_by_name(name) > i) __builtin_trap();  // the lowest index wins
    buffer.assign(rec->size + 1u, 0);
    const StatusCode st = pack.read_entry_into(name, buffer.data(), rec->size);
    if (st == status::kOk) {
      const int first = pack.find_by_name(name);
      const PackEntry* found = pack.entry(first);
      if (std::memcmp(buffer.data(), data + found->offset, found->size) != 0) __builtin_trap();
    }
    MemoryFile m;
    (void)pack.load_entry_by_id(rec->id, &m);
  }
  return 0;
}
