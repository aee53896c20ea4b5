// TZPreviewForm: the print preview window of a print run. The report
// builder (fr_export.h) binds its report to the form and shows it modally;
// the first activation prepares the pages, with the progress form
// (progress_form.h) up while they are made. The user pages, zooms, changes
// the font scale, switches shrink-to-fit, sets up the page and the printer,
// searches (preview_search.h), prints and saves. A font, shrink or page
// change rebuilds the report through ZFastReport::OnRebuildReport with the
// run's changed settings; Save As exports the grid again through the run's
// Save As callback, after an options dialog for text and CSV.
//
// Build with CreateStored<TZPreviewForm>(owner, settings, parent_wnd). The
// form borrows the bound report (and forgets it when it is freed) and the
// run's settings record (every change made here goes into that record); it
// owns the progress form while one exists. A tool that prepares the report
// again runs as the handling of the user's click: when code it called freed
// the report, or a data set the preparation walks, it ends quietly.
// MakePreviewWindow is the factory the package hands to
// SetReportPreviewFactory. Main thread only.
#pragma once

#include <memory>

#include "components/foundation/forms/base_parented.h"
#include "platform/classes/held.h"
#include "reporting/fr_export.h"
#include "reporting/page_settings.h"

class TfrComboEdit;
class TfrPreview;
class TMainMenu;
class TMenuItem;
class TPopupMenu;
class TSpeedButton;
class TStatusBar;
class TToolBar;
class TToolButton;

namespace ZervaReporting {

class TReportProgressForm;

class TZPreviewForm : public Zervautils::TfrmBaseParented {
  ZERVA_CLASS(TZPreviewForm, Zervautils::TfrmBaseParented)
  // settings: the run's record, borrowed for the form's life.
  TZPreviewForm(TComponent* owner, TInternalPageSettings* settings, void* parent_wnd);
  // Frees the progress form first.
  void BeforeDestruction() override;
  // A form deleted without Free() lets go of its report and progress form
  // the same way: the report's events no longer come to it.
  ~TZPreviewForm() override;

  // Binds report (null: disconnects the preview). Its preview buttons and
  // print dialog are switched off and its progress and end of preparation
  // come to this form; rebinding after a ZFastReport turns double-pass
  // preparation on.
  void BindReport(TfrReport* report);
  TfrReport* report() const { return report_; }
  void SetSaveAsCallback(TSaveAsCallback callback) { save_as_ = std::move(callback); }
  // 0 free zoom, 1 fit width, 2 fit in window.
  int zoom_mode() const { return zoom_mode_; }
  // While pages are being prepared; null otherwise.
  TReportProgressForm* progress_form() const { return progress_; }

  // Handlers bound by the stored form.
  void FormActivate(TObject* sender);
  void FormResize(TObject* sender);
  void DoSaveCommand(TObject* sender);
  void DoPrintCommand(TObject* sender);
  void DoInstantPrint(TObject* sender);
  void DoCloseCommand(TObject* sender);
  void tbPrintSetupClick(TObject* sender);
  void tbPageSetupClick(TObject* sender);
  void DoFind(TObject* sender);
  void DoPageStep(TObject* sender);
  void ZoomIn1Click(TObject* sender);
  void ZoomOut1Click(TObject* sender);
  void DoSelectScale(TObject* sender);
  void DoActualSize(TObject* sender);
  void DoFitInWindow(TObject* sender);
  void DoFitWidth(TObject* sender);
  void frScaleEditKeyDown(TObject* sender, uint16_t& key, TShiftState shift);
  void frScaleEditButtonClick(TObject* sender);
  void frPreviewPageChanged(TObject* sender, int page);
  void DoFontSize(TObject* sender);
  void tbFontDownClick(TObject* sender);
  void tbFontUpClick(TObject* sender);
  void tbShrinkToFitClick(TObject* sender);
  void ShrinkToFit1Click(TObject* sender);

  // Components of the stored layout.
  TfrPreview* frPreview = nullptr;
  TToolBar* ToolBar1 = nullptr;
  TToolButton *tbSave = nullptr, *tbPrint = nullptr, *tbPrintSetup = nullptr,
              *tbPageSetup = nullptr, *tbFind = nullptr;
  TToolButton *tbFirstPage = nullptr, *tbPrevPage = nullptr, *tbNextPage = nullptr,
              *tbLastPage = nullptr;
  TToolButton *tbFontDown = nullptr, *tbFontUp = nullptr;
  TSpeedButton *sbScaleMinus = nullptr, *sbScalePlus = nullptr, *sbOriginalSize = nullptr,
               *sbFitWindow = nullptr, *sbFitWidth = nullptr, *tbShrinkToFit = nullptr,
               *sbClose = nullptr;
  TfrComboEdit* frScaleEdit = nullptr;
  TStatusBar* StatusBar1 = nullptr;
  TMainMenu* MainMenu1 = nullptr;
  TMenuItem *Save1 = nullptr, *Print1 = nullptr, *PageSetup1 = nullptr, *Close1 = nullptr;
  TMenuItem *FirstPage1 = nullptr, *PreviousPage1 = nullptr, *NextPage1 = nullptr,
            *LastPage1 = nullptr;
  TMenuItem *ViewDiv1 = nullptr, *FontSize1 = nullptr, *ShrinkToFit1 = nullptr;
  TPopupMenu* pmScale = nullptr;
  TMenuItem *FitWindow1 = nullptr, *FitWidth2 = nullptr;

 protected:
  void Loaded() override;
  void Notification(TComponent* component, TOperation operation) override;

 private:
  // Runs a tool that prepares the report again.
  template <class Tool>
  void user_preparation(Tool&& tool);
  void page_setup();
  void progress(int page);
  void end_doc();
  void free_progress();
  void update_zoom(int zoom);
  void update_font_controls();
  void set_zoom(int zoom, int mode);
  int current_zoom() const;
  void rebuild();
  // The first prepared page's margins (engine units).
  TRect page_margins() const;
  // The options dialogs of Save As; false when cancelled.
  bool text_options(int& frames, int& oem);
  bool csv_options(int& oem, int& separator);

  TInternalPageSettings* settings_;
  TfrReport* report_ = nullptr;
  // Made at the first page; the application's code may free it.
  THeld<TReportProgressForm> progress_;
  TSaveAsCallback save_as_;
  // The report's own progress handler (the builder's), called first.
  TProgressEvent chained_progress_;
  int zoom_mode_ = 0;
  bool activated_ = false;
};

// The preview of a print run (the package's report_preview_factory_t).
std::unique_ptr<report_preview_t> MakePreviewWindow(TInternalPageSettings& settings, HWND parent,
                                                   const AnsiString& caption,
                                                   TSaveAsCallback save_as);

}  // namespace ZervaReporting
