/*
 * Builds a table of mounted optical discs from mountinfo text and answers drive queries from it.
 * The table is read on the first query and kept until rescan_discs replaces it. The public
 * functions take g_mutex and the table helpers rely on it being held; labels are read from the
 * disc itself, then from udev's links.
 */
#include <fcntl.h>
#include <dirent.h>
#include <stdlib.h>
#include <unistd.h>

#include <cctype>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/disc.h"
#include "platform/text.h"

namespace plat {
namespace {

struct Disc {
  char letter;
  std::string root;    // mount point
  std::string source;  // device or image the file system comes from
  std::string fstype;
};

// Guards g_discs and g_scanned. It is not recursive, so parse, ensure_scanned and find must not
// lock it themselves.
std::mutex g_mutex;
std::vector<Disc> g_discs;
bool g_scanned = false;

// mountinfo escapes blanks, tabs, newlines and backslashes as three octal digits.
std::string unescape(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 3 < s.size() && std::isdigit(static_cast<unsigned char>(s[i + 1]))) {
      // For example "\040" gives 0, 4 and 0, which combine to 32, a blank.
      out += static_cast<char>(((s[i + 1] - '0') << 6) | ((s[i + 2] - '0') << 3) | (s[i + 3] - '0'));
      i += 3;
    } else {
      out += s[i];
    }
  }
  return out;
}

void parse(std::string_view text) {
  g_discs.clear();
  std::istringstream in{std::string(text)};
  std::string line;
  char next = 'd';
  while (std::getline(in, line) && next <= 'z') {
    // id parent major:minor root mountpoint options [optional fields] - fstype source superoptions
    std::istringstream f(line);
    std::vector<std::string> w;
    std::string t;
    while (f >> t) w.push_back(t);
    size_t dash = 0;
    // The number of optional fields varies, so the "-" is searched for from index 6, the first
    // place it can stand. In "36 25 11:0 / /media/disc ro - iso9660 /dev/sr0 ro" it is at 6, the
    // type at 7, the source at 8 and the mount point at 4.
    for (size_t i = 6; i < w.size(); ++i)
      if (w[i] == "-") {
        dash = i;
        break;
      }
    if (w.size() < 5 || dash == 0 || dash + 2 >= w.size()) continue;
    const std::string& fstype = w[dash + 1];
    if (fstype != "iso9660" && fstype != "udf") continue;
    // Only a disc uses up a letter, so other mounts leave no gaps. A rescan hands letters out
    // afresh from 'd', and a disc's letter may change.
    g_discs.push_back(Disc{next++, unescape(w[4]), unescape(w[dash + 2]), fstype});
  }
  // Set even when no disc was found, so an empty table is not read again on each query.
  g_scanned = true;
}

void ensure_scanned() {
  if (g_scanned) return;
  std::ifstream in("/proc/self/mountinfo");
  std::stringstream ss;
  ss << in.rdbuf();
  parse(ss.str());
}

// The pointer leads into g_discs and holds only while the caller keeps the lock, as a rescan
// clears the table.
const Disc* find(char letter) {
  ensure_scanned();
  char l = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
  for (const auto& d : g_discs)
    if (d.letter == l) return &d;
  return nullptr;
}

// The volume identifier of the ISO 9660 primary volume descriptor: sector 16, bytes 40-71.
bool read_iso_label(const std::string& source, std::string* label) {
  int fd = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  unsigned char pvd[2048];
  ssize_t n = ::pread(fd, pvd, sizeof pvd, 16 * 2048);
  ::close(fd);
  // A short read means the source has no complete sector 16, so there is no descriptor to examine.
  if (n != static_cast<ssize_t>(sizeof pvd)) return false;
  if (pvd[0] != 1 || std::string(reinterpret_cast<char*>(pvd + 1), 5) != "CD001") return false;
  std::string id(reinterpret_cast<char*>(pvd + 40), 32);
  while (!id.empty() && (id.back() == ' ' || id.back() == '\0')) id.pop_back();
  *label = id;
  return true;
}

// udev's by-label links name the label of each device (blanks escaped as \x20).
bool read_udev_label(const std::string& source, std::string* label) {
  char real_src[4096];
  // Both the source and each by-label entry are resolved to real paths, so that two different
  // links to one device compare equal.
  if (!realpath(source.c_str(), real_src)) return false;
  std::string dir = "/dev/disk/by-label";
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) names.emplace_back(e->d_name);
    closedir(d);
  }
  for (const auto& n : names) {
    char target[4096];
    std::string p = dir + "/" + n;
    if (!realpath(p.c_str(), target)) continue;
    if (std::string(target) != real_src) continue;
    std::string out;
    for (size_t i = 0; i < n.size(); ++i) {
      // "My\x20Disc" becomes "My Disc"; the length test makes sure both digits are present, and i
      // then skips the rest of the escape.
      if (n.compare(i, 2, "\\x") == 0 && i + 3 < n.size()) {
        out += static_cast<char>(std::stoi(n.substr(i + 2, 2), nullptr, 16));
        i += 3;
      } else {
        out += n[i];
      }
    }
    *label = out;
    return true;
  }
  return false;
}

}  // namespace

void rescan_discs(std::string_view mountinfo) {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (mountinfo.empty()) {
    g_scanned = false;
    ensure_scanned();
  } else {
    parse(mountinfo);
  }
}

DriveType drive_type(char letter) {
  std::lock_guard<std::mutex> lock(g_mutex);
  return find(letter) ? DriveType::CdRom : DriveType::NoRootDir;
}

bool volume_label(char letter, std::string* label_cp932) {
  // The source is copied out so the lock can be released before the device is read, which may be
  // slow and would hold up other drive queries.
  std::string source;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    const Disc* d = find(letter);
    if (!d) return false;
    source = d->source;
  }
  std::string utf8;
  // The udev links serve when the device cannot be opened or has no ISO 9660 descriptor. A blank
  // ISO label still counts as found and gives an empty string.
  if (!read_iso_label(source, &utf8) && !read_udev_label(source, &utf8)) return false;
  if (label_cp932) *label_cp932 = utf8_to_cp932(utf8);
  return true;
}

std::string drive_root(char letter) {
  std::lock_guard<std::mutex> lock(g_mutex);
  const Disc* d = find(letter);
  return d ? d->root : std::string();
}

}  // namespace plat
