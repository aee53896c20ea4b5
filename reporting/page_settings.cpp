/*
 * Keeps the page settings of a print in one record and translates between the printer's raw
 * numbers and the published enumerations. InitPageSettingsDefaults fills the two process-wide
 * default records from the printer object; a new TZervaReportPageSettings copies the current one,
 * and the stored predicates compare with it later. Getters map numbers outside an enumeration to a
 * fallback without changing the record. ShowReportPageSetup fills a device mode from the record,
 * runs the dialog, makes the chosen device the printer and reads the record back from it.
 */
#include "reporting/page_settings.h"

#include <cstring>

#include "platform/report/paper_sizes.h"
#include "platform/report/printer.h"

namespace ZervaReporting {

using namespace Zervaprintenums;

namespace {

constexpr int kLastPaperType = ptPrcEnvelope10Rotated;
constexpr int kLastBin = pbFormSource;  // bins past it read as unknown

// SetDefaultSettings replaces current, and factory is what it falls back to. Until
// InitPageSettingsDefaults has run, os_major is 5, which passes both version checks in
// SetPaperType.
struct TDefaults {
  TInternalPageSettings current;
  TInternalPageSettings factory;
  int os_major = 5;
};

TDefaults& defaults() {
  static TDefaults d;
  return d;
}

TInternalPageSettings from_printer() {
  TInternalPageSettings s;
  s.psd.Flags = PSD_MARGINS | PSD_INHUNDREDTHSOFMILLIMETERS;
  TfrPrinter* prn = Prn();
  // The handle stays the printer object's. Copies of the record share it, so a holder of a record
  // must not free it.
  s.psd.hDevMode = prn->DevMode();
  s.PaperSize = prn->PaperSize;
  s.PaperWidth = prn->PaperWidth;
  s.PaperHeight = prn->PaperHeight;
  s.Orientation = prn->Orientation;
  s.Bin = prn->Bin;
  return s;
}

int margin_of(const TRect& r, int index) {
  switch (index) {
    case 0:
      return r.Left;
    case 1:
      return r.Top;
    case 2:
      return r.Right;
    case 3:
      return r.Bottom;
    default:
      return 0;
  }
}

TPaperBin bin_of(int bin) { return bin >= 1 && bin <= kLastBin ? static_cast<TPaperBin>(bin) : pbUnknown; }

}  // namespace

ZERVA_PUBLISHED(TZervaReportPageSettings,
                Property("Colored", &TZervaReportPageSettings::GetColored,
                         &TZervaReportPageSettings::SetColored)
                    .Default(false),
                Property("FontScale", &TZervaReportPageSettings::GetFontScale,
                         &TZervaReportPageSettings::SetFontScale)
                    .Default(fsNormalFont),
                Property("FitToPage", &TZervaReportPageSettings::GetFitToPage,
                         &TZervaReportPageSettings::SetFitToPage)
                    .Default(false),
                Property("Orientation", &TZervaReportPageSettings::GetOrientation,
                         &TZervaReportPageSettings::SetOrientation)
                    .Stored(&TZervaReportPageSettings::orientation_stored),
                Property("PaperType", &TZervaReportPageSettings::GetPaperType,
                         &TZervaReportPageSettings::SetPaperType)
                    .Stored(&TZervaReportPageSettings::paper_type_stored),
                Property("PaperBin", &TZervaReportPageSettings::GetPaperBin,
                         &TZervaReportPageSettings::SetPaperBin)
                    .Stored(&TZervaReportPageSettings::paper_bin_stored),
                IndexedProperty("MarginTop", 0, &TZervaReportPageSettings::get_margin,
                                &TZervaReportPageSettings::set_margin)
                    .Stored(&TZervaReportPageSettings::margin_stored),
                IndexedProperty("MarginLeft", 1, &TZervaReportPageSettings::get_margin,
                                &TZervaReportPageSettings::set_margin)
                    .Stored(&TZervaReportPageSettings::margin_stored),
                IndexedProperty("MarginRight", 2, &TZervaReportPageSettings::get_margin,
                                &TZervaReportPageSettings::set_margin)
                    .Stored(&TZervaReportPageSettings::margin_stored),
                IndexedProperty("MarginBottom", 3, &TZervaReportPageSettings::get_margin,
                                &TZervaReportPageSettings::set_margin)
                    .Stored(&TZervaReportPageSettings::margin_stored))

const TInternalPageSettings& CurrentDefaultSettings() { return defaults().current; }

// The whole record is copied, with margins and device-mode handle. Settings objects that exist
// already keep their values, but their stored predicates compare with the new defaults from now
// on.
void SetDefaultSettings(const TZervaReportPageSettings* settings) {
  defaults().current = settings ? settings->record() : defaults().factory;
}

void InitPageSettingsDefaults() {
  TDefaults& d = defaults();
  d.factory = from_printer();
  d.current = d.factory;
  d.os_major = OSMajorVersion();
}

TZervaReportPageSettings::TZervaReportPageSettings() : s_(defaults().current) {}

void TZervaReportPageSettings::Assign(TPersistent* source) {
  if (auto* other = dynamic_cast<TZervaReportPageSettings*>(source)) {
    s_ = other->s_;
    return;
  }
  TWRefPersistent::Assign(source);
}

// Limits the step to -2..2 and shifts it to 0..4: a FontSize of 1 gives 3, and 5 is read as 2 and
// gives 4. The record keeps its 5.
TReportFontScale TZervaReportPageSettings::GetFontScale() const {
  const int step = s_.FontSize < -2 ? -2 : s_.FontSize > 2 ? 2 : s_.FontSize;
  return static_cast<TReportFontScale>(step + 2);
}

void TZervaReportPageSettings::SetFontScale(TReportFontScale value) {
  s_.FontSize = static_cast<int>(value) - 2;
}

TPrinterOrientation TZervaReportPageSettings::GetOrientation() const {
  return s_.Orientation == poLandscape ? poLandscape : poPortrait;
}

TPaperType TZervaReportPageSettings::GetPaperType() const {
  return s_.PaperSize >= 0 && s_.PaperSize <= kLastPaperType ? static_cast<TPaperType>(s_.PaperSize)
                                                             : ptUser;
}

// A refused number leaves the previous paper in place and reports nothing: 69 on version 4 is
// dropped, 68 is taken. Paper width and height stay as they were, so they need not match the new
// number.
void TZervaReportPageSettings::SetPaperType(TPaperType value) {
  const int number = value;
  if (number > kLastPaperType) return;
  if (number > 41 && defaults().os_major < 4) return;
  if (number > 68 && defaults().os_major < 5) return;
  s_.PaperSize = number;
}

TPaperBin TZervaReportPageSettings::GetPaperBin() const { return bin_of(s_.Bin); }

// Because pbUnknown is refused, writing back what GetPaperBin read for a driver's own bin does not
// lose that bin's number.
void TZervaReportPageSettings::SetPaperBin(TPaperBin value) {
  if (value == pbUnknown || value > pbFormSource) return;
  s_.Bin = value;
}

int TZervaReportPageSettings::get_margin(int index) const { return margin_of(s_.psd.rtMargin, index); }

void TZervaReportPageSettings::set_margin(int index, int value) {
  TRect& r = s_.psd.rtMargin;
  switch (index) {
    case 0:
      r.Left = value;
      break;
    case 1:
      r.Top = value;
      break;
    case 2:
      r.Right = value;
      break;
    case 3:
      r.Bottom = value;
      break;
    default:
      break;
  }
}

// An equal value returns early, so writing A4's own 2100 back keeps the paper number; 2000 would
// turn the record into a user size with the old height.
void TZervaReportPageSettings::SetPageWidth(int value) {
  if (value == s_.PaperWidth) return;
  s_.PaperSize = kUserPaper;
  s_.PaperWidth = value;
}

void TZervaReportPageSettings::SetPageHeight(int value) {
  if (value == s_.PaperHeight) return;
  s_.PaperSize = kUserPaper;
  s_.PaperHeight = value;
}

bool TZervaReportPageSettings::orientation_stored() const {
  return s_.Orientation != defaults().current.Orientation;
}

bool TZervaReportPageSettings::paper_type_stored() const {
  return s_.PaperSize != defaults().current.PaperSize;
}

// Compares after translation, unlike the paper and orientation checks: bins 256 and 300 both read
// pbUnknown and count as equal, and SetPaperBin would refuse that value anyway.
bool TZervaReportPageSettings::paper_bin_stored() const {
  return GetPaperBin() != bin_of(defaults().current.Bin);
}

bool TZervaReportPageSettings::margin_stored(int index) const {
  return get_margin(index) != margin_of(defaults().current.psd.rtMargin, index);
}

bool TZervaReportPageSettings::ShowReportPageSetup(HWND owner) {
  if (Printer()->Printers().empty()) return false;
  Printer()->PageWidth();  // the platform's error for an invalid printer

  // The dialog works on a copy of the device mode, so that Cancel leaves
  // the printer's own settings as they were.
  HGLOBAL mode = MakeDevMode(Printer()->Device());
  if (auto* m = static_cast<DEVMODEA*>(GlobalLock(mode))) {
    // The bits in dmFields tell which members the driver initialised; orientation, paper number
    // and bin are written only where theirs is set.
    if (m->dmFields & DM_ORIENTATION)
      m->dmOrientation = s_.Orientation == poLandscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    if (m->dmFields & DM_PAPERSIZE) m->dmPaperSize = static_cast<short>(s_.PaperSize);
    if (s_.PaperSize == kUserPaper) {
      m->dmPaperWidth = static_cast<short>(s_.PaperWidth);
      m->dmPaperLength = static_cast<short>(s_.PaperHeight);
    }
    if (m->dmFields & DM_DEFAULTSOURCE) m->dmDefaultSource = static_cast<short>(s_.Bin);
    GlobalUnlock(mode);
  }
  PAGESETUPDLGA dialog = s_.psd;
  dialog.lStructSize = sizeof(PAGESETUPDLGA);
  dialog.hwndOwner = owner;
  dialog.hDevMode = mode;
  dialog.hDevNames = nullptr;
  dialog.Flags = PSD_MARGINS | PSD_INHUNDREDTHSOFMILLIMETERS;
  if (!PageSetupDlgA(&dialog)) {
    // The handle to free is the one in the dialog's record, as the dialog may have replaced mode.
    // s_ has not been written yet, so a cancel leaves it as it was.
    GlobalFree(dialog.hDevMode);
    return false;
  }
  AnsiString driver, device, port;
  ReadDevNames(dialog.hDevNames, driver, device, port);
  Printer()->SetPrinter(device, driver, port, dialog.hDevMode);
  GlobalFree(dialog.hDevNames);
  GlobalFree(dialog.hDevMode);
  TfrPrinter* prn = Prn();
  // Update comes after SetPrinter and before the reads below, so that the record gets the chosen
  // device's values. The margins come from the dialog instead; font scale, shrink and colour are
  // not touched.
  prn->Update();
  s_.psd.hwndOwner = owner;
  s_.psd.hDevMode = prn->DevMode();
  s_.psd.hDevNames = nullptr;
  s_.psd.rtMargin = dialog.rtMargin;
  s_.PaperSize = prn->PaperSize;
  s_.PaperWidth = prn->PaperWidth;
  s_.PaperHeight = prn->PaperHeight;
  s_.Bin = prn->Bin;
  s_.Orientation = prn->Orientation;
  return true;
}

}  // namespace ZervaReporting
