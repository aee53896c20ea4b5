// The reporting package's message table and built-in language packs: the
// "ZervaReport" directory that the package registers at start-up.
#pragma once

#include "components/foundation/zerva_message_data.h"

// Rows in the package's order, ended by the row with ID -1.
extern const TZervaMessageData ZervaReportMessageTable[];

// Packs for DE, EN, ES, FR, IT, LT, PT, RU and SL, generated at build time
// from the translation sources in reporting/translations/.
extern const TInternalLocMsgSource ZervaReportLanguageSources;

// The numbered messages of the package.
enum TZervaReportMessage : int {
  TXT_PRINT_PREVIEW_CAPTION = 8521,
  TXT_PRINT_PREVIEW_SAVE_FILTER = 8522,
  TXT_PRINT_REPORT_CREATING = 8541,
  TXT_PRINT_REPORT_TRYING_TO_SHRINK = 8542,
  TXT_PRINT_REPORT_CHECKING_SOURCE_REPORT = 8543,
  TXT_PRINT_REPORT_CHECKING_SMALLEST_WIDTH = 8544,
  TXT_PRINT_REPORT_SEARCHING_FOR_OPTIMUM = 8545,
  TXT_PRINT_REPORT_CANT_SHRINK_TO_FIT = 8546,
  TXT_PRINT_REPORT_PREPARING_PAGE = 8547,
  ERR_PRINT_REPORT_INVALID_SCALE = 8591,
  ERR_PRINT_REPORT_SAVING = 8592,
  ERR_PR_UNDEFINED_GRID = 8593,
};

// The text-keyed term that titles the package's message boxes.
inline constexpr const char* kPrintPreviewTerm = "Print preview";
