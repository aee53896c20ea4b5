// ZFastReport: the engine's report with the rebuild event through which the
// report builder (fr_export.h) lays the report out again with other page
// settings; the print preview calls it when the user changes the font scale,
// shrink-to-fit or the page setup.
#pragma once

#include "platform/graphics/geometry.h"
#include "platform/report/report.h"

namespace ZervaReporting {

// FontSize: scale step -2..2; PaperType: paper number (0: user size);
// PaperSize: {width, height} in tenths of a millimetre; Margins: engine
// units; OwnerHandle: the window message boxes belong to.
using TRebuildReportEvent =
    TClosure<void(int FontSize, TPrinterOrientation Orientation, int PaperType,
                  const TPoint& PaperSize, const TRect& Margins, int PrnBin, bool ShrinkToFit,
                  void* OwnerHandle)>;

class ZFastReport : public TfrReport {
  ZERVA_CLASS(ZFastReport, TfrReport)
  explicit ZFastReport(TComponent* owner) : TfrReport(owner) {}

  // Serves nothing: its handler lays the report out anew, data sets
  // included, and its callers read nothing of the report after it.
  TRebuildReportEvent OnRebuildReport;
};

}  // namespace ZervaReporting
