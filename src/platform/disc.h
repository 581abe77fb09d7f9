// Data discs. Mounted optical file systems (ISO 9660 and UDF) are given drive letters from 'd' on,
// in the order the system lists its mounts, so that engine paths such as "d:\setup\bgm\05.eog"
// reach them; every other letter has no drive.
#pragma once
#include <string>
#include <string_view>

namespace plat {

enum class DriveType {
  Unknown = 0,
  NoRootDir = 1,
  Removable = 2,
  Fixed = 3,
  Remote = 4,
  CdRom = 5,
  RamDisk = 6
};

DriveType drive_type(char letter);
// The volume label of the disc in that drive (CP932, trailing blanks removed); false when none.
bool volume_label(char letter, std::string* label_cp932);
// Where the drive's root is mounted (UTF-8), or "" when the letter has no drive.
std::string drive_root(char letter);

// Re-reads the mounts from the given text in the format of /proc/self/mountinfo (for tests and for
// a disc inserted while the program runs). An empty view reads the system's own list.
void rescan_discs(std::string_view mountinfo = {});

}  // namespace plat
