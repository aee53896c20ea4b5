/*
 * Turns an export model into a cross-tab report and shows it in the preview or sends it to the
 * print dialog. collect copies texts and styles into members, export_data creates the report and
 * has rebuild lay it out, and rebuild runs build once per trial scale. The numerator and fit of
 * scale_ are inputs of a build and must be set before it, since fonts, objects and column widths
 * follow from them. A preview can call rebuild again through the report's handler, which works
 * from the collected members. The report, its data sets and the preview pointer are reset when
 * export_data ends.
 */
#include "reporting/fr_export.h"

#include <algorithm>
#include <cmath>

#include "components/foundation/message_catalogue.h"
#include "platform/controls/application.h"
#include "platform/controls/dialog_hooks.h"
#include "platform/graphics/font_engine.h"
#include "platform/graphics/gdi_const.h"
#include "platform/report/prepared_pages.h"
#include "reporting/fr_guard.h"
#include "reporting/report_message_table.h"

namespace ZervaReporting {

namespace {

// The function-local static is constructed on the first call, so a factory can be registered even
// while static objects of other files are still being initialised.
report_preview_factory_t& preview_factory() {
  static report_preview_factory_t factory;
  return factory;
}

// Saturates instead of wrapping: 3000000000 becomes 2147483647.
int clamp_int(int64_t v) {
  return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

TFontStyles font_styles(uint8_t bits) {
  TFontStyles s;
  if (bits & exp_fsBold) s << fsBold;
  if (bits & exp_fsItalic) s << fsItalic;
  if (bits & exp_fsUnderline) s << fsUnderline;
  if (bits & exp_fsStrikeOut) s << fsStrikeOut;
  return s;
}

// The size is passed apart from the style because callers ask for scaled sizes. prepare_fonts
// keeps the address of the result, so the instance has to outlive the build that uses it.
TFontInstance& font_of(const style_item_t& style, int size) {
  TfrPreparedBox box;
  box.FontName = style.font_name;
  box.FontSize = size;
  box.FontStyle = font_styles(style.font_style);
  return ResolveFont(BoxFontRequest(box));
}

// The first cell of the first of the rows [from, to) (stepping by step)
// whose first cell has kind; -1 for none.
int find_band_row(const exp_table_t& table, int from, int to, int step, uint8_t kind) {
  // The loop ends on equality, so step has to land on to exactly. This lets the same loop run
  // downwards with to = -1, which still visits row 0.
  for (int r = from; r != to; r += step) {
    const exp_row_t& row = table.item(r);
    if (row.count() > 0 && row.item(0).kind == kind) return r;
  }
  return -1;
}

}  // namespace

report_preview_factory_t SetReportPreviewFactory(report_preview_factory_t factory) {
  report_preview_factory_t previous = std::move(preview_factory());
  preview_factory() = std::move(factory);
  return previous;
}

// settings is kept as a pointer and read again during export and while cells print, so it must
// outlive those calls. default_style_ serves for style indexes outside the model's list, such as
// the -1 used for the date and page number.
fr_export_t::fr_export_t(bool show_preview, const AnsiString& caption, HWND owner,
                         TInternalPageSettings* settings)
    : show_preview_(show_preview), caption_(caption), owner_(owner), settings_(settings) {
  default_style_.bk_color = exp_clWhite;
  default_style_.font_name = "Arial";
  default_style_.font_size = 10;
  default_style_.font_style = 0;
  default_style_.font_color = exp_clBlack;
  default_style_.alignment = 0;
  default_style_.name = "default";
}

fr_export_t::~fr_export_t() = default;

bool fr_export_t::collect(const exp_data_t& data) {
  const exp_table_t* table = data.table;
  if (!table || !data.styles || table->count() == 0 || data.styles->count == 0) return false;
  grid_ = data.grid;
  const int n = table->count();
  // With n = 20 the header is looked for in rows 0 to 4 and the footer in rows 19 down to 15. The
  // min and max keep both scans inside a shorter table: with n = 3 they cover rows 0 to 2 and 2 to
  // 0.
  const int header_row = find_band_row(*table, 0, std::min(n, 5), 1, ck_header);
  int footer_row = find_band_row(*table, n - 1, std::max(-1, n - 6), -1, ck_footer);
  if (footer_row == header_row) footer_row = -1;
  header_ = header_row >= 0;
  footer_ = footer_row >= 0;
  if (header_) {
    header_cell_.desc = table->item(header_row).item(0);
    // GetText here, but GetPlainText for body cells, because build_objects hands this text to
    // LoadRtf.
    header_cell_.text = header_cell_.desc.GetText(grid_, *data.styles);
  }
  if (footer_) {
    footer_cell_.desc = table->item(footer_row).item(0);
    footer_cell_.text = footer_cell_.desc.GetText(grid_, *data.styles);
  }

  // The printed rows with their texts, and C, the widest row.
  rows_.clear();
  rows_.reserve(static_cast<size_t>(n));
  C_ = 0;
  extra_columns_ = 0;
  for (int r = 0; r < n; ++r) {
    // These two rows are printed as the title and summary bands. Leaving them out means that a
    // record number is an index into rows_, not into the model's table.
    if (r == header_row || r == footer_row) continue;
    const exp_row_t& row = table->item(r);
    std::vector<print_cell_t>& out = rows_.emplace_back();
    out.reserve(static_cast<size_t>(row.count()));
    int64_t width = 0;
    for (int i = 0; i < row.count(); ++i) {
      const cell_desc_t& c = row.item(i);
      // Header or footer cells inside other rows are dropped once the matching band exists;
      // without that band they print as ordinary cells.
      if ((c.kind == ck_header && header_) || (c.kind == ck_footer && footer_)) continue;
      out.push_back({c, c.kind == ck_container ? AnsiString() : c.GetPlainText(grid_, *data.styles)});
      if (c.kind != ck_container) {
        width += c.col_span;
        continue;
      }
      // The cells after a container with a nonzero nesting belong to it. The inner loop advances i
      // over them, so the outer loop does not count them a second time. A container among them is
      // stored but takes no column.
      int nested = 0;
      for (; i + 1 < row.count() && row.item(i + 1).nesting != 0; ++i) {
        const cell_desc_t& d = row.item(i + 1);
        out.push_back({d, d.kind == ck_container ? AnsiString() : d.GetPlainText(grid_, *data.styles)});
        if (d.kind != ck_container) ++nested;
      }
      // A container is as wide as the larger of its span and its nested cells. With a span of 3
      // and 5 nested cells it adds 5 columns, 2 of them extra; with 2 nested cells it adds 3 and
      // leaves extra_columns_ alone.
      if (nested > c.col_span) {
        width += nested;
        extra_columns_ = nested - c.col_span;
      } else {
        width += c.col_span;
      }
    }
    C_ = std::max(C_, clamp_int(width));
  }

  // Styles with the faces the system selects, and M, the common multiple of
  // their sizes.
  styles_ = *data.styles;
  for (int i = 0; i < styles_.count; ++i) {
    style_item_t& st = styles_.items[static_cast<size_t>(i)];
    // A symbol face keeps its name. Other names are replaced by the family that ResolveFont picks,
    // so later font requests ask for that family directly.
    if (!IsSymbolFace(st.font_name)) {
      TFontRequest request = BoxFontRequest([&] {
        TfrPreparedBox b;
        b.FontName = st.font_name;
        b.FontSize = st.font_size;
        b.FontStyle = font_styles(st.font_style);
        return b;
      }());
      request.Pitch = VARIABLE_PITCH;
      st.font_name = ResolveFont(request).FamilyName();
    }
  }
  scale_.M = scale_multiple(default_style_.font_size, styles_);
  return true;
}

bool fr_export_t::export_data(const exp_data_t& data) {
  if (!collect(data)) return false;
  // Created after collect, so a refused model does not touch the engine. Declared before owner, it
  // is destroyed after it, which keeps the engine's globals alive until the report has been freed.
  fr_guard_t guard;
  TOwnedPtr<TComponent> owner(new TComponent(nullptr));
  report_owner_ = owner.get();
  report_ = new ZFastReport(owner.get());
  report_->OnRebuildReport = TRebuildReportEvent(this, &fr_export_t::rebuild);
  // Runs on exceptions too, and before owner frees the report and data sets, so no member is left
  // pointing at a freed object. A later rebuild then sees a null report_ and returns.
  struct reset_t {
    fr_export_t* self;
    ~reset_t() {
      self->report_ = nullptr;
      self->report_owner_ = nullptr;
      self->master_set_ = self->cross_set_ = nullptr;
      self->preview_ = nullptr;
    }
  } reset{this};

  const TInternalPageSettings& s = *settings_;
  const TRect& mm = s.psd.rtMargin;
  // Hundredths of a millimetre to engine units (3.6 a millimetre), rounded
  // to nearest so that the value read back is the user's.
  const auto units = [](int v) {
    // The factor 3.6 / 100 is kept in integers as 18 / 500: 990 gives 17820, plus 250 is 18070,
    // and the division yields 36 (35.64 rounded). Division truncates towards zero, so negative
    // values need the half subtracted instead. The 64-bit product cannot overflow.
    const int64_t p = int64_t{v} * 18;
    return clamp_int(p >= 0 ? (p + 250) / 500 : (p - 250) / 500);
  };
  const TRect margins{units(mm.Left), units(mm.Top), units(mm.Right), units(mm.Bottom)};
  // This first layout is made before a preview exists. With preview_ null, rebuild writes no
  // status text and does not call ShowReport.
  rebuild(s.FontSize, s.Orientation == poLandscape ? poLandscape : poPortrait, s.PaperSize,
          TPoint{s.PaperWidth, s.PaperHeight}, margins, s.Bin, s.FitToPage, owner_);

  report_preview_factory_t& factory = preview_factory();
  if (show_preview_ && factory) {
    std::unique_ptr<report_preview_t> preview = factory(*settings_, owner_, caption_, save_as_);
    // A borrowed pointer, set while the window is open so that rebuilds started from it can write
    // their progress. It is cleared before the unique_ptr destroys the preview.
    preview_ = preview.get();
    preview->show_modal(report_, settings_->FitToPage);
    preview_ = nullptr;
    if (Application) Application->ProcessMessages();
  } else {
    report_->PrepareReport();
    report_->PrintPreparedReportDlg();
  }
  return true;
}

// Must run after scale_ is set and before the layout measures. Both lists run parallel to styles_:
// measure uses the rounded sizes for column widths, split_cell the truncated ones to decide where
// a text is cut.
void fr_export_t::prepare_fonts() {
  round_fonts_.assign(static_cast<size_t>(styles_.count), nullptr);
  trunc_fonts_.assign(static_cast<size_t>(styles_.count), nullptr);
  for (int i = 0; i < styles_.count; ++i) {
    const style_item_t& st = styles_.items[static_cast<size_t>(i)];
    round_fonts_[static_cast<size_t>(i)] = &font_of(st, scale_.round(st.font_size));
    trunc_fonts_[static_cast<size_t>(i)] = &font_of(st, scale_.trunc(st.font_size));
  }
  default_round_font_ = &font_of(default_style_, scale_.round(default_style_.font_size));
  default_trunc_font_ = &font_of(default_style_, scale_.trunc(default_style_.font_size));
}

// A style index outside the list falls back to the default font, by the same range test as in
// apply_style, so measured and printed fonts agree.
int fr_export_t::measure(const AnsiString& text, int style) const {
  if (text.empty()) return 0;
  TFontInstance* font = style >= 0 && style < styles_.count ? round_fonts_[static_cast<size_t>(style)]
                                                            : default_round_font_;
  return font->TextWidth(text);
}

void fr_export_t::status_text(const AnsiString& text) const {
  if (preview_) preview_->set_status(text);
}

void fr_export_t::status(int id) const {
  if (!preview_) return;
  status_text(Zervacube::LocalizeTextMessage(TXT_PRINT_REPORT_TRYING_TO_SHRINK) + " " +
              Zervacube::LocalizeTextMessage(id));
}

// FontSize is a scale step clamped to -2..2, not a point size. With ShrinkToFit the step is
// overwritten by the search below, which lays the report out several times and leaves the last
// layout in place.
void fr_export_t::rebuild(int FontSize, TPrinterOrientation Orientation, int PaperType,
                          const TPoint& PaperSize, const TRect& Margins, int PrnBin,
                          bool ShrinkToFit, void* OwnerHandle) {
  if (!report_) return;
  scale_.numerator = std::clamp(FontSize, -2, 2);
  scale_.fit = ShrinkToFit;
  const auto page_setup = [&] {
    // Each trial starts from a cleared report with one new page; otherwise the objects of earlier
    // trials would stay beside the new ones.
    report_->ClearPages();
    TfrPage* page = report_->AddPage();
    page->ChangePaper(PaperType, PaperSize.x, PaperSize.y, PrnBin, Orientation);
    page->pgMargins = Margins;
  };
  const auto run = [&](int limit) {
    page_setup();
    build(limit);
  };
  if (!ShrinkToFit) {
    if (preview_) status_text(Zervacube::LocalizeTextMessage(TXT_PRINT_REPORT_CREATING));
    run(0);
  } else {
    status(TXT_PRINT_REPORT_CHECKING_SOURCE_REPORT);
    // The unscaled layout is tried first. If it needs one page across, it is kept and no search is
    // made.
    scale_.numerator = 0;
    scale_.fit = false;
    run(0);
    const int P0 = layout_.pages;
    scale_.fit = true;
    if (P0 > 1) {
      // Binary search for the largest numerator that needs no more pages than numerator 1 does. lo
      // is known to reach P1 pages and hi is taken as too large without being tried. With M = 10
      // the first trial is 5; if it fits, 7 follows; if 7 fails, 6 decides.
      int lo = 1, hi = scale_.M;
      scale_.numerator = 1;
      status(TXT_PRINT_REPORT_CHECKING_SMALLEST_WIDTH);
      run(0);
      const int P1 = layout_.pages;
      // Counts the binary digits of M to estimate the number of trials. M = 10 has 4 digits, so a
      // step is 20 and the status starts at 20%, then 40%.
      int bits = 0;
      for (int m = scale_.M; m > 0; m >>= 1) ++bits;
      const double step = 100.0 / (bits + 1);
      double done = step;
      // Subtracting 1e-9 before the ceiling keeps a rounding error in the summed steps from
      // showing 61% for 60%.
      const auto progress = [&] {
        if (!preview_) return;
        status_text(Zervacube::LocalizeTextMessage(TXT_PRINT_REPORT_TRYING_TO_SHRINK) + " " +
                    Zervacube::LocalizeTextMessage(TXT_PRINT_REPORT_SEARCHING_FOR_OPTIMUM) +
                    std::to_string(static_cast<int>(std::ceil(done - 1e-9))) + "%");
      };
      progress();
      while (hi - lo > 1) {
        scale_.numerator = (lo + hi) >> 1;
        run(P1);
        if (!layout_.stopped && layout_.pages == P1)
          lo = scale_.numerator;
        else
          hi = scale_.numerator;
        done += step;
        progress();
      }
      // The last trial may have failed, or stopped before its widths were complete. The report
      // then holds a layout that is not the answer, so lo is built again. In the M = 10 example
      // this happens when 6 fails and lo is 5.
      if (layout_.widths.empty() || layout_.widths[0] == 0 || scale_.numerator != lo) {
        scale_.numerator = lo;
        run(P1);
        done += step;
        progress();
      }
    }
  }
  if (preview_) status_text("");
  if (report_->Terminated) return;
  if (preview_) report_->ShowReport();
  // Two or more pages at this point mean that even the smallest scale did not bring the report to
  // one page width.
  if (ShrinkToFit && layout_.pages >= 2) {
    const AnsiString title = preview_ ? preview_->caption()
                                      : Zervacube::LocalizeTextMessage(kPrintPreviewTerm, "");
    MessageBoxA(static_cast<HWND>(OwnerHandle),
                Zervacube::LocalizeTextMessage(TXT_PRINT_REPORT_CANT_SHRINK_TO_FIT).c_str(),
                title.c_str(), MB_OK | MB_ICONWARNING);
  }
}

// The order matters: measure reads the fonts from prepare_fonts, and the layout reads the margins
// of the page that rebuild has just set up. The engine gets the resulting widths later, through
// print_column.
void fr_export_t::build(int page_limit) {
  prepare_fonts();
  build_objects();
  TfrPage* page = report_->Page(0);
  layout_params_t p;
  p.columns = C_;
  p.extra_columns = extra_columns_;
  p.min_width = scale_.min_width();
  p.allowance = scale_.gap() + 1;
  p.left = page->LeftMargin();
  p.right = page->RightMargin();
  p.page_limit = page_limit;
  layout_.build(rows_, p, [this](const AnsiString& text, int style) {
    return measure(text, style);
  });
  row_.assign(static_cast<size_t>(C_), cell_view_t{});
}

void fr_export_t::build_objects() {
  TfrPage* page = report_->Page(0);
  page->Name = "main_page";
  // The data sets belong to report_owner_, not to the page, so clearing the pages does not remove
  // them. They are freed here so that repeated builds do not pile them up.
  if (master_set_) master_set_->Free();
  if (cross_set_) cross_set_->Free();
  master_set_ = new TfrUserDataset(report_owner_);
  // The bands below refer to the data sets by these names, so the strings have to match their
  // DataSet values.
  master_set_->SetName("master_dataset");
  master_set_->SetRangeEndCount(static_cast<int>(rows_.size()));
  cross_set_ = new TfrUserDataset(report_owner_);
  cross_set_->SetName("cross_dataset");
  cross_set_->SetRangeEndCount(C_);

  const bool fit_mode = scale_.fitting();
  const int rh = scale_.row_height();
  const int L = page->LeftMargin();
  const int PW = page->PrintableWidth();
  const int min_width = scale_.min_width();
  const auto band = [&](const char* name, TfrBandType type, int y, int dx) {
    auto* b = page->Add<TfrBandView>(type);
    b->Name = name;
    b->x = L;
    b->y = y;
    b->dx = dx;
    b->dy = rh;
    return b;
  };
  // Sizes the band from its text: a measured height of 40 gives a view of 45 and a band of 46. It
  // has to run before the next band's position is computed from dy.
  const auto rich = [&](const char* name, TfrBandView* b, const print_cell_t& cell) {
    auto* r = page->Add<TfrRichView>();
    r->Name = name;
    r->x = b->x;
    r->y = b->y;
    r->dx = b->dx;
    r->LoadRtf(cell.text);
    r->dy = r->MeasureHeight(b->dx) + 5;
    r->BandAlign = baFillBand;
    b->dy = r->dy + 1;
  };

  const int y0 = fit_mode ? 20 : rh;
  TfrBandView* title = band("report_title", btReportTitle, y0, PW);
  if (header_) {
    rich("richedit_header", title, header_cell_);
  } else {
    auto* date = page->Add<TfrMemoView>();
    date->Name = "date_cell";
    date->x = title->x;
    date->y = title->y;
    date->dx = title->dx;
    date->dy = 20;
    // before_print recognises this text and "[PAGE#]" and leaves those memos alone, so a change
    // here has to be made there as well.
    date->Memo.SetText("[DATE]");
    date->BandAlign = baLeft;
    apply_style(date, -1);
    // Set after apply_style, which assigns an alignment of its own.
    date->Alignment = frLeftAlign;
  }
  const int y1 = y0 + title->dy + 20;
  TfrBandView* footer = band("page_footer", btPageFooter, y1, PW);
  auto* page_no = page->Add<TfrMemoView>();
  page_no->Name = "page_no";
  page_no->x = footer->x;
  page_no->y = y1;
  page_no->dx = fit_mode ? 70 : footer->dx;
  page_no->dy = rh;
  page_no->Memo.SetText("[PAGE#]");
  page_no->BandAlign = baRight;
  apply_style(page_no, -1);
  page_no->Alignment = frCenterAlign;

  const int y2 = y1 + footer->dy + 20;
  TfrBandView* cross = band("cross_data_band", btCrossData, 0, min_width);
  cross->DataSet = "cross_dataset";
  TfrBandView* master = band("master_data_band", btMasterData, y2, PW);
  master->DataSet = "master_dataset";
  master->Stretched = true;
  // One memo serves for the whole grid. Its text, width and frame are placeholders that
  // before_print replaces for the cell being printed.
  auto* cell = page->Add<TfrMemoView>();
  cell->Name = "cross_cell";
  cell->x = L;
  cell->y = y2;
  cell->dx = min_width;
  cell->dy = rh;
  cell->Memo.SetText("cross cell");
  cell->FrameTyp = frAllSides;
  cell->WordWrap = false;
  cell->Alignment = frLeftAlign + frVCenter;
  // One unit each side, so that a text fits the allowance of its width.
  cell->GapX = 1;
  if (footer_) {
    const int y3 = y2 + master->dy + 20;
    TfrBandView* summary = band("report_footer", btReportSummary, y3, PW);
    rich("richedit_footer", summary, footer_cell_);
  }

  // The container's row divides its width by its nested cells.
  report_->ColumnsPerRecord = true;
  report_->OnBeginDoc = TBeginDocEvent(this, &fr_export_t::begin_doc);
  report_->OnPrintColumn = TPrintColumnEvent(this, &fr_export_t::print_column);
  report_->OnBeforePrint = TBeforePrintEvent(this, &fr_export_t::before_print);
  // A preview bound to the report takes the progress over and calls this
  // handler first; rebuilds leave its binding in place.
  if (!report_->OnProgress) report_->OnProgress = TProgressEvent(this, &fr_export_t::progress);
}

// The default style also removes the frame, while a model style leaves the frame to the caller;
// print_item sets it afterwards.
void fr_export_t::apply_style(TfrMemoView* view, int style) const {
  const bool is_default = style < 0 || style >= styles_.count;
  const style_item_t& st = is_default ? default_style_ : styles_.items[static_cast<size_t>(style)];
  view->Font.SetName(st.font_name);
  view->Font.SetSize(st.font_size);
  view->Font.SetStyle(font_styles(st.font_style));
  view->Font.SetColor(static_cast<TColor>(exp_color_to_rgb(st.font_color)));
  if (is_default) view->FrameTyp = 0;
  // Without colours the fill is white and the text black, so a light font colour from the model
  // cannot vanish on the white fill.
  if (settings_->Colored) {
    view->FillColor = static_cast<TColor>(exp_color_to_rgb(st.bk_color));
  } else {
    view->FillColor = clWhite;
    view->Font.SetColor(clBlack);
  }
  view->Alignment = st.alignment + frVCenter;
  // A numerator of 0 means unscaled, so the style's own size stays. In fit mode a scaled gap below
  // 2 also narrows the memo's inner gaps.
  if (scale_.numerator != 0) {
    view->Font.SetSize(scale_.round(st.font_size));
    if (scale_.fitting() && scale_.gap() < 2) view->GapX = view->GapY = scale_.gap();
  }
}

}  // namespace ZervaReporting
