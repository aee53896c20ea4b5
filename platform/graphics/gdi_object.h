// Drawing objects (pens, brushes, fonts, bitmaps, regions) behind Win32-style
// handles.
//
// A handle is a number in a table, never a pointer: a handle used after
// DeleteObject finds nothing and the call fails, it never reaches freed
// memory. Stock objects (GetStockObject) live for the process and ignore
// DeleteObject. The creator of any other object owns it and frees it with
// DeleteObject; a device context keeps a copy of what is selected into it,
// so deleting a selected object leaves the context intact. Like the rest of
// the drawing stand-in, the table is used from the main thread.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/graphics/color.h"
#include "platform/graphics/gdi_const.h"
#include "platform/graphics/pixel_buffer.h"
#include "platform/graphics/region.h"
#include "platform/rtl/ansi_string.h"

using BOOL = int;
using HGDIOBJ = void*;
struct HPEN__;
struct HBRUSH__;
struct HFONT__;
struct HBITMAP__;
struct HRGN__;
using HPEN = HPEN__*;
using HBRUSH = HBRUSH__*;
using HFONT = HFONT__*;
using HBITMAP = HBITMAP__*;
using HRGN = HRGN__*;

struct LOGFONT {
  int lfHeight = -11;
  int lfWidth = 0;
  int lfWeight = FW_NORMAL;
  uint8_t lfItalic = 0;
  uint8_t lfUnderline = 0;
  uint8_t lfStrikeOut = 0;
  uint8_t lfCharSet = DEFAULT_CHARSET;
  uint8_t lfPitchAndFamily = DEFAULT_PITCH;
  AnsiString lfFaceName = "MS Sans Serif";
  friend bool operator==(const LOGFONT&, const LOGFONT&) = default;
};

struct LOGBRUSH {
  UINT lbStyle = BS_SOLID;
  COLORREF lbColor = 0;
  uintptr_t lbHatch = 0;
};

struct TLogPen {
  DWORD Style = PS_SOLID;  // PS_* with the geometric flags
  int Width = 1;
  COLORREF Color = 0;
  friend bool operator==(const TLogPen&, const TLogPen&) = default;
};

struct TLogBrush {
  UINT Style = BS_SOLID;
  COLORREF Color = 0xFFFFFF;
  int Hatch = 0;
  // BS_PATTERN: the tile, aligned to the device's (0,0). A monochrome tile
  // (pixels 0 or 0xFFFFFF) paints its 0 pixels in the text colour and its 1
  // pixels in the background colour of the context.
  std::shared_ptr<const TPixelBuffer> Pattern;
  bool Monochrome = false;
  friend bool operator==(const TLogBrush&, const TLogBrush&) = default;
};

HPEN CreatePen(int style, int width, COLORREF color);
// Geometric pens keep their width; the cap and join flags are accepted.
HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD style_count,
                  const DWORD* styles);
HBRUSH CreateSolidBrush(COLORREF color);
HBRUSH CreateHatchBrush(int hatch, COLORREF color);
// Takes a copy of the bitmap's pixels as the tile.
HBRUSH CreatePatternBrush(HBITMAP bitmap);
// A brush of a system colour; like stock objects it ignores DeleteObject.
HBRUSH GetSysColorBrush(int index);
// A brush object with the given description.
HBRUSH CreateBrushOf(const TLogBrush& brush);
HFONT CreateFontIndirect(const LOGFONT* font);
// bits_per_pixel 1 (rows padded to 16 bits, 1 = white) or 32 (0x00RRGGBB);
// bits may be null (a black bitmap). Null for another depth or a bad size.
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bits_per_pixel, const void* bits);
HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(const TRect* r);
// dest = a op b; the complexity of the result, RGN_ERROR for a bad handle.
int CombineRgn(HRGN dest, HRGN a, HRGN b, int mode);
int GetRgnBox(HRGN region, TRect* box);
BOOL PtInRegion(HRGN region, int x, int y);
BOOL DeleteObject(HGDIOBJ object);
HGDIOBJ GetStockObject(int index);

// The objects behind handles (null for a stale or foreign handle), for the
// device contexts and the canvas.
const TLogPen* GdiPen(HGDIOBJ h);
const TLogBrush* GdiBrush(HGDIOBJ h);
const LOGFONT* GdiFont(HGDIOBJ h);
TRegion* GdiRegion(HGDIOBJ h);
std::shared_ptr<TPixelBuffer> GdiBitmap(HGDIOBJ h);
// A bitmap handle over an existing buffer (TBitmap's own handle).
HBITMAP CreateBitmapOver(std::shared_ptr<TPixelBuffer> pixels);
