// bitmap_t: a strip of equally wide glyphs (button symbols) loaded by name
// from the library's stored bitmaps (data_loader_t) and drawn one frame at
// a time, transparently; and small design-time helpers.
//
// The strip owns its TBitmap. A frame count of 0 or less draws nothing.
#pragma once

#include "platform/classes/tobject.h"
#include "platform/controls/win_control.h"
#include "platform/graphics/bitmap.h"

namespace Zervautils {

class bitmap_t {
 public:
  bitmap_t(const AnsiString& name, int frame_count, bool ignore_missing);
  bitmap_t(const bitmap_t&) = delete;
  bitmap_t& operator=(const bitmap_t&) = delete;

  // Reads the named stored bitmap. A failure (Exception) is swallowed with
  // ignore_missing, and the strip keeps what it held; raised otherwise.
  void load(const AnsiString& name, int frame_count, bool ignore_missing);

  int frame_count() const { return frame_count_; }
  TBitmap* bitmap() const { return bitmap_.get(); }

  void draw(TCanvas* canvas, int x, int y, int index);
  // At (x, y) in the frame's own size.
  void draw(HDC dc, int x, int y, int index);
  // Frame index stretched into dest.
  void draw(HDC dc, const TRect& dest, int index);

 private:
  TOwnedPtr<TBitmap> bitmap_;
  int frame_count_ = 0;
};

// The name the designer would give a new component of component's class:
// always empty, since components here never run inside a designer.
AnsiString get_design_unique_name(TComponent* component);

// Asks every non-windowed child of control (message 2257) to re-check
// whether the mouse is still over it; the number of control's children.
int refresh_child_hover(TWinControl* control);

// The message of refresh_child_hover.
constexpr UINT CM_ZCHECKHOVER = 2257;

}  // namespace Zervautils
