// The engine's texts are kept in UTF-8 and converted at build time: the bytes must be exactly the
// CP932 the data files and the boxes have always used.
#include "core/system_texts.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(SystemTexts, ConvertToTheirCp932Bytes) {
  const struct {
    const char* name;
    std::string text;
    std::string bytes;
  } cases[] = {
      // The full-width blank between the name and the version.
      {"window title", app_text::kTitle, "VELMORA\x81\x40Ver.1.01"},
      // Full-width Latin letters and an ASCII blank in one face name.
      {"default face", settings_text::kDefaultFace, "\x82\x6c\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4e"},
      // Line ends inside a text stay CR LF.
      {"line ends", app_text::kMissingImageTail,
       "\x81v\x82\xcd\x91\xb6\x8d\xdd\x82\xb5\x82\xdc\x82\xb9\x82\xf1\x81" "B\r\n\r\n\x90\xb3\x8f\xed"},
      // A leading ASCII blank and brackets around it are kept as they stand.
      {"blank after a bracket", sce_text::kOverflowHead, "\x81u "},
      // A second byte of 0x5C (the backslash) inside a two-byte character.
      {"trail byte 0x5C", app_text::kScenarioUnreadable, "\x83V\x83i\x83\x8a\x83I"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.text.substr(0, c.bytes.size()), c.bytes);
  }
  EXPECT_NE(std::string(app_text::kScenarioUnreadable).find("\x89\xc2\x94\x5c\x90\xab"), std::string::npos);
}

}  // namespace
