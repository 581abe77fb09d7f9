#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/disc.h"
#include "platform/file.h"
#include "platform/text.h"

namespace plat {

struct NativeFile {
  int fd = -1;
};

namespace {

bool is_lead(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || b >= 0xE0; }

// Splits an engine path into its components. A separator byte that is the second byte of a
// two-byte character belongs to the name.
std::vector<std::string> split_components(std::string_view path, bool* absolute) {
  std::vector<std::string> parts;
  std::string cur;
  *absolute = !path.empty() && (path[0] == '\\' || path[0] == '/');
  for (size_t i = 0; i < path.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(path[i]);
    if (is_lead(c) && i + 1 < path.size()) {
      cur += path[i];
      cur += path[++i];
      continue;
    }
    if (c == '\\' || c == '/') {
      if (!cur.empty()) parts.push_back(std::move(cur));
      cur.clear();
      continue;
    }
    cur += path[i];
  }
  if (!cur.empty()) parts.push_back(std::move(cur));
  return parts;
}

bool ascii_equal_nocase(const std::string& a, const char* b) {
  size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
    if (x != y) return false;
  }
  return true;
}

// Finds the entry of `dir` whose name equals `name` without regard to ASCII case. In UTF-8 every
// byte of a non-ASCII character is >= 0x80, so folding ASCII bytes only never touches one.
// Exact matches win; among several case variants the first in byte order is taken, so the result
// does not depend on the order the folder lists its entries in.
bool find_entry(const std::string& dir, const std::string& name, std::string* found) {
  struct stat st;
  std::string exact = dir + "/" + name;
  if (lstat(exact.c_str(), &st) == 0) {
    *found = name;
    return true;
  }
  DIR* d = opendir(dir.empty() ? "/" : dir.c_str());
  if (!d) return false;
  bool any = false;
  while (dirent* e = readdir(d)) {
    if (ascii_equal_nocase(name, e->d_name)) {
      if (!any || std::strcmp(e->d_name, found->c_str()) < 0) *found = e->d_name;
      any = true;
    }
  }
  closedir(d);
  return any;
}

}  // namespace

std::string native_path(std::string_view path) {
  std::string base;
  bool on_drive = false;
  if (path.size() >= 2 && path[1] == ':' &&
      ((path[0] >= 'a' && path[0] <= 'z') || (path[0] >= 'A' && path[0] <= 'Z'))) {
    // Drive paths only exist through a mounted data disc.
    base = drive_root(path[0]);
    if (base.empty()) return std::string();
    if (base == "/") base.clear();
    on_drive = true;
    path.remove_prefix(2);
  }
  bool absolute = false;
  std::vector<std::string> parts = split_components(path, &absolute);
  std::vector<std::string> resolved;
  const bool relative = !on_drive && !absolute;
  if (relative) base.assign(1, '.');
  bool searching = true;  // once a component is missing, the rest is taken as given
  for (const std::string& raw : parts) {
    if (raw == ".") continue;
    if (raw == "..") {
      if (!resolved.empty()) resolved.pop_back();
      continue;
    }
    std::string name = cp932_to_utf8(raw);
    std::string dir = base;
    for (const auto& r : resolved) {
      dir += '/';
      dir += r;
    }
    std::string found;
    if (searching && find_entry(dir, name, &found)) {
      resolved.push_back(found);
    } else {
      searching = false;
      resolved.push_back(name);
    }
  }
  if (relative && resolved.empty()) return base;
  std::string out = relative ? std::string() : base;
  for (size_t i = 0; i < resolved.size(); ++i) {
    if (!(relative && i == 0)) out.push_back('/');
    out.append(resolved[i]);
  }
  if (out.empty()) out.push_back('/');
  return out;
}

NativeFile* file_open(std::string_view path, FileOpen mode) {
  std::string native = native_path(path);
  if (native.empty()) return nullptr;
  int flags = O_CLOEXEC;
  switch (mode) {
    case FileOpen::CreateReadWrite: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
    case FileOpen::OpenOrCreateReadWrite: flags |= O_RDWR | O_CREAT; break;
    case FileOpen::OpenRead: flags |= O_RDONLY; break;
    case FileOpen::CreateWrite: flags |= O_WRONLY | O_CREAT | O_TRUNC; break;
  }
  int fd = ::open(native.c_str(), flags, 0644);
  if (fd < 0) return nullptr;
  struct stat st;
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {  // a folder is no file to read
    ::close(fd);
    return nullptr;
  }
  auto* f = new (std::nothrow) NativeFile;
  if (!f) {
    ::close(fd);
    return nullptr;
  }
  f->fd = fd;
  return f;
}

bool file_close(NativeFile* f) {
  if (!f) return true;
  // A failed close may be the report of a delayed write error; it is not retried (the descriptor
  // is gone either way on Linux).
  const bool ok = f->fd < 0 || ::close(f->fd) == 0;
  delete f;
  return ok;
}

namespace {

// Moves up to n bytes with `op` (read or write), retrying after signals and after partial
// transfers; stops early only when op moves nothing (end of file). *moved gets the bytes moved;
// false for an I/O error.
template <class Buffer, class Op>
bool transfer(NativeFile* f, Buffer* p, std::uint32_t n, std::uint32_t* moved, Op op) {
  if (moved) *moved = 0;
  if (!f || f->fd < 0) return false;
  std::uint32_t done = 0;
  bool ok = true;
  while (done < n) {
    ssize_t r = op(f->fd, p + done, n - done);
    if (r < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    if (r == 0) break;
    done += static_cast<std::uint32_t>(r);
  }
  if (moved) *moved = done;
  return ok;
}

}  // namespace

bool file_read(NativeFile* f, void* dst, std::uint32_t n, std::uint32_t* moved) {
  return transfer(f, static_cast<char*>(dst), n, moved,
                  [](int fd, char* p, std::uint32_t k) { return ::read(fd, p, k); });
}

bool file_write(NativeFile* f, const void* src, std::uint32_t n, std::uint32_t* moved) {
  std::uint32_t done = 0;
  const bool ok = transfer(f, static_cast<const char*>(src), n, &done,
                           [](int fd, const char* p, std::uint32_t k) { return ::write(fd, p, k); });
  if (moved) *moved = done;
  return ok && done == n;  // a write that stops short has failed
}

bool file_seek(NativeFile* f, std::uint32_t offset) {
  if (!f || f->fd < 0) return false;
  // Offsets are 32-bit signed on the original system: 2 GiB and more fail there too.
  if (offset > 0x7FFFFFFFu) return false;
  return ::lseek(f->fd, static_cast<off_t>(offset), SEEK_SET) >= 0;
}

bool file_seek_end(NativeFile* f) {
  if (!f || f->fd < 0) return false;
  return ::lseek(f->fd, 0, SEEK_END) >= 0;
}

bool file_size(NativeFile* f, std::uint32_t* size) {
  if (!f || f->fd < 0) return false;
  struct stat st;
  if (fstat(f->fd, &st) != 0) return false;
  if (st.st_size > 0xFFFFFFFFLL) return false;
  if (size) *size = static_cast<std::uint32_t>(st.st_size);
  return true;
}

bool file_flush(NativeFile* f) {
  if (!f || f->fd < 0) return false;
  return ::fsync(f->fd) == 0;
}

bool file_exists(std::string_view path) {
  std::string native = native_path(path);
  struct stat st;
  return !native.empty() && stat(native.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool directory_exists(std::string_view path) {
  std::string native = native_path(path);
  struct stat st;
  return !native.empty() && stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool file_delete(std::string_view path) {
  std::string native = native_path(path);
  struct stat st;
  if (native.empty() || lstat(native.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
  return ::unlink(native.c_str()) == 0;
}

namespace {

// Syncs the folder that holds `native` (a resolved path), so that a rename in it is on the disk.
// A file system that cannot sync a folder (EINVAL) has nothing to make durable.
bool sync_folder_of(const std::string& native) {
  const size_t slash = native.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : native.substr(0, slash);
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = ::fsync(fd) == 0 || errno == EINVAL;
  const bool closed = ::close(fd) == 0;
  return synced && closed;
}

// Copies the bytes of one open file to another; false on any read or write error.
bool copy_bytes(int in, int out) {
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(in, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    for (ssize_t done = 0; done < n;) {
      ssize_t w = ::write(out, buffer + done, static_cast<size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) return false;
      done += w;
    }
  }
}

}  // namespace

std::string shown_path(std::string_view path) {
  std::string native = native_path(path);
  if (native.empty()) return std::string(path);
  if (native.rfind("./", 0) == 0) native.erase(0, 2);
  if (native[0] != '/') {
    char* cwd = ::getcwd(nullptr, 0);
    if (cwd) {
      native = std::string(cwd) + (native == "." ? "" : "/" + native);
      std::free(cwd);
    }
  }
  return utf8_to_cp932(native);
}

bool file_replace(std::string_view from, std::string_view to) {
  std::string a = native_path(from), b = native_path(to);
  if (a.empty() || b.empty()) return false;
  if (::rename(a.c_str(), b.c_str()) != 0) return false;
  return sync_folder_of(b);
}

bool file_keep_copy(std::string_view from, std::string_view to) {
  std::string a = native_path(from), b = native_path(to);
  if (a.empty() || b.empty()) return false;
  // The new name is made beside the old one under a temporary name, then renamed over it.
  const std::string temp = b + ".tmp";
  ::unlink(temp.c_str());
  if (::link(a.c_str(), temp.c_str()) != 0) {
    if (errno != EPERM && errno != EXDEV && errno != ENOTSUP && errno != EMLINK) return false;
    const int in = ::open(a.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    const int out = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    bool ok = out >= 0 && copy_bytes(in, out) && ::fsync(out) == 0;
    ::close(in);
    if (out >= 0 && ::close(out) != 0) ok = false;
    if (!ok) {
      ::unlink(temp.c_str());
      return false;
    }
  }
  if (::rename(temp.c_str(), b.c_str()) != 0) {
    ::unlink(temp.c_str());
    return false;
  }
  return sync_folder_of(b);
}

namespace {

// '*' and '?' over CP932 text, letters compared without regard to case; '?' takes one whole
// character, so it never stops between the two bytes of one.
bool match_pattern(const unsigned char* p, const unsigned char* s) {
  auto fold = [](unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; };
  while (*p) {
    if (*p == '*') {
      while (*p == '*') ++p;
      if (!*p) return true;
      for (const unsigned char* t = s;; t += (is_lead(*t) && t[1]) ? 2 : 1) {
        if (match_pattern(p, t)) return true;
        if (!*t) return false;
      }
    }
    if (!*s) return false;
    size_t sl = (is_lead(*s) && s[1]) ? 2 : 1;
    if (*p == '?') {
      ++p;
      s += sl;
      continue;
    }
    size_t pl = (is_lead(*p) && p[1]) ? 2 : 1;
    if (pl != sl) return false;
    if (sl == 1 ? fold(*p) != fold(*s) : (p[0] != s[0] || p[1] != s[1])) return false;
    p += pl;
    s += sl;
  }
  return *s == 0;
}

}  // namespace

std::vector<std::string> list_directory(std::string_view folder, std::string_view pattern) {
  std::vector<std::string> names;
  std::string native = native_path(folder);
  if (native.empty()) return names;
  DIR* d = opendir(native.c_str());
  if (!d) return names;
  std::string pat(pattern);
  while (dirent* e = readdir(d)) {
    std::string full = native + "/" + e->d_name;
    struct stat st;
    if (stat(full.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    std::string name = utf8_to_cp932(e->d_name);
    if (match_pattern(reinterpret_cast<const unsigned char*>(pat.c_str()),
                      reinterpret_cast<const unsigned char*>(name.c_str())))
      names.push_back(std::move(name));
  }
  closedir(d);
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace plat
