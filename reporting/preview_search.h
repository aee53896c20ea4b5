// The report engine's own dialogs as the preview uses them, and the
// preview's find.
//
// parented_localized_frm_t<T> takes over an engine form class T: the form
// keeps T's layout (its stored record in the package is empty), gets a
// parent window, and shows the package's translations instead of the
// engine's own captions: captions and hints are looked up under
// "<form name>.<parents' names>.<component name>.<property>", else as terms.
// TfrmPreviewSearch (find text), TfrmTXTExport and TfrmCSVExport (the
// options of Save As) are its instances.
//
// PreviewFind runs the find of a preview control: one search dialog per
// control, kept among the control's components as "PreviewSearch" (the
// control owns it), so a second search shows the last text and options.
// Main thread only.
#pragma once

#include "components/foundation/forms/data_loader.h"
#include "platform/controls/window_handle.h"
#include "platform/report/engine_forms.h"

class TfrPreview;

namespace ZervaReporting {

// Translates the captions and hints of form and of the components it owns.
void LocalizeEngineForm(TForm* form);

template <class T>
class parented_localized_frm_t : public T {
 public:
  HWND parent_wnd() const { return parent_wnd_; }

 protected:
  // The engine form is read in design state, so its creation handler
  // applies nothing; finish_creation ends the build.
  explicit parented_localized_frm_t(HWND parent_wnd) : T(nullptr, true), parent_wnd_(parent_wnd) {}

  // Called by the most derived constructor: clears the design state, reads
  // the class's stored record, drops the engine's creation handler and
  // translates.
  void finish_creation() {
    this->SetDesigning(false, true);
    Zervautils::data_loader()->read_comp(this, T::StaticClass());
    this->OnCreate = {};
    LocalizeEngineForm(this);
  }

  void CreateParams(TCreateParams& params) override {
    T::CreateParams(params);
    if (parent_wnd_) params.WndParent = parent_wnd_;
  }

 private:
  HWND parent_wnd_;
};

class TfrmPreviewSearch : public parented_localized_frm_t<TfrPreviewSearchForm> {
  ZERVA_CLASS(TfrmPreviewSearch, parented_localized_frm_t<TfrPreviewSearchForm>)
  // Named "PreviewSearch" and parented to preview's window; PreviewFind
  // makes the preview own it once it is built.
  explicit TfrmPreviewSearch(TfrPreview* preview);
};

class TfrmTXTExport : public parented_localized_frm_t<TfrTXTExportForm> {
  ZERVA_CLASS(TfrmTXTExport, parented_localized_frm_t<TfrTXTExportForm>)
  explicit TfrmTXTExport(HWND parent_wnd);
};

class TfrmCSVExport : public parented_localized_frm_t<TfrCSVExportForm> {
  ZERVA_CLASS(TfrmCSVExport, parented_localized_frm_t<TfrCSVExportForm>)
  explicit TfrmCSVExport(HWND parent_wnd);
};

// Nothing without prepared pages. Otherwise the search dialog; on OK the
// preview's search text (upper case unless case sensitive) and start: "From
// begin" starts at the first page, "From current" continues after the last
// hit when it is on the shown page, else at the top of the shown page; then
// one find step.
void PreviewFind(TfrPreview* preview);

}  // namespace ZervaReporting
