// THeaderFooterEditor: the component that edits the header and footer of a
// pivot grid in a dialog with one page for each (header_footer_frame.h).
// The edited object is a pivot grid; the editor does not own it.
#pragma once

#include "editors/framed_editor.h"
#include "platform/rtl/set.h"
#include "platform/classes/type_info.h"

namespace Zervaeditors {

ZERVA_ENUM(TZHeaderFooterEditorPage, uint8_t, cppHeaderSettings, cppFooterSettings);
using TZHeaderFooterEditorPages = Set<TZHeaderFooterEditorPage, cppHeaderSettings, cppFooterSettings>;

class THeaderFooterEditor : public TZervaFramedEditor {
  ZERVA_CLASS(THeaderFooterEditor, TZervaFramedEditor)
  explicit THeaderFooterEditor(TComponent* owner);
  THeaderFooterEditor(TComponent* owner, HWND parent_wnd);

  TZHeaderFooterEditorPages EnabledPages() const { return pages_; }
  void SetEnabledPages(TZHeaderFooterEditorPages value) { pages_ = value; }
  bool pages_stored() const { return pages_ != kAllPages; }
  // Adds or removes a page; values outside the enumeration change nothing.
  void set_page_visible(TZHeaderFooterEditorPage page, bool visible);

  // True when the caption differs from the title in the current language.
  bool store_caption() const override;

  static constexpr TZHeaderFooterEditorPages kAllPages{cppHeaderSettings, cppFooterSettings};

 protected:
  void get_frames(TClassList* classes) override;
  // The pivot grid only.
  void get_possible_obj_classes(TClassList* classes) override;

 private:
  TZHeaderFooterEditorPages pages_ = kAllPages;
};

}  // namespace Zervaeditors
