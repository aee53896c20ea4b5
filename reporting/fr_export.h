// fr_export_t: the reporter through which a pivot grid is printed. The
// grid's export hands it the export model (export_data); it builds a
// cross-tab report of the report engine from it (rows of the model are
// records of a master data set, columns records of a cross data set, one
// text object filled per cell while the engine prepares the pages), lays
// the columns out over horizontal pages (column_layout.h), can search for
// the largest font scale at which the report fits one page width, and then
// shows the report in the print preview or prints it through the engine's
// print dialog.
//
// The reporter lives for one print; the report, its owner and the engine's
// global state live only inside export_data. It borrows the run's page
// settings record. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "components/export/zerva_reporter.h"
#include "platform/controls/window_handle.h"
#include "platform/report/report.h"
#include "reporting/column_layout.h"
#include "reporting/page_settings.h"
#include "reporting/report_scale.h"
#include "reporting/zfast_report.h"

class TFontInstance;

namespace ZervaReporting {

// The print preview as the reporter sees it: a status line it writes to
// while it rebuilds the report, and a modal window that shows the report
// (and may rebuild it through ZFastReport::OnRebuildReport).
class report_preview_t {
 public:
  virtual ~report_preview_t() = default;
  virtual AnsiString caption() const = 0;
  // "" clears the status line.
  virtual void set_status(const AnsiString& text) = 0;
  // Shows report (bound to the preview) until the user closes it; shrink
  // tells whether shrink-to-fit is on.
  virtual void show_modal(ZFastReport* report, bool shrink) = 0;
};

// Save As of a print run: exports the run's grid again into file through
// one of the file reporters: type 0 and 1 HTML, 2 fixed-width text (option1
// borders, option2 OEM characters), 3 CSV (option1 OEM characters, option2
// the separator character). Errors pass out; the target file is replaced
// only by a complete export.
using TSaveAsCallback =
    std::function<void(const AnsiString& file, int type, int option1, int option2)>;

// Makes the preview for a print: (run's settings, parent window, caption,
// the run's Save As, empty for none).
using report_preview_factory_t = std::function<std::unique_ptr<report_preview_t>(
    TInternalPageSettings& settings, HWND parent, const AnsiString& caption,
    TSaveAsCallback save_as)>;

// The preview every print with ShowPreview uses (the preview form registers
// itself here); answers the previous one. Without one, such a print prints
// through the print dialog.
report_preview_factory_t SetReportPreviewFactory(report_preview_factory_t factory);

class fr_export_t : public TZervaOLAPReporter {
 public:
  // Its member functions bound as the report's handlers are the library's
  // own code.
  using TLibraryCode = fr_export_t;

  // settings: the run's record, borrowed for the reporter's life.
  fr_export_t(bool show_preview, const AnsiString& caption, HWND owner,
              TInternalPageSettings* settings);
  ~fr_export_t() override;

  // The Save As the preview offers; none by default.
  void set_save_as(TSaveAsCallback callback) { save_as_ = std::move(callback); }

  // False (nothing shown) when the model has no rows or no styles; true
  // when the report was shown or sent to the print dialog. Errors of the
  // model and the engine pass out; the engine's global state is released.
  bool export_data(const exp_data_t& data) override;

  // The rebuild handler of ZFastReport::OnRebuildReport: lays the report out
  // with these settings (margins in engine units), searching the largest
  // scale that fits one page width when ShrinkToFit is set.
  void rebuild(int FontSize, TPrinterOrientation Orientation, int PaperType,
               const TPoint& PaperSize, const TRect& Margins, int PrnBin, bool ShrinkToFit,
               void* OwnerHandle);

  // The state of the last build.
  const report_scale_t& scale() const { return scale_; }
  int horizontal_pages() const { return layout_.pages; }
  const column_layout_t& layout() const { return layout_; }

 private:
  struct cell_view_t {
    uint8_t starts = 0;
    AnsiString text;
    AnsiString measure_text;
    int rows = 0;
    int style = 0;
    int width = 0;
    uint8_t flags = 0;  // 1 continues on the next page, 2 last group, 0x10 first group
    uint8_t top = 0;    // 1: the top line is still to draw
  };

  bool collect(const exp_data_t& data);
  void build(int page_limit);
  void build_objects();
  void apply_style(TfrMemoView* view, int style) const;
  void status(int id) const;
  void status_text(const AnsiString& text) const;
  // Width of text in the style's font at the build's (rounded) scale.
  int measure(const AnsiString& text, int style) const;
  void prepare_fonts();

  // Cell printing callbacks.
  void begin_doc();
  void print_column(int column, int& width);
  void before_print(TStrings* memo, TfrView* view);
  void progress(int page);
  void prepare_until(int column);
  void split_cell(const print_cell_t& cell, int column);
  void print_item(TfrMemoView* view, cell_view_t& item, bool consume);
  int filler_width(int index) const;

  bool show_preview_;
  AnsiString caption_;
  HWND owner_;
  TInternalPageSettings* settings_;
  report_preview_t* preview_ = nullptr;
  TSaveAsCallback save_as_;

  TComponent* report_owner_ = nullptr;
  ZFastReport* report_ = nullptr;
  TfrUserDataset* master_set_ = nullptr;
  TfrUserDataset* cross_set_ = nullptr;

  const export_text_provider_t* grid_ = nullptr;
  style_list_t styles_;
  style_item_t default_style_;
  print_rows_t rows_;
  bool header_ = false, footer_ = false;
  print_cell_t header_cell_, footer_cell_;
  int C_ = 0;
  int extra_columns_ = 0;
  report_scale_t scale_;
  column_layout_t layout_;

  // Fonts of the styles at the build's scale (rounded, truncated).
  std::vector<TFontInstance*> round_fonts_, trunc_fonts_;
  TFontInstance* default_round_font_ = nullptr;
  TFontInstance* default_trunc_font_ = nullptr;

  // Cell printing state.
  std::vector<cell_view_t> row_;
  std::vector<uint8_t> occupied_;
  int master_ = -1;
  int prev_cross_ = -1;
  int sweep_ = 0;
  int prepared_ = 0;
  size_t walker_ = 0;
  bool page_started_ = false;
};

}  // namespace ZervaReporting
