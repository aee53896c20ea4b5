#include "reporting/report_package.h"

#include <memory>
#include <vector>

#include "components/foundation/forms/data_storage.h"
#include "components/foundation/message_catalogue.h"
#include "platform/report/fr_globals.h"
#include "reporting/fr_guard.h"
#include "reporting/page_settings.h"
#include "reporting/preview_form.h"
#include "reporting/report_message_table.h"

namespace ZervaReporting {

namespace {

#include "stored_forms/preview_form_dfm.inc"
#include "stored_forms/report_progress_form_dfm.inc"

const char kDirectory[] = "ZervaReport";
int start_count = 0;

// Class name and stored layout, in registration order. The engine's option
// and search forms that the package wraps keep the engine's own layouts:
// their records carry the class name alone (null layout).
struct TStoredForm {
  const char* class_name;
  const char* layout;
};
const TStoredForm kForms[] = {
    {"TZPreviewForm", k_preview_form},      {"TfrmTXTExport", nullptr},
    {"TfrmCSVExport", nullptr},             {"TReportProgressForm", k_report_progress_form},
    {"TfrmPreviewSearch", nullptr},
};

std::vector<std::unique_ptr<Zervautils::data_mem_storage_t>>& records() {
  static std::vector<std::unique_ptr<Zervautils::data_mem_storage_t>> list;
  return list;
}

}  // namespace

void StartReportPackage() {
  if (start_count != 0) {
    ++start_count;
    return;
  }
  // The engine's own start comes first: it makes its global state.
  frStartEngine();
  Zervacube::RegisterTextMessages(kDirectory, ZervaReportMessageTable, &ZervaReportLanguageSources);
  try {
    release_fastreport_globals();
  } catch (...) {
    Zervacube::UnregisterTextMessages(kDirectory);
    throw;
  }
  for (const TStoredForm& form : kForms) {
    if (form.layout)
      records().push_back(std::make_unique<Zervautils::data_mem_storage_t>(form.layout, form.class_name));
    else
      records().push_back(std::make_unique<Zervautils::data_mem_storage_t>(nullptr, 0, form.class_name, 0));
  }
  InitPageSettingsDefaults();
  SetReportPreviewFactory(MakePreviewWindow);
  start_count = 1;
}

void EndReportPackage() {
  if (start_count == 0 || --start_count != 0) return;
  SetReportPreviewFactory(nullptr);
  while (!records().empty()) records().pop_back();
  Zervacube::UnregisterTextMessages(kDirectory);
}

bool ReportPackageStarted() { return start_count > 0; }

}  // namespace ZervaReporting
