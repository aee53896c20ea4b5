/*
 * Answers metric and parameter queries without touching a real display. Screen sizes and the
 * monitor count are asked from the monitor functions at each call, while the other metrics are
 * constants in the switch. SystemParametersInfo writes through an untyped pointer, so the caller
 * must pass storage of the type its action writes.
 */
#include "platform/controls/system_metrics.h"

#include "platform/controls/monitor.h"
#include "platform/controls/win_const.h"

namespace {

constexpr uint32_t kWheelScrollLines = 3;

}  // namespace

int GetSystemMetrics(int index) {
  switch (index) {
    case SM_CXSCREEN:
      return PrimaryMonitorBounds().Width();
    case SM_CYSCREEN:
      return PrimaryMonitorBounds().Height();
    case SM_CXVIRTUALSCREEN:
      return VirtualScreenBounds().Width();
    case SM_CYVIRTUALSCREEN:
      return VirtualScreenBounds().Height();
    case SM_CMONITORS:
      return MonitorCount();
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB:
      // Bar thickness, arrow length and thumb length share one value; a layout may mix these
      // indices and still line up.
      return 17;
    case SM_CYCAPTION:
      return 19;
    case SM_CXBORDER:
    case SM_CYBORDER:
      return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
      return 3;
    case SM_CXFRAME:
    case SM_CYFRAME:
      return 4;
    case SM_CXEDGE:
    case SM_CYEDGE:
      return 2;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR:
      return 32;
    case SM_CXSMICON:
    case SM_CYSMICON:
      return 16;
    case SM_CYMENU:
      return 19;
    case SM_CXMIN:
      return 112;
    case SM_CYMIN:
      return 27;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
    case SM_CXDRAG:
    case SM_CYDRAG:
      return 4;
    case SM_MOUSEWHEELPRESENT:
      return 1;
    case SM_SWAPBUTTON:
      return 0;
    // The same answer as for SM_SWAPBUTTON, so 0 does not tell a caller whether the index is
    // known.
    default:
      return 0;
  }
}

BOOL SystemParametersInfo(uint32_t action, uint32_t, void* value, uint32_t) {
  // Tested before the action, so a null value fails for known actions too.
  if (!value) return false;
  switch (action) {
    case SPI_GETWHEELSCROLLLINES:
      *static_cast<uint32_t*>(value) = kWheelScrollLines;
      return true;
    case SPI_GETWORKAREA:
      *static_cast<TRect*>(value) = PrimaryMonitorWorkArea();
      return true;
    default:
      // Nothing is written here; the caller's storage keeps what it held.
      return false;
  }
}
