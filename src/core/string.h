// Growable byte string of Shift-JIS (CP932) text. The buffer is owned; it may be null when no
// memory could be had, and then every operation does nothing and answers 0 or -1.
// Invariant (but after fill): text[length] == NUL and length < capacity.
// Capacity grows by the rule base + step * ((need - base) / step + 1); base and step are shared by
// all strings (16 and 16 unless changed).
#pragma once
#include "core/types.h"

class String {
 public:
  String();
  explicit String(int capacity);
  String(const char* text, int min_capacity);
  String(const String&) = delete;
  String& operator=(const String&) = delete;

  virtual ~String();
  virtual int length() const;
  virtual int capacity() const;
  virtual const char* c_str() const;
  virtual int find_string(const String& other, int pos) const;
  virtual int find(const char* text, int pos) const;
  virtual int find_char(u8 byte, int pos) const;
  virtual int compare_nocase(const String& other) const;
  virtual int compare_nocase_text(const char* text) const;
  virtual void fill(u8 byte);
  virtual void truncate(int pos);
  virtual void keep_last(int n);
  virtual void mid(int pos, int count);
  virtual void reserve(int need);
  virtual void reallocate(int cap);
  virtual void set_default_capacity(int n);
  virtual void set_capacity_step(int n);

  void assign(const char* text);
  void assign_string(const String& other);
  void append(const char* text);
  void append_string(const String& other);
  u8 char_at(int pos) const;
  int splits_double_byte(int pos) const;

  // The shared capacity base and step (for tests that must restore them).
  static int default_capacity();
  static int capacity_step();

 private:
  char* text_ = nullptr;
  int length_ = 0;
  int capacity_ = 0;
};

// Copies a CP932 text into a fixed field of `size` bytes: at most size - 1 bytes, cut before a
// two-byte character that would not fit whole, the rest of the field zeroed (so it is always
// terminated). A null text leaves the field empty. Returns the bytes kept.
int copy_text_field(char* field, int size, const char* text);
