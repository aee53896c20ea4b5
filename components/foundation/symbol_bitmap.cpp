/*
 * Draws single frames from a horizontal strip bitmap onto a device context. The constructor sets
 * transparency and loads the strip; the canvas and point overloads of draw lead to the rectangle
 * overload, which does the copying. A separate helper has a control's windowless children re-check
 * their hover state.
 */
#include "components/foundation/symbol_bitmap.h"

#include "components/foundation/forms/data_loader.h"
#include "platform/graphics/gdi.h"
#include "platform/graphics/gdi_const.h"

namespace Zervautils {

bitmap_t::bitmap_t(const AnsiString& name, int frame_count, bool ignore_missing)
    : bitmap_(new TBitmap) {
  bitmap_->SetTransparent(true);
  load(name, frame_count, ignore_missing);
}

void bitmap_t::load(const AnsiString& name, int frame_count, bool ignore_missing) {
  // Zero marks a strip that draw ignores, which also keeps draw from dividing by zero.
  frame_count_ = frame_count > 0 ? frame_count : 0;
  try {
    data_loader()->read_bitmap(bitmap_.get(), name);
  } catch (const Exception&) {
    if (!ignore_missing) throw;
  }
}

void bitmap_t::draw(TCanvas* canvas, int x, int y, int index) {
  draw(canvas->Handle(), x, y, index);
}

void bitmap_t::draw(HDC dc, int x, int y, int index) {
  if (bitmap_->Empty() || frame_count_ <= 0) return;
  const int w = bitmap_->Width() / frame_count_;
  draw(dc, TRect{x, y, x + w, y + bitmap_->Height()}, index);
}

void bitmap_t::draw(HDC dc, const TRect& dest, int index) {
  if (bitmap_->Empty() || frame_count_ <= 0) return;
  // A strip 64 wide with 4 frames gives w = 16, so index 2 is copied from x = 32.
  const int w = bitmap_->Width() / frame_count_;
  const int h = bitmap_->Height();
  HDC source = bitmap_->Canvas()->Handle();
  if (!bitmap_->Transparent()) {
    StretchBlt(dc, dest.Left, dest.Top, dest.Width(), dest.Height(), source, index * w, 0, w, h,
               SRCCOPY);
    return;
  }
  HDC mask_dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(mask_dc, bitmap_->MaskHandle());
  // Puts the old bitmap back before deleting the DC, also when the drawing call throws; the mask
  // belongs to bitmap_ and must not stay selected.
  struct restore_t {
    HDC dc;
    HGDIOBJ old;
    ~restore_t() {
      SelectObject(dc, old);
      DeleteDC(dc);
    }
  } restore{mask_dc, old};
  // The mask covers the whole strip, so it is read at the frame's offset.
  TransparentStretchBlt(dc, dest.Left, dest.Top, dest.Width(), dest.Height(), source, index * w, 0,
                        w, h, mask_dc, index * w, 0);
}

AnsiString get_design_unique_name(TComponent*) {
  return AnsiString();
}

int refresh_child_hover(TWinControl* control) {
  const int count = control->ControlCount();
  for (int i = 0; i < count; ++i) {
    TControl* child = control->Controls(i);
    if (!dynamic_cast<TWinControl*>(child)) child->Perform(CM_ZCHECKHOVER, 0, 0);
  }
  // The windowed children skipped above are counted too.
  return count;
}

}  // namespace Zervautils
