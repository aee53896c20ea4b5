// The style frames. TframeStyle edits the nine styled properties of one
// style in place: for each, an "enable" check box (whether the style sets the
// property at all) and its value controls. TStyleEditFrame wraps it into a
// safe editor of a real style: the controls edit a working copy, a backup
// keeps the last saved state, and the user tests (the real style takes the
// working copy), saves (the backup does too) or reverts (the real style and
// the working copy go back to the backup). The style holder and fact
// appearance pages embed a TStyleEditFrame.
//
// The frames own their controls, dialogs and (TStyleEditFrame) the private
// holder of the two copies; the real style belongs to its holder, whose
// code may free it while it is shown: the frame then applies nothing to it.
#pragma once

#include "components/foundation/forms/form_templates.h"
#include "components/foundation/forms/zerva_base_frame.h"
#include "components/foundation/weak_reference.h"
#include "components/views/zerva_style.h"
#include "platform/classes/component.h"
#include "platform/classes/held.h"
#include "platform/rtl/closure.h"

class TButton;
class TCheckBox;
class TColorDialog;
class TComboBox;
class TEdit;
class TFontDialog;
class TLabel;
class TPanel;
class TSpeedButton;
class TZervaStyleHolder;

namespace Zervaeditors {

// Its stored texts come in the current language.
class TframeStyle : public Zervautils::form_localizer_t<Zervacube::TZervaBaseFrame> {
  ZERVA_CLASS(TframeStyle, Zervautils::form_localizer_t<Zervacube::TZervaBaseFrame>)
  explicit TframeStyle(TComponent* owner);

  // The first parent fills the lists and makes the colour dialog run on
  // this frame's window.
  void SetParent(TWinControl* parent) override;

  // Loads the controls from the edited style (nothing under the lock or
  // without a style).
  void update_frame();
  // Enables the value controls whose name holds name (not the check boxes).
  void update_controls(const AnsiString& name, bool enabled);
  // Adds the named property to the style's enabled set or removes it; a
  // name that is none of the nine changes nothing.
  void EnableProperty(const AnsiString& name, bool enable);

  TZervaStyle* edited_style() const { return style_; }
  bool modified() const { return modified_; }

  // Handlers bound by the stored form.
  void EnablePropClick(TObject* sender);
  void cbFontColorChange(TObject* sender);
  void cbBkColorChange(TObject* sender);
  void btnColorClick(TObject* sender);
  void cbFontFamilyChange(TObject* sender);
  void cbFontSizeChange(TObject* sender);
  void cbFontCharsetChange(TObject* sender);
  void btnBoldFontStyleClick(TObject* sender);
  void btnRightAlignmentClick(TObject* sender);
  void edFormatChange(TObject* sender);
  void cbFontColorKeyDown(TObject* sender, uint16_t& key, TShiftState shift);
  void cbBkColorKeyDown(TObject* sender, uint16_t& key, TShiftState shift);

  TPanel* pnlBorder = nullptr;
  TPanel* pnlClient = nullptr;
  TCheckBox* cbEnableFontColor = nullptr;
  TCheckBox* cbEnableFontFamily = nullptr;
  TCheckBox* cbEnableFontSize = nullptr;
  TCheckBox* cbEnableFontCharset = nullptr;
  TCheckBox* cbEnableFontStyle = nullptr;
  TCheckBox* cbEnableAlignment = nullptr;
  TCheckBox* cbEnableBkColor = nullptr;
  TCheckBox* cbEnableFormat = nullptr;
  TComboBox* cbFontColor = nullptr;
  TButton* btnFontColor = nullptr;
  TComboBox* cbFontFamily = nullptr;
  TComboBox* cbFontSize = nullptr;
  TComboBox* cbFontCharset = nullptr;
  TSpeedButton* btnBoldFontStyle = nullptr;
  TSpeedButton* btnItalicFontStyle = nullptr;
  TSpeedButton* btnUnderlineFontStyle = nullptr;
  TSpeedButton* btnStrikeOutFontStyle = nullptr;
  TSpeedButton* btnLeftAlignment = nullptr;
  TSpeedButton* btnRightAlignment = nullptr;
  TSpeedButton* btnCenterAlignment = nullptr;
  TComboBox* cbBkColor = nullptr;
  TButton* btnBkColor = nullptr;
  TEdit* edFormat = nullptr;
  TColorDialog* ColorDlg = nullptr;

  TNotifyEvent OnModified;

 protected:
  void Loaded() override;
  virtual void do_modified();
  virtual void do_update_frame() {}
  // After a user change: modified, the controls again, do_modified.
  void change_done();
  bool locked() const { return lock_ > 0; }
  void set_edited_style(TZervaStyle* style) { style_ = style; }
  void set_modified(bool value) { modified_ = value; }

  // (Code it runs may free the frame: then there is nothing to unlock.)
  class TLock {
   public:
    explicit TLock(TframeStyle* frame) : frame_(frame) { ++frame->lock_; }
    ~TLock() {
      if (TframeStyle* frame = frame_) --frame->lock_;
    }
    TLock(const TLock&) = delete;
    TLock& operator=(const TLock&) = delete;

   private:
    THeld<TframeStyle> frame_;
  };

 private:
  void set_color(bool font, TColor color);

  int lock_ = 0;
  TZervaStyle* style_ = nullptr;
  bool modified_ = false;
  bool lists_filled_ = false;
};

using TStyleTitleChangeEvent = TClosure<void(TObject* sender, TZervaStyle* style, const AnsiString& title)>;

class TStyleEditFrame : public TframeStyle {
  ZERVA_CLASS(TStyleEditFrame, TframeStyle)
  explicit TStyleEditFrame(TComponent* owner) : TStyleEditFrame(owner, true) {}
  TStyleEditFrame(TComponent* owner, bool show_title);
  ~TStyleEditFrame() override;

  // Edits style (null: none, the frame hidden). The same style: true. A
  // modified style is left through query_leave first; false when that
  // refuses (nothing changes then).
  bool load_style(TZervaStyle* style);
  // Not modified: true. Otherwise Yes with auto save, else asks: Cancel
  // false, Yes save_style, No revert_style.
  bool query_leave();
  // The real style takes the title (unless another style of its holder has
  // it: a message and false) and the working copy's properties. Stays
  // modified.
  bool test_style();
  // test_style, then the backup takes the working copy; clean.
  bool save_style();
  // The real style and the working copy go back to the backup; clean.
  bool revert_style();

  // The real style being edited (null once it went).
  TZervaStyle* style() const { return real_.peek(); }
  TZervaStyle* working_copy() const { return working_; }
  bool AutoSave() const { return auto_save_; }
  void SetAutoSave(bool value) { auto_save_ = value; }

  // Handlers bound by the stored form.
  void StyleNameEditChange(TObject* sender);
  void SelectFont(TObject* sender);
  void StyleTestBtnsClick(TObject* sender);

  TPanel* pnlStyleName = nullptr;
  TLabel* lblStyleName = nullptr;
  TEdit* StyleNameEdit = nullptr;
  TPanel* TestAndFontPanel = nullptr;
  TButton* btnFont = nullptr;
  TPanel* TestPanel = nullptr;
  TButton* bnTest = nullptr;
  TButton* bnSave = nullptr;
  TButton* bnRevert = nullptr;

  TStyleTitleChangeEvent OnTitleChange;
  // The real style was changed (Test, Save, Revert of a modified style).
  TNotifyEvent OnStyleApplied;

 protected:
  void Loaded() override;
  void do_update_frame() override;

 private:
  // The holder of the copies, made on first use.
  TZervaStyleHolder* copies();

  bool show_title_;
  bool auto_save_ = false;
  TFontDialog* font_dialog_ = nullptr;
  TZervaStyleHolder* copies_ = nullptr;
  // The page's own copies: the application's code may free them too.
  THeld<TZervaStyle> working_;
  THeld<TZervaStyle> backup_;
  // The backup keeps a private name (a built-in style's name would make it
  // a replica): the real style's saved title is kept here.
  AnsiString backup_title_;
  // Weak: a fact's appearance lives inside memory that is no object's, so
  // that nothing may watch it past its fact; it clears the reference as it
  // dies.
  WRefPassive::TWeakRefBase<TZervaStyle> real_;
};

}  // namespace Zervaeditors
