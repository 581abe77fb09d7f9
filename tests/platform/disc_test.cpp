/*
 * Optical drives are tested without hardware: the test builds a small disc image and a folder tree
 * in a temporary directory, describes both in mountinfo text for plat::rescan_discs, then queries
 * the drives by letter. The drive list outlives a test, so teardown replaces it before deleting
 * the folder its mounts point into.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/disc.h"
#include "platform/file.h"

namespace fs = std::filesystem;

namespace {

class Disc : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/disc-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    plat::rescan_discs("\n");  // no discs
    fs::remove_all(dir_);
  }
  // An image file with an ISO 9660 primary volume descriptor naming the label.
  std::string make_image(const std::string& label) {
    // Sixteen 2048-byte sectors come before the descriptor, so it starts at byte 32768 and the
    // image needs 17 sectors.
    std::vector<char> img(17 * 2048, 0);
    char* pvd = img.data() + 16 * 2048;
    pvd[0] = 1;
    std::memcpy(pvd + 1, "CD001", 5);
    std::string id = label;
    // The label field is 32 bytes padded with blanks: "VELMORA" gets 25 of them, and the test
    // expects the label back without them.
    id.resize(32, ' ');
    std::memcpy(pvd + 40, id.data(), 32);
    std::string path = dir_ + "/disc.iso";
    std::ofstream(path, std::ios::binary).write(img.data(), static_cast<std::streamsize>(img.size()));
    return path;
  }
  std::string dir_;
};

TEST_F(Disc, OpticalMountsGetLettersAndLabels) {
  std::string image = make_image("VELMORA");
  fs::create_directories(dir_ + "/mnt dvd/SETUP/BGM");
  std::ofstream(dir_ + "/mnt dvd/SETUP/BGM/05.EOG") << "ogg";
  std::string mnt = dir_ + "/mnt\\040dvd";  // mountinfo escapes the blank
  // The proc and ext4 lines must use up no letter, so iso9660 becomes D and udf becomes E.
  std::string info =
      "22 1 0:21 / /proc rw,nosuid - proc proc rw\n"
      "30 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
      "41 30 11:0 / " + mnt + " ro,relatime shared:7 - iso9660 " + image + " ro\n"
      "42 30 11:1 / /media/other ro - udf /dev/nonexistent ro\n";
  plat::rescan_discs(info);
  EXPECT_EQ(plat::drive_type('c'), plat::DriveType::NoRootDir);
  EXPECT_EQ(plat::drive_type('d'), plat::DriveType::CdRom);
  EXPECT_EQ(plat::drive_type('E'), plat::DriveType::CdRom);
  EXPECT_EQ(plat::drive_type('f'), plat::DriveType::NoRootDir);
  std::string label;
  ASSERT_TRUE(plat::volume_label('d', &label));
  EXPECT_EQ(label, "VELMORA");
  EXPECT_FALSE(plat::volume_label('e', &label));  // a device that cannot be read has no label
  EXPECT_EQ(plat::drive_root('d'), dir_ + "/mnt dvd");
  // Engine paths on the drive resolve without regard to case.
  EXPECT_TRUE(plat::file_exists("d:\\setup\\bgm\\05.eog"));
  EXPECT_FALSE(plat::file_exists("f:\\setup\\bgm\\05.eog"));
}

}  // namespace
