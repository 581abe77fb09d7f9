// Placeholder until the define file lands: no define data is compiled or read; the tables stay empty.
#pragma once
class DefineData {
 public:
  virtual ~DefineData() = default;
  int load(const char*, int) { return 1; }
};
extern DefineData g_define_data;
