/*
 * Tests a message queue at two levels. The first tests own a queue and pass the time in by hand,
 * so order, timers and merging are checked with exact numbers and no sleeping. The fixture tests
 * go through the free functions, which share one process-wide queue, backend and window procedure:
 * a post wakes the backend's wait, get or peek takes the message, and dispatch hands it to the
 * recording procedure. That state outlives a test, so it is set up first and withdrawn afterwards.
 * The last tests cover the instance lock and the web address filter.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/backend.h"
#include "platform/messages.h"
#include "platform/system.h"

namespace {

using plat::Message;
using plat::MessageQueue;
namespace msg = plat::msg;

TEST(MessageQueue, QueuedFirstThenPaintThenOneDueTimer) {
  MessageQueue q;
  q.set_timer(0, 2, 1000);  // a 2 ms timer really runs at 10 ms
  q.request_paint();
  q.request_paint();  // paints never pile up
  q.push(Message{msg::kKeyDown, 65, 0, 1000});
  Message m;
  ASSERT_TRUE(q.pop(&m, 1020));
  EXPECT_EQ(m.id, msg::kKeyDown);
  ASSERT_TRUE(q.pop(&m, 1020));
  EXPECT_EQ(m.id, msg::kPaint);
  ASSERT_TRUE(q.pop(&m, 1020));
  EXPECT_EQ(m.id, msg::kTimer);
  EXPECT_EQ(m.wparam, 0u);
  // Twenty milliseconds late still gives one timer message, not two.
  EXPECT_FALSE(q.pop(&m, 1020));
  // The next deadline is counted from the pop, not from the missed one: 1020 + 10 = 1030. Stepping
  // on from 1010 would give 1020, which is due at once.
  EXPECT_EQ(q.time_to_next_timer(1020), 10u);
  EXPECT_FALSE(q.pop(&m, 1029));
  EXPECT_TRUE(q.pop(&m, 1030));
}

TEST(MessageQueue, TimerPeriodsAndReplacement) {
  struct Case {
    std::uint32_t asked, effective;
  } cases[] = {{0, 10}, {2, 10}, {9, 10}, {10, 10}, {25, 25}};
  for (const auto& c : cases) {
    MessageQueue q;
    q.set_timer(7, c.asked, 0);
    EXPECT_EQ(q.time_to_next_timer(0), c.effective) << c.asked;
  }
  MessageQueue q;
  q.set_timer(0, 25, 0);
  q.set_timer(0, 10, 20);  // the same id restarts with the new period
  // The first timer was due at 25, so at 20 it would have 5 ms left. An answer of 10 shows that it
  // was replaced and not kept beside the new one.
  EXPECT_EQ(q.time_to_next_timer(20), 10u);
  q.kill_timer(0);
  EXPECT_EQ(q.time_to_next_timer(20), MessageQueue::kNoTimer);
  // Deadlines survive the clock wrapping.
  q.set_timer(1, 10, 0xFFFFFFF8u);
  // 0xFFFFFFF8 + 10 wraps to 2. At 0xFFFFFFFF just 7 ms have passed, yet a plain now >= deadline
  // would already hold, so the comparison has to work on the wrapped difference.
  Message m;
  EXPECT_FALSE(q.pop(&m, 0xFFFFFFFFu));
  EXPECT_TRUE(q.pop(&m, 2));
}

TEST(MessageQueue, MouseMovesCoalesceOnlyAtTheTail) {
  MessageQueue q;
  q.push(Message{msg::kMouseMove, 0, plat::pack_point(1, 1), 0});
  q.push(Message{msg::kMouseMove, 0, plat::pack_point(2, 2), 0});
  // The press ends the run of moves. Merging across it would put the later position ahead of the
  // click, or lose where the pointer was before it.
  q.push(Message{msg::kLButtonDown, 1, plat::pack_point(2, 2), 0});
  q.push(Message{msg::kMouseMove, 1, plat::pack_point(3, 4), 0});
  q.push(Message{msg::kMouseMove, 1, plat::pack_point(5, 6), 0});
  std::vector<std::uint32_t> ids;
  std::vector<int> xs;
  Message m;
  while (q.pop(&m, 0)) {
    ids.push_back(m.id);
    xs.push_back(plat::point_x(m.lparam));
  }
  EXPECT_EQ(ids, (std::vector<std::uint32_t>{msg::kMouseMove, msg::kLButtonDown, msg::kMouseMove}));
  EXPECT_EQ(xs, (std::vector<int>{2, 2, 5}));
}

TEST(MessageQueue, PointPacking) {
  std::intptr_t lp = plat::pack_point(-3, 599);
  EXPECT_EQ(plat::point_x(lp), -3);
  EXPECT_EQ(plat::point_y(lp), 599);
  // -120 is 0xFF88 in 16 bits, so wp is 0xFF880000. The delta has to be read back as a signed
  // half, or it would come out as 65416.
  std::uintptr_t wp = static_cast<std::uintptr_t>(static_cast<std::uint16_t>(-120)) << 16;
  EXPECT_EQ(plat::wheel_delta(wp), -120);
}

// A backend with a window and no native events; waiting blocks until a wake or the timeout.
class QuietBackend : public plat::InertBackend {
 public:
  bool create_window(const char*, int, int) override { return true; }
  bool has_window() const override { return true; }
  void show_window(bool v) override { visible = v; }
  bool set_fullscreen(bool) override { return true; }
  bool is_active() const override { return true; }
  plat::DisplayMode desktop_mode() const override { return {1920, 1080, 24, 60}; }
  bool present(const plat::PixelTarget&, int, int, int, int) override { return true; }
  void flush_present() override { ++flushes; }
  int message_box(const char*, const char*, plat::BoxIcon) override { return 1; }
  bool open_url(const char*) override { return true; }
  void wait(std::uint32_t timeout) override {
    std::unique_lock<std::mutex> lock(m_);
    // The endless wait is cut to 5 seconds, so a single call cannot block forever when no wake
    // comes.
    auto until = std::chrono::milliseconds(timeout == MessageQueue::kNoTimer ? 5000 : timeout);
    // The flag, not the notification, ends the wait: a wake that came before this call is still
    // seen, and a spurious wakeup goes back to sleep. Several wakes before one wait count as one.
    cv_.wait_for(lock, until, [&] { return woken_; });
    woken_ = false;
  }
  void wake() override {
    std::lock_guard<std::mutex> lock(m_);
    // Set under the lock, so it cannot slip in between the waiter's check of the flag and its
    // going to sleep.
    woken_ = true;
    cv_.notify_all();
  }

  bool visible = true;
  int flushes = 0;

 private:
  std::mutex m_;
  std::condition_variable cv_;
  bool woken_ = false;
};

class MessagesWithBackend : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::message_queue().clear();
    plat::set_backend(&backend_);
    calls_.clear();
    plat::set_window_proc(&MessagesWithBackend::proc);
  }
  void TearDown() override {
    plat::set_window_proc(nullptr);
    // backend_ dies with the fixture, so the global pointer to it must go first.
    plat::set_backend(nullptr);
    plat::message_queue().clear();
  }
  // Static, as is calls_, because the window procedure is installed as a plain function. The id is
  // recorded before any handling, so a nested dispatch shows up after its outer message.
  static std::intptr_t proc(std::uint32_t id, std::uintptr_t w, std::intptr_t l) {
    calls_.push_back(id);
    if (id == msg::kKeyDown && w == 'R') {
      // Re-entrant: a handler that runs a frame loop of its own and drains one message.
      Message inner;
      if (plat::peek_message(&inner)) plat::dispatch_message(inner);
      return 0;
    }
    if (id == msg::kKeyDown || id == msg::kDestroy || id == msg::kTimer) return 0;
    return plat::default_window_proc(id, w, l);
  }
  static std::vector<std::uint32_t> calls_;
  QuietBackend backend_;
};
std::vector<std::uint32_t> MessagesWithBackend::calls_;

TEST_F(MessagesWithBackend, PostFromAnotherThreadWakesBlockingGet) {
  std::thread poster([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    plat::post_message(0x8001, 0, 0);
  });
  Message m;
  EXPECT_EQ(plat::get_message(&m), 1);
  EXPECT_EQ(m.id, 0x8001u);
  poster.join();
  EXPECT_GE(backend_.flushes, 1);  // a pending flip is shown before the wait
}

// Nothing posts or wakes here: get_message has to return because the wait runs out at the timer's
// deadline.
TEST_F(MessagesWithBackend, BlockingGetDeliversTimer) {
  plat::set_timer(3, 10);
  Message m;
  EXPECT_EQ(plat::get_message(&m), 1);
  EXPECT_EQ(m.id, msg::kTimer);
  EXPECT_EQ(m.wparam, 3u);
  plat::kill_timer(3);
}

TEST_F(MessagesWithBackend, QuitIsReportedButStillAMessage) {
  plat::post_message(msg::kQuit, 0, 0);
  Message m;
  EXPECT_EQ(plat::get_message(&m), 0);
  EXPECT_EQ(m.id, msg::kQuit);
}

TEST_F(MessagesWithBackend, CloseDestroysOnceAndOnlyHides) {
  plat::post_message(msg::kClose, 0, 0);
  plat::post_message(msg::kClose, 0, 0);
  Message m;
  while (plat::peek_message(&m)) plat::dispatch_message(m);
  int destroys = 0;
  for (auto id : calls_) destroys += id == msg::kDestroy;
  EXPECT_EQ(destroys, 1);
  EXPECT_FALSE(backend_.visible);
  EXPECT_TRUE(plat::window_exists());
}

TEST_F(MessagesWithBackend, AltF4ClosesAndSystemKeysGiveNothing) {
  plat::post_message(msg::kSysKeyDown, 0x12, 1 << 29);   // Alt alone
  plat::post_message(msg::kSysKeyDown, 0x79, 1);         // F10
  plat::post_message(msg::kSysKeyDown, 0x73, 1 << 29);   // Alt+F4
  Message m;
  while (plat::peek_message(&m)) plat::dispatch_message(m);
  EXPECT_EQ(calls_, (std::vector<std::uint32_t>{msg::kSysKeyDown, msg::kSysKeyDown, msg::kSysKeyDown,
                                                msg::kClose, msg::kDestroy}));
}

TEST_F(MessagesWithBackend, DispatchIsReentrant) {
  plat::post_message(msg::kKeyDown, 'R', 0);
  plat::post_message(msg::kKeyDown, 'A', 0);
  plat::post_message(msg::kKeyDown, 'B', 0);
  Message m;
  ASSERT_TRUE(plat::peek_message(&m));
  plat::dispatch_message(m);  // dispatches 'A' from inside
  ASSERT_TRUE(plat::peek_message(&m));
  EXPECT_EQ(m.wparam, static_cast<std::uintptr_t>('B'));
  // 'R' and the nested 'A' were dispatched; 'B' was taken from the queue but not dispatched.
  EXPECT_EQ(calls_.size(), 2u);
}

TEST(MessagesWithoutBackend, NoWindowMeansNoMessagesAndPrintedBoxes) {
  plat::set_backend(nullptr);
  Message m;
  EXPECT_EQ(plat::get_message(&m), -1);
  EXPECT_FALSE(plat::window_create("x", 800, 600));
  EXPECT_EQ(plat::message_box("text", "caption", plat::BoxIcon::Warning), 0);
  EXPECT_FALSE(plat::open_url("http://example.invalid/"));
}

TEST(SingleInstance, ASecondProgramIsRefusedWhileTheLockIsHeld) {
  const char* key = "single-instance-test \x81\x40 key/../x";
  std::string path = plat::single_instance_lock_path(key);
  EXPECT_EQ(path.find("/../"), std::string::npos);  // the key never becomes a path
  // flock -n gives up at once if the lock is taken, and lets it go when the command true ends, so
  // the probe itself leaves the lock free.
  std::string probe = "flock -n '" + path + "' true";
  EXPECT_EQ(std::system(probe.c_str()), 0);  // free before
  EXPECT_TRUE(plat::acquire_single_instance(key));
  EXPECT_NE(std::system(probe.c_str()), 0);  // another process cannot take it now
  EXPECT_TRUE(plat::acquire_single_instance(key));  // already ours
}

TEST(OpenUrl, OnlyWebAddressesArePassedOn) {
  // The stub accepts any address, so each refusal below comes from plat::open_url itself.
  QuietBackend b;
  plat::set_backend(&b);
  EXPECT_TRUE(plat::open_url("https://example.invalid/series"));
  EXPECT_TRUE(plat::open_url("http://example.invalid/"));
  EXPECT_FALSE(plat::open_url("file:///etc/passwd"));
  EXPECT_FALSE(plat::open_url("javascript:alert(1)"));
  EXPECT_FALSE(plat::open_url("https://example.invalid/a b"));
  EXPECT_FALSE(plat::open_url("/usr/bin/xterm"));
  plat::set_backend(nullptr);
}

}  // namespace
