// The Win32 printing records and calls the page settings work with, headless:
// movable memory handles (GlobalAlloc and kin), the device mode (DEVMODEA)
// and device names (DEVNAMES) of a printer, and the page-setup dialog
// (PageSetupDlgA), whose user a test plays through a handler.
//
// A handle's memory belongs to whoever allocated it until GlobalFree. The
// dialog, when given no device-mode handle, starts from the current printer
// and returns new handles for the device chosen (the caller frees them).
#pragma once

#include <cstdint>
#include <functional>

#include "platform/controls/window_handle.h"
#include "platform/graphics/geometry.h"
#include "platform/rtl/win32.h"

using HGLOBAL = void*;
using WORD = uint16_t;

inline constexpr unsigned GMEM_MOVEABLE = 0x0002;
inline constexpr unsigned GMEM_ZEROINIT = 0x0040;
inline constexpr unsigned GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;

// Null for a size of 0 or above 64 MiB.
HGLOBAL GlobalAlloc(unsigned flags, size_t bytes);
void* GlobalLock(HGLOBAL handle);
BOOL GlobalUnlock(HGLOBAL handle);
// Answers null when freed (the handle is invalid afterwards).
HGLOBAL GlobalFree(HGLOBAL handle);
size_t GlobalSize(HGLOBAL handle);

// Fields a device mode carries (dmFields).
inline constexpr DWORD DM_ORIENTATION = 0x00000001;
inline constexpr DWORD DM_PAPERSIZE = 0x00000002;
inline constexpr DWORD DM_PAPERLENGTH = 0x00000004;
inline constexpr DWORD DM_PAPERWIDTH = 0x00000008;
inline constexpr DWORD DM_DEFAULTSOURCE = 0x00000200;
inline constexpr short DMORIENT_PORTRAIT = 1;
inline constexpr short DMORIENT_LANDSCAPE = 2;

struct DEVMODEA {
  char dmDeviceName[32] = {};
  WORD dmSize = sizeof(DEVMODEA);
  DWORD dmFields = 0;
  short dmOrientation = DMORIENT_PORTRAIT;
  short dmPaperSize = 0;
  short dmPaperLength = 0;  // tenths of a millimetre
  short dmPaperWidth = 0;
  short dmDefaultSource = 0;
};

// Offsets (in characters) of the driver, device and port names that follow
// the record in the same block.
struct DEVNAMES {
  WORD wDriverOffset = 0;
  WORD wDeviceOffset = 0;
  WORD wOutputOffset = 0;
  WORD wDefault = 0;
};
// The three names of a DEVNAMES block; empty texts for a damaged block.
void ReadDevNames(HGLOBAL handle, AnsiString& driver, AnsiString& device, AnsiString& port);

inline constexpr DWORD PSD_MARGINS = 0x00000002;
inline constexpr DWORD PSD_INHUNDREDTHSOFMILLIMETERS = 0x00000008;

struct PAGESETUPDLGA {
  DWORD lStructSize = sizeof(PAGESETUPDLGA);
  HWND hwndOwner = nullptr;
  HGLOBAL hDevMode = nullptr;
  HGLOBAL hDevNames = nullptr;
  DWORD Flags = 0;
  TPoint ptPaperSize{};
  TRect rtMinMargin{};
  TRect rtMargin{};  // hundredths of a millimetre with PSD_INHUNDREDTHSOFMILLIMETERS
  void* hInstance = nullptr;
  intptr_t lCustData = 0;
  void* lpfnPageSetupHook = nullptr;
  void* lpfnPagePaintHook = nullptr;
  const char* lpPageSetupTemplateName = nullptr;
  HGLOBAL hPageSetupTemplate = nullptr;
};

// Shows the page-setup dialog: TRUE when the user confirmed. hDevMode and
// hDevNames then describe the device and paper chosen, rtMargin the margins.
// Unscripted, the dialog is cancelled.
BOOL PageSetupDlgA(PAGESETUPDLGA* record);

namespace headless {

// Plays the user of the page-setup dialog: reads and changes the record and
// the locked device mode (device names tell the device), answers true for OK.
void set_page_setup_handler(std::function<bool(PAGESETUPDLGA& record, DEVMODEA& mode)> handler);
int page_setup_calls();

}  // namespace headless
