/*
 * Checks the random generator, the clock and the process strings; the seed, the clock hooks and
 * the command line are global, so the tests set their own before reading results that depend on
 * them.
 */
#include <gtest/gtest.h>

#include "platform/system.h"

namespace {

TEST(Random, ClassicGeneratorSequence) {
  // The C runtime's sequence for seeds 1 and 12345.
  plat::random_seed(1);
  EXPECT_EQ(plat::random_next(), 41);
  EXPECT_EQ(plat::random_next(), 18467);
  EXPECT_EQ(plat::random_next(), 6334);
  plat::random_seed(12345);
  int first = plat::random_next();
  plat::random_seed(12345);
  EXPECT_EQ(plat::random_next(), first);
  for (int i = 0; i < 1000; ++i) {
    int v = plat::random_next();
    ASSERT_GE(v, 0);
    ASSERT_LE(v, 32767);
  }
}

TEST(Clock, NeverZeroAndHooksTakeOver) {
  EXPECT_NE(plat::time_ms(), 0u);
  // Static so that both captureless hooks can share it: a sleep moves this clock to 5000 + 250 =
  // 5250 and takes no real time.
  static std::uint32_t fake = 5000;
  plat::ClockHooks hooks;
  hooks.now = [] { return fake; };
  hooks.sleep = [](std::uint32_t ms) { fake += ms; };
  plat::set_clock_hooks(hooks);
  plat::sleep_ms(250);
  EXPECT_EQ(plat::time_ms(), 5250u);
  plat::set_clock_hooks({});
  EXPECT_NE(plat::time_ms(), 5250u);
}

TEST(Process, CommandLineJoinsArguments) {
  char a0[] = "velmora", a1[] = "3", a2[] = "extra";
  char* argv[] = {a0, a1, a2};
  plat::set_command_line(3, argv);
  // The program name is left out, so a count of 1 gives an empty line.
  EXPECT_EQ(plat::command_line(), "3 extra");
  plat::set_command_line(1, argv);
  EXPECT_EQ(plat::command_line(), "");
  const std::string& folder = plat::executable_folder();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.find('/'), std::string::npos);
  EXPECT_EQ(folder[0], '\\');
}

}  // namespace
