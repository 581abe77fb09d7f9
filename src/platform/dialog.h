// Message boxes. Texts and captions are CP932. A real backend installs a function that shows the
// box modally and returns when it is dismissed; until one is installed (headless runs, tests) a box
// is only recorded and printed to stderr, and never blocks. Every box is recorded either way.
// GUI thread only.
#pragma once
#include <string>
#include <vector>

namespace plat {

enum class BoxIcon { None, Warning, Information, Error };

struct MessageBoxRecord {
  std::string text;     // CP932
  std::string caption;  // CP932
  BoxIcon icon = BoxIcon::None;
};

using MessageBoxShow = void (*)(const char* text, const char* caption, BoxIcon icon);

// Shows one box with an OK button; the engine never needs the answer.
void message_box(const char* text, const char* caption, BoxIcon icon);
// Null goes back to recording only.
void set_message_box_backend(MessageBoxShow show);

const std::vector<MessageBoxRecord>& recorded_message_boxes();
void clear_recorded_message_boxes();

}  // namespace plat
