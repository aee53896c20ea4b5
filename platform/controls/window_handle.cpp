/*
 * Turns a running count into opaque window handles, starting at 1.
 */
#include "platform/controls/window_handle.h"

#include <cstdint>

HWND NewWindowHandle() {
  static uintptr_t last = 0;
  return reinterpret_cast<HWND>(++last);
}
