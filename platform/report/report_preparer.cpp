/*
 * Lays out one design page's bands and appends the finished pages to the report. Run sorts the
 * bands by kind, places the cross columns, then goes through the master records, measuring each
 * one before printing it. Printing only collects boxes in placed_, each tagged with a horizontal
 * page or -1 for all of them; end_page turns that buffer into prepared pages. The position y_ and
 * its limit y_limit_ are set by start_page and decide when a page breaks, so each break has to
 * call end_page and then start_page.
 */
#include "platform/report/report_preparer.h"

#include <algorithm>

#include "platform/controls/rich_edit.h"
#include "platform/graphics/font_engine.h"
#include "platform/report/fr_globals.h"
#include "platform/rtl/date_time.h"

namespace {

int line_height(const TfrPreparedBox& box) {
  return ResolveFont(BoxFontRequest(box)).CellHeight();
}

// The height a box's text needs.
int text_height(const TfrPreparedBox& box) {
  // An empty text still counts as one line. Three lines of 15 units with a GapY of 1 need 47.
  const size_t lines = std::max<size_t>(1, BoxDisplayLines(box).size());
  return static_cast<int>(lines) * line_height(box) + 2 * box.GapY;
}

TfrPreparedBox box_of(const TfrMemoView& m) {
  TfrPreparedBox b;
  b.Name = m.Name;
  b.Bounds = m.BoundsRect();
  for (int i = 0; i < m.Memo.Count(); ++i) b.Lines.push_back(m.Memo.Strings(i));
  b.FontName = m.Font.Name();
  b.FontSize = m.Font.Size();
  b.FontStyle = m.Font.Style();
  b.FontColor = m.Font.Color();
  b.FillColor = m.FillColor;
  b.FrameTyp = m.FrameTyp;
  b.Alignment = m.Alignment;
  b.WordWrap = m.WordWrap;
  b.GapX = m.GapX;
  b.GapY = m.GapY;
  return b;
}

// Rich text as boxes: one per run of equal format on each line, lines
// stacked from the view's top, each as high as its tallest run.
std::vector<TfrPreparedBox> rich_boxes(TfrRichView& view, const TRect& where) {
  std::vector<TfrPreparedBox> out;
  const TRichDocument& doc = view.RichEdit()->Document();
  int y = where.Top;
  for (int p = 0; p < doc.ParagraphCount(); ++p) {
    int start = 0, end = 0;
    doc.ParagraphRange(p, start, end);
    // Lines of the paragraph: split at line breaks.
    std::vector<std::pair<int, int>> lines;
    int from = start;
    // The loop goes one step past the last character so that the final line is closed too. "ab", a
    // break and "c" give the ranges 0 to 2 and 3 to 4, and an empty paragraph gives one empty
    // range. Testing i == end first keeps the text from being read at its end.
    for (int i = start; i <= end; ++i)
      if (i == end || doc.Text()[static_cast<size_t>(i)] == '\v') {
        lines.emplace_back(from, i);
        from = i + 1;
      }
    for (const auto& [a, b] : lines) {
      std::vector<TfrPreparedBox> runs;
      int x = 0, height = 0;
      auto add_run = [&](int r0, int r1, const TRichCharFormat& f) {
        TfrPreparedBox box;
        box.Name = view.Name;
        box.FontName = f.Face;
        box.FontSize = std::max(1, f.Size());
        box.FontStyle = f.Style;
        box.FontColor = f.Color;
        box.GapX = 0;
        box.GapY = 0;
        box.Lines.push_back(
            doc.Text().substr(static_cast<size_t>(r0), static_cast<size_t>(r1 - r0)));
        TFontInstance& face = ResolveFont(BoxFontRequest(box));
        const int w = face.TextWidth(box.Lines[0]);
        // The position is relative to the line for now; the shift and the top are known only when
        // all its runs have been measured.
        box.Bounds = Rect(x, 0, x + w, face.CellHeight());
        x += w;
        height = std::max(height, face.CellHeight());
        runs.push_back(std::move(box));
      };
      // An empty line gets one box without text, in the format found there, so that it still takes
      // up height. The index is held to the last character because the line may lie at the end of
      // the document.
      if (a == b)
        add_run(a, b, doc.CharFormat(std::min(a, std::max(0, doc.Length() - 1))));
      else
        doc.ForEachRun(a, b, add_run);
      int shift = 0;
      // With 300 units available and runs of 120 in all, right alignment shifts by 180 and
      // centring by 90.
      switch (doc.Paragraph(p).Alignment) {
        case taRightJustify:
          shift = where.Width() - x;
          break;
        case taCenter:
          shift = (where.Width() - x) / 2;
          break;
        default:
          break;
      }
      // Runs share the line's baseline: shorter ones move down.
      int line_ascent = 0;
      for (const TfrPreparedBox& box : runs)
        line_ascent = std::max(line_ascent, ResolveFont(BoxFontRequest(box)).Ascent());
      for (TfrPreparedBox& box : runs) {
        // With ascents of 20 and 12 on one line, the smaller run starts 8 units lower.
        const int top = y + line_ascent - ResolveFont(BoxFontRequest(box)).Ascent();
        box.Bounds = Rect(where.Left + shift + box.Bounds.Left, top,
                          where.Left + shift + box.Bounds.Right, top + box.Bounds.Height());
        out.push_back(std::move(box));  // empty lines too: they count for the height
      }
      y += height;
    }
  }
  return out;
}

AnsiString substitute(const AnsiString& text, const AnsiString& date, int page) {
  AnsiString s = text;
  const std::pair<const char*, AnsiString> vars[] = {{"[DATE]", date},
                                                     {"[PAGE#]", std::to_string(page)}};
  for (const auto& [name, value] : vars) {
    const std::string key(name);
    // The search goes on behind the inserted value, so a value that held the key itself could not
    // make it loop for ever.
    for (size_t at = s.find(key); at != std::string::npos; at = s.find(key, at + value.size()))
      s.replace(at, key.size(), value);
  }
  return s;
}

}  // namespace

TfrUserDataset* TfrReport::TPreparer::data_set(const TfrBandView* band) const {
  // No band or no name means no records, while a name that cannot be found is an error.
  if (!band || band->DataSet.empty()) return nullptr;
  TfrUserDataset* ds = r_.find_data_set(band->DataSet);
  if (!ds)
    throw EReportError("Data set \"" + band->DataSet + "\" of band \"" + band->Name +
                       "\" not found");
  return ds;
}

void TfrReport::TPreparer::collect() {
  std::vector<const TfrBandView*> bands;
  for (int i = 0; i < page_.ObjectCount(); ++i) {
    auto* v = page_.Object(i);
    if (v->Kind() != TfrViewKind::Band) continue;
    auto* b = static_cast<const TfrBandView*>(v);
    const TfrBandView** slot = nullptr;
    switch (b->BandType) {
      case btReportTitle:
        slot = &title_;
        break;
      case btReportSummary:
        slot = &summary_;
        break;
      case btPageFooter:
        slot = &footer_;
        break;
      case btMasterData:
        slot = &master_;
        break;
      case btCrossData:
        slot = &cross_;
        break;
      default:
        break;
    }
    // The first band of each kind is used. Later ones fill no slot, but still take part in the
    // ownership test below.
    if (slot && !*slot) *slot = b;
    // A cross band divides the master band by x, so it must not claim objects by their vertical
    // position.
    if (b->BandType != btCrossData) bands.push_back(b);
  }
  TCallOutCheckpoint::NoteChange();
  master_set_ = data_set(master_);
  cross_set_ = data_set(cross_);
  if (master_) {
    for (int i = 0; i < page_.ObjectCount(); ++i) {
      TfrView* v = page_.Object(i);
      if (v->Kind() == TfrViewKind::Band) continue;
      // The first band whose vertical span holds the object's top.
      const TfrBandView* owner = nullptr;
      for (const TfrBandView* b : bands)
        if (v->y >= b->y && v->y < b->y + std::max(1, b->dy)) {
          owner = b;
          break;
        }
      if (owner != master_) continue;
      const bool in_cross =
          cross_ && v->x >= cross_->x && v->x < cross_->x + std::max(1, cross_->dx);
      (in_cross ? master_cross_ : master_plain_).push_back(v);
    }
  }
}

TRect TfrReport::TPreparer::aligned(const TfrView* view, int x, int y, int dx, int dy) const {
  const int L = page_.LeftMargin(), R = page_.RightMargin();
  switch (view->BandAlign) {
    case baLeft:
      x = L;
      break;
    case baRight:
      // With L at 36, R at 720 and a width of 100, the object starts at 620; baWidth would instead
      // make it 684 wide from L.
      x = R - dx;
      break;
    case baWidth:
    case baFillBand:
      x = L;
      dx = R - L;
      break;
    default:
      break;
  }
  return Bounds(x, y, dx, dy);
}

std::vector<TfrPreparedBox> TfrReport::TPreparer::call(TfrView* view, int x, int y) {
  std::vector<TfrPreparedBox> out;
  if (view->Kind() == TfrViewKind::Memo) {
    auto* m = static_cast<TfrMemoView*>(view);
    // The order matters: the box has to be built, with the width the callback left, before Restore
    // puts the design settings back for the next call.
    const TfrMemoView::TState design = m->Save();
    if (r_.OnBeforePrint) r_.OnBeforePrint(&m->Memo, m);
    TfrPreparedBox b = box_of(*m);
    b.Bounds = aligned(view, x, y, m->dx, m->dy);
    m->Restore(design);
    out.push_back(std::move(b));
  } else if (view->Kind() == TfrViewKind::Rich) {
    auto* rich = static_cast<TfrRichView*>(view);
    if (r_.OnBeforePrint) r_.OnBeforePrint(&rich->Memo, rich);
    out = rich_boxes(*rich, aligned(view, x, y, view->dx, view->dy));
  }
  return out;
}

int TfrReport::TPreparer::band_height(const TfrBandView* band,
                                      const std::vector<TfrPreparedBox>& boxes, int top) const {
  int h = band->dy;
  if (!band->Stretched) return h;
  for (const TfrPreparedBox& b : boxes) {
    const int need =
        b.Lines.empty() && b.Bounds.Width() == 0 ? 0 : std::max(b.Bounds.Height(), text_height(b));
    // The need counts from the band's top: a box 5 units down that needs 47 makes the band at
    // least 52 high.
    h = std::max(h, b.Bounds.Top - top + need);
  }
  return h;
}

// Runs the callbacks for one record in either mode. Measuring collects the boxes only to return
// the band's height and ignores the height passed in; printing puts them into placed_ and returns
// that height unchanged.
int TfrReport::TPreparer::master_sweep(int y, int height, bool print) {
  std::vector<TfrPreparedBox> measured;
  auto place = [&](std::vector<TfrPreparedBox> boxes, int hpage) {
    for (TfrPreparedBox& b : boxes) {
      if (print) {
        // Objects stretch to the band's height.
        if (master_->Stretched && b.Bounds.Top >= y) b.Bounds.Bottom = y + height;
        if (b.Bounds.Width() > 0) placed_.push_back({std::move(b), hpage});
      } else {
        measured.push_back(std::move(b));
      }
    }
  };
  // Objects keep their offset within the band: one at 110 in a band designed at 100 prints at 410
  // when y is 400. The -1 repeats it on every horizontal page.
  for (TfrView* v : master_plain_) place(call(v, v->x, y + v->y - master_->y), -1);
  const int columns = cross_set_ ? cross_set_->RangeEndCount() : 0;
  for (int c = 0; c < columns && !master_cross_.empty(); ++c) {
    // Set before the calls so that the callbacks can tell which column they are filling.
    cross_set_->SetRecNo(c);
    for (TfrView* v : master_cross_)
      place(call(v, col_x_[static_cast<size_t>(c)] + v->x - cross_->x, y + v->y - master_->y),
            col_page_[static_cast<size_t>(c)]);
  }
  return print ? height : band_height(master_, measured, y);
}

// Handles the title, footer and summary bands. The callbacks run whether it measures or prints,
// and the boxes are not stretched to the band's height as those of the master band are.
int TfrReport::TPreparer::simple_band(const TfrBandView* band, int y, bool print) {
  std::vector<TfrPreparedBox> boxes;
  for (int i = 0; i < page_.ObjectCount(); ++i) {
    TfrView* v = page_.Object(i);
    if (v->Kind() == TfrViewKind::Band || v->y < band->y || v->y >= band->y + std::max(1, band->dy))
      continue;
    for (TfrPreparedBox& b : call(v, v->x, y + v->y - band->y)) boxes.push_back(std::move(b));
  }
  const int h = band_height(band, boxes, y);
  if (print)
    for (TfrPreparedBox& b : boxes)
      if (b.Bounds.Width() > 0) placed_.push_back({std::move(b), -1});
  return h;
}

bool TfrReport::TPreparer::start_page() {
  // The announced number is the one the first horizontal page will show for "[PAGE#]", so with two
  // horizontal pages the second vertical page is announced as 3.
  if (r_.OnProgress) r_.OnProgress(r_.prepared_.Count() + 1);
  if (r_.Terminated) return false;
  placed_.clear();
  y_ = page_.pgMargins.Top;
  // The footer's design height is kept free: a page 1069 high with a bottom margin of 36 and a
  // footer of 20 can be filled down to 1013.
  y_limit_ = page_.PageHeight() - page_.pgMargins.Bottom - (footer_ ? footer_->dy : 0);
  if (first_page_ && title_) y_ += simple_band(title_, y_, true);
  first_page_ = false;
  return true;
}

void TfrReport::TPreparer::end_page() {
  // The footer's callbacks run once, before the split into horizontal pages; the page number is
  // filled in later for each of them.
  if (footer_)
    simple_band(footer_, page_.PageHeight() - page_.pgMargins.Bottom - footer_->dy, true);
  for (int h = 0; h < hpages_; ++h) {
    TfrPreparedPage p;
    p.Width = page_.PageWidth();
    p.Height = page_.PageHeight();
    p.Margins = page_.pgMargins;
    p.PaperSize = page_.PaperSize();
    p.PaperWidth = page_.PaperWidth();
    p.PaperHeight = page_.PaperHeight();
    p.Orientation = page_.Orientation();
    p.Bin = page_.Bin();
    const int number = r_.prepared_.Count() + 1;
    for (const TPlaced& placed : placed_) {
      if (placed.hpage != -1 && placed.hpage != h) continue;
      // Works on a copy, because a box tagged -1 is needed again, with its placeholders intact,
      // for the next horizontal page.
      TfrPreparedBox b = placed.box;
      for (AnsiString& line : b.Lines) line = substitute(line, date_, number);
      p.Boxes.push_back(std::move(b));
    }
    r_.prepared_.Add(std::move(p));
  }
  placed_.clear();
}

int TfrReport::TPreparer::place_columns() {
  col_x_.clear();
  col_page_.clear();
  const int columns = cross_set_ && cross_ ? cross_set_->RangeEndCount() : 0;
  const int L = page_.LeftMargin(), R = page_.RightMargin();
  int x = L, hpage = 0;
  for (int c = 0; c < columns; ++c) {
    int width = cross_->dx;
    if (r_.OnPrintColumn) r_.OnPrintColumn(c + 1, width);
    width = std::max(0, width);
    // With L at 36, R at 720 and widths of 300, the columns start at 36 and 336; the third would
    // end at 936, so it goes to 36 on the next page.
    if (x + width > R) {
      ++hpage;
      x = L;
    }
    col_x_.push_back(x);
    col_page_.push_back(hpage);
    x += width;
  }
  return hpage + 1;
}

bool TfrReport::TPreparer::Run() {
  if (!frGlobals) throw EReportError("The report engine's global state does not exist");
  date_ = DateToStr(Date());
  collect();
  const TPreparing preparing(r_, this);
  // Comes after the data sets are looked up but before their counts are read, so a handler can
  // still set RangeEndCount here.
  if (r_.OnBeginDoc) r_.OnBeginDoc();

  // Columns and horizontal pages.
  hpages_ = place_columns();

  bool stopped = !start_page();
  const int records = master_ && master_set_ ? master_set_->RangeEndCount() : 0;
  for (int rec = 0; rec < records && !stopped; ++rec) {
    master_set_->SetRecNo(rec);
    // A row may divide its width differently; its columns beyond the
    // report's pages are not printed.
    if (r_.ColumnsPerRecord) place_columns();
    int height = master_sweep(y_, 0, false);
    // The second condition prevents a break on a page that holds nothing yet; without it, a record
    // taller than the page would leave an empty page in front of it.
    if (y_ + height > y_limit_ && y_ > page_.pgMargins.Top) {
      end_page();
      if (!start_page()) {
        stopped = true;
        break;
      }
      // The position has changed and the callbacks may answer differently, so the old height
      // cannot be reused.
      height = master_sweep(y_, 0, false);
    }
    master_sweep(y_, height, true);
    y_ += height;
  }
  if (!stopped && summary_) {
    const int height = simple_band(summary_, y_, false);
    if (y_ + height > y_limit_ && y_ > page_.pgMargins.Top) {
      end_page();
      stopped = !start_page();
    }
    if (!stopped) simple_band(summary_, y_, true);
  }
  // After a stop there is nothing left to write: start_page refuses a new page only once the
  // previous one has been finished.
  if (!stopped) end_page();
  // Back to the value that means outside a run, after a stop as well.
  if (master_set_) master_set_->SetRecNo(-1);
  if (cross_set_) cross_set_->SetRecNo(-1);
  return !stopped;
}
