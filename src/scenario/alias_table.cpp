/*
 * Pairs are kept in order of arrival and found by a linear scan from the front, so a name added
 * twice takes two slots and still resolves to its first value.
 */
#include "scenario/alias_table.h"

#include <cstring>

#include "platform/text.h"

AliasTable::AliasTable() { std::memset(entries_, 0, sizeof entries_); }

AliasAdd AliasTable::add(const char* name, const char* value) {
  if (!name) name = "";
  if (!value) value = "";
  if (count_ >= kCapacity) return AliasAdd::TableFull;
  size_t nl = std::strlen(name), vl = std::strlen(value);
  if (nl > static_cast<size_t>(kNameMax) || vl > static_cast<size_t>(kValueMax)) return AliasAdd::TooLong;
  AliasEntry& e = entries_[count_];
  // The copies below leave out the terminator; this fill supplies it, even for a 39-byte name.
  std::memset(&e, 0, sizeof e);
  std::memcpy(e.name, name, nl);
  std::memcpy(e.value, value, vl);
  ++count_;
  return AliasAdd::Added;
}

int AliasTable::find(const char* name) const {
  if (!name) return -1;
  for (int i = 0; i < count_; ++i)
    if (plat::compare_nocase(entries_[i].name, name) == 0) return i;
  return -1;
}

const char* AliasTable::resolve(const char* text) const {
  int i = find(text);
  // Null text finds nothing and comes back as null.
  return i < 0 ? text : entries_[i].value;
}
