/*
 * Translates the report engine's dialogs and runs the preview's text search. Each dialog class
 * finishes its build in its own constructor, which ends in a walk over the form's components that
 * replaces captions and hints. The search looks for its dialog among the preview's components,
 * makes it on first use and hands it to the preview, then copies the user's choices into the
 * preview's window before it starts the find.
 */
#include "reporting/preview_search.h"

#include "components/foundation/message_catalogue.h"
#include "platform/classes/held.h"
#include "platform/classes/prop_info.h"
#include "platform/controls/buttons.h"
#include "platform/controls/edit.h"
#include "platform/report/preview.h"
#include "platform/report/report.h"
#include "platform/rtl/ansi_string.h"

namespace ZervaReporting {

ZERVA_PUBLISHED(TfrmPreviewSearch)
ZERVA_PUBLISHED(TfrmTXTExport)
ZERVA_PUBLISHED(TfrmCSVExport)

namespace {

// The names of the controls between form and component, then its own.
AnsiString component_path(TForm* form, TComponent* component) {
  // Built from the inside out, stopping below the form: Button1 inside GroupBox1 gives
  // "GroupBox1.Button1". A component that is not a control has just its own name.
  AnsiString path = component->Name();
  if (auto* control = dynamic_cast<TControl*>(component))
    for (TWinControl* p = control->Parent(); p && p != form; p = p->Parent())
      path = p->Name() + "." + path;
  return path;
}

void localize(TComponent* component, const AnsiString& path) {
  for (const char* name : {"Caption", "Hint"}) {
    const TPropInfo* prop = GetPropInfo(component, name);
    // Components without the property, or with one that is not a writable string, are passed over.
    if (!prop || prop->Category() != TPropCategory::String || !prop->Writable()) continue;
    const AnsiString text = GetStrProp(component, prop);
    if (text.IsEmpty()) continue;
    const AnsiString translated = Zervacube::LocalizeTextMessage(text, path + "." + name);
    if (translated != text) SetStrProp(component, prop, translated);
  }
}

template <class T>
T* find(TComponent* form, const char* name) {
  return dynamic_cast<T*>(form->FindComponent(name));
}

}  // namespace

void LocalizeEngineForm(TForm* form) {
  localize(form, form->Name());
  for (int i = 0; i < form->ComponentCount(); ++i) {
    TComponent* c = form->Components(i);
    // A nameless component has no path to look a translation up by.
    if (!c->Name().IsEmpty()) localize(c, form->Name() + "." + component_path(form, c));
  }
}

TfrmPreviewSearch::TfrmPreviewSearch(TfrPreview* preview)
    : inherited(preview->HandleAllocated() ? preview->Handle() : nullptr) {
  // The translation runs before the renaming, so its lookup paths use the name the form had until
  // then. PreviewFind depends on the new name to find the dialog again.
  finish_creation();
  SetName("PreviewSearch");
}

TfrmTXTExport::TfrmTXTExport(HWND parent_wnd) : inherited(parent_wnd) { finish_creation(); }

TfrmCSVExport::TfrmCSVExport(HWND parent_wnd) : inherited(parent_wnd) { finish_creation(); }

void PreviewFind(TfrPreview* preview) {
  if (!preview || !preview->Report() || preview->AllPages() == 0) return;
  auto* dialog = dynamic_cast<TfrmPreviewSearch*>(preview->FindComponent("PreviewSearch"));
  if (!dialog) {
    const THeld<TfrPreview> standing(preview);
    TOwnedPtr<TfrmPreviewSearch> made(new TfrmPreviewSearch(preview));
    // The preview went while its dialog was made: nothing is searched.
    if (!standing) return;
    // It joins the preview once built: the preview's going while it is told
    // takes the whole dialog with it, and ends this search.
    preview->InsertComponent(made.get());
    // Code told of it freed it: as closed.
    if (!made) return;
    // The preview owns the dialog from here on, so the local pointer must not free it.
    dialog = made.release();
  }
  if (dialog->ShowModal() != mrOk) return;
  TfrPreviewForm* window = preview->Window();
  window->CaseSensitive = find<TCheckBox>(dialog, "CB1")->Checked();
  window->FindStr = find<TEdit>(dialog, "Edit1")->Text();
  // Page() counts from 1 and the found page from 0: on page 5, a last hit on page index 4 leaves
  // the position alone and the search goes on after it, while any other index restarts it at (4,
  // 0).
  if (find<TRadioButton>(dialog, "RB1")->Checked())
    window->SetLastFound(0, 0);
  else if (preview->Page() - 1 != window->LastFoundPage())
    window->SetLastFound(preview->Page() - 1, 0);
  window->FindText();
}

}  // namespace ZervaReporting
