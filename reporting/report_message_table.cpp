/*
 * Holds the rows that StartReportPackage registers as the "ZervaReport" directory: one term found
 * by its text, then numbered messages with a symbolic key and the English text. The IDs repeat the
 * values of TZervaReportMessage in the header, so a message added or renumbered in one place must
 * change in the other too.
 */
#include "reporting/report_message_table.h"

namespace {
constexpr uint32_t kTerm = TZervaMessageData::kTerm;
}  // namespace

// The row with ID -1 marks the end, so new rows go above it.
const TZervaMessageData ZervaReportMessageTable[] = {
    {0, kTerm, "Print preview", "Print preview", nullptr},
    {8521, 0, "TXT_PRINT_PREVIEW_CAPTION", "Report preview", nullptr},
    {8522, 0, "TXT_PRINT_PREVIEW_SAVE_FILTER",
     "Text Only|*.txt|Comma Separated Values|*.csv|Excel Sheet|*.xls|Word Document|*.doc|Web "
     "document|*.html",
     nullptr},
    {8541, 0, "TXT_PRINT_REPORT_CREATING", "Creating report...", nullptr},
    {8542, 0, "TXT_PRINT_REPORT_TRYING_TO_SHRINK", "Trying to shrink report to fit one page width:",
     nullptr},
    {8543, 0, "TXT_PRINT_REPORT_CHECKING_SOURCE_REPORT", "Checking source report", nullptr},
    {8544, 0, "TXT_PRINT_REPORT_CHECKING_SMALLEST_WIDTH", "Checking smallest report width", nullptr},
    {8545, 0, "TXT_PRINT_REPORT_SEARCHING_FOR_OPTIMUM", "Searching for optimal report. Processed ",
     nullptr},
    {8546, 0, "TXT_PRINT_REPORT_CANT_SHRINK_TO_FIT", "Can't shrink report to fit one page width",
     nullptr},
    {8547, 0, "TXT_PRINT_REPORT_PREPARING_PAGE", "Preparing page %d", nullptr},
    {8591, 0, "ERR_PRINT_REPORT_INVALID_SCALE", "Invalid scale value %d", nullptr},
    {8592, 0, "ERR_PRINT_REPORT_SAVING", "Error saving report", nullptr},
    {8593, 0, "ERR_PR_UNDEFINED_GRID", "No ZervaGrid defined for printing report.", nullptr},
    {-1, 0, nullptr, nullptr, nullptr},
};
