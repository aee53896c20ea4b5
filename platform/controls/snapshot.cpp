/*
 * Saves the part of a window's pixel surface that one control covers as a PNG file.
 */
#include "platform/controls/snapshot.h"

#include "platform/controls/win_control.h"
#include "platform/controls/window_dc.h"
#include "platform/graphics/graphics_error.h"

void SnapshotPng(TControl* control, const AnsiString& path) {
  if (!control) throw EInvalidGraphicOperation("No control to snapshot");
  // Runs before the pixels are read, so that pending changes are in the picture.
  PaintInvalidWindows();
  std::shared_ptr<TPixelBuffer> surface = window_dc::surface_of(control);
  if (!surface)
    throw EInvalidGraphicOperation("Control " + control->Name() +
                                   " is not in a window to snapshot");
  const TControl* top = control;
  while (top->Parent()) top = top->Parent();
  // The difference of the two origins places the control on the top window's surface: (130, 90)
  // less (100, 50) gives (30, 40).
  TPoint o = control->ClientOrigin(), t = top->ClientOrigin();
  TRect area = Bounds(o.x - t.x, o.y - t.y, control->ClientWidth(), control->ClientHeight());
  // An area that overlaps the surface in part passes this test and is handed on unclipped.
  if (IntersectRect(area, surface->BoundsRect()).IsEmpty())
    throw EInvalidGraphicOperation("Control " + control->Name() + " has no pixels to snapshot");
  surface->SaveToPng(path, area);
}
