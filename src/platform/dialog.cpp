/*
 * Stores every message box in a list, then hands it to the installed function or, without one,
 * prints it to stderr as UTF-8.
 */
#include "platform/dialog.h"

#include <cstdio>

#include "platform/text.h"

namespace plat {
namespace {

MessageBoxShow g_show = nullptr;

std::vector<MessageBoxRecord>& records() {
  static std::vector<MessageBoxRecord> r;
  return r;
}

}  // namespace

void message_box(const char* text, const char* caption, BoxIcon icon) {
  MessageBoxRecord rec;
  rec.text = text ? text : "";
  rec.caption = caption ? caption : "";
  rec.icon = icon;
  // Recorded before showing, so the entry exists while a modal box is still open. The pointers
  // passed on come from the local copy, which growth of the list cannot move.
  records().push_back(rec);
  if (g_show) {
    g_show(rec.text.c_str(), rec.caption.c_str(), icon);
    return;
  }
  std::fprintf(stderr, "[message box] %s: %s\n", cp932_to_utf8(rec.caption).c_str(),
               cp932_to_utf8(rec.text).c_str());
}

void set_message_box_backend(MessageBoxShow show) { g_show = show; }

const std::vector<MessageBoxRecord>& recorded_message_boxes() { return records(); }

void clear_recorded_message_boxes() { records().clear(); }

}  // namespace plat
