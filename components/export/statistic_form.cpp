#include "components/export/statistic_form.h"

#include "components/cube/zerva_cube.h"
#include "components/export/cube_statistics.h"
#include "components/foundation/forms/data_loader.h"
#include "components/foundation/forms/stored_component.h"
#include "platform/classes/method_table.h"
#include "platform/controls/application.h"
#include "platform/controls/buttons.h"
#include "platform/controls/edit.h"
#include "platform/controls/panels.h"
#include "platform/rtl/call_out.h"

namespace {
#include "stored_forms/statistic_form_dfm.inc"
Zervautils::data_mem_storage_t statistic_form_stored_form(k_statistic_form, "TStatisticForm");

const char* const kViewDumpFile = "_view_out.lst";
const char* const kCubeDataFile = "_cube_save.csv";

// The bounds of the last closing; kept for the whole process.
TRect g_statistic_bounds{0, 0, 0, 0};

void register_statistic_form() {
  static const bool registered = [] {
    RegisterMethods(TStatisticForm::StaticClass(),
                    {PublishedMethod("OnOutViewClick", &TStatisticForm::OnOutViewClick),
                     PublishedMethod("OnSaveToCsvClick", &TStatisticForm::OnSaveToCsvClick)});
    return true;
  }();
  (void)registered;
}

}  // namespace

TStatisticForm::TStatisticForm(statistic_grid_t* grid)
    : parented_form_t<TForm>(grid->statistic_owner(), grid->statistic_parent_wnd()), grid_(grid) {
  register_statistic_form();
}

void TStatisticForm::ReadStored() {
  Zervautils::data_loader()->read_comp(this, TForm::StaticClass());
}

void TStatisticForm::DoShow() {
  if (Application && Application->Handle()) EnableWindow(Application->Handle(), TRUE);
  parented_form_t<TForm>::DoShow();
}

// An error of a button goes to the application's handling of errors in
// event handlers (a message), and the window stays open.
template <class Action>
void TStatisticForm::guarded(Action action) {
  try {
    action();
  } catch (...) {
    // An ending of the library's code (the window went) is no error of it.
    if (!Application || HandlingEnding()) throw;
    Application->HandleException(this);
  }
}

void TStatisticForm::OnOutViewClick(TObject*) {
  guarded([this] { write_view_dump(kViewDumpFile, grid_->statistic_view()); });
}

void TStatisticForm::OnSaveToCsvClick(TObject*) {
  guarded([this] {
    if (TZervaCube* cube = grid_->statistic_cube()) cube->ExportData(kCubeDataFile, 0);
  });
}

void ShowGridStatistic(statistic_grid_t* grid) {
  TOwnedPtr<TStatisticForm> form(CreateStored<TStatisticForm>(grid));
  auto* memo = dynamic_cast<TMemo*>(form->FindComponent("memInfo"));
  if (memo) memo->Lines()->SetText(statistic_text(grid->statistic_view()));
  const TRect& last = g_statistic_bounds;
  if (last.Left != 0 || last.Top != 0 || last.Right != 0 || last.Bottom != 0) {
    form->SetPosition(poDesigned);
    form->SetBoundsRect(last);
  }
  try {
    form->ShowModal();
  } catch (...) {
    // The application's code freed the window: its own ending ends nothing
    // of the caller's, which goes on as after closing once what it serves
    // is asked.
    if (form || !HandlingServedEnding()) throw;
    TCallOutCheckpoint::AskCode();
    return;
  }
  // A window freed as it closed leaves the bounds of the last closing.
  if (form) g_statistic_bounds = form->BoundsRect();
}

TRect statistic_bounds() { return g_statistic_bounds; }

ZERVA_PUBLISHED(TStatisticForm)
