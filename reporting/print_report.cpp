#include "reporting/print_report.h"

#include "components/foundation/message_catalogue.h"
#include "components/foundation/zerva_exceptions.h"
#include "components/foundation/zerva_message_ids.h"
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
  return get_caption() != Zervacube::LocalizeTextMessage(TXT_PRINT_PREVIEW_CAPTION);
}

void TZervaPrintReport::set_page_settings(TZervaReportPageSettings* value) {
  if (value) page_settings_->Assign(value);
}

void TZervaPrintReport::check_object(TObject* object) {
  if (!object || dynamic_cast<TPrintableGridIntf*>(object)) return;
  const TVarRec args[] = {Name()};
  throw EComponentError(Zervacube::FormatTextMessage(ERR_EDITOR_INVALID_OBJECT, args, 0));
}

int TZervaPrintReport::Print() {
  auto* grid = dynamic_cast<TPrintableGridIntf*>(get_zerva_component());
  if (!grid) throw EOLAPComponentError(ERR_PR_UNDEFINED_GRID);
  user_sep1000_t separator;
  // The preview's changes (scale, shrink, page setup) live in this copy only.
  TInternalPageSettings run = page_settings_ ? page_settings_->record() : CurrentDefaultSettings();
  fr_export_t reporter(show_preview_, get_caption(), grid->print_owner_window(), &run);
  return grid->Report(&reporter) ? 1 : 0;
}

void Register() { RegisterComponents("Zerva Cube", {TZervaPrintReport::StaticClass()}); }

}  // namespace ZervaReporting
