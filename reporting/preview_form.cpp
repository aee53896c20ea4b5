/*
 * Shows a report's pages in a window with zoom, paging, printing and setup. BindReport hooks the
 * form into the report's events; the first FormActivate then starts the build, progress shows the
 * page being made and end_doc enables the controls by the number of pages. Font, shrink and setup
 * commands write to the settings record that the form shares with its creator, then ask the
 * report's OnRebuildReport for new pages. Handlers of the application run in between and may free
 * the report or the form, so many methods check what is left after such calls. MakePreviewWindow
 * wraps the form for a print run.
 */
#include "reporting/preview_form.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "components/foundation/forms/stored_component.h"
#include "components/foundation/message_catalogue.h"
#include "platform/classes/held.h"
#include "platform/classes/method_table.h"
#include "platform/controls/application.h"
#include "platform/controls/bit_btn.h"
#include "platform/controls/common_controls.h"
#include "platform/controls/dialog_hooks.h"
#include "platform/controls/dialogs.h"
#include "platform/controls/label.h"
#include "platform/controls/menus.h"
#include "platform/controls/message_frame.h"
#include "platform/controls/window_system.h"
#include "platform/report/engine_controls.h"
#include "platform/report/engine_forms.h"
#include "platform/report/preview.h"
#include "platform/report/printer.h"
#include "reporting/preview_search.h"
#include "reporting/progress_form.h"
#include "reporting/report_message_table.h"
#include "reporting/zfast_report.h"

namespace ZervaReporting {

ZERVA_PUBLISHED(TZPreviewForm)

namespace {

// Connects the handler names in the stored form with the methods; a renamed entry would no longer
// be found. The static flag makes it happen once, with the first form. frPreviewPageChanged is not
// listed because Loaded attaches it in code.
void register_methods() {
  static const bool registered = [] {
    using F = TZPreviewForm;
    RegisterMethods(
        F::StaticClass(),
        {PublishedMethod("FormActivate", &F::FormActivate),
         PublishedMethod("FormResize", &F::FormResize),
         PublishedMethod("DoSaveCommand", &F::DoSaveCommand),
         PublishedMethod("DoPrintCommand", &F::DoPrintCommand),
         PublishedMethod("DoInstantPrint", &F::DoInstantPrint),
         PublishedMethod("DoCloseCommand", &F::DoCloseCommand),
         PublishedMethod("tbPrintSetupClick", &F::tbPrintSetupClick),
         PublishedMethod("tbPageSetupClick", &F::tbPageSetupClick),
         PublishedMethod("DoFind", &F::DoFind), PublishedMethod("DoPageStep", &F::DoPageStep),
         PublishedMethod("ZoomIn1Click", &F::ZoomIn1Click),
         PublishedMethod("ZoomOut1Click", &F::ZoomOut1Click),
         PublishedMethod("DoSelectScale", &F::DoSelectScale),
         PublishedMethod("DoActualSize", &F::DoActualSize),
         PublishedMethod("DoFitInWindow", &F::DoFitInWindow),
         PublishedMethod("DoFitWidth", &F::DoFitWidth),
         PublishedMethod("frScaleEditKeyDown", &F::frScaleEditKeyDown),
         PublishedMethod("frScaleEditButtonClick", &F::frScaleEditButtonClick),
         PublishedMethod("DoFontSize", &F::DoFontSize),
         PublishedMethod("tbFontDownClick", &F::tbFontDownClick),
         PublishedMethod("tbFontUpClick", &F::tbFontUpClick),
         PublishedMethod("tbShrinkToFitClick", &F::tbShrinkToFitClick),
         PublishedMethod("ShrinkToFit1Click", &F::ShrinkToFit1Click)});
    return true;
  }();
  (void)registered;
}

// Margins: engine units (3.6 a millimetre) and hundredths of a millimetre,
// rounded to nearest both ways.
int round_div(int64_t num, int64_t den) {
  // Integer division cuts towards zero, so half the divisor is added away from zero first: 450/500
  // becomes 700/500 = 1, and -450/500 becomes -1. The clamp keeps the cast within int.
  const int64_t q = num >= 0 ? (num + den / 2) / den : (num - den / 2) / den;
  return static_cast<int>(std::clamp<int64_t>(q, INT32_MIN, INT32_MAX));
}
// One unit is about 27.8 hundredths, so the way back is not exact: 1010 gives 36 units, and
// to_mm100 turns 36 into 1000. page_setup therefore compares in units.
TRect to_units(const TRect& mm) {
  return TRect{round_div(int64_t{mm.Left} * 18, 500), round_div(int64_t{mm.Top} * 18, 500),
               round_div(int64_t{mm.Right} * 18, 500), round_div(int64_t{mm.Bottom} * 18, 500)};
}
TRect to_mm100(const TRect& u) {
  return TRect{round_div(int64_t{u.Left} * 500, 18), round_div(int64_t{u.Top} * 500, 18),
               round_div(int64_t{u.Right} * 500, 18), round_div(int64_t{u.Bottom} * 500, 18)};
}
bool same_rect(const TRect& a, const TRect& b) {
  return a.Left == b.Left && a.Top == b.Top && a.Right == b.Right && a.Bottom == b.Bottom;
}

// The text's integer, -1 when it is not one (no blanks allowed).
int parse_scale(const AnsiString& text) {
  if (text.empty()) return -1;
  size_t i = text[0] == '-' || text[0] == '+' ? 1 : 0;
  if (i == text.size()) return -1;
  int64_t v = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return -1;
    v = v * 10 + (text[i] - '0');
    if (v > INT32_MAX) return -1;
  }
  return text[0] == '-' ? static_cast<int>(-v) : static_cast<int>(v);
}

template <class T>
void bind(TComponent* form, T*& field, const char* name) {
  FindStoredComponent(form, field, name);
}

}  // namespace

// Keeps the pointer, not a copy: the record must outlive the form, and the commands write the
// user's choices into it. The registrations stand here because the stored form needs the classes
// and method names when it is read.
TZPreviewForm::TZPreviewForm(TComponent* owner, TInternalPageSettings* settings, void* parent_wnd)
    : TfrmBaseParented(owner, parent_wnd), settings_(settings) {
  RegisterReportClasses();
  register_methods();
}

void TZPreviewForm::Loaded() {
  TfrmBaseParented::Loaded();
  bind(this, frPreview, "frPreview");
  bind(this, ToolBar1, "ToolBar1");
  bind(this, tbSave, "tbSave");
  bind(this, tbPrint, "tbPrint");
  bind(this, tbPrintSetup, "tbPrintSetup");
  bind(this, tbPageSetup, "tbPageSetup");
  bind(this, tbFind, "tbFind");
  bind(this, tbFirstPage, "tbFirstPage");
  bind(this, tbPrevPage, "tbPrevPage");
  bind(this, tbNextPage, "tbNextPage");
  bind(this, tbLastPage, "tbLastPage");
  bind(this, tbFontDown, "tbFontDown");
  bind(this, tbFontUp, "tbFontUp");
  bind(this, sbScaleMinus, "sbScaleMinus");
  bind(this, sbScalePlus, "sbScalePlus");
  bind(this, sbOriginalSize, "sbOriginalSize");
  bind(this, sbFitWindow, "sbFitWindow");
  bind(this, sbFitWidth, "sbFitWidth");
  bind(this, tbShrinkToFit, "tbShrinkToFit");
  bind(this, sbClose, "sbClose");
  bind(this, frScaleEdit, "frScaleEdit");
  bind(this, StatusBar1, "StatusBar1");
  bind(this, MainMenu1, "MainMenu1");
  bind(this, Save1, "Save1");
  bind(this, Print1, "Print1");
  bind(this, PageSetup1, "PageSetup1");
  bind(this, Close1, "Close1");
  bind(this, FirstPage1, "FirstPage1");
  bind(this, PreviousPage1, "PreviousPage1");
  bind(this, NextPage1, "NextPage1");
  bind(this, LastPage1, "LastPage1");
  bind(this, ViewDiv1, "ViewDiv1");
  bind(this, FontSize1, "FontSize1");
  bind(this, ShrinkToFit1, "ShrinkToFit1");
  bind(this, pmScale, "pmScale");
  bind(this, FitWindow1, "FitWindow1");
  bind(this, FitWidth2, "FitWidth2");
  frPreview->OnPageChanged = TfrPageChangedEvent(this, &TZPreviewForm::frPreviewPageChanged);
  frPreview->OnFindClick = TNotifyEvent(this, &TZPreviewForm::DoFind);
}

void TZPreviewForm::BeforeDestruction() {
  free_progress();
  if (report_) BindReport(nullptr);
  TfrmBaseParented::BeforeDestruction();
}

TZPreviewForm::~TZPreviewForm() {
  free_progress();
  if (report_) BindReport(nullptr);
}

// Moves the form from one report to another; null only lets go. The old report gets its own
// progress handler back, since the form's could otherwise be called after the form is gone.
// Binding the same report again renews the preview link but skips the hooks: otherwise
// chained_progress_ would take the form's own handler and progress would call itself without end.
void TZPreviewForm::BindReport(TfrReport* report) {
  if (report_ && report_ != report) {
    report_->OnProgress = chained_progress_;
    report_->OnEndDoc = {};
    report_->RemoveFreeNotification(this);
  }
  if (!report) {
    if (frPreview) frPreview->Disconnect();
    if (report_) report_->SetPreview(nullptr);
    report_ = nullptr;
    return;
  }
  report->PreviewButtons = 0;
  report->ShowPrintDialog = false;
  report->SetPreview(frPreview);
  if (report != report_) {
    report->FreeNotification(this);
    chained_progress_ = report->OnProgress;
    report->OnProgress = TProgressEvent(this, &TZPreviewForm::progress);
    report->OnEndDoc = TEndDocEvent(this, &TZPreviewForm::end_doc);
  }
  if (dynamic_cast<ZFastReport*>(report_)) report->DoublePass = true;
  report_ = report;
}

// BindReport asked for this notice. When the report is freed elsewhere, only the pointer and the
// saved handler are dropped, as its events go with it.
void TZPreviewForm::Notification(TComponent* component, TOperation operation) {
  TfrmBaseParented::Notification(component, operation);
  if (operation == opRemove && component == report_) {
    report_ = nullptr;
    chained_progress_ = {};
  }
}

// ---- preparation

template <class Tool>
void TZPreviewForm::user_preparation(Tool&& tool) {
  const TGoingFlag form(this);
  HandleWindowMessage(this, std::forward<Tool>(tool));
  // A preparation that ended early leaves no progress form up.
  if (!form.going()) free_progress();
}

// Can run at every activation, but starts the build once. activated_ is set before ShowReport
// because progress pumps messages during the build, and a second activation could arrive then.
// While the progress form is up it gets the focus back.
void TZPreviewForm::FormActivate(TObject*) {
  if (progress_ && progress_->Visible()) {
    progress_->SetFocus();
    return;
  }
  if (activated_) return;
  activated_ = true;
  ToolBar1->SetEnabled(false);
  update_font_controls();
  if (!report_) return;
  report_->ShowReport();
  // Posted as Close1's menu command, so the form closes after this activation has been handled and
  // not inside it.
  if (report_->Terminated) PostMessage(Handle(), WM_COMMAND, Close1->Command(), 0);
}

void TZPreviewForm::progress(int page) {
  if (chained_progress_) {
    // The report's own handler may free the report (the preparation that
    // called this one then ends) or this form.
    const TGoingFlag form(this);
    chained_progress_(page);
    if (form.going() || !report_) return;
  }
  {
    // The preview's code goes on after the progress form's, which stops
    // once the application's code frees that form (as it shows, or as it is
    // told the page): the pages are made without it then.
    const TServedFrame serving(this);
    if (!progress_) {
      progress_ = CreateStored<TReportProgressForm>(this, static_cast<void*>(Handle()));
      // Cancel only sets the flag; end_doc and FormActivate read it when the build has stopped.
      // The report is asked for at the click, as it may be gone by then.
      progress_->OnCancel = TNotifyEvent([this](TObject*) {
        if (report_) report_->Terminated = true;
      });
      HandleFor(progress_, [this] { progress_->Show(); });
    }
    if (progress_) {
      const TVarRec args[] = {TVarRec(page)};
      HandleFor(progress_, [this, &args] {
        progress_->Label1->SetCaption(Zervacube::FormatTextMessage(TXT_PRINT_REPORT_PREPARING_PAGE, args, 0));
      });
    }
  }
  // The build keeps the main thread busy, so without this call the window would not repaint and a
  // click on Cancel would not arrive.
  if (Application) Application->ProcessMessages();
}

// The pointer is cleared before Free, so that code running during the destruction and coming back
// here finds null instead of freeing twice.
void TZPreviewForm::free_progress() {
  TReportProgressForm* const form = progress_;
  progress_ = nullptr;
  if (form) form->Free();
}

void TZPreviewForm::end_doc() {
  free_progress();
  if (!report_ || report_->Terminated) return;
  ToolBar1->SetEnabled(true);
  const int count = report_->PreparedPages().Count();
  const bool pages = count > 0;
  tbSave->SetEnabled(pages && static_cast<bool>(save_as_));
  Save1->SetEnabled(tbSave->Enabled());
  // Each change is told to the control's window: the application's code
  // may free the next one meanwhile.
  for (TControl* c : Living(std::initializer_list<TControl*>{tbPrint, tbPrintSetup, tbPageSetup,
                                                             tbFind, frScaleEdit, tbShrinkToFit}))
    c->SetEnabled(pages);
  tbNextPage->SetEnabled(count > 1);
  tbLastPage->SetEnabled(count > 1);
  // Only a ZFastReport can be built again with other settings, so font, shrink and page setup are
  // hidden for other reports and when no page was made.
  const bool rebuildable = pages && dynamic_cast<ZFastReport*>(report_);
  for (TControl* c :
       Living(std::initializer_list<TControl*>{tbFontDown, tbFontUp, tbPageSetup, tbShrinkToFit}))
    c->SetVisible(rebuildable);
  for (TMenuItem* m : {ViewDiv1, FontSize1, PageSetup1, ShrinkToFit1}) m->SetVisible(rebuildable);
  ToolBar1->ArrangeButtons();
  update_font_controls();
  update_zoom(current_zoom() == 0 ? 100 : current_zoom());
}

// ---- zoom

int TZPreviewForm::current_zoom() const {
  return static_cast<int>(std::lround(frPreview->Zoom()));
}

// Brings the scale controls in line with zoom; the preview itself is not changed. zoom_mode_ is 0
// for a plain percentage, 1 for page width and 2 for the whole page. In a fit mode only items with
// a positive Tag are compared with zoom, and the two fit items get their check marks at the end.
// At 100 in mode 0, the item tagged 100 is checked and sbOriginalSize is off.
void TZPreviewForm::update_zoom(int zoom) {
  frScaleEdit->SetText(std::to_string(zoom) + "%");
  for (int i = 0; i < pmScale->Items()->Count(); ++i) {
    TMenuItem* item = pmScale->Items()->Items(i);
    if (zoom_mode_ == 0 || item->Tag() > 0) item->SetChecked(item->Tag() == zoom);
  }
  sbScalePlus->SetEnabled(report_ && zoom < 400);
  sbScaleMinus->SetEnabled(zoom > 6);
  sbOriginalSize->SetEnabled(zoom != 100);
  sbFitWidth->SetEnabled(zoom_mode_ != 1);
  sbFitWindow->SetEnabled(zoom_mode_ != 2);
  FitWindow1->SetChecked(zoom_mode_ == 2);
  FitWidth2->SetChecked(zoom_mode_ == 1);
}

void TZPreviewForm::set_zoom(int zoom, int mode) {
  frPreview->SetZoom(zoom);
  zoom_mode_ = mode;
  update_zoom(zoom);
}

// Goes to the next step of 6, 12, 25, then multiples of 25 up to 150 and of 50 up to 400.
// Dividing, adding one and multiplying lands above the current value even when that is a step: 110
// gives 125, 150 gives 200, 399 gives 400.
void TZPreviewForm::ZoomIn1Click(TObject*) {
  const double zoom = frPreview->Zoom();
  const int z = static_cast<int>(zoom);
  if (zoom == 0 || z >= 400) return;
  int next;
  if (z >= 150)
    next = (z / 50 + 1) * 50;
  else if (z >= 25)
    next = (z / 25 + 1) * 25;
  else if (z >= 12)
    next = 25;
  else if (z >= 6)
    next = 12;
  else
    next = 6;
  set_zoom(next, 0);
}

// Steps down the same scale. The 26 and 13 are just over half a step, so a scale close above a
// step skips it: 225 gives (225 - 26) / 50 * 50 = 150, while 226 gives 200. On a step itself, 200
// gives 150 and 50 gives 25.
void TZPreviewForm::ZoomOut1Click(TObject*) {
  const double zoom = frPreview->Zoom();
  if (zoom <= 10) return;
  const int z = static_cast<int>(zoom);
  int next;
  if (z >= 200)
    next = (z - 26) / 50 * 50;
  else if (z >= 50)
    next = (z - 13) / 25 * 25;
  else if (z > 25)
    next = 25;
  else if (z > 12)
    next = 12;
  else
    next = 6;
  set_zoom(next, 0);
}

void TZPreviewForm::DoSelectScale(TObject* sender) {
  auto* item = dynamic_cast<TComponent*>(sender);
  if (item && item->Tag() > 0) set_zoom(item->Tag(), 0);
}

void TZPreviewForm::DoActualSize(TObject*) {
  frScaleEdit->SetText("100%");
  set_zoom(100, 0);
}

// Does not go through set_zoom: that would write the rounded scale back and replace the one
// OnePage has chosen. DoFitWidth does the same with PageWidth.
void TZPreviewForm::DoFitInWindow(TObject*) {
  frPreview->OnePage();
  zoom_mode_ = 2;
  update_zoom(current_zoom());
}

void TZPreviewForm::DoFitWidth(TObject*) {
  frPreview->PageWidth();
  zoom_mode_ = 1;
  update_zoom(current_zoom());
}

// On Enter, reads the text up to the first percent sign: 150% gives 150. Values from 1 to 1000 are
// taken, a wider range than the buttons' 6 to 400. Anything else shows a message with the parsed
// number, -1 for text that is no number, and restores the field from the preview.
void TZPreviewForm::frScaleEditKeyDown(TObject*, uint16_t& key, TShiftState) {
  if (key != VK_RETURN) return;
  AnsiString text = frScaleEdit->Text();
  const size_t percent = text.find('%');
  if (percent != AnsiString::npos) text.resize(percent);
  const int value = parse_scale(text);
  if (value >= 1 && value <= 1000) {
    set_zoom(value, 0);
    return;
  }
  const TVarRec args[] = {TVarRec(value)};
  MessageBoxA(Handle(),
              Zervacube::FormatTextMessage(ERR_PRINT_REPORT_INVALID_SCALE, args, 0).c_str(),
              Caption().c_str(), MB_OK | MB_ICONERROR);
  update_zoom(current_zoom());
}

void TZPreviewForm::frScaleEditButtonClick(TObject*) {
  const TPoint at = frScaleEdit->ClientToScreen(TPoint{0, frScaleEdit->Height()});
  pmScale->Popup(at.x, at.y);
}

void TZPreviewForm::FormResize(TObject*) {
  if (frPreview && frPreview->Zoom() != 0) update_zoom(current_zoom());
}

// ---- pages

void TZPreviewForm::DoPageStep(TObject* sender) {
  auto* c = dynamic_cast<TComponent*>(sender);
  if (!c) return;
  switch (c->Tag()) {
    case 1: frPreview->Next(); break;
    case 2: frPreview->Last(); break;
    case -2: frPreview->First(); break;
    case -1: frPreview->Prev(); break;
    default: break;
  }
}

void TZPreviewForm::frPreviewPageChanged(TObject*, int page) {
  const bool back = page > 1;
  const bool ahead = page < frPreview->AllPages();
  tbFirstPage->SetEnabled(back);
  tbPrevPage->SetEnabled(back);
  FirstPage1->SetEnabled(back);
  PreviousPage1->SetEnabled(back);
  tbNextPage->SetEnabled(ahead);
  tbLastPage->SetEnabled(ahead);
  NextPage1->SetEnabled(ahead);
  LastPage1->SetEnabled(ahead);
}

// ---- font size, shrink and rebuilds

void TZPreviewForm::update_font_controls() {
  const int size = settings_->FontSize;
  const bool fit = settings_->FitToPage;
  for (int i = 0; i < FontSize1->Count(); ++i)
    FontSize1->Items(i)->SetChecked(FontSize1->Items(i)->Tag() == size);
  // The bounds stop the step at the ends of -2..2: at -1 one more step down is possible, at 1 one
  // more up. With shrink to fit on, none of these controls can be used.
  tbFontDown->SetEnabled(report_ && size >= -1 && !fit);
  tbFontUp->SetEnabled(size <= 1 && !fit);
  FontSize1->SetEnabled(report_ && !fit);
}

// In engine units. A prepared page comes first, since it is what the user sees; before a build the
// first design page answers, and with neither the margins are 0.
TRect TZPreviewForm::page_margins() const {
  if (report_ && report_->PreparedPages().Count() > 0) return report_->PreparedPages()[0].Margins;
  if (report_ && report_->PageCount() > 0) return report_->Page(0)->pgMargins;
  return TRect{0, 0, 0, 0};
}

// Passes the page's margins, not the record's, so a change of font or paper keeps the margins now
// shown. Without an OnRebuildReport handler the settings are changed all the same, but the pages
// stay.
void TZPreviewForm::rebuild() {
  update_font_controls();
  auto* z = dynamic_cast<ZFastReport*>(report_);
  if (!z || !z->OnRebuildReport) return;
  const TInternalPageSettings& s = *settings_;
  user_preparation([&] {
    z->OnRebuildReport(s.FontSize, s.Orientation == poLandscape ? poLandscape : poPortrait,
                       s.PaperSize, TPoint{s.PaperWidth, s.PaperHeight}, page_margins(), s.Bin,
                       s.FitToPage, Handle());
  });
}

void TZPreviewForm::DoFontSize(TObject* sender) {
  auto* item = dynamic_cast<TComponent*>(sender);
  if (!item) return;
  settings_->FontSize = item->Tag();
  rebuild();
}

void TZPreviewForm::tbFontDownClick(TObject*) {
  if (settings_->FontSize < -1) return;
  --settings_->FontSize;
  rebuild();
}

void TZPreviewForm::tbFontUpClick(TObject*) {
  if (settings_->FontSize >= 2) return;
  ++settings_->FontSize;
  rebuild();
}

void TZPreviewForm::tbShrinkToFitClick(TObject*) {
  ShrinkToFit1->SetChecked(tbShrinkToFit->Down());
  settings_->FitToPage = tbShrinkToFit->Down();
  rebuild();
}

// The tool button holds the state: the menu item flips it and then takes the button's path, which
// copies it to the menu and the record.
void TZPreviewForm::ShrinkToFit1Click(TObject* sender) {
  tbShrinkToFit->SetDown(!tbShrinkToFit->Down());
  tbShrinkToFitClick(sender);
}

// ---- page and printer setup

void TZPreviewForm::tbPageSetupClick(TObject*) {
  user_preparation([this] { page_setup(); });
}

void TZPreviewForm::page_setup() {
  if (!report_ || report_->PreparedPages().Count() == 0) return;
  auto* z = dynamic_cast<ZFastReport*>(report_);
  if (!z || !z->OnRebuildReport) {
    frPreview->PageSetupDlg();
    return;
  }
  TInternalPageSettings& s = *settings_;
  const TRect units = page_margins();
  s.psd.lStructSize = sizeof(PAGESETUPDLGA);
  s.psd.hwndOwner = Handle();
  s.psd.Flags = PSD_MARGINS | PSD_INHUNDREDTHSOFMILLIMETERS;
  // The record's margins are the user's; they are taken from the page only
  // when the page no longer shows them, so an unchanged dialog changes none.
  if (!same_rect(to_units(s.psd.rtMargin), units)) s.psd.rtMargin = to_mm100(units);
  // This handle belongs to the printer object. The dialog gets null instead and allocates its own,
  // so the GlobalFree calls below cannot hit the printer's.
  const HGLOBAL kept_mode = s.psd.hDevMode;
  s.psd.hDevMode = nullptr;
  s.psd.hDevNames = nullptr;
  if (!PageSetupDlgA(&s.psd)) {
    if (s.psd.hDevMode) GlobalFree(s.psd.hDevMode);
    if (s.psd.hDevNames) GlobalFree(s.psd.hDevNames);
    s.psd.hDevMode = kept_mode;
    s.psd.hDevNames = nullptr;
    return;
  }
  AnsiString driver, device, port;
  ReadDevNames(s.psd.hDevNames, driver, device, port);
  GlobalFree(s.psd.hDevNames);
  s.psd.hDevNames = nullptr;
  // The dialog's handle leaves the record before SetPrinter, which may throw: the record then
  // holds the printer's handle and not a freed one.
  const HGLOBAL mode = s.psd.hDevMode;
  s.psd.hDevMode = kept_mode;
  try {
    Printer()->SetPrinter(device, driver, port, mode);
  } catch (...) {
    GlobalFree(mode);
    throw;
  }
  GlobalFree(mode);
  TfrPrinter* prn = Prn();
  prn->Update();
  s.psd.hDevMode = prn->DevMode();
  s.PaperSize = prn->PaperSize;
  s.PaperWidth = prn->PaperWidth;
  s.PaperHeight = prn->PaperHeight;
  s.Bin = prn->Bin;
  s.Orientation = prn->Orientation;
  // Not rebuild(), which would take the margins from the pages still on show and lose the ones
  // just entered.
  z->OnRebuildReport(s.FontSize, prn->Orientation, s.PaperSize, TPoint{s.PaperWidth, s.PaperHeight},
                     to_units(s.psd.rtMargin), s.Bin, s.FitToPage, Handle());
}

void TZPreviewForm::tbPrintSetupClick(TObject*) {
  TOwnedPtr<TPrinterSetupDialog> dialog(new TPrinterSetupDialog(nullptr));
  if (!dialog->Execute()) return;
  dialog.reset();
  TfrPrinter* prn = Prn();
  prn->Update();
  auto* z = dynamic_cast<ZFastReport*>(report_);
  if (!z || !z->OnRebuildReport) return;
  TInternalPageSettings& s = *settings_;
  s.PaperSize = prn->PaperSize;
  s.PaperWidth = prn->PaperWidth;
  s.PaperHeight = prn->PaperHeight;
  s.Bin = prn->Bin;
  s.Orientation = prn->Orientation;
  rebuild();
}

// ---- print, find, close

void TZPreviewForm::DoPrintCommand(TObject*) {
  if (!report_) return;
  AnsiString pages;
  int copies = report_->DefaultCopies;
  bool collate = report_->DefaultCollate;
  TfrPrintPages kind = frAll;
  // Code the printing calls may free the form.
  const THeld<TZPreviewForm> standing(this);
  // standing is tested before report_: if the dialog's code has freed the form, report_ is no
  // longer readable. The same holds for free_progress below.
  if (RunPrintDialog(this, report_->PreparedPages().Count(), frPreview->Page(), pages, copies,
                     collate, kind) &&
      standing && report_)
    report_->PrintPreparedReport(pages, copies, collate, kind);
  if (standing) free_progress();
}

void TZPreviewForm::DoInstantPrint(TObject*) {
  const THeld<TZPreviewForm> standing(this);
  frPreview->Print();
  if (standing) free_progress();
}

void TZPreviewForm::DoFind(TObject*) { PreviewFind(frPreview); }

void TZPreviewForm::DoCloseCommand(TObject*) { Close(); }

// ---- the preview of a print run

namespace {

// The application's code may free the preview's form while the print
// prepares or shows it: the preview is then over, and the print goes on.
class preview_window_t : public report_preview_t {
 public:
  preview_window_t(TZPreviewForm* form, const AnsiString& caption) : form_(form), caption_(caption) {}
  ~preview_window_t() override {
    const TInDestructor in_destructor;
    if (form_) form_->BindReport(nullptr);
  }
  AnsiString caption() const override { return form_ ? form_->Caption() : caption_; }
  void set_status(const AnsiString& text) override {
    if (form_) form_->StatusBar1->SetSimpleText(text);
  }
  void show_modal(ZFastReport* report, bool shrink) override {
    // Binding must come before ShowModal: the first activation starts the build, and with report_
    // null it would return with activated_ already set and never build.
    form_->BindReport(report);
    if (form_) form_->tbShrinkToFit->SetDown(shrink);
    if (form_) form_->ShrinkToFit1->SetChecked(shrink);
    if (!form_) return;
    try {
      form_->ShowModal();
    } catch (...) {
      // The form's own ending (it served the form that went) ends nothing
      // of the print's; what the print serves is asked here.
      if (form_ || !HandlingServedEnding()) throw;
      TCallOutCheckpoint::AskCode();
    }
  }

 private:
  TOwnedPtr<TZPreviewForm> form_;
  AnsiString caption_;
};

}  // namespace

// The form keeps a pointer to settings, so the record must outlive the returned window. The window
// takes the form over before caption and callback are set, so an exception from these frees it.
// The report comes later, through show_modal; an empty save_as leaves saving off.
std::unique_ptr<report_preview_t> MakePreviewWindow(TInternalPageSettings& settings, HWND parent,
                                                   const AnsiString& caption,
                                                   TSaveAsCallback save_as) {
  auto* form = CreateStored<TZPreviewForm>(nullptr, &settings, static_cast<void*>(parent));
  auto window = std::make_unique<preview_window_t>(form, caption);
  form->SetCaption(caption);
  form->SetSaveAsCallback(std::move(save_as));
  return window;
}

}  // namespace ZervaReporting
