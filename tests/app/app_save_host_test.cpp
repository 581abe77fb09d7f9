/*
 * Checks what the save host reports: where the loaded image's instructions end, and the file name,
 * title and folder that make up the save path. The first test builds small images in the shared
 * scenario buffer and frees it at the end.
 */
#include "app/app_save_host.h"

#include <gtest/gtest.h>

#include <string>

#include "app/application.h"
#include "core/file.h"
#include "scenario/scenario.h"

namespace {

// The program's own host takes the end of the instructions from the loaded image's header.
TEST(AppSaveHostTest, CodeEndsAtTheLabelTable) {
  BinaryBuffer& image = g_scenario.code();
  const struct {
    const char* name;
    u32 size;
    u32 labels;
    u32 end;
  } cases[] = {
      {"label table inside", 40, 30, 30},
      {"label table at the end", 40, 40, 40},
      {"label table past the end", 40, 41, 40},
      {"label table inside the header", 40, 11, 40},
      {"header only", 12, 12, 12},
  };
  AppSaveHost host;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(image.alloc(c.size), status::kOk);
    image.fill(0);
    // The offset is stored low byte first. In a 40-byte image 30 is taken as the end, while 41
    // lies past the image and 11 within the header, so both fall back to 40.
    for (int i = 0; i < 4; ++i) image.data()[i] = static_cast<u8>(c.labels >> (8 * i));
    EXPECT_EQ(host.code_size(), c.end);
  }
  // Five bytes hold the offset but not the whole 12-byte header, so there is no code.
  ASSERT_EQ(image.alloc(5), status::kOk);
  EXPECT_EQ(host.code_size(), 0u);
  image.free();
  EXPECT_EQ(host.code_size(), 0u);
}

TEST(AppSaveHostTest, TheFileIsNamedEvenWithoutTheProgramsFolder) {
  AppSaveHost host;
  EXPECT_STREQ(host.file_name(), g_app.save_file_name[0] ? g_app.save_file_name : "rusk_save.sav");
  EXPECT_STREQ(host.title(), app_text::kTitle);
  String path;
  g_save_data.file_path(&path);
  EXPECT_EQ(std::string(path.c_str()), std::string(host.base_folder()) + host.file_name());
}

}  // namespace
