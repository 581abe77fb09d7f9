/*
 * Runs the program without a display, against a virtual clock and a script of input events. load
 * parses and checks the whole script; after that, pump queues the events that are due, and wait
 * moves the clock to whatever comes next: an event, the end of the timeout or a periodic tick.
 * Moving the clock fires the timers and pulls the sound for the time passed. present copies pixels
 * into a kept frame, from which screenshots and checksums are made. make_headless_backend routes
 * the clock, timer and sound hooks to the one current backend through g_headless.
 */
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/dialog.h"
#include "platform/headless.h"
#include "platform/movie.h"
#include "platform/movie_overlay.h"
#include "platform/timer.h"
#include "platform/system.h"
#include "platform/text.h"

namespace plat {
namespace {

constexpr std::uint32_t kClockBase = 1000;  // the virtual clock never reads 0
constexpr int kScreenW = 800;
constexpr int kScreenH = 600;

// One script line, with its arguments still as text. why_invalid checks them while loading, and
// deliver turns them into numbers when the event falls due.
struct ScriptEvent {
  std::uint32_t at = 0;
  std::string kind;
  std::vector<std::string> args;
  int line = 0;
};

class HeadlessBackend;
// The hooks are lambdas without captures, so they reach the backend through this pointer.
// make_headless_backend sets it and deletes the backend it held before.
HeadlessBackend* g_headless = nullptr;

class HeadlessBackend final : public Backend {
 public:
  // Opens the trace, makes the screenshot folder, then reads the script. On failure the caller
  // deletes the object, and the destructor closes a trace that was already opened.
  bool load(const HeadlessOptions& o) {
    options_ = o;
    frame_.assign(static_cast<size_t>(kScreenW) * kScreenH, 0);
    if (!o.trace_path.empty()) {
      trace_ = std::fopen(o.trace_path.c_str(), "w");
      if (!trace_) {
        std::fprintf(stderr, "headless: cannot write the trace file %s\n", o.trace_path.c_str());
        return false;
      }
    }
    if (!o.screenshot_folder.empty()) {
      std::error_code ec;
      std::filesystem::create_directories(o.screenshot_folder, ec);
      if (ec) {
        std::fprintf(stderr, "headless: cannot make the screenshot folder %s: %s\n",
                     o.screenshot_folder.c_str(), ec.message().c_str());
        return false;
      }
    }
    if (o.script_path.empty() || o.script_path == "-") return true;
    std::ifstream in(o.script_path);
    if (!in) {
      std::fprintf(stderr, "headless: cannot read the input script %s\n", o.script_path.c_str());
      return false;
    }
    std::string text;
    int n = 0;
    std::uint32_t last = 0;
    while (std::getline(in, text)) {
      ++n;
      // The carriage return counts as a blank, so an empty line of a script with CRLF line ends is
      // skipped too.
      size_t first = text.find_first_not_of(" \t\r");
      if (first == std::string::npos || text[first] == '#') continue;
      std::istringstream ss(text);
      ScriptEvent e;
      e.line = n;
      std::string time_text;
      ss >> time_text >> e.kind;
      std::string a;
      while (ss >> a) e.args.push_back(a);
      long long at = -1;
      std::string why;
      if (!whole_number(time_text, &at) || at < 0 || at > 0x7FFFFFFF)
        why = "the time \"" + time_text + "\" is no number of milliseconds";
      else if (static_cast<std::uint32_t>(at) < last)
        why = "times must not go back: " + time_text + " comes after " + std::to_string(last);
      else
        why = why_invalid(e);
      if (!why.empty()) {
        std::fprintf(stderr, "headless: %s line %d: %s: \"%s\"\n", o.script_path.c_str(), n, why.c_str(),
                     text.c_str());
        return false;
      }
      // Equal times pass the check above, so several events may share a millisecond; they are
      // delivered in the order of the file.
      e.at = static_cast<std::uint32_t>(at);
      last = e.at;
      events_.push_back(std::move(e));
    }
    return true;
  }

  ~HeadlessBackend() override {
    // Does nothing when shutdown or close_audio has finished the file already; otherwise the sizes
    // in its header are filled in here.
    finish_wav();
    if (trace_) std::fclose(trace_);
  }

  // What the program reads as the time. Script times, timers and trace lines use elapsed_ without
  // the base, so a line traced at t=0 belongs to now() == 1000.
  std::uint32_t now() const { return kClockBase + elapsed_; }
  // The program's sleep. Timers fire and sound is pulled on the way, but script events that fall
  // due wait for the next pump.
  void advance(std::uint32_t ms) { move_clock_to(elapsed_ + ms); }

  // Moves the virtual clock forward, firing the periodic timers that fall due on the way (in time
  // order, each at its own tick) and pulling the mixer for the time that passed.
  void move_clock_to(std::uint32_t target) {
    // Takes the timer with the smallest due time on each round. With periods 10 and 25 started at
    // 0 and a target of 50, the ticks come at 10, 20, 25, 30, 40 and then twice at 50, where the
    // timer that stands earlier in the list goes first.
    for (;;) {
      Periodic* next = nullptr;
      for (auto& t : periodic_)
        if (!next || t.due < next->due) next = &t;
      if (!next || next->due > target) break;
      // The sound up to the tick is pulled before the callback runs, so what the callback changes
      // in the mix is heard from its own tick on, not earlier.
      pull_audio_until(next->due);
      elapsed_ = next->due;
      // Must come before the callback: the callback may start or stop timers, which changes the
      // vector and can leave next dangling.
      next->due += next->period;
      next->callback(next->user);
    }
    pull_audio_until(target);
    elapsed_ = target;
  }

  std::uint32_t next_periodic_due() const {
    // With no timer running the result is the largest value, which is never below the target that
    // wait compares it with.
    std::uint32_t best = 0xFFFFFFFFu;
    for (const auto& t : periodic_)
      if (t.due < best) best = t.due;
    return best;
  }

  std::uint32_t start_periodic(std::uint32_t period, TimerCallback cb, void* user) {
    // A period of 0 would keep move_clock_to in its loop for good, since the due time would never
    // move. Ids start at 1, so 0 tells the caller that no timer was started.
    if (!cb || period == 0) return 0;
    std::uint32_t id = ++last_periodic_id_;
    periodic_.push_back(Periodic{id, period, elapsed_ + period, cb, user});
    return id;
  }
  // May run inside a timer's own callback: move_clock_to holds no reference across the call.
  void stop_periodic(std::uint32_t id) {
    periodic_.erase(
        std::remove_if(periodic_.begin(), periodic_.end(), [id](const Periodic& t) { return t.id == id; }),
        periodic_.end());
  }

  void* open_audio(std::uint32_t rate, void (*pull)(void*, std::int16_t*, std::uint32_t), void* ctx) {
    audio_rate_ = rate;
    audio_pull_ = pull;
    audio_ctx_ = ctx;
    // Frames are counted from the moment of opening, so time that passed earlier asks for no
    // sound.
    audio_start_ = elapsed_;
    audio_frames_ = 0;
    if (!options_.audio_wav_path.empty() && !wav_) {
      wav_ = std::fopen(options_.audio_wav_path.c_str(), "wb");
      if (wav_) write_wav_header();
    }
    // Serves as a handle that is not null; the close hook ignores it.
    return this;
  }
  void close_audio() {
    // From here on pull_audio_until returns at once, so ctx is no longer used.
    audio_pull_ = nullptr;
    finish_wav();
  }

  void trace_line(std::string_view line) {
    if (!trace_) return;
    // The view need not end in a zero byte, so its length is given as the precision. The flush
    // after each line keeps the trace complete up to the last event if the program dies.
    std::fprintf(trace_, "t=%u %.*s\n", elapsed_, static_cast<int>(line.size()), line.data());
    std::fflush(trace_);
  }

  // --- Backend ---
  bool create_window(const char* title, int w, int h) override {
    // The window exists as this flag and a trace line. The title arrives in code page 932 and is
    // traced as UTF-8.
    window_ = true;
    trace_line("window " + cp932_to_utf8(title ? title : "") + " " + std::to_string(w) + "x" +
               std::to_string(h));
    return true;
  }
  bool has_window() const override { return window_; }
  void show_window(bool visible) override { visible_ = visible; }
  void raise_window() override { visible_ = true; }
  void center_window() override {}
  bool set_fullscreen(bool on) override {
    if (on != fullscreen_) trace_line(on ? "fullscreen on" : "fullscreen off");
    fullscreen_ = on;
    return true;
  }
  bool is_fullscreen() const override { return fullscreen_; }
  bool is_active() const override { return active_; }
  void cursor(int* x, int* y) const override {
    *x = cx_;
    *y = cy_;
  }
  // Fixed values, so that a run does not depend on the machine it happens on.
  DisplayMode desktop_mode() const override { return DisplayMode{1920, 1080, 32, 60}; }

  bool present(const PixelTarget& src, int l, int t, int r, int b) override {
    if (!src.pixels || src.bits_per_pixel != 32) return false;
    // When clip_present_rect returns false the call still counts as a success: the frame stays as
    // it was and no present is traced.
    if (!clip_present_rect(src, kScreenW, kScreenH, &l, &t, &r, &b)) return true;
    for (int y = t; y < b; ++y) {
      const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(src.pixels) +
                                                               static_cast<size_t>(y) * src.pitch_bytes);
      // The source rows follow their own pitch while frame_ is packed at kScreenW pixels per row.
      // For l = 10 and r = 110, each row copies 400 bytes.
      std::memcpy(&frame_[static_cast<size_t>(y) * kScreenW + l], row + l, static_cast<size_t>(r - l) * 4);
    }
    if (options_.trace_presents) {
      char buf[96];
      // The checksum covers the whole frame after the copy, not just the rectangle, so two runs
      // can be compared line by line.
      std::snprintf(buf, sizeof buf, "present %d,%d,%d,%d crc=%08x", l, t, r, b, frame_checksum());
      trace_line(buf);
    }
    return true;
  }
  void flush_present() override {}

  // Returns 1 at once, so a run never stops to wait for an answer.
  int message_box(const char* text, const char* caption, BoxIcon) override {
    std::string t = cp932_to_utf8(text ? text : ""), c = cp932_to_utf8(caption ? caption : "");
    std::fprintf(stderr, "message box [%s] %s\n", c.c_str(), t.c_str());
    trace_line("box [" + c + "] " + t);
    return 1;
  }
  bool open_url(const char* url) override {
    trace_line(std::string("open_url ") + url);
    return true;
  }

  void pump(MessageQueue& q) override {
    // Movies are brought up to the current time first. The cursor is tested after the events,
    // because they may have moved it.
    movie_overlays_advance();
    while (next_ < events_.size() && events_[next_].at <= elapsed_) deliver(events_[next_++], q);
    // The cursor as a movie window that hides it would leave it; traced when that changes.
    const bool hide = movie_overlays_hide_cursor_at(cx_, cy_);
    if (hide != cursor_hidden_) trace_line(hide ? "cursor hidden" : "cursor shown");
    cursor_hidden_ = hide;
    // The flag lets this close be queued once, although pump keeps being called afterwards. With
    // no script the condition holds on the first pump.
    if (next_ == events_.size() && !closed_by_end_) {
      // Nothing left to happen: the user closes the window.
      closed_by_end_ = true;
      trace_line("script ended: close");
      q.push(Message{msg::kClose, 0, 0, now()});
    }
  }

  // Moves the clock to the earliest of the next event, the end of the timeout and the next
  // periodic tick. At 100, with an event at 500, a timeout of 50 and a tick at 120, the target
  // goes from 500 to 150 to 120.
  void wait(std::uint32_t timeout) override {
    if (timeout == 0) return;
    std::uint32_t target;
    if (next_ < events_.size()) {
      target = events_[next_].at;
      // kNoTimer marks a wait without a limit of its own, so it must not be added to the clock as
      // a number of milliseconds.
      if (timeout != MessageQueue::kNoTimer && elapsed_ + timeout < target) target = elapsed_ + timeout;
    } else if (timeout != MessageQueue::kNoTimer) {
      target = elapsed_ + timeout;
    } else {
      return;  // the close that ended the script is queued already
    }
    // Stopping at each tick gives the caller a turn to handle what the timer's callback did before
    // more time passes.
    std::uint32_t tick = next_periodic_due();
    if (tick < target) target = tick;
    // An event that is already due leaves the clock alone; the next pump delivers it.
    if (target > elapsed_) move_clock_to(target);
  }
  void wake() override {}

  void dialog_opened(Dialog* d) override {
    int w = 0, h = 0;
    dialog_size(d, &w, &h);
    // Stored as hidden, so the first dialog_changed that finds the dialog visible traces it as
    // shown.
    dialogs_.push_back(DialogState{d, false, w, h});
    trace_line("dialog " + std::to_string(dialog_number(d)) + " open " + cp932_to_utf8(dialog_title(d)) +
               " " + std::to_string(w) + "x" + std::to_string(h));
  }
  // Only what a person would notice is traced: the window appearing, going, changing its size.
  void dialog_changed(Dialog* d) override {
    for (auto& s : dialogs_) {
      if (s.dialog != d) continue;
      std::string n = "dialog " + std::to_string(dialog_number(d));
      bool visible = dialog_visible(d);
      if (visible != s.visible) trace_line(n + (visible ? " shown" : " hidden"));
      int w = 0, h = 0;
      dialog_size(d, &w, &h);
      if (w != s.width || h != s.height)
        trace_line(n + " size " + std::to_string(w) + "x" + std::to_string(h));
      // Remembers what was just traced, so a later call without a change adds no line.
      s = DialogState{d, visible, w, h};
    }
  }
  // Drops the remembered state without a trace line. The pointer is compared but not followed.
  void dialog_closed(Dialog* d) override {
    dialogs_.erase(
        std::remove_if(dialogs_.begin(), dialogs_.end(), [d](const DialogState& s) { return s.dialog == d; }),
        dialogs_.end());
  }

  void shutdown() override {
    if (window_) trace_line("shutdown");
    window_ = false;
    finish_wav();
    // The header then carries the default rate of 44100 unless a device was opened before, and the
    // file is 44 bytes long.
    if (!options_.audio_wav_path.empty() && !wav_written_) {
      // The game opened no sound: the file still comes, holding no frames.
      wav_ = std::fopen(options_.audio_wav_path.c_str(), "wb");
      if (wav_) {
        write_wav_header();
        finish_wav();
      }
    }
    // wav_written_ is set by a successful close, so this reports a file that could not be opened
    // as well as one whose close failed.
    if (!options_.audio_wav_path.empty() && !wav_written_) {
      std::fprintf(stderr, "headless: cannot write the sound file %s\n", options_.audio_wav_path.c_str());
      failed_ = true;
    }
  }

  bool failed() const { return failed_; }

  std::uint32_t frame_checksum() const {
    // FNV-1a over the colour bytes (the fourth byte of a pixel is not shown, so it is left out).
    std::uint32_t h = 2166136261u;
    for (std::uint32_t p : frame_) {
      for (int i = 0; i < 3; ++i) {
        // The low byte goes in first, so the order is blue, green, red.
        h ^= (p >> (8 * i)) & 0xFF;
        h *= 16777619u;
      }
    }
    return h;
  }

 private:
  // A whole number, decimal or 0x hexadecimal, with nothing after it.
  static bool whole_number(const std::string& s, long long* v) {
    // strtoll would read an empty text as 0 with end at the final zero byte, and the test below
    // would accept it.
    if (s.empty()) return false;
    char* end = nullptr;
    *v = std::strtoll(s.c_str(), &end, 0);
    // Any rest after the digits refuses the text, such as "12px". A minus sign is accepted, as
    // wheel deltas need it.
    return end && *end == '\0';
  }

  // An output file of the script (screenshot, field list) that could not be written: told at
  // once, and the run ends nonzero.
  void output_failed(const std::string& path, const char* what = "screenshot") {
    std::fprintf(stderr, "headless: cannot write the %s %s\n", what, path.c_str());
    failed_ = true;
  }

  // Why an event line cannot be used; empty when it can.
  static std::string why_invalid(const ScriptEvent& e) {
    // deliver and deliver_to_dialog index the arguments without looking at their count, so the
    // checks here are what keeps them in range. A new event needs a branch here as well as there.
    const auto n = e.args.size();
    const std::string& k = e.kind;
    long long v = 0;
    // Checks the arguments from "from" up to but not including "to", stopping at n so that
    // optional ones may be missing. Returns the complaint about the first bad one, or an empty
    // text.
    auto numbers = [&](size_t from, size_t to) {
      for (size_t i = from; i < to && i < n; ++i)
        if (!whole_number(e.args[i], &v)) return "\"" + e.args[i] + "\" is no number";
      return std::string();
    };
    auto usage = [&](const char* args) { return k + " takes " + args; };
    if (k == "key_down" || k == "key_up") {
      // Only key_down has an optional second argument, the number of repeats.
      if (n < 1 || n > (k == "key_down" ? 2u : 1u)) return usage(k == "key_down" ? "<vk> [repeats]" : "<vk>");
      if (!whole_number(e.args[0], &v))
        return "a key is given by its Windows virtual-key code (a number: 13 for Return, 27 or 0x1B "
               "for Escape, 32 for Space), not by a name such as \"" +
               e.args[0] + "\"";
      return numbers(1, n);
    }
    if (k == "button_down" || k == "button_up") {
      if (n != 3) return usage("left|right|middle <x> <y>");
      if (e.args[0] != "left" && e.args[0] != "right" && e.args[0] != "middle")
        return "the button is left, right or middle, not \"" + e.args[0] + "\"";
      return numbers(1, 3);
    }
    if (k == "wheel") return n == 3 ? numbers(0, 3) : usage("<delta> <x> <y>");
    if (k == "move") {
      if (n != 2 && !(n == 3 && e.args[2] == "left")) return usage("<x> <y> [left]");
      return numbers(0, 2);
    }
    if (k == "focus") return n == 1 && (e.args[0] == "on" || e.args[0] == "off") ? "" : usage("on|off");
    if (k == "close") return n == 0 ? "" : usage("nothing");
    if (k == "screenshot") return n == 1 ? "" : usage("<file.png>");
    if (k == "dialog_click") return n == 3 ? numbers(0, 3) : usage("<n> <x> <y>");
    if (k == "dialog_key") {
      if (n != 2 && !(n == 3 && e.args[2] == "shift")) return usage("<n> <vk> [shift]");
      return numbers(0, 2);
    }
    if (k == "dialog_type" || k == "dialog_fields" || k == "dialog_screenshot")
      return n == 2 ? numbers(0, 1) : usage(k == "dialog_type" ? "<n> <text>" : "<n> <file>");
    if (k == "dialog_close") return n == 1 ? numbers(0, 1) : usage("<n>");
    return "unknown event \"" + k +
           "\" (the events are key_down, key_up, button_down, button_up, wheel, move, focus, close, "
           "screenshot, dialog_click, dialog_key, dialog_type, dialog_close, dialog_fields, "
           "dialog_screenshot)";
  }

  // Needs no error check, because why_invalid has tested these arguments while loading. Base 0
  // reads 0x1B as 27, the same way whole_number does.
  static int num(const std::string& s) { return static_cast<int>(std::strtol(s.c_str(), nullptr, 0)); }

  // The button state that goes with each mouse message. deliver updates the flags first, so a
  // press includes its own button and a release no longer does.
  std::uintptr_t held() const {
    return (left_ ? kMouseLeftHeld : 0) | (right_ ? kMouseRightHeld : 0) | (middle_ ? kMouseMiddleHeld : 0);
  }

  void deliver(const ScriptEvent& e, MessageQueue& q) {
    const auto& a = e.args;
    // Messages carry the time of delivery, which is later than the event's own time when the clock
    // has moved past it between two pumps.
    std::uint32_t t = now();
    if (e.kind == "key_down") {
      int repeats = a.size() > 1 ? num(a[1]) : 0;
      // "key_down 13 2" queues three messages: the first press, then two with bit 30 set, which in
      // Windows key messages means that the key was already down.
      for (int i = 0; i <= repeats; ++i)
        q.push(Message{msg::kKeyDown, static_cast<std::uintptr_t>(num(a[0])), i ? (1 | (1 << 30)) : 1, t});
    } else if (e.kind == "key_up") {
      // Repeat count 1 with bits 30 and 31 set: the key was down before and is now being released.
      q.push(Message{msg::kKeyUp, static_cast<std::uintptr_t>(num(a[0])), 1 | (3 << 30), t});
    } else if (e.kind == "button_down" || e.kind == "button_up") {
      bool down = e.kind == "button_down";
      cx_ = num(a[1]);
      cy_ = num(a[2]);
      std::uint32_t id;
      if (a[0] == "left") {
        left_ = down;
        id = down ? msg::kLButtonDown : msg::kLButtonUp;
      } else if (a[0] == "right") {
        right_ = down;
        id = down ? msg::kRButtonDown : msg::kRButtonUp;
      } else {
        middle_ = down;
        id = down ? msg::kMButtonDown : msg::kMButtonUp;
      }
      q.push(Message{id, held(), pack_point(cx_, cy_), t});
    } else if (e.kind == "wheel") {
      cx_ = num(a[1]);
      cy_ = num(a[2]);
      // The delta sits in the upper half as a 16-bit value, so -120 becomes 0xFF88 and the
      // receiver gets its sign back by reading it as signed. The lower half holds the buttons.
      std::uintptr_t wp = (static_cast<std::uintptr_t>(static_cast<std::uint16_t>(num(a[0]))) << 16) | held();
      q.push(Message{msg::kMouseWheel, wp, pack_point(cx_, cy_), t});
    } else if (e.kind == "move") {
      cx_ = num(a[0]);
      cy_ = num(a[1]);
      // The third word decides the left button for this and later messages. A drag must repeat
      // "left" on each move, since a plain move clears the flag without queuing a release.
      left_ = a.size() == 3;
      q.push(Message{msg::kMouseMove, held(), pack_point(cx_, cy_), t});
    } else if (e.kind == "focus") {
      // Changes what is_active returns; no message is queued.
      active_ = a[0] == "on";
    } else if (e.kind == "close") {
      q.push(Message{msg::kClose, 0, 0, t});
    } else if (e.kind == "screenshot") {
      bool ok = write_png(output_path(a[0]), screen_with_movies().data(), kScreenW, kScreenH);
      trace_line("screenshot " + a[0] + (ok ? "" : " FAILED"));
      if (!ok) output_failed(output_path(a[0]));
    } else if (e.kind.rfind("dialog_", 0) == 0) {
      deliver_to_dialog(e);
    }
  }

  // The screen as the player sees it: the last presented picture with the movies due now over it.
  std::vector<std::uint32_t> screen_with_movies() const {
    movie_overlays_advance();
    // The movies are drawn into a copy, so frame_ keeps the pixels the program presented and the
    // checksum does not depend on movies.
    std::vector<std::uint32_t> shown = frame_;
    movie_overlays_composite(shown.data(), kScreenW, kScreenH);
    return shown;
  }

  std::string output_path(const std::string& name) const {
    // A name that starts with a slash is absolute and is not placed in the folder.
    if (!options_.screenshot_folder.empty() && name[0] != '/') return options_.screenshot_folder + "/" + name;
    return name;
  }

  // Input for a debug window and reading it out. A dialog that is not there (or hidden, for input)
  // is reported in the trace and the event has no effect.
  void deliver_to_dialog(const ScriptEvent& e) {
    const auto& a = e.args;
    Dialog* d = dialog_find(num(a[0]));
    std::string what = e.kind + " " + a[0];
    if (!d) {
      trace_line(what + " FAILED: no such dialog");
      return;
    }
    if (e.kind == "dialog_fields") {
      std::string text = dialog_dump(d);
      FILE* f = std::fopen(output_path(a[1]).c_str(), "wb");
      bool ok = f && std::fwrite(text.data(), 1, text.size(), f) == text.size();
      // Buffered data may reach the disk as late as fclose, so a failure there counts as a failed
      // write.
      if (f && std::fclose(f) != 0) ok = false;
      trace_line(what + " " + a[1] + (ok ? "" : " FAILED"));
      if (!ok) output_failed(output_path(a[1]), "field list");
      return;
    }
    if (e.kind == "dialog_screenshot") {
      int w = 0, h = 0;
      dialog_size(d, &w, &h);
      // The buffer starts as zeros, so places that dialog_paint leaves alone come out black. The
      // target keeps its default of 32 bits per pixel, which fits the packed rows of w * 4 bytes.
      std::vector<std::uint32_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h));
      PixelTarget t;
      t.pixels = pixels.data();
      t.width = w;
      t.height = h;
      t.pitch_bytes = w * 4;
      dialog_paint(d, t);
      bool ok = write_png(output_path(a[1]), pixels.data(), w, h);
      trace_line(what + " " + a[1] + (ok ? "" : " FAILED"));
      if (!ok) output_failed(output_path(a[1]));
      return;
    }
    // This test stands after the field list and the screenshot, which therefore work on a hidden
    // dialog too; only input needs a visible one.
    if (!dialog_visible(d)) {
      trace_line(what + " FAILED: the dialog is hidden");
      return;
    }
    if (e.kind == "dialog_click") {
      dialog_mouse_button(d, num(a[1]), num(a[2]), true);
      dialog_mouse_button(d, num(a[1]), num(a[2]), false);
    } else if (e.kind == "dialog_key") {
      dialog_key(d, num(a[1]), a.size() == 3);
    } else if (e.kind == "dialog_type") {
      // The script is UTF-8 and the dialog is given code page 932. The converted text lives until
      // the call has returned.
      dialog_type(d, utf8_to_cp932(a[1]).c_str());
    } else if (e.kind == "dialog_close") {
      dialog_close_request(d);
    }
  }

  // pixels: width x height 32-bit B,G,R,X, rows packed.
  static bool write_png(const std::string& path, const std::uint32_t* pixels, int width, int height) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    // Without handlers of its own, libpng reports an error by jumping back to the setjmp below.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
      png_destroy_write_struct(&png, &info);
      std::fclose(f);
      return false;
    }
    // Built before setjmp, so that a jump back does not skip its destructor and the memory is
    // freed on either way out.
    std::vector<png_byte> row(static_cast<size_t>(width) * 3);
    // Reached a second time, with a nonzero value, when a libpng call below fails. The partly
    // written file stays on disk, but the caller learns of the failure.
    if (setjmp(png_jmpbuf(png))) {
      png_destroy_write_struct(&png, &info);
      std::fclose(f);
      return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        std::uint32_t p = pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + x];
        // Turns the pixel's order into the R, G, B that PNG wants: 0x00112233 becomes 0x11, 0x22,
        // 0x33.
        row[x * 3 + 0] = static_cast<png_byte>((p >> 16) & 0xFF);
        row[x * 3 + 1] = static_cast<png_byte>((p >> 8) & 0xFF);
        row[x * 3 + 2] = static_cast<png_byte>(p & 0xFF);
      }
      png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // The last buffered bytes are written here, so the picture counts as written only if the close
    // succeeds.
    return std::fclose(f) == 0;
  }

  // One running timer. due is in the milliseconds of elapsed_, without the clock base, and grows
  // by period at each tick, so late handling does not shift later ticks.
  struct Periodic {
    std::uint32_t id;
    std::uint32_t period;
    std::uint32_t due;
    TimerCallback callback;
    void* user;
  };

  // The mixer runs at its own rate against the virtual clock: after t ms, rate * t / 1000 frames.
  void pull_audio_until(std::uint32_t t) {
    if (!audio_pull_ || t <= audio_start_) return;
    // Counted from the opening rather than step by step, so rounding does not add up. At 44100 Hz,
    // ten steps of 1 ms give 441 frames in all, not ten times 44. The product is formed in 64
    // bits, as it would soon overflow 32.
    std::uint64_t want = static_cast<std::uint64_t>(t - audio_start_) * audio_rate_ / 1000;
    while (audio_frames_ < want) {
      std::int16_t buf[2 * 512];
      // At most 512 frames fit the buffer. A second at 44100 Hz takes 86 full calls and one of 68
      // frames.
      std::uint32_t n = static_cast<std::uint32_t>(std::min<std::uint64_t>(want - audio_frames_, 512));
      audio_pull_(audio_ctx_, buf, n);
      // The mixer was pulled even if no file is kept, so its state moves on the same way with or
      // without a recording.
      if (wav_) {
        std::fwrite(buf, sizeof(std::int16_t), 2 * n, wav_);
        wav_bytes_ += 4 * n;
      }
      audio_frames_ += n;
    }
  }

  void write_wav_header() {
    // RIFF/WAVE, PCM 16-bit stereo; the sizes are filled in when the file is finished.
    unsigned char h[44] = {'R', 'I', 'F', 'F', 0,  0, 0, 0, 'W', 'A', 'V', 'E',
                           'f', 'm', 't', ' ', 16, 0, 0, 0, 1,   0,   2,   0};
    // WAV numbers are little-endian, so the bytes are placed one by one, whatever the machine's
    // own order.
    auto put32 = [&](int at, std::uint32_t v) {
      for (int i = 0; i < 4; ++i) h[at + i] = static_cast<unsigned char>(v >> (8 * i));
    };
    put32(24, audio_rate_);
    // Bytes per second: two channels of two bytes make 4 bytes per frame, so 44100 gives 176400.
    put32(28, audio_rate_ * 4);
    h[32] = 4;
    h[34] = 16;
    std::memcpy(h + 36, "data", 4);
    std::fwrite(h, 1, sizeof h, wav_);
  }

  // Fills in the two sizes left at zero by write_wav_header and closes the file. It may be called
  // repeatedly, since wav_ is null afterwards.
  void finish_wav() {
    if (!wav_) return;
    unsigned char v[4];
    auto put = [&](std::uint32_t x) {
      for (int i = 0; i < 4; ++i) v[i] = static_cast<unsigned char>(x >> (8 * i));
    };
    // The RIFF size leaves out the first 8 bytes of the file: 44 header bytes less 8 is 36. One
    // second at 44100 Hz gives 176400 bytes of data and 176436 here.
    put(36 + wav_bytes_);
    std::fseek(wav_, 4, SEEK_SET);
    std::fwrite(v, 1, 4, wav_);
    put(wav_bytes_);
    std::fseek(wav_, 40, SEEK_SET);
    std::fwrite(v, 1, 4, wav_);
    if (std::fclose(wav_) == 0) wav_written_ = true;
    wav_ = nullptr;
  }

  HeadlessOptions options_;
  std::vector<Periodic> periodic_;
  std::uint32_t last_periodic_id_ = 0;
  void (*audio_pull_)(void*, std::int16_t*, std::uint32_t) = nullptr;
  void* audio_ctx_ = nullptr;
  std::uint32_t audio_rate_ = 44100;
  std::uint32_t audio_start_ = 0;
  // Frames pulled since audio_start_; pull_audio_until asks for the difference between this and
  // the number due.
  std::uint64_t audio_frames_ = 0;
  std::FILE* wav_ = nullptr;
  std::uint32_t wav_bytes_ = 0;
  bool wav_written_ = false;
  bool failed_ = false;  // an error of the run itself (an output file that could not be written)
  struct DialogState {
    Dialog* dialog;
    bool visible;
    int width, height;
  };
  std::vector<DialogState> dialogs_;
  std::vector<ScriptEvent> events_;
  // Index of the first event not yet delivered. It equals events_.size() once the script is used
  // up.
  size_t next_ = 0;
  // The last presented screen, packed rows of kScreenW pixels, without movies. It is black until
  // the first present.
  std::vector<std::uint32_t> frame_;
  std::FILE* trace_ = nullptr;
  // Virtual milliseconds since the start, changed by move_clock_to alone.
  std::uint32_t elapsed_ = 0;
  bool window_ = false, visible_ = false, fullscreen_ = false, active_ = true;
  bool left_ = false, right_ = false, middle_ = false;
  bool closed_by_end_ = false;
  int cx_ = 0, cy_ = 0;
  bool cursor_hidden_ = false;  // over a movie that hides the cursor
};

}  // namespace

Backend* make_headless_backend(const HeadlessOptions& options) {
  auto* b = new HeadlessBackend;
  // Loading comes before anything global changes, so a bad script leaves the previous backend and
  // its hooks in place.
  if (!b->load(options)) {
    delete b;
    return nullptr;
  }
  delete g_headless;
  g_headless = b;
  // Movies decode when the virtual clock asks for their pictures and sound, not on threads.
  set_movie_decoding(MovieDecoding::kInline);
  // The hooks look up g_headless at each call, so they follow the current backend instead of
  // holding on to one that was replaced.
  ClockHooks hooks;
  hooks.now = [] { return g_headless->now(); };
  hooks.sleep = [](std::uint32_t ms) { g_headless->advance(ms); };
  hooks.local_time = [] {
    // A fixed date, advanced by the virtual clock, so that save stamps are repeatable.
    std::uint32_t s = g_headless->now() / 1000;
    LocalTime t{2026, 4, 3, 1, 12, 0, 0, 0};
    t.second = static_cast<std::uint16_t>(s % 60);
    t.minute = static_cast<std::uint16_t>((s / 60) % 60);
    // The hour runs from 12 to 23 and then starts again at 12, so the date never has to change. At
    // 3725 seconds the time is 13:02:05; a run begins at 12:00:01 because of the clock base.
    t.hour = static_cast<std::uint16_t>(12 + (s / 3600) % 12);
    t.milliseconds = static_cast<std::uint16_t>(g_headless->now() % 1000);
    return t;
  };
  set_clock_hooks(hooks);
  TimerHooks timers;
  timers.start = [](std::uint32_t period, TimerCallback cb, void* user) {
    return g_headless->start_periodic(period, cb, user);
  };
  timers.stop = [](std::uint32_t id) { g_headless->stop_periodic(id); };
  set_timer_hooks(timers);
  AudioOutputHooks audio;
  // The unnamed second number is ignored, because the virtual clock decides how many frames are
  // pulled at a time.
  audio.open = [](std::uint32_t rate, std::uint32_t, void (*pull)(void*, std::int16_t*, std::uint32_t),
                  void* ctx, const char** name) -> void* {
    if (name) *name = "headless";
    return g_headless->open_audio(rate, pull, ctx);
  };
  audio.close = [](void*) { g_headless->close_audio(); };
  set_audio_output_hooks(audio);
  return b;
}

// False as well when no headless backend was made.
bool headless_run_failed() { return g_headless && g_headless->failed(); }

void trace(std::string_view line) {
  // Without a headless backend the line is dropped, so callers need not ask which backend is
  // running.
  if (g_headless) g_headless->trace_line(line);
}

}  // namespace plat
