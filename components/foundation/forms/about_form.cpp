/*
 * Builds the about box from its stored layout, completes it in code and shows it modally.
 * ShowZAbout creates the form, whose constructor registers the event handlers before ReadStored
 * reads the layout that names them. Loaded then draws the icon and sets the captions that the
 * layout cannot hold. Components are looked up by name at each use, so an element absent from the
 * layout is passed over.
 */
#include "components/foundation/forms/about_form.h"

#include "components/foundation/forms/data_loader.h"
#include "components/foundation/forms/stored_component.h"
#include "components/foundation/message_catalogue.h"
#include "platform/classes/method_table.h"
#include "platform/controls/application.h"
#include "platform/controls/bit_btn.h"
#include "platform/controls/buttons.h"
#include "platform/controls/dialog_hooks.h"
#include "platform/controls/label.h"
#include "platform/controls/panels.h"

namespace Zervacube {

namespace {
#include "stored_forms/about_form_dfm.inc"
// The constructor enters the bytes in the registry under the class name, which is the key
// read_comp looks up.
Zervautils::data_mem_storage_t about_form_stored_form(k_about_form, "TfrmZervaAbout");

// The cube component's version text, which this layer cannot ask for.
const char* const kVersionText = "ZervaCube VCL 2.0.2.11";
const char* const kCopyrightNotice = "Copyright \xC2\xA9 2026 Zerva Cube. ";

// The library's icon: a cube of three shaded faces on a transparent ground.
void draw_icon(TBitmap* icon) {
  // The faces span 5 to 43 across and 4 to 44 down, so the edge of the 48-pixel square keeps the
  // ground colour.
  icon->SetSize(48, 48);
  TCanvas* canvas = icon->Canvas();
  canvas->Brush()->SetColor(clFuchsia);
  canvas->FillRect(TRect{0, 0, 48, 48});
  canvas->Pen()->SetColor(static_cast<TColor>(0x603010));
  const TPoint top{24, 4}, left{5, 14}, right{43, 14}, centre{24, 24}, bottom{24, 44},
      left_low{5, 34}, right_low{43, 34};
  canvas->Brush()->SetColor(static_cast<TColor>(0xF0C080));
  canvas->Polygon({top, right, centre, left});
  canvas->Brush()->SetColor(static_cast<TColor>(0xD08040));
  canvas->Polygon({left, centre, bottom, left_low});
  canvas->Brush()->SetColor(static_cast<TColor>(0xA05010));
  canvas->Polygon({centre, right, right_low, bottom});
}

// Null both when no component has the name and when it has another type, so callers test the
// result.
template <class T>
T* child(TComponent* owner, const char* name) {
  return dynamic_cast<T*>(owner->FindComponent(name));
}

// The static local makes the registration run once, however many forms are constructed.
void register_about_form() {
  static const bool registered = [] {
    RegisterMethods(TfrmZervaAbout::StaticClass(),
                    {PublishedMethod("pnlBottomResize", &TfrmZervaAbout::pnlBottomResize),
                     PublishedMethod("lblURLClick", &TfrmZervaAbout::lblURLClick)});
    return true;
  }();
  (void)registered;
}

}  // namespace

TfrmZervaAbout::TfrmZervaAbout(TComponent* owner) : TForm(owner) {
  register_about_form();
}

void TfrmZervaAbout::ReadStored() {
  Zervautils::data_loader()->read_comp(this, TForm::StaticClass());
}

void TfrmZervaAbout::Loaded() {
  TForm::Loaded();
  if (auto* icon = child<TSpeedButton>(this, "CtlImage")) {
    TBitmap glyph;
    draw_icon(&glyph);
    icon->SetGlyph(&glyph);
  }
  if (auto* version = child<TLabel>(this, "lblVersion")) version->SetCaption(kVersionText);
  if (auto* copyright = child<TLabel>(this, "CopyrightLbl"))
    copyright->SetCaption(AnsiString(kCopyrightNotice) +
                          LocalizeTextMessage("All rights reserved", "") + ".");
}

void TfrmZervaAbout::pnlBottomResize(TObject*) {
  auto* panel = child<TPanel>(this, "pnlBottom");
  auto* button = child<TButton>(this, "btnOK");
  // Centres the button: a panel 300 wide and a button 75 wide give a left edge of 112.
  if (panel && button) button->SetLeft((panel->Width() - button->Width()) / 2);
}

void TfrmZervaAbout::lblURLClick(TObject*) {
  auto* url = child<TLabel>(this, "lblURL");
  AnsiString address = url ? url->Caption() : AnsiString();
  ShellExecuteA(nullptr, "open", address.c_str(), nullptr, nullptr, 0);
}

void ShowZAbout() {
  try {
    // Creation can throw before there is a form to hold, which the outer handler covers; the inner
    // one covers the modal run.
    TOwnedPtr<TfrmZervaAbout> form(CreateStored<TfrmZervaAbout>(Application));
    try {
      form->ShowModal();
    } catch (...) {
      // The about box never disturbs its caller.
    }
  } catch (...) {
  }
}

ZERVA_PUBLISHED(TfrmZervaAbout)

}  // namespace Zervacube
