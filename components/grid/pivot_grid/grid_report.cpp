// Export and diagnostics of the pivot grid: its export source (what the
// export layout, the reporters and the diagnostic window read of it), the
// two Report entries and ShowStatistic.
#include "components/grid/pivot_grid/grid_report.h"

#include <algorithm>
#include <memory>

#include "components/cube/cube_dim.h"
#include "components/export/csv_report.h"
#include "components/export/export_cube.h"
#include "components/export/file_report.h"
#include "components/export/statistic_form.h"
#include "components/export/text_report.h"
#include "components/export/xls_report.h"
#include "components/grid/pivot_grid/grid_data_area.h"
#include "components/grid/pivot_grid/grid_view.h"
#include "components/grid/pivot_grid/zerva_grid.h"
#include "components/views/slice_dims.h"
#include "components/views/zerva_slice.h"
#include "components/views/zerva_style.h"
#include "components/views/zerva_stylesheet.h"
#include "platform/classes/strings.h"

namespace {

exp_color_t export_color(TColor color) { return static_cast<exp_color_t>(color); }

// An export style of a background, a font (none: the export's default
// font) and an alignment.
style_item_t style_item(TColor bk_color, const TFont* font, TAlignment alignment) {
  // Without a font, the font fields keep the defaults of style_item_t.
  style_item_t item;
  item.bk_color = export_color(bk_color);
  if (font) {
    item.font_name = font->Name();
    // Clamped on both sides, as a font size may be negative; the sign survives.
    item.font_size = std::clamp(font->Size(), -kMaxElementHeight, kMaxElementHeight);
    const TFontStyles styles = font->Style();
    item.font_style = static_cast<uint8_t>((styles.Contains(fsBold) ? exp_fsBold : 0) |
                                           (styles.Contains(fsItalic) ? exp_fsItalic : 0) |
                                           (styles.Contains(fsUnderline) ? exp_fsUnderline : 0) |
                                           (styles.Contains(fsStrikeOut) ? exp_fsStrikeOut : 0));
    item.font_color = export_color(font->Color());
  }
  // The enum's number is passed on as it is, so the export side has to count alignments in the
  // same order.
  item.alignment = static_cast<uint8_t>(alignment);
  return item;
}

// Most elements have no alignment of their own to pass, hence the left default.
style_item_t element_item(const TGridElementStyle* element, TAlignment alignment = taLeftJustify) {
  return style_item(element->get_bk_color(), element->get_font(), alignment);
}

// The lines of a header or footer joined by line breaks.
AnsiString band_text(const TFooterSettings* band) {
  // Breaks go between lines and not after the last: "A" and "B" give "A\r\nB", and no lines give
  // an empty text. The test is on the index, so an empty first line still yields its break.
  const TStrings* lines = band->get_text();
  std::string text;
  for (int i = 0; i < lines->Count(); ++i) {
    if (i > 0) text += "\r\n";
    text += lines->Strings(i);
  }
  return AnsiString(std::move(text));
}

}  // namespace

// The axis is looked up through the view on each call and not stored, so the source follows the
// grid if its view changes its axes.
TViewAxis* TGridExportSource::view_axis(TDimAxis axis) const { return grid_->get_view()->get_axis(axis); }

// ---- texts and values

exp_cell_value_t TGridExportSource::data_value(int column, int row) const {
  // Value and status come from one evaluation of the cell, so they belong together.
  const TCalcResult result = TGridCell(grid_, column, row).get_value();
  return {result.value, result.get_status()};
}

AnsiString TGridExportSource::status_text(int column, int row, int status) const {
  // Needs a cell that has a fact. The text comes from that fact's effective stylesheet, so one
  // status can read differently from fact to fact.
  TViewFact* fact = TGridCell(grid_, column, row).get_fact();
  return fact->get_effective_stylesheet()->get_status_texts().get_status_text(status);
}

AnsiString TGridExportSource::fact_label(int fact) const {
  TGridFact* f = grid_->GetFactAtNdx(fact);
  // An index without a fact gives an empty label, the same answer DrawFactsHeading uses when
  // painting.
  return f ? f->get_display_label() : AnsiString();
}

AnsiString TGridExportSource::member_text(TDimAxis axis, int section, int level) const {
  return TViewAxisSection(view_axis(axis), section).get_display_text(level);
}

Variant TGridExportSource::member_value(TDimAxis axis, int section, int level) const {
  return TViewAxisSection(view_axis(axis), section).get_value(level);
}

AnsiString TGridExportSource::dim_title(TDimAxis axis, int level) const {
  return view_axis(axis)->get_dims(level)->get_display_label();
}

AnsiString TGridExportSource::totals_text() const { return grid_->GetTotalsString(); }

AnsiString TGridExportSource::title_text() const { return grid_->get_title_settings()->get_text(); }

AnsiString TGridExportSource::header_text() const { return band_text(grid_->get_header()); }

AnsiString TGridExportSource::footer_text() const { return band_text(grid_->get_footer()); }

// ---- settings and axes

style_item_t TGridExportSource::element_style(int index) const {
  // The index is a fixed numbering shared with the export side: 0 is the empty area in the grid's
  // own font, 1 and 2 the dimension titles and values, 3 the facts heading, 4 the title, 5 the
  // header. The footer takes 6 and whatever else is passed. Only the title brings its own
  // alignment.
  switch (index) {
    case 0:
      return style_item(grid_->get_unused_data_area_color(), grid_->Font(), taLeftJustify);
    case 1:
      return element_item(grid_->get_element(veDimTitle));
    case 2:
      return element_item(grid_->get_element(veDimValue));
    case 3:
      return element_item(grid_->get_facts_heading());
    case 4:
      return element_item(grid_->get_title_settings(), grid_->get_title_settings()->get_alignment());
    case 5:
      return element_item(grid_->get_header());
    default:
      return element_item(grid_->get_footer());
  }
}

bool TGridExportSource::title_visible() const { return grid_->get_title_settings()->get_visible(); }

bool TGridExportSource::use_on_export(bool footer) const {
  return (footer ? grid_->get_footer() : grid_->get_header())->get_use_on_export();
}

int TGridExportSource::band_height(bool footer) const {
  // Limits the height from above only; a smaller value goes through unchanged.
  return std::min((footer ? grid_->get_footer() : grid_->get_header())->get_height_prop(), kMaxElementHeight);
}

bool TGridExportSource::header_above_title() const { return grid_->get_header()->get_above_title(); }

bool TGridExportSource::facts_heading_always_visible() const {
  return grid_->get_facts_heading()->get_always_visible();
}

int TGridExportSource::visible_fact_count() const { return grid_->get_view()->get_facts()->visible_count(); }

int TGridExportSource::axis_width(TDimAxis axis) const { return view_axis(axis)->get_width(); }

int TGridExportSource::axis_length(TDimAxis axis) const { return view_axis(axis)->get_length(); }

int TGridExportSource::drill_down_level(TDimAxis axis) const { return view_axis(axis)->get_drill_down_level(); }

int TGridExportSource::section_level(TDimAxis axis, int section) const {
  return TViewAxisSection(view_axis(axis), section).get_drill_down_level();
}

bool TGridExportSource::section_collapsed(TDimAxis axis, int section) const {
  return TViewAxisSection(view_axis(axis), section).get_collapsed();
}

int TGridExportSource::coincidence(TDimAxis axis, int a, int b) const {
  TViewAxis* v = view_axis(axis);
  // Both sections are built on the same axis, so a and b must be section indexes of that axis.
  return TViewAxisSection(v, a).Coincidence(TViewAxisSection(v, b));
}

TOLAPFieldType TGridExportSource::level_type(TDimAxis axis, int level) const {
  // Goes from the view's level to the slice dimension and on to the cube dimension, where the type
  // is kept. A missing link at either step is handed to bad_parent.
  TSliceDim* slice_dim = view_axis(axis)->get_dims(level)->get_parent_item();
  if (!slice_dim) TCubeField::bad_parent();
  TCubeDim* cube_dim = slice_dim->cube_dim();
  if (!cube_dim) TCubeField::bad_parent();
  // A mapped dimension is exported as text whatever the type of its cube field, so a mapped date
  // level is reported as a string.
  if (cube_dim->get_mapping_type() != dmt_none) return oft_String;
  return cube_dim->get_field_type();
}

bool TGridExportSource::cell_valid(int column, int row) const {
  return TGridCell(grid_, column, row).IsValidCoordinates();
}

style_item_t TGridExportSource::cell_style(int column, int row) const {
  const TGridCell cell(grid_, column, row);
  // Like status_text, this needs a cell that has a fact. The style is asked for the cell's own
  // datapoint, so cells of one fact may differ in style.
  const TZervaStyle& style = cell.get_fact()->get_style(cell.get_datapoint());
  style_item_t item = style_item(style.get_bkcolor().get_value(), &style.get_font(), style.get_alignment().get_value());
  // Format and name are added here because style_item covers only background, font and alignment,
  // which the other elements share.
  item.format = style.get_format().get_value();
  item.name = style.FieldName();
  return item;
}

// Any change the grid hears of, or its view is told of, moves it: the code
// the grid calls out to while its texts, values and styles are read (a
// member's text, a style) may drop a fact or members.
uint64_t TGridExportSource::change_stamp() const { return grid_->change_stamp(); }

// ---- diagnostics

TComponent* TGridExportSource::statistic_owner() { return grid_; }

// A grid without a window yet gives null instead of asking for its handle.
HWND TGridExportSource::statistic_parent_wnd() { return grid_->HandleAllocated() ? grid_->Handle() : nullptr; }

KVOLAP::View* TGridExportSource::statistic_view() {
  // The holder may be missing, in which case there is no engine view to show. The pointer returned
  // stays owned by the holder.
  TZervaView::ViewPtr* holder = grid_->get_view()->view(false);
  return holder ? holder->view.get() : nullptr;
}

TZervaCube* TGridExportSource::statistic_cube() {
  // A view may have no slice, and then there is no cube to report either.
  TZervaSlice* slice = grid_->get_view()->get_slice();
  return slice ? slice->get_cube() : nullptr;
}

// ---- the grid's entries

// The application's call: what the member texts and styles call out to may
// free this grid, which then goes no further, or change it, which the export
// then pictures as it is once that code had its say.
int TZervaGrid::Report(TZervaOLAPReporter* reporter) {
  if (!reporter) return 0;
  // Declared first, so it is destroyed last and outlives the source and the exporter, both of
  // which work on this grid.
  const TServedFrame served(this);
  // Done before the export begins to read, so the axes and cells are read after this check.
  get_view()->check_active_state(true, true);
  TGridExportSource source(this);
  export_cube_t exporter(reporter);
  // Turns the export's outcome into the int result: 1 for success, 0 for failure, the same 0 that
  // a null reporter gives.
  return exporter.Export(source) ? 1 : 0;
}

// Chooses a file reporter for the type and hands it to the other overload. An unknown type returns
// 0 with no reporter made. The picture argument is used by the HTML and XLS reporters and ignored
// for text and CSV.
int TZervaGrid::Report(const AnsiString& file, const AnsiString& picture, TOLAPReportType type) {
  std::unique_ptr<TZervaOLAPReporter> reporter;
  switch (type) {
    case rtHTML:
      reporter = std::make_unique<TFileHTMLReport<TZervaHTMLReport>>(file, picture);
      break;
    // Uses the same file wrapper as HTML, with another reporter type inside it.
    case rtXLS:
      reporter = std::make_unique<TFileHTMLReport<TZervaXLSReport>>(file, picture);
      break;
    case rtText:
      reporter = std::make_unique<TZervaTextFileReport>(file, false, false);
      break;
    case rtCSV:
      reporter = std::make_unique<TZervaCSVFileReport>(file, false, ';');
      break;
    default:
      return 0;
  }
  // The reporter is only lent to the call; the unique_ptr destroys it on return, after the result
  // is known.
  return Report(reporter.get());
}

void TZervaGrid::ShowStatistic() {
  const TServedFrame served(this);
  // Lives on the stack, so the pointer passed below is good only until ShowGridStatistic returns.
  TGridExportSource source(this);
  ShowGridStatistic(&source);
}
