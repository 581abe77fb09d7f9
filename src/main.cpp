// The process entry: picks the platform backend, then runs the program on it.
#include "app/entry.h"
#include "platform/backend.h"
#include "platform/headless.h"
#include "platform/messages.h"
#include "platform/system.h"

int main(int argc, char** argv) {
  plat::set_command_line(argc, argv);
  // Files the program writes under bare names land beside the ones it reads.
  plat::set_current_folder(plat::executable_folder());
  plat::Backend* backend = plat::select_backend();
  if (!backend) return 1;  // the reason is already on stderr
  plat::set_backend(backend);
  plat::set_window_proc(window_proc);
  int result = win_main(0, 0, plat::command_line().c_str(), 1);
  // Every way out leaves full screen and lets the platform go, the early returns included.
  restore_display_mode();
  plat::shutdown_platform();
  if (result == 0 && plat::headless_run_failed()) result = 1;
  return result;
}
