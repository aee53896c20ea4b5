// parented_dlg_t<T>: a common dialog (T: TColorDialog, TFontDialog ...) that
// runs on a given window: the parent window handle, or when that is null the
// window of a parent control (made first when it does not exist yet).
//
// Pages replace their design-time dialogs by such a copy: make_parented_dlg
// copies every stored property of the design dialog into a new dialog with
// the same owner, which then takes over the design dialog's name. The caller
// frees the design dialog; the copy belongs to the owner.
#pragma once

#include "platform/classes/memory_stream.h"
#include "platform/controls/win_control.h"

namespace Zervaeditors {

template <class T>
class parented_dlg_t : public T {
 public:
  parented_dlg_t(TComponent* owner, HWND parent_wnd, TWinControl* parent_control)
      : T(owner), parent_wnd_(parent_wnd), parent_control_(parent_control) {}

  // The window the dialog runs on (its handle made when needed); null when
  // it has neither.
  HWND owner_window() {
    if (parent_wnd_) return parent_wnd_;
    return parent_control_ ? parent_control_->Handle() : nullptr;
  }
  // Runs the dialog on owner_window().
  bool Execute() override {
    last_owner_window_ = owner_window();
    return T::Execute();
  }
  HWND last_owner_window() const { return last_owner_window_; }

 private:
  HWND parent_wnd_;
  TWinControl* parent_control_;
  HWND last_owner_window_ = nullptr;
};

// A parented copy of design (see above) that has taken over its name.
template <class T>
parented_dlg_t<T>* make_parented_dlg(T* design, HWND parent_wnd, TWinControl* parent_control) {
  TMemoryStream stream;
  stream.WriteComponent(design);
  const AnsiString name = design->Name();
  // Two components of one owner cannot share the name.
  design->SetName("");
  TOwnedPtr<parented_dlg_t<T>> copy(new parented_dlg_t<T>(design->Owner(), parent_wnd, parent_control));
  try {
    stream.SetPosition(0);
    stream.ReadComponent(copy.get());
    copy->SetName(name);
  } catch (...) {
    copy.reset();
    design->SetName(name);
    throw;
  }
  return copy.release();
}

}  // namespace Zervaeditors
