// TStylesAndRulesEditor: the component that edits fact appearance, style
// holders and stylesheets with their rules in one dialog. Each page decides
// by itself whether it can edit the given object, so a style holder opens
// only the holder page. The editor does not own the edited object.
#pragma once

#include "editors/framed_editor.h"
#include "platform/classes/type_info.h"
#include "platform/rtl/set.h"

namespace Zervaeditors {

ZERVA_ENUM(TZStylesAndRulesEditorPage, uint8_t, cppStyleHolderSettings, cppStylesheetSettings,
           cppFactAppearanceSettings);
using TZStylesAndRulesEditorPages =
    Set<TZStylesAndRulesEditorPage, cppStyleHolderSettings, cppFactAppearanceSettings>;

class TStylesAndRulesEditor : public TZervaFramedEditor {
  ZERVA_CLASS(TStylesAndRulesEditor, TZervaFramedEditor)
  explicit TStylesAndRulesEditor(TComponent* owner);
  TStylesAndRulesEditor(TComponent* owner, HWND parent_wnd);

  TZStylesAndRulesEditorPages EnabledPages() const { return pages_; }
  void SetEnabledPages(TZStylesAndRulesEditorPages value) { pages_ = value; }
  bool pages_stored() const { return pages_ != kAllPages; }

  // True when the caption differs from the title in the current language.
  bool store_caption() const override;

  static constexpr TZStylesAndRulesEditorPages kAllPages{cppStyleHolderSettings, cppStylesheetSettings,
                                                         cppFactAppearanceSettings};

 protected:
  // Appearance, then holder, then stylesheet: the tab order differs from
  // the enumeration's.
  void get_frames(TClassList* classes) override;
  // Grid, view, style holder, stylesheet, rule, style, view fact.
  void get_possible_obj_classes(TClassList* classes) override;

 private:
  TZStylesAndRulesEditorPages pages_ = kAllPages;
};

}  // namespace Zervaeditors
