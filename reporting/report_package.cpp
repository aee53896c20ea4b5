#include "reporting/report_package.h"

#include "components/foundation/message_catalogue.h"
#include "platform/report/fr_globals.h"
#include "reporting/fr_guard.h"
#include "reporting/page_settings.h"
#include "reporting/report_message_table.h"

namespace ZervaReporting {

namespace {

const char kDirectory[] = "ZervaReport";
int start_count = 0;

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
  InitPageSettingsDefaults();
  start_count = 1;
}

void EndReportPackage() {
  if (start_count == 0 || --start_count != 0) return;
  Zervacube::UnregisterTextMessages(kDirectory);
}

bool ReportPackageStarted() { return start_count > 0; }

}  // namespace ZervaReporting
