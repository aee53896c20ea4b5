// The report engine's events, which are no published properties: fired by
// a preparation the application calls (TfrReport) and by one that a button
// of the print preview starts (ZFastReport, the print run's report); and
// the preview control's own events.
#include "called_events.h"
#include "components/foundation/forms/stored_component.h"
#include "platform/controls/common_controls.h"
#include "platform/controls/form.h"
#include "platform/controls/headless_input.h"
#include "platform/report/fr_globals.h"
#include "platform/report/page_setup.h"
#include "platform/report/preview.h"
#include "platform/report/report.h"
#include "reporting/preview_form.h"
#include "reporting/report_package.h"
#include "reporting/zfast_report.h"

namespace called_events::report {
namespace {

// A report of one page, owned by a component that also owns its master and
// cross data sets (two records each): one object of the master band lies
// outside the cross band, one inside it.
TfrReport* make_report(Scene& scene, TMetaClass* cls) {
  frStartEngine();
  auto* owner = scene.root(new TComponent(nullptr));
  auto* report = static_cast<TfrReport*>(cls->CreateInstance(owner));
  auto* master = new TfrUserDataset(owner);
  master->SetName("master");
  master->SetRangeEndCount(2);
  auto* cross = new TfrUserDataset(owner);
  cross->SetName("cross");
  cross->SetRangeEndCount(2);
  TfrPage* page = report->AddPage();
  auto* band = page->Add<TfrBandView>(btMasterData);
  band->DataSet = "master";
  band->x = 20;
  band->y = 40;
  band->dx = 500;
  band->dy = 20;
  auto* columns = page->Add<TfrBandView>(btCrossData);
  columns->DataSet = "cross";
  columns->x = 100;
  columns->dx = 40;
  for (const int x : {20, 100}) {
    auto* memo = page->Add<TfrMemoView>();
    memo->x = x;
    memo->y = 40;
    memo->dx = 40;
    memo->dy = 20;
    memo->Memo.SetText("cell");
  }
  scene.sender = report;
  return report;
}

TfrReport* sender_report(Scene& scene) { return static_cast<TfrReport*>(scene.sender); }

using TInstall = std::function<void(Scene&, std::function<void()>)>;

const TInstall on_begin_doc = [](Scene& s, std::function<void()> h) {
  sender_report(s)->OnBeginDoc = [h] { h(); };
};
const TInstall on_end_doc = [](Scene& s, std::function<void()> h) {
  sender_report(s)->OnEndDoc = [h] { h(); };
};
const TInstall on_before_print = [](Scene& s, std::function<void()> h) {
  sender_report(s)->OnBeforePrint = [h](TStrings*, TfrView*) { h(); };
};
const TInstall on_print_column = [](Scene& s, std::function<void()> h) {
  sender_report(s)->OnPrintColumn = [h](int, int&) { h(); };
};
const TInstall on_progress = [](Scene& s, std::function<void()> h) {
  sender_report(s)->OnProgress = [h](int) { h(); };
};

void prepare(Scene& scene) { sender_report(scene)->PrepareReport(); }

// The report bound to a shown print preview, whose first activation
// prepared it (so that its tools are on).
void make_previewed_report(Scene& scene, TMetaClass* cls) {
  static const ZervaReporting::TReportPackageScope package;
  static ZervaReporting::TInternalPageSettings settings;
  settings = ZervaReporting::CurrentDefaultSettings();
  TfrReport* report = make_report(scene, cls);
  auto* form = scene.root(CreateStored<ZervaReporting::TZPreviewForm>(nullptr, &settings, nullptr));
  form->BindReport(report);
  form->Show();
  // The preview shows the report, or nothing once it went, and paints.
  scene.checks.push_back([form, report](Scene& s) {
    ASSERT_TRUE(s.alive(form));
    TfrReport* const shown = s.alive(report) ? report : nullptr;
    EXPECT_EQ(form->report(), shown);
    EXPECT_EQ(form->frPreview->Report(), shown);
    EXPECT_EQ(form->progress_form(), nullptr);
    form->Repaint();
  });
}

ZervaReporting::TZPreviewForm* preview_form(Scene& scene) {
  return static_cast<ZervaReporting::TZPreviewForm*>(sender_report(scene)->Preview()->Owner());
}

void click(TControl* control) { headless::click(headless::screen_point(control, 4, 4)); }

// The preview's page setup, confirmed: the preview prepares the report
// again.
void page_setup(Scene& scene) {
  headless::set_page_setup_handler([](PAGESETUPDLGA&, DEVMODEA&) { return true; });
  click(preview_form(scene)->tbPageSetup);
  headless::set_page_setup_handler(nullptr);
}

// The handler comes first in the preview's own progress handling.
const TInstall on_progress_in_preview = [](Scene& s, std::function<void()> h) {
  ZervaReporting::TZPreviewForm* form = preview_form(s);
  form->BindReport(nullptr);
  on_progress(s, std::move(h));
  form->BindReport(sender_report(s));
};

const TInstall on_rebuild_report = [](Scene& s, std::function<void()> h) {
  static_cast<ZervaReporting::ZFastReport*>(s.sender)->OnRebuildReport =
      [h](int, TPrinterOrientation, int, const TPoint&, const TRect&, int, bool, void*) { h(); };
};

// The preview control on a shown form, showing a prepared report.
void place_preview(Scene& scene, TMetaClass* cls) {
  TfrReport* report = make_report(scene, TfrReport::StaticClass());
  report->PrepareReport();
  auto* form = scene.root(new TForm(nullptr));
  form->SetBounds(100, 100, 400, 300);
  auto* preview = static_cast<TfrPreview*>(cls->CreateInstance(form));
  preview->SetParent(form);
  preview->SetBounds(0, 0, 380, 280);
  form->Show();
  report->SetPreview(preview);
  scene.sender = preview;
}

TfrPreview* sender_preview(Scene& scene) { return static_cast<TfrPreview*>(scene.sender); }

const TInstall on_page_changed = [](Scene& s, std::function<void()> h) {
  sender_preview(s)->OnPageChanged = [h](TObject*, int) { h(); };
};
const TInstall on_find_click = [](Scene& s, std::function<void()> h) {
  sender_preview(s)->OnFindClick = [h](TObject*) { h(); };
};

TMetaClass* ZFast() { return ZervaReporting::ZFastReport::StaticClass(); }

const Firers report_firers({
    {TfrReport::StaticClass(), "OnBeginDoc", make_report, prepare, false, false, on_begin_doc},
    {TfrReport::StaticClass(), "OnEndDoc", make_report, prepare, false, false, on_end_doc},
    {TfrReport::StaticClass(), "OnBeforePrint", make_report, prepare, false, false, on_before_print},
    {TfrReport::StaticClass(), "OnPrintColumn", make_report, prepare, false, false, on_print_column},
    {TfrReport::StaticClass(), "OnProgress", make_report, prepare, false, false, on_progress},
    {ZFast(), "OnBeginDoc", make_previewed_report, page_setup, true, false, on_begin_doc},
    {ZFast(), "OnBeforePrint", make_previewed_report, page_setup, true, false, on_before_print},
    {ZFast(), "OnPrintColumn", make_previewed_report, page_setup, true, false, on_print_column},
    {ZFast(), "OnProgress", make_previewed_report, page_setup, true, false, on_progress_in_preview},
    {ZFast(), "OnRebuildReport", make_previewed_report,
     [](Scene& s) { click(preview_form(s)->tbFontDown); }, true, false, on_rebuild_report},
    // Showing the report again goes back to its first page.
    {TfrPreview::StaticClass(), "OnPageChanged", place_preview,
     [](Scene& s) { sender_preview(s)->Connect(sender_preview(s)->Report()); }, false, false,
     on_page_changed},
    {TfrPreview::StaticClass(), "OnFindClick", place_preview,
     [](Scene& s) { sender_preview(s)->FindButtonClick(); }, false, false, on_find_click},
});

}  // namespace
}  // namespace called_events::report
