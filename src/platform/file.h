// File service. Paths arrive as the engine holds them: CP932 bytes, '\' (or '/') separators, maybe
// doubled. Each path is converted to UTF-8, separators collapsed, and every component resolved
// without regard to case against the Linux tree (so "cg\foo.kzx" finds "CG/Foo.KZX"). A 0x5C byte
// that is the second byte of a two-byte character is part of the name, not a separator.
// A component that does not exist keeps the spelling it was given (so a new file is created under
// that name). A path that starts with a separator is absolute (from the root of the Linux tree);
// any other is relative to the current folder, which start-up sets to the executable's folder.
// "X:" drive prefixes name a mounted data disc (see the disc service) and fail otherwise.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

struct NativeFile;  // an open file; owned by whoever opened it, closed with file_close

enum class FileOpen {
  CreateReadWrite,        // create or truncate, read and write
  OpenOrCreateReadWrite,  // open, or create when missing, read and write
  OpenRead,               // open an existing file for reading
  CreateWrite,            // create or truncate, write only
};

// Returns null when the file cannot be opened or created.
NativeFile* file_open(std::string_view path, FileOpen mode);
// Closes and frees f; false when the system reports a failure of the close (a write that did not
// reach the file), true for null.
bool file_close(NativeFile* f);
// Read/write up to n bytes; *moved gets the bytes really moved (fewer at the end of a file).
// false only for an I/O error.
bool file_read(NativeFile* f, void* dst, std::uint32_t n, std::uint32_t* moved);
bool file_write(NativeFile* f, const void* src, std::uint32_t n, std::uint32_t* moved);
bool file_seek(NativeFile* f, std::uint32_t offset);  // from the start
bool file_seek_end(NativeFile* f);
bool file_size(NativeFile* f, std::uint32_t* size);
bool file_flush(NativeFile* f);  // the written bytes reach the disk

// Whole-path operations.
bool file_exists(std::string_view path);  // a regular file
bool directory_exists(std::string_view path);
bool file_delete(std::string_view path);
// Atomically puts `from` in place of `to` (both in one folder) and makes the rename durable (the
// folder is synced, so a power cut leaves the old or the new file, never none); false when the
// rename or the sync failed (after a failed rename `to` is as it was).
bool file_replace(std::string_view from, std::string_view to);
// Makes `to` a second name of the file `from` (a hard link; a copy where the file system has no
// links), replacing any old `to` atomically. false leaves `to` as it was.
bool file_keep_copy(std::string_view from, std::string_view to);
// Names (CP932) of the regular files in a folder whose names match a pattern with '*' and '?',
// compared without regard to case; sorted by name so that listings are stable.
std::vector<std::string> list_directory(std::string_view folder, std::string_view pattern);

// The resolved Linux path (UTF-8) of an engine path, as file_open would use it.
std::string native_path(std::string_view path);
// The path as a person finds it on this system, for messages: the resolved Linux path ('/'
// separators, no doubled ones), made absolute, in CP932 like every engine text. The engine path
// itself when it does not resolve.
std::string shown_path(std::string_view path);

}  // namespace plat
