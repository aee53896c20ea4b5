// The pages of the header/footer editor: TframeFooter edits the footer
// settings of a pivot grid, TframeHeader (same layout) its header settings
// and where the header sits relative to the grid's title. The rich text is
// edited in the core's rich-text editor frame, which the page makes in
// prepare_frame and owns; the grid and its settings are borrowed: a page
// whose grid went shows and writes nothing.
#pragma once

#include "editors/prop_frame_base.h"
#include "platform/classes/held.h"
#include "platform/graphics/color.h"

class TBevel;
class TButton;
class TCheckBox;
class TColorDialog;
class TComboBox;
class TEdit;
class TGroupBox;
class TLabel;
class TPanel;
class TRadioButton;
class TUpDown;
class THeaderFooterGridIntf;
class THeaderFooterSettingsIntf;

namespace Zervautils {
class TREEditorFrame;
}

namespace Zervaeditors {

class TframeFooter : public TframeCLPropBase {
  ZERVA_CLASS(TframeFooter, TframeCLPropBase)
  explicit TframeFooter(TComponent* owner);

  // True when object offers header and footer settings (the grid).
  bool can_edit_object(TObject* object) override;
  Zervautils::TREEditorFrame* editor() const { return editor_; }
  TColor current_color() const { return color_; }

  // Handlers bound by the stored form.
  void SettingsChanged(TObject* sender);
  // A user's edit of the rich text.
  void TextChanged(TObject* sender);
  void cbBkColorChange(TObject* sender);
  void cbBkColorKeyPress(TObject* sender, char& key);
  void edBkColorButtonClick(TObject* sender);
  // Enter inside the rich text makes a new line, not a dialog default.
  void RichEditWindowProc(TMessage& message);

  TPanel* Panel1 = nullptr;
  TCheckBox* cbVisible = nullptr;
  TCheckBox* cbUseOnExport = nullptr;
  TLabel* Label1 = nullptr;
  TEdit* edHeight = nullptr;
  TUpDown* udHeight = nullptr;
  TLabel* lblBkColor = nullptr;
  TComboBox* cbBkColor = nullptr;
  TButton* bnBkColor = nullptr;
  TGroupBox* gbAboveTitle = nullptr;
  TRadioButton* rbAbove = nullptr;
  TRadioButton* rbBelow = nullptr;
  TBevel* Bevel1 = nullptr;
  TColorDialog* ColorDlg = nullptr;

 protected:
  // The settings this page edits (null once the grid went).
  virtual THeaderFooterSettingsIntf* get_footer();
  // The same where the page cannot go on without them: the running code
  // ends once the grid went (each change the grid hears of may free it).
  THeaderFooterSettingsIntf* settings();
  // Page-specific settings: toward the controls (true) or the settings.
  virtual void update_cl(bool) {}
  void update_cl_pp() override;
  void update_cl_object() override;
  void prepare_frame() override;
  void Loaded() override;

  // Null once it went.
  THeaderFooterGridIntf* grid() const;

 private:
  // The height the user set: the edit's number within the up-down's range,
  // else the up-down's position.
  int edited_height() const;
  void show_color(TColor color);

  Zervautils::TREEditorFrame* editor_ = nullptr;
  TWndMethod rich_edit_proc_;
  TColor color_ = 0;
  THeld<TObject> grid_;
  bool text_edited_ = false;
};

class TframeHeader : public TframeFooter {
  ZERVA_CLASS(TframeHeader, TframeFooter)
  explicit TframeHeader(TComponent* owner);

 protected:
  THeaderFooterSettingsIntf* get_footer() override;
  void update_cl(bool to_controls) override;
  void Loaded() override;
};

// The two page classes, for editors that name them.
TMetaClass* getHeaderFrameClass();
TMetaClass* getFooterFrameClass();

}  // namespace Zervaeditors
