#include "reporting/report_package.h"

#include <memory>
#include <vector>

#include "components/foundation/forms/data_storage.h"
#include "components/foundation/message_catalogue.h"
#include "platform/report/fr_globals.h"
#include "reporting/fr_guard.h"
#include "reporting/page_settings.h"
#include "reporting/report_message_table.h"

namespace ZervaReporting {

namespace {

const char kDirectory[] = "ZervaReport";
int start_count = 0;

// The engine's option and search forms that the package wraps keep the
// engine's own layouts: their records carry the class name alone.
const char* const kWrappedForms[] = {"TfrmTXTExport", "TfrmCSVExport", "TfrmPreviewSearch"};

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
  for (const char* name : kWrappedForms)
    records().push_back(std::make_unique<Zervautils::data_mem_storage_t>(nullptr, 0, name, 0));
  InitPageSettingsDefaults();
  start_count = 1;
}

void EndReportPackage() {
  if (start_count == 0 || --start_count != 0) return;
  while (!records().empty()) records().pop_back();
  Zervacube::UnregisterTextMessages(kDirectory);
}

bool ReportPackageStarted() { return start_count > 0; }

}  // namespace ZervaReporting
