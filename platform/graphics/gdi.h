// The drawing calls, by their Win32 names and behaviour, over device
// contexts (device_context.h) and drawing objects (gdi_object.h).
//
// Coordinates are those of the context. Lines leave out their end point;
// rectangles cover [left, right) x [top, bottom). Text is UTF-8 (symbol faces
// read single-byte codes); a count of -1 means "up to the terminating zero".
// Every call on a null context fails quietly (FALSE / 0), as the platform's
// calls do on an invalid handle.
#pragma once

#include "platform/graphics/device_context.h"
#include "platform/graphics/gdi_const.h"
#include "platform/graphics/gdi_object.h"

// A memory context (no pixels until a bitmap is selected into it); the
// caller frees it with DeleteDC.
HDC CreateCompatibleDC(HDC reference);
BOOL DeleteDC(HDC dc);
// Selects a pen, brush, font or bitmap (answers the previous one of that
// kind) or a region (copied as the clip region; answers its complexity).
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
int GetDeviceCaps(HDC dc, int index);

int SaveDC(HDC dc);
BOOL RestoreDC(HDC dc, int saved);
// A null region removes the clip region.
int SelectClipRgn(HDC dc, HRGN region);
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom);
int GetClipBox(HDC dc, TRect* box);

int SetBkMode(HDC dc, int mode);
int GetBkMode(HDC dc);
COLORREF SetBkColor(HDC dc, COLORREF color);
COLORREF SetTextColor(HDC dc, COLORREF color);
int SetROP2(HDC dc, int rop2);
int SetPolyFillMode(HDC dc, int mode);

BOOL MoveToEx(HDC dc, int x, int y, TPoint* previous);
BOOL LineTo(HDC dc, int x, int y);
BOOL Polyline(HDC dc, const TPoint* points, int count);
BOOL PolyPolyline(HDC dc, const TPoint* points, const DWORD* counts, DWORD polylines);
BOOL Polygon(HDC dc, const TPoint* points, int count);
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
BOOL Ellipse(HDC dc, int left, int top, int right, int bottom);
COLORREF GetPixel(HDC dc, int x, int y);  // CLR_INVALID outside
COLORREF SetPixel(HDC dc, int x, int y, COLORREF color);
inline constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

int FillRect(HDC dc, const TRect* r, HBRUSH brush);
int FrameRect(HDC dc, const TRect* r, HBRUSH brush);
BOOL InvertRect(HDC dc, const TRect* r);
// Inverts a dotted frame: drawing it twice restores the pixels.
BOOL DrawFocusRect(HDC dc, const TRect* r);
// The 3D edges of the system colours; BF_ADJUST shrinks *r by the edges drawn.
BOOL DrawEdge(HDC dc, TRect* r, UINT edge, UINT flags);

BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop);
BOOL BitBlt(HDC dc, int x, int y, int width, int height, HDC source, int sx, int sy, DWORD rop);
BOOL StretchBlt(HDC dc, int x, int y, int width, int height, HDC source, int sx, int sy, int swidth,
                int sheight, DWORD rop);
// Copies (stretching) every source pixel but those of colour transparent.
BOOL TransparentBlt(HDC dc, int x, int y, int width, int height, HDC source, int sx, int sy,
                    int swidth, int sheight, UINT transparent);

// Copies (stretching) the source pixels whose pixel in the monochrome mask
// context (from (mx, my)) is black; white mask pixels stay transparent.
BOOL TransparentStretchBlt(HDC dc, int x, int y, int width, int height, HDC source, int sx, int sy,
                           int swidth, int sheight, HDC mask, int mx, int my);

BOOL TextOut(HDC dc, int x, int y, const char* text, int count);
// ETO_OPAQUE fills r with the background colour; ETO_CLIPPED clips to r.
BOOL ExtTextOut(HDC dc, int x, int y, UINT options, const TRect* r, const char* text, int count,
                const int* dx);
// The height of the text; with DT_VCENTER or DT_BOTTOM, the offset from
// r->Top to the bottom of the text. DT_CALCRECT measures into *r only.
int DrawText(HDC dc, const char* text, int count, TRect* r, UINT format);
BOOL GetTextExtentPoint32(HDC dc, const char* text, int count, TSize* size);
BOOL GetTextMetrics(HDC dc, TEXTMETRIC* metrics);
// The face that actually draws the selected font ("DejaVu Sans" for
// "Arial"); copies at most count - 1 bytes and a zero into name (null name:
// nothing copied) and answers the length of the whole name plus one.
int GetTextFace(HDC dc, int count, char* name);
