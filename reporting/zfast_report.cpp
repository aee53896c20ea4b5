/*
 * Holds only the ZERVA_PUBLISHED line for ZFastReport, whose constructor is inline.
 */
#include "reporting/zfast_report.h"

namespace ZervaReporting {

ZERVA_PUBLISHED(ZFastReport)

}  // namespace ZervaReporting
