// Aliases: names for flag designators, string variables and values ("hero_love" -> "g12").
// The table lives inside the Scenario; the define file and the script's Alias command fill it, and
// the compiler, the string-argument resolution and the message markup look names up in it.
// Names compare without regard to case (ASCII letters of single-byte characters only).
#pragma once
#include <cstddef>

#include "core/types.h"

struct AliasEntry {
  char name[40];   // NUL-terminated, at most 39 bytes
  char value[10];  // NUL-terminated, at most 9 bytes
};
static_assert(sizeof(AliasEntry) == 50);
static_assert(offsetof(AliasEntry, name) == 0);
static_assert(offsetof(AliasEntry, value) == 40);

enum class AliasAdd {
  Added,
  TableFull,  // 200 entries already: nothing stored
  TooLong,    // the name holds more than 39 bytes or the value more than 9: nothing stored
};

class AliasTable {
 public:
  static constexpr int kCapacity = 200;
  static constexpr int kNameMax = 39;
  static constexpr int kValueMax = 9;

  AliasTable();

  // Appends the pair. A pair that does not fit is refused whole rather than cut: a cut value
  // would silently name another flag.
  AliasAdd add(const char* name, const char* value);
  // The value of the first entry whose name equals text, else text itself. The result points
  // into the table or is the argument; keep a copy if it must outlive the next add.
  const char* resolve(const char* text) const;
  // Index of the first entry with that name, or -1.
  int find(const char* name) const;

  int count() const { return count_; }
  const AliasEntry& entry(int i) const { return entries_[i]; }

 private:
  i32 count_ = 0;
  AliasEntry entries_[kCapacity];
};
