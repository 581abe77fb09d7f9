/*
 * Hands out one shared quiet host, built on first use.
 */
#include "screens/screen_host.h"

QuietScreenHost& quiet_screen_host() {
  static QuietScreenHost host;
  return host;
}
