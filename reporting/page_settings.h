// Page settings of a print: paper, orientation, bin, margins, font scale,
// shrink-to-fit and colour. TInternalPageSettings is the plain record that
// the print component, the report builder and the preview share;
// TZervaReportPageSettings owns one and publishes it.
//
// Two process-wide records hold the current defaults (what new settings
// start from, and what "stored when it differs" compares with) and the
// factory defaults (the printer's values read when the package started).
// Margins are kept in hundredths of a millimetre. Main thread only.
#pragma once

#include <cstdint>

#include "components/foundation/wref_objects.h"
#include "platform/report/page_setup.h"
#include "platform/report/report_objects.h"
#include "reporting/print_enums.h"

namespace ZervaReporting {

struct TInternalPageSettings {
  // The page-setup dialog's record: margins {left, top, right, bottom} in
  // hundredths of a millimetre; the device-mode handle is the printer
  // object's (not owned); device names only inside a dialog call.
  PAGESETUPDLGA psd;
  int32_t Orientation = poPortrait;
  int32_t PaperWidth = 0;  // tenths of a millimetre
  int32_t PaperHeight = 0;
  int32_t PaperSize = 0;  // printer driver's paper number; 0: user size
  int32_t FontSize = 0;   // scale step -2..2
  bool FitToPage = false;
  bool Colored = false;
  int32_t Bin = 0;
};

// The record every page-settings object starts from.
const TInternalPageSettings& CurrentDefaultSettings();
// Copies settings' record into the current defaults; null restores the
// factory defaults.
class TZervaReportPageSettings;
void SetDefaultSettings(const TZervaReportPageSettings* settings);
// Fills both default records from the report engine's printer object and
// reads the operating system's version (the package's start).
void InitPageSettingsDefaults();

class TZervaReportPageSettings : public TWRefPersistent {
  ZERVA_CLASS(TZervaReportPageSettings, TWRefPersistent)

  // A copy of the current defaults.
  TZervaReportPageSettings();

  // From another page-settings object: its whole record. Other sources:
  // the platform's assignment error.
  void Assign(TPersistent* source) override;

  const TInternalPageSettings& record() const { return s_; }
  TInternalPageSettings& record() { return s_; }

  bool GetColored() const { return s_.Colored; }
  void SetColored(bool value) { s_.Colored = value; }
  Zervaprintenums::TReportFontScale GetFontScale() const;
  void SetFontScale(Zervaprintenums::TReportFontScale value);
  bool GetFitToPage() const { return s_.FitToPage; }
  void SetFitToPage(bool value) { s_.FitToPage = value; }
  TPrinterOrientation GetOrientation() const;
  void SetOrientation(TPrinterOrientation value) { s_.Orientation = value; }
  // Paper numbers the driver counts beyond the enumeration read as ptUser.
  Zervaprintenums::TPaperType GetPaperType() const;
  // Ignored above 41 before version 4 of the operating system and above 68
  // before version 5.
  void SetPaperType(Zervaprintenums::TPaperType value);
  // Bins outside 1..13 read pbUnknown; setting pbUnknown is ignored.
  Zervaprintenums::TPaperBin GetPaperBin() const;
  void SetPaperBin(Zervaprintenums::TPaperBin value);
  // Margin index 0..3 addresses left, top, right, bottom (hundredths of a
  // millimetre). MarginTop is index 0 and MarginLeft index 1: stored forms
  // hold them crossed. Other indexes read 0 and write nothing.
  int get_margin(int index) const;
  void set_margin(int index, int value);

  int get_page_width() const { return s_.PaperWidth; }
  int get_page_height() const { return s_.PaperHeight; }
  // A changed value switches to a user paper size (tenths of a millimetre).
  void SetPageWidth(int value);
  void SetPageHeight(int value);

  // The page-setup dialog over these settings, owned by owner: false when
  // there is no printer or the user cancelled (nothing changes then); on
  // OK the chosen device becomes the printer and paper, orientation, bin
  // and margins come back. The platform's error for an invalid printer.
  bool ShowReportPageSetup(HWND owner);

  // Stored-property predicates: the value differs from the current defaults.
  bool orientation_stored() const;
  bool paper_type_stored() const;
  bool paper_bin_stored() const;
  bool margin_stored(int index) const;

 private:
  TInternalPageSettings s_;
};

}  // namespace ZervaReporting
