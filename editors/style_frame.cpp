/*
 * Lets the user edit a style's font, colours, alignment, format and title without touching the
 * real style until the change is applied. In TframeStyle, update_frame fills the controls from
 * style_, and the handlers write a change into style_ and finish in change_done, which marks the
 * frame modified, refreshes the controls and tells the listener. TStyleEditFrame points that
 * machinery at a private working copy: Test copies it to the real style, Save also makes it the
 * new backup, and Revert brings the backup back. Loaded finds the controls and the first SetParent
 * fills the lists, so both must come before a style is loaded.
 */
#include "editors/style_frame.h"

#include <iterator>

#include "components/foundation/forms/re_editor.h"
#include "components/foundation/forms/stored_component.h"
#include "components/foundation/message_catalogue.h"
#include "components/views/style_holder.h"
#include "components/views/builtin_styles.h"
#include "editors/editing_colors.h"
#include "editors/editors_message_table.h"
#include "editors/parented_dialog.h"
#include "editors/style_sample.h"
#include "platform/classes/method_table.h"
#include "platform/controls/bit_btn.h"
#include "platform/controls/buttons.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/dialogs.h"
#include "platform/controls/edit.h"
#include "platform/controls/label.h"
#include "platform/controls/panels.h"
#include "platform/controls/win_const.h"

namespace Zervaeditors {

ZERVA_PUBLISHED(TframeStyle)
ZERVA_PUBLISHED(TStyleEditFrame)

namespace {

// The styled properties by name; index = TStyledProperty ordinal.
const char* const kPropertyNames[] = {"FontColor", "FontFamily",  "FontStyle", "FontSize", "FontPitch",
                                      "FontCharset", "Format", "BkColor", "Alignment"};

// The charset list: number and text, in list order.
const struct {
  // The row number in this table is also the row of cbFontCharset, so the order here must match
  // the order in which SetParent adds the texts.
  int charset;
  int text;
} kCharsets[] = {{0, 6890},   {1, 6891},   {2, 6892},   {77, 6893},  {128, 6894}, {129, 6895},
                 {130, 6896}, {134, 6897}, {136, 6898}, {161, 6899}, {162, 6900}, {177, 6901},
                 {178, 6902}, {186, 6903}, {204, 6904}, {222, 6905}, {238, 6906}, {255, 6907}};

// Title of the working copy: no real style has it, so the copies never clash.
const char kWorkingTitle[] = "__NeVeR_ClAsH__";
// Both copies go into the same holder, so the backup has a title of its own.
const char kBackupTitle[] = "__NeVeR_ClAsH__Backup";

// Loaded gives these tags to the three buttons, and StyleTestBtnsClick tells by them which one was
// pressed.
constexpr int kTestTag = 1;
constexpr int kRevertTag = 2;
constexpr int kSaveTag = 3;

// The static local makes the registration run once, however many frames are made. The TframeStyle
// constructor calls it for both classes, since a TStyleEditFrame is built through that constructor
// too. The stored form finds handlers by these names, so a renamed method must keep its published
// name.
void register_style_frame_methods() {
  static const bool registered = [] {
    using F = TframeStyle;
    RegisterMethods(F::StaticClass(), {PublishedMethod("EnablePropClick", &F::EnablePropClick),
                                       PublishedMethod("cbFontColorChange", &F::cbFontColorChange),
                                       PublishedMethod("cbBkColorChange", &F::cbBkColorChange),
                                       PublishedMethod("btnColorClick", &F::btnColorClick),
                                       PublishedMethod("cbFontFamilyChange", &F::cbFontFamilyChange),
                                       PublishedMethod("cbFontSizeChange", &F::cbFontSizeChange),
                                       PublishedMethod("cbFontCharsetChange", &F::cbFontCharsetChange),
                                       PublishedMethod("btnBoldFontStyleClick", &F::btnBoldFontStyleClick),
                                       PublishedMethod("btnRightAlignmentClick", &F::btnRightAlignmentClick),
                                       PublishedMethod("edFormatChange", &F::edFormatChange),
                                       PublishedMethod("cbFontColorKeyDown", &F::cbFontColorKeyDown),
                                       PublishedMethod("cbBkColorKeyDown", &F::cbBkColorKeyDown)});
    using E = TStyleEditFrame;
    RegisterMethods(E::StaticClass(), {PublishedMethod("StyleNameEditChange", &E::StyleNameEditChange),
                                       PublishedMethod("SelectFont", &E::SelectFont),
                                       PublishedMethod("StyleTestBtnsClick", &E::StyleTestBtnsClick)});
    return true;
  }();
  (void)registered;
}

// The key that opens a colour dialog from a colour list: Space alone, or
// Enter with Ctrl alone.
bool opens_dialog(uint16_t key, TShiftState shift) {
  // The shift state must match exactly: Ctrl+Enter opens the dialog, Ctrl+Shift+Enter and
  // Shift+Space do not.
  return (key == VK_SPACE && shift.Empty()) || (key == VK_RETURN && shift == TShiftState{ssCtrl});
}

}  // namespace

// ---- TframeStyle

TframeStyle::TframeStyle(TComponent* owner) : inherited(owner) { register_style_frame_methods(); }

void TframeStyle::Loaded() {
  inherited::Loaded();
  FindStoredComponent(this, pnlBorder, "pnlBorder");
  FindStoredComponent(this, pnlClient, "pnlClient");
  FindStoredComponent(this, cbEnableFontColor, "cbEnableFontColor");
  FindStoredComponent(this, cbEnableFontFamily, "cbEnableFontFamily");
  FindStoredComponent(this, cbEnableFontSize, "cbEnableFontSize");
  FindStoredComponent(this, cbEnableFontCharset, "cbEnableFontCharset");
  FindStoredComponent(this, cbEnableFontStyle, "cbEnableFontStyle");
  FindStoredComponent(this, cbEnableAlignment, "cbEnableAlignment");
  FindStoredComponent(this, cbEnableBkColor, "cbEnableBkColor");
  FindStoredComponent(this, cbEnableFormat, "cbEnableFormat");
  FindStoredComponent(this, cbFontColor, "cbFontColor");
  FindStoredComponent(this, btnFontColor, "btnFontColor");
  FindStoredComponent(this, cbFontFamily, "cbFontFamily");
  FindStoredComponent(this, cbFontSize, "cbFontSize");
  FindStoredComponent(this, cbFontCharset, "cbFontCharset");
  FindStoredComponent(this, btnBoldFontStyle, "btnBoldFontStyle");
  FindStoredComponent(this, btnItalicFontStyle, "btnItalicFontStyle");
  FindStoredComponent(this, btnUnderlineFontStyle, "btnUnderlineFontStyle");
  FindStoredComponent(this, btnStrikeOutFontStyle, "btnStrikeOutFontStyle");
  FindStoredComponent(this, btnLeftAlignment, "btnLeftAlignment");
  FindStoredComponent(this, btnRightAlignment, "btnRightAlignment");
  FindStoredComponent(this, btnCenterAlignment, "btnCenterAlignment");
  FindStoredComponent(this, cbBkColor, "cbBkColor");
  FindStoredComponent(this, btnBkColor, "btnBkColor");
  FindStoredComponent(this, edFormat, "edFormat");
  FindStoredComponent(this, ColorDlg, "ColorDlg");
}

void TframeStyle::SetParent(TWinControl* parent) {
  inherited::SetParent(parent);
  // The lists are filled once, at the first real parent; later moves to another parent, or to
  // none, leave them as they are.
  if (!parent || lists_filled_) return;
  lists_filled_ = true;
  PrepareColorsComboBox(cbFontColor);
  PrepareColorsComboBox(cbBkColor);
  Zervautils::FillFontNames(cbFontFamily);
  Zervautils::FillFontSize(cbFontSize);
  cbFontCharset->Items()->Clear();
  for (const auto& row : kCharsets) cbFontCharset->Items()->Add(Zervacube::LocalizeTextMessage(row.text));
  // The colour dialog runs on this frame's window.
  TColorDialog* copy = make_parented_dlg<TColorDialog>(ColorDlg, nullptr, this);
  // The copy is made from the stored dialog, so that one goes only afterwards. The field must then
  // name the copy, because btnColorClick uses it.
  ColorDlg->Free();
  ColorDlg = copy;
}

// Switches the controls that set one property, found by name among the direct children of
// pnlClient: "FontStyle" reaches btnBoldFontStyle and btnItalicFontStyle alike.
void TframeStyle::update_controls(const AnsiString& name, bool enabled) {
  for (int i = 0; i < pnlClient->ControlCount(); ++i) {
    TControl* control = pnlClient->Controls(i);
    // The name cbEnableFontColor contains "FontColor" as well, so the name alone would also match
    // the enable box, and a box disabled by its own unchecking could not be checked again. The
    // position test leaves out whatever starts at 20 or further left.
    if (control->Left() > 20 && control->Name().Pos(name) > 0) control->SetEnabled(enabled);
  }
}

// Adds or removes one property in the style's enabled set. The name's place in kPropertyNames is
// the ordinal, so "FontSize" gives 3; case does not matter, and an unknown name changes nothing.
void TframeStyle::EnableProperty(const AnsiString& name, bool enable) {
  if (!style_) return;
  for (int i = 0; i < static_cast<int>(std::size(kPropertyNames)); ++i) {
    if (!SameText(name, kPropertyNames[i])) continue;
    TStyledProperties props = style_->get_enabled_properties();
    if (enable)
      props << static_cast<TStyledProperty>(i);
    else
      props >> static_cast<TStyledProperty>(i);
    style_->set_enabled_properties(props);
    return;
  }
}

void TframeStyle::update_frame() {
  // Setting a control below can fire its change handler. The lock makes those handlers return
  // before they write to the style, and this test stops a nested refresh.
  if (locked() || !style_) return;
  TLock lock(this);
  const TStyledProperties enabled = style_->get_enabled_properties();
  for (int i = 0; i < static_cast<int>(std::size(kPropertyNames)); ++i) {
    auto* box = dynamic_cast<TCheckBox*>(FindComponent(AnsiString("cbEnable") + kPropertyNames[i]));
    // A property without an enable box on the form is skipped.
    if (!box) continue;
    const bool on = enabled.Contains(static_cast<TStyledProperty>(i));
    box->SetChecked(on);
    update_controls(kPropertyNames[i], on);
  }
  const TZervaFontStyle& font = style_->get_font();
  PositionColorsComboBox(cbFontColor, font.Color());
  const int family = cbFontFamily->Items()->IndexOf(font.Name());
  if (family >= 0) cbFontFamily->SetItemIndex(family);
  const AnsiString size = IntToStr(font.Size());
  // The sizes are compared as text, since that is how the list holds them.
  for (int i = cbFontSize->Items()->Count() - 1; i >= 0; --i)
    if (cbFontSize->Items()->Strings(i) == size) {
      cbFontSize->SetItemIndex(i);
      break;
    }
  // A charset that is not in the table shows as row 0; 134, for example, is found at row 7. The
  // lock keeps this selection from being written back to the style.
  int charset_row = 0;
  for (int i = 0; i < static_cast<int>(std::size(kCharsets)); ++i)
    if (kCharsets[i].charset == font.Charset()) charset_row = i;
  cbFontCharset->SetItemIndex(charset_row);
  // Each toggle's Tag holds the ordinal of its font style; btnBoldFontStyleClick relies on the
  // same tags.
  for (TSpeedButton* toggle : {btnBoldFontStyle, btnItalicFontStyle, btnUnderlineFontStyle, btnStrikeOutFontStyle})
    toggle->SetDown(font.Style().Contains(static_cast<TFontStyle>(toggle->Tag())));
  switch (style_->get_alignment().get_value()) {
    case taLeftJustify: btnLeftAlignment->SetDown(true); break;
    case taCenter: btnCenterAlignment->SetDown(true); break;
    case taRightJustify: btnRightAlignment->SetDown(true); break;
  }
  PositionColorsComboBox(cbBkColor, style_->get_bkcolor().get_value());
  edFormat->SetText(style_->get_format().get_value());
  do_update_frame();
}

void TframeStyle::do_modified() {
  if (OnModified) OnModified(this);
}

void TframeStyle::change_done() {
  if (locked()) return;
  // The flag is set before the refresh because do_update_frame reads it to enable the buttons and
  // to decide whether the title may be rewritten. The listener is told last, when the controls
  // already agree with the style.
  modified_ = true;
  update_frame();
  do_modified();
}

// Serves any enable box by cutting the property out of its name: "cbEnableFontSize" gives
// "FontSize". The dependent controls follow the box even while the frame is locked, but the style
// is written only when it is not.
void TframeStyle::EnablePropClick(TObject* sender) {
  auto* box = static_cast<TCheckBox*>(sender);
  const AnsiString name = box->Name().substr(8, 100);  // after "cbEnable"
  update_controls(name, box->Checked());
  if (locked() || !style_) return;
  EnableProperty(name, box->Checked());
  change_done();
}

// Needs a style: the callers test style_ first. Choosing the font colour already in use does not
// mark the frame modified.
void TframeStyle::set_color(bool font, TColor color) {
  if (font) {
    if (color == style_->get_font().Color()) return;
    style_->get_font().set_color(color);
  } else {
    style_->get_bkcolor().set_value(color);
  }
  change_done();
}

void TframeStyle::cbFontColorChange(TObject*) {
  if (locked() || !style_) return;
  const TColor color = EditingColorOfItem(cbFontColor->ItemIndex());
  // The custom row is not a colour to store but a request for the dialog; the button passed as
  // sender says which of the two colours is meant.
  if (color == kCustomColor) {
    btnColorClick(btnFontColor);
    return;
  }
  set_color(true, color);
}

void TframeStyle::cbBkColorChange(TObject*) {
  if (locked() || !style_) return;
  const TColor color = EditingColorOfItem(cbBkColor->ItemIndex());
  if (color == kCustomColor) {
    btnColorClick(btnBkColor);
    return;
  }
  set_color(false, color);
}

void TframeStyle::btnColorClick(TObject* sender) {
  if (locked() || !style_) return;
  // A sender other than btnFontColor means the background colour.
  const bool font = sender == btnFontColor;
  const TColor current = font ? style_->get_font().Color() : style_->get_bkcolor().get_value();
  ColorDlg->SetColor(current);
  if (ExecuteDialog(ColorDlg, true) && ColorDlg->Color() != current) {
    set_color(font, ColorDlg->Color());
  } else {
    // The list may show "Custom Color ..."; back to the colour in use.
    PositionColorsComboBox(font ? cbFontColor : cbBkColor, current);
  }
}

void TframeStyle::cbFontFamilyChange(TObject*) {
  if (locked() || !style_) return;
  if (cbFontFamily->Text() == style_->get_font().Name()) return;
  style_->get_font().set_name(cbFontFamily->Text());
  change_done();
}

void TframeStyle::cbFontSizeChange(TObject*) {
  if (locked() || !style_) return;
  // Text that is not a number becomes 0 and is ignored along with negative sizes, so an empty or
  // half-typed entry leaves the style alone.
  const int size = StrToIntDef(cbFontSize->Text(), 0);
  if (size <= 0) return;
  style_->get_font().set_size(size);
  change_done();
}

void TframeStyle::cbFontCharsetChange(TObject*) {
  if (locked() || !style_) return;
  const int row = cbFontCharset->ItemIndex();
  // With nothing selected the row is -1, which must not index the table.
  if (row < 0 || row >= static_cast<int>(std::size(kCharsets))) return;
  const auto charset = static_cast<TFontCharset>(kCharsets[row].charset);
  if (charset == style_->get_font().Charset()) return;
  style_->get_font().SetCharset(charset);
  change_done();
}

// Works for any toggle whose Tag is a font style ordinal; the other styles in the set stay as they
// were.
void TframeStyle::btnBoldFontStyleClick(TObject* sender) {
  if (locked() || !style_) return;
  auto* toggle = static_cast<TSpeedButton*>(sender);
  TFontStyles styles = style_->get_font().Style();
  if (toggle->Down())
    styles << static_cast<TFontStyle>(toggle->Tag());
  else
    styles >> static_cast<TFontStyle>(toggle->Tag());
  style_->get_font().set_style(styles);
  change_done();
}

void TframeStyle::btnRightAlignmentClick(TObject* sender) {
  if (locked() || !style_) return;
  style_->get_alignment().set_value(static_cast<TAlignment>(static_cast<TSpeedButton*>(sender)->Tag()));
  change_done();
}

void TframeStyle::edFormatChange(TObject*) {
  if (locked() || !style_) return;
  style_->get_format().set_value(edFormat->Text());
  change_done();
}

void TframeStyle::cbFontColorKeyDown(TObject*, uint16_t& key, TShiftState shift) {
  if (!opens_dialog(key, shift)) return;
  // Clearing the key keeps the combo box from acting on the same keystroke.
  key = 0;
  btnColorClick(btnFontColor);
}

void TframeStyle::cbBkColorKeyDown(TObject*, uint16_t& key, TShiftState shift) {
  if (!opens_dialog(key, shift)) return;
  key = 0;
  btnColorClick(btnBkColor);
}

// ---- TStyleEditFrame

TStyleEditFrame::TStyleEditFrame(TComponent* owner, bool show_title) : TframeStyle(owner), show_title_(show_title) {}

TStyleEditFrame::~TStyleEditFrame() = default;

void TStyleEditFrame::Loaded() {
  TframeStyle::Loaded();
  FindStoredComponent(this, pnlStyleName, "pnlStyleName");
  FindStoredComponent(this, lblStyleName, "lblStyleName");
  FindStoredComponent(this, StyleNameEdit, "StyleNameEdit");
  FindStoredComponent(this, TestAndFontPanel, "TestAndFontPanel");
  FindStoredComponent(this, btnFont, "btnFont");
  FindStoredComponent(this, TestPanel, "TestPanel");
  FindStoredComponent(this, bnTest, "bnTest");
  FindStoredComponent(this, bnSave, "bnSave");
  FindStoredComponent(this, bnRevert, "bnRevert");
  bnTest->SetTag(kTestTag);
  bnRevert->SetTag(kRevertTag);
  bnSave->SetTag(kSaveTag);
  if (!show_title_) {
    pnlStyleName->SetVisible(false);
    // Disabling the panel matters as well as hiding it: StyleNameEditChange ignores changes while
    // it is disabled. The frame then gives up the panel's height, so 300 with a panel of 30
    // becomes 270.
    pnlStyleName->SetEnabled(false);
    SetHeight(Height() - pnlStyleName->Height());
  }
  // The frame stays disabled and hidden until load_style has a style to show.
  SetEnabled(false);
  SetVisible(false);
}

TZervaStyleHolder* TStyleEditFrame::copies() {
  // The holder's owner must be this frame: is_private_copy in rule_editor_frame.cpp recognises the
  // copies by an owner of type TStyleEditFrame and keeps them out of the rule editor's style list.
  if (!copies_) copies_ = new TZervaStyleHolder(this);
  return copies_;
}

// Switches the frame to another style, or to none for null. False means that leaving the current
// style was refused, by Cancel or a failed save, and the frame still shows it. Asking for the
// style already shown succeeds at once and keeps any unsaved edits.
bool TStyleEditFrame::load_style(TZervaStyle* wanted) {
  const WRefPassive::TWeakRefBase<TZervaStyle> held(wanted);
  TZervaStyle* current = this->style();
  if (wanted && wanted == current) return true;
  if (current && !query_leave()) return false;
  // Leaving the style shown ran code that may have freed the one wanted:
  // then none is shown. The copies take it before anything else runs.
  real_ = held;
  if (real_.peek()) {
    if (!working_) working_ = copies()->add(kWorkingTitle);
    if (!backup_) backup_ = copies()->add(kBackupTitle);
  }
  // Code told of a new copy, or of a copy's change, may free the copies or
  // the style.
  if (working_ && backup_ && real_.peek()) {
    working_->Assign(real_.peek());
    if (backup_) backup_->Assign(working_);
    if (TZervaStyle* style = real_.peek()) backup_title_ = style->get_title();
    set_edited_style(working_);
  } else {
    set_edited_style(nullptr);
  }
  SetEnabled(style() != nullptr);
  SetVisible(style() != nullptr);
  // The flag must be cleared before the refresh, or do_update_frame would keep the previous
  // style's title in the edit box.
  set_modified(false);
  update_frame();
  return true;
}

// True means the current style may be left. With auto_save_ the answer is Yes without asking, yet
// the save can still fail on a title already taken, and then the frame stays on the style. Any
// answer but Yes or No counts as a refusal.
bool TStyleEditFrame::query_leave() {
  if (!modified()) return true;
  const int answer =
      auto_save_ ? IDYES : msg_box(TXT_EDIT_SAVE_STYLES_CHANGES_QUESTION, MB_YESNOCANCEL | MB_ICONQUESTION);
  switch (answer) {
    case IDYES:
      return save_style();
    case IDNO:
      return revert_style();
    default:
      return false;
  }
}

// Applies the working copy and the typed title to the real style but leaves the frame modified, so
// Revert can still undo it. False means the title is taken, and then nothing has been written.
bool TStyleEditFrame::test_style() {
  if (!modified()) return true;
  TZervaStyle* real = style();
  if (!real) return true;
  const AnsiString title = StyleNameEdit->Text();
  if (title != real->get_title()) {
    for (TZervaStyleHolder* holder : TZervaBuiltinStyles::Self()->holders().list()) {
      // Titles need to be unique only within the holder that owns the style; the same title in
      // another holder is no clash.
      if (!holder->owns(real)) continue;
      if (holder->find(title)) {
        msg_box(TXT_EDIT_STYLE_EXISTING_TITLE, MB_OK | MB_ICONERROR);
        return false;
      }
    }
    real->set_title(title);
    // Code told of the new title may have freed the style.
    real = style();
    // With the style gone there is nothing left to apply, which does not count as a failure.
    if (!real) return true;
  }
  real->Assign(working_);
  if (OnStyleApplied) OnStyleApplied(this);
  return true;
}

bool TStyleEditFrame::save_style() {
  if (!modified()) return true;
  if (!test_style()) return false;
  // Applying the style runs listeners that may free the copies, so both are checked again before
  // use.
  if (!backup_ || !working_) return true;
  backup_->Assign(working_);
  if (TZervaStyle* real = style()) backup_title_ = real->get_title();
  set_modified(false);
  update_frame();
  return true;
}

// Undoes everything since the last load or save, tested changes included. The title is restored
// from backup_title_, as the backup copy has a marker title: a style "A" tested as "B" but not
// saved becomes "A" again.
bool TStyleEditFrame::revert_style() {
  if (modified()) {
    if (TZervaStyle* real = style()) {
      real->Assign(backup_);
      // Code told of the change may have freed the style.
      real = style();
      if (real && real->get_title() != backup_title_) real->set_title(backup_title_);
      if (OnStyleApplied) OnStyleApplied(this);
    }
    // The working copy and the controls show the restored style again.
    if (working_) working_->Assign(backup_);
    set_modified(false);
    update_frame();
  }
  return true;
}

void TStyleEditFrame::StyleTestBtnsClick(TObject* sender) {
  switch (static_cast<TComponent*>(sender)->Tag()) {
    case kTestTag: test_style(); break;
    case kRevertTag: revert_style(); break;
    case kSaveTag: save_style(); break;
    default: break;
  }
}

void TStyleEditFrame::StyleNameEditChange(TObject*) {
  if (locked() || !pnlStyleName->Enabled() || !style()) return;
  // The listener hears of the typed title while the real style still has the old one; test_style
  // does the renaming.
  if (StyleNameEdit->Text() != style()->get_title() && OnTitleChange)
    OnTitleChange(this, style(), StyleNameEdit->Text());
  change_done();
}

void TStyleEditFrame::SelectFont(TObject*) {
  if (!working_) return;
  if (!font_dialog_) font_dialog_ = new parented_dlg_t<TFontDialog>(this, nullptr, this);
  // The dialog is kept between calls, so the font and the size limits are set afresh each time.
  font_dialog_->Font()->Assign(&working_->get_font());
  TFontDialogOptions options = font_dialog_->Options();
  if (cbEnableFontSize->Checked()) {
    options >> fdLimitSize;
  } else {
    // The size is not the style's to choose: the dialog offers only this one.
    options << fdLimitSize;
    // Equal limits leave one choice: with a font size of 10, both are 10.
    font_dialog_->SetMinFontSize(working_->get_font().Size());
    font_dialog_->SetMaxFontSize(working_->get_font().Size());
  }
  font_dialog_->SetOptions(options);
  // Code that runs while the dialog is open may free the working copy, hence the second test.
  if (!ExecuteDialog(font_dialog_, true) || !working_) return;
  working_->get_font().Assign(font_dialog_->Font());
  change_done();
}

// Runs at the end of update_frame, still under its lock, so setting the title text here does not
// count as an edit.
void TStyleEditFrame::do_update_frame() {
  TZervaStyle* real = style();
  // While the frame is modified the typed title is left alone; otherwise each refresh would put
  // the real style's old title over it.
  if (!modified() && real) StyleNameEdit->SetText(real->get_title());
  // An empty title disables all three buttons, even when other properties have changed.
  const bool can_save = modified() && !StyleNameEdit->Text().IsEmpty();
  bnSave->SetEnabled(can_save);
  bnTest->SetEnabled(can_save && backup_);
  bnRevert->SetEnabled(can_save && backup_);
  // The sample is drawn from the working copy, so it shows edits before they reach the real style.
  show_style_sample(TestPanel, working_);
}

}  // namespace Zervaeditors
