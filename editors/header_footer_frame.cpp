/*
 * Moves the text, height, visibility, background colour and export flag of a pivot grid's footer
 * or header settings between the grid and a dialog page. Loading runs through update_cl_pp and
 * writing through update_cl_object; both reach the settings by the virtual get_footer, so the
 * header page reuses all of it and adds its title position in update_cl. The event handlers change
 * just the page and call Modified, and the grid is written at the write-back. Because a change the
 * grid hears of may free it, the grid is held weakly and asked for its settings again at each use.
 */
#include "editors/header_footer_frame.h"

#include <algorithm>
#include <string>

#include "components/foundation/forms/re_editor.h"
#include "components/foundation/forms/stored_component.h"
#include "components/grid/pivot_grid/grid_header_footer.h"
#include "editors/editing_colors.h"
#include "editors/editors_message_table.h"
#include "editors/parented_dialog.h"
#include "platform/classes/method_table.h"
#include "platform/controls/buttons.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/common_controls.h"
#include "platform/controls/dialogs.h"
#include "platform/controls/edit.h"
#include "platform/controls/label.h"
#include "platform/controls/panels.h"
#include "platform/controls/rich_edit.h"
#include "platform/controls/win_const.h"
#include "platform/rtl/exception.h"

namespace Zervaeditors {

ZERVA_PUBLISHED(TframeFooter)
ZERVA_PUBLISHED(TframeHeader)

namespace {

// The settings were set directly; the grid relays out.
constexpr unsigned kSettingsChanged = 0x100;
// Wants characters, all keys and arrows, and has a selection.
constexpr LRESULT kRichEditDialogCode = 0x8D;

void register_header_footer_frame_methods() {
  // The static initializer runs once however many pages are made. The constructor calls this, so
  // the names are registered before the stored form binds its handlers; the header page gets there
  // through its base constructor.
  static const bool registered = [] {
    using F = TframeFooter;
    RegisterMethods(F::StaticClass(), {PublishedMethod("SettingsChanged", &F::SettingsChanged),
                                       PublishedMethod("cbBkColorChange", &F::cbBkColorChange),
                                       PublishedMethod("cbBkColorKeyPress", &F::cbBkColorKeyPress),
                                       PublishedMethod("edBkColorButtonClick", &F::edBkColorButtonClick)});
    return true;
  }();
  (void)registered;
}

}  // namespace

TframeFooter::TframeFooter(TComponent* owner) : TframeCLPropBase(owner) {
  register_header_footer_frame_methods();
  set_title_id(TXT_EDIT_TITLE_FS);
}

void TframeFooter::Loaded() {
  TframeCLPropBase::Loaded();
  FindStoredComponent(this, Panel1, "Panel1");
  FindStoredComponent(this, cbVisible, "cbVisible");
  FindStoredComponent(this, cbUseOnExport, "cbUseOnExport");
  FindStoredComponent(this, Label1, "Label1");
  FindStoredComponent(this, edHeight, "edHeight");
  FindStoredComponent(this, udHeight, "udHeight");
  FindStoredComponent(this, lblBkColor, "lblBkColor");
  FindStoredComponent(this, cbBkColor, "cbBkColor");
  FindStoredComponent(this, bnBkColor, "bnBkColor");
  FindStoredComponent(this, gbAboveTitle, "gbAboveTitle");
  FindStoredComponent(this, rbAbove, "rbAbove");
  FindStoredComponent(this, rbBelow, "rbBelow");
  FindStoredComponent(this, Bevel1, "Bevel1");
  FindStoredComponent(this, ColorDlg, "ColorDlg");
}

bool TframeFooter::can_edit_object(TObject* object) {
  // An object without the interface clears grid_, so get_footer returns null and the page refuses
  // it. The virtual call makes the header page test the header settings instead.
  grid_ = dynamic_cast<THeaderFooterGridIntf*>(object) ? object : nullptr;
  return get_footer() != nullptr;
}

THeaderFooterGridIntf* TframeFooter::grid() const { return dynamic_cast<THeaderFooterGridIntf*>(grid_.get()); }

THeaderFooterSettingsIntf* TframeFooter::get_footer() { return grid() ? grid()->footer_settings() : nullptr; }

THeaderFooterSettingsIntf* TframeFooter::settings() {
  grid_.needed();
  return get_footer();
}

void TframeFooter::prepare_frame() {
  // The page may get a new parent more than once. The editor is made the first time only, which
  // also keeps rich_edit_proc_ from being overwritten with this page's own procedure and calling
  // itself.
  if (!editor_) {
    editor_ = CreateStored<Zervautils::TREEditorFrame>(this);
    editor_->init(this, nullptr);
    editor_->SetAlign(alClient);
    editor_->OnTextChanged = TNotifyEvent(this, &TframeFooter::TextChanged);
    rich_edit_proc_ = editor_->RichEdit1->WindowProc();
    editor_->RichEdit1->SetWindowProc(TWndMethod(this, &TframeFooter::RichEditWindowProc));
  }
  // The colour dialog runs on the page's window.
  TColorDialog* copy = make_parented_dlg<TColorDialog>(ColorDlg, nullptr, cbBkColor);
  // The copy has already taken over the properties and the name, so the old dialog can go and
  // ColorDlg moves to the copy.
  ColorDlg->Free();
  ColorDlg = copy;
  PrepareColorsComboBox(cbBkColor);
}

void TframeFooter::RichEditWindowProc(TMessage& message) {
  // The saved procedure answers first, so that its WM_GETDLGCODE result can be replaced below;
  // other messages keep its result.
  rich_edit_proc_(message);
  if (message.Msg != WM_GETDLGCODE) return;
  const auto* asked = reinterpret_cast<const TMessage*>(message.LParam);
  if (!asked || asked->WParam == VK_RETURN) message.Result = kRichEditDialogCode;
}

// Keeps color_, the editor's background and the combo box in step; loading, a pick from the list
// and the colour dialog all come through here.
void TframeFooter::show_color(TColor color) {
  color_ = color;
  if (editor_) editor_->RichEdit1->SetColor(color);
  PositionColorsComboBox(cbBkColor, color);
}

void TframeFooter::update_cl_pp() {
  if (!get_footer()) return;
  // While this is held Modified returns false, so TextChanged does not take the loaded text for a
  // user's edit.
  TUpdateLock lock(this);
  if (editor_) editor_->set_text(settings()->Text());
  text_edited_ = false;
  udHeight->SetPosition(settings()->Height());
  cbVisible->SetChecked(settings()->Visible());
  show_color(settings()->BkColor());
  cbUseOnExport->SetChecked(settings()->UseOnExport());
  update_cl(true);
}

int TframeFooter::edited_height() const {
  const AnsiString text = edHeight->Text();
  try {
    size_t used = 0;
    const long value = std::stol(std::string(text.c_str()), &used);
    // The whole text must be a number: "12a" uses 2 of 3 characters and falls through to the
    // up-down's position, as do an empty text and a number too large for long, where stol throws.
    // With a range of 0 to 200, "500" gives 200.
    if (used == text.size()) return static_cast<int>(std::clamp<long>(value, udHeight->Min(), udHeight->Max()));
  } catch (const std::exception&) {
  }
  return udHeight->Position();
}

void TframeFooter::update_cl_object() {
  if (!get_footer()) return;
  // Written only after the user edited it: every write of the text is a
  // change the grid hears of, and the editor gives plain text back as RTF.
  if (editor_ && text_edited_) editor_->get_text(settings()->Text());
  // Cleared after the text was written, so a write that raises leaves the flag set and the next
  // attempt writes the text again.
  text_edited_ = false;
  const int height = edited_height();
  udHeight->SetPosition(height);
  // changed is called on a real difference only. It may free the grid, which is why settings() is
  // asked anew for each access instead of being kept in a local.
  if (height != settings()->Height()) {
    settings()->SetHeight(height);
    settings()->changed(kSettingsChanged);
  }
  if (cbVisible->Checked() != settings()->Visible()) {
    settings()->SetVisible(cbVisible->Checked());
    settings()->changed(kSettingsChanged);
  }
  // The editor's background decides the colour written, and color_ follows it.
  if (editor_) color_ = editor_->RichEdit1->Color();
  settings()->SetBkColor(color_);
  settings()->SetUseOnExport(cbUseOnExport->Checked());
  update_cl(false);
}

void TframeFooter::SettingsChanged(TObject*) { Modified(); }

void TframeFooter::TextChanged(TObject*) {
  if (Modified()) text_edited_ = true;
}

void TframeFooter::edBkColorButtonClick(TObject*) {
  ColorDlg->SetColor(color_);
  if (ExecuteDialog(ColorDlg, true)) {
    show_color(ColorDlg->Color());
    Modified();
  } else {
    // The list may show "Custom Color ..."; back to the colour in use.
    PositionColorsComboBox(cbBkColor, color_);
  }
}

void TframeFooter::cbBkColorChange(TObject* sender) {
  const TColor color = EditingColorOfItem(cbBkColor->ItemIndex());
  if (color == kCustomColor) {
    edBkColorButtonClick(sender);
    return;
  }
  show_color(color);
  Modified();
}

void TframeFooter::cbBkColorKeyPress(TObject* sender, char& key) {
  if (key != ' ') return;
  // Space opens the dialog; zeroing the key keeps the combo box from handling it too.
  key = 0;
  edBkColorButtonClick(sender);
}

TframeHeader::TframeHeader(TComponent* owner) : TframeFooter(owner) { set_title_id(TXT_EDIT_TITLE_HS); }

void TframeHeader::Loaded() {
  // The base binds the controls used below, so it must run first.
  TframeFooter::Loaded();
  rbBelow->SetChecked(true);
  gbAboveTitle->SetVisible(true);
  gbAboveTitle->SetEnabled(true);
  // The page container sizes itself by the pages' minimum widths: a minimum of 300 with a box of
  // 120 becomes 430.
  Constraints()->SetMinWidth(Constraints()->MinWidth() + gbAboveTitle->Width() + 10);
}

THeaderFooterSettingsIntf* TframeHeader::get_footer() {
  return grid() ? grid()->header_settings() : nullptr;
}

void TframeHeader::update_cl(bool to_controls) {
  if (to_controls) {
    if (settings()->AboveTitle())
      rbAbove->SetChecked(true);
    else
      rbBelow->SetChecked(true);
    return;
  }
  // The radio buttons exclude each other, so reading rbAbove is enough.
  if (rbAbove->Checked() != settings()->AboveTitle()) {
    settings()->SetAboveTitle(rbAbove->Checked());
    settings()->changed(kSettingsChanged);
  }
}

TMetaClass* getHeaderFrameClass() { return TframeHeader::StaticClass(); }
TMetaClass* getFooterFrameClass() { return TframeFooter::StaticClass(); }

}  // namespace Zervaeditors
