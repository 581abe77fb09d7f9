// Placeholder until the save data lands: no save file is read, every slot is empty.
#pragma once
class SaveData {
 public:
  virtual ~SaveData() = default;
  int read_file() { return 0; }
};
extern SaveData g_save_data;
