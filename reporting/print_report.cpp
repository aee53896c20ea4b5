/*
 * Runs a print of the connected grid and supplies the Save As used from its preview. Print checks
 * the grid, switches the thousand separator, copies the page settings and hands a reporter to the
 * grid's Report, which drives the rest. Save As goes the same way a second time: it picks a file
 * reporter by type number and passes it to the same grid. The locals of Print carry the run's
 * state, so they have to outlive the reporter that points to them.
 */
#include "reporting/print_report.h"

#include "components/export/csv_report.h"
#include "components/export/file_report.h"
#include "components/export/text_report.h"
#include "components/foundation/message_catalogue.h"
#include "components/foundation/zerva_exceptions.h"
#include "components/foundation/zerva_message_ids.h"
#include "components/grid/pivot_grid/zerva_grid.h"
#include "platform/classes/class_registry.h"
#include "platform/rtl/format_settings.h"
#include "platform/rtl/locale_info.h"
#include "reporting/fr_export.h"
#include "reporting/report_message_table.h"

namespace ZervaReporting {

ZERVA_PUBLISHED(TZervaPrintReport,
                Property("Caption", &TZervaPrintReport::Caption, &TZervaPrintReport::SetCaption)
                    .Stored(&TZervaPrintReport::store_caption),
                Property("PageSettings", &TZervaPrintReport::get_page_settings,
                         &TZervaPrintReport::set_page_settings),
                Property("Grid", &TZervaPrintReport::get_grid, &TZervaPrintReport::set_grid),
                Property("ShowPreview", &TZervaPrintReport::get_show_preview,
                         &TZervaPrintReport::set_show_preview)
                    .Default(true))

user_sep1000_t::user_sep1000_t() : saved_(FormatSettings().ThousandSeparator) {
  // When the call fails the old separator stays. Only the first character is used; a locale with
  // an empty separator yields a null character.
  char buffer[8] = {};
  if (GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, buffer, sizeof buffer) > 0)
    FormatSettings().ThousandSeparator = buffer[0];
}

user_sep1000_t::~user_sep1000_t() { FormatSettings().ThousandSeparator = saved_; }

TZervaPrintReport::TZervaPrintReport(TComponent* owner)
    : TZervaObjectEditor(owner), page_settings_(new TZervaReportPageSettings()) {
  set_caption(Zervacube::LocalizeTextMessage(TXT_PRINT_PREVIEW_CAPTION));
}

TZervaPrintReport::~TZervaPrintReport() { delete page_settings_; }

bool TZervaPrintReport::store_caption() const {
  // Compared with the current language's text, so a default caption set under another language
  // counts as changed and is stored.
  return get_caption() != Zervacube::LocalizeTextMessage(TXT_PRINT_PREVIEW_CAPTION);
}

void TZervaPrintReport::set_page_settings(TZervaReportPageSettings* value) {
  // The settings are copied, so the caller keeps its object and the owned one is never replaced.
  if (value) page_settings_->Assign(value);
}

void TZervaPrintReport::get_possible_obj_classes(TClassList* classes) {
  classes->Add(TZervaGrid::StaticClass());
}

void TZervaPrintReport::check_object(TObject* object) {
  // Components with the interface are accepted here; everything else, null included, is left to
  // the base class.
  if (dynamic_cast<TPrintableGridIntf*>(object)) return;
  TZervaObjectEditor::check_object(object);
}

namespace {

// The run's Save As: one file reporter for the type, handed to the grid.
// Code of another message may free the grid while the preview is up: the
// Save As then ends there.
template <class Grid>
TSaveAsCallback save_as_of(Grid* grid) {
  // The lambda holds a bare grid pointer, so the flag must be tested before the grid is touched.
  // The cast is needed because the interface type is not itself a TObject.
  return [grid, going = TGoingFlag(dynamic_cast<const TObject*>(grid))](const AnsiString& file, int type,
                                                                       int option1, int option2) {
    if (going.going()) EndOperation(going);
    std::unique_ptr<TZervaOLAPReporter> reporter;
    // The preview sends 0 for HTML, 2 for text and 3 for CSV; a number outside 0 to 3 writes no
    // file.
    switch (type) {
      case 0:
      case 1:
        reporter = std::make_unique<TFileHTMLReport<TZervaHTMLReport>>(file, "");
        break;
      case 2:
        reporter = std::make_unique<TZervaTextFileReport>(file, option1 != 0, option2 != 0);
        break;
      case 3:
        // Here option2 is a character code, turned back into the separator: 59 becomes a
        // semicolon.
        reporter = std::make_unique<TZervaCSVFileReport>(file, option1 != 0, static_cast<char>(option2));
        break;
      default:
        return;
    }
    grid->Report(reporter.get());
  };
}

}  // namespace

// The application's call serves this component and the grid it prints: code
// the printing calls out to may free either.
int TZervaPrintReport::Print() {
  const TServedFrame served(this);
  TComponent* grid = get_zerva_component();
  auto* pivot = dynamic_cast<TZervaGrid*>(grid);
  auto* other = dynamic_cast<TPrintableGridIntf*>(grid);
  // Without a grid both casts give null and end here, before the separator is changed.
  if (!pivot && !other) throw EOLAPComponentError(ERR_PR_UNDEFINED_GRID);
  // Declared before the reporter, so the old separator returns only after the reporter is gone.
  user_sep1000_t separator;
  // The preview's changes (scale, shrink, page setup) live in this copy only.
  TInternalPageSettings run = page_settings_ ? page_settings_->record() : CurrentDefaultSettings();
  // A TZervaGrid takes this branch even if it also offers the interface. Its window is passed only
  // if it already exists, so printing does not create one.
  if (pivot) {
    fr_export_t reporter(show_preview_, get_caption(),
                         pivot->HandleAllocated() ? pivot->Handle() : nullptr, &run);
    reporter.set_save_as(save_as_of(pivot));
    return pivot->Report(&reporter) != 0 ? 1 : 0;
  }
  fr_export_t reporter(show_preview_, get_caption(), other->print_owner_window(), &run);
  // Must be set before Report, because the preview is up while that call runs.
  reporter.set_save_as(save_as_of(other));
  return other->Report(&reporter) ? 1 : 0;
}

void Register() { RegisterComponents("Zerva Cube", {TZervaPrintReport::StaticClass()}); }

}  // namespace ZervaReporting
