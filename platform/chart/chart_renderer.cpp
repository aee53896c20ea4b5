/*
 * Paints a whole chart onto a canvas, or into a PNG file through a bitmap. Draw works inwards from
 * the outer bounds: margins, titles and legend each take their share of a shrinking area, and the
 * rest becomes the plot. layout_axes then turns the data's extent into scales, ticks and pixel
 * ranges, which draw_axes and the series read through the shared context, so it must run before
 * either. Series without axes come last, each with a context of its own. Text is measured with the
 * canvas's current font, so set_font has to precede both measuring and drawing.
 */
#include "platform/chart/chart_renderer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/chart/bar_series.h"
#include "platform/chart/chart_draw_context.h"
#include "platform/chart/chart_error.h"
#include "platform/chart/custom_chart.h"
#include "platform/graphics/bitmap.h"
#include "platform/rtl/float_conversion.h"

namespace {

constexpr int32_t kDefaultBack = 0xFFFFFF;

struct Tick {
  double value;
  AnsiString text;
};

// A step of 1, 2 or 5 times a power of ten that cuts range into about six.
double nice_step(double range) {
  // Zero, negative, NaN and infinite ranges get 1, since the logarithm below needs a positive
  // finite number.
  if (!(range > 0) || !std::isfinite(range)) return 1;
  const double raw = range / 6;
  // For a range of 100, raw is about 16.7, magnitude 10 and norm 1.67, which rounds up to 2 and
  // gives a step of 20; a range of 45 has norm 7.5 and gives 10.
  const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
  const double norm = raw / magnitude;
  return (norm <= 1 ? 1 : norm <= 2 ? 2 : norm <= 5 ? 5 : 10) * magnitude;
}

// Holds the state of one drawing. active_ and pies_ are only appended to, so Draw must run once
// per object; DrawChart makes a fresh one for each call.
class Renderer {
 public:
  Renderer(TCustomChart* chart, TCanvas* canvas, const TRect& bounds)
      : chart_(chart), canvas_(canvas), bounds_(bounds), context_(canvas, bounds) {}

  void Draw();

 private:
  struct LegendEntry {
    AnsiString text;
    int32_t color;
  };

  int32_t back_color() const {
    return chart_->BackColor() == clTeeColor || chart_->BackColor() == clChartNone ? kDefaultBack : chart_->BackColor();
  }
  void set_font(int size, bool bold, int32_t color);
  void draw_titles(TRect& area);
  void draw_title(const TChartTitle* title, TRect& area, bool top);
  std::vector<LegendEntry> legend_entries() const;
  void draw_legend(TRect& area);
  void layout_axes(TRect& area);
  void scale_axis(const TChartAxis* axis, double lo, double hi, bool categories, TChartAxisScale& scale,
                  std::vector<Tick>& ticks) const;
  std::vector<Tick> category_ticks(bool along_x) const;
  void draw_axes();
  void draw_vertical_text(int x, int y, const AnsiString& text, int32_t color);
  void draw_series(TChartSeries* series);

  TCustomChart* chart_;
  TCanvas* canvas_;
  TRect bounds_;
  TChartDrawContext context_;
  std::vector<TChartSeries*> active_;
  std::vector<TChartSeries*> pies_;
  bool axes_ = false;
  TRect plot_;
  std::vector<Tick> x_ticks_;
  bool x_categories_ = false;
  std::vector<Tick> y_ticks_;
};

void Renderer::set_font(int size, bool bold, int32_t color) {
  canvas_->Font()->SetName("Arial");
  canvas_->Font()->SetSize(size);
  canvas_->Font()->SetStyle(bold ? TFontStyles{fsBold} : TFontStyles{});
  canvas_->Font()->SetColor(context_.Shade(color));
}

void Renderer::Draw() {
  // Comes before the first colour is set, because the context applies the mode when a colour is
  // used.
  context_.SetMonochrome(chart_->Monochrome());
  for (int i = 0; i < chart_->SeriesCount(); ++i) {
    TChartSeries* series = chart_->GetSeries(i);
    if (!series->Active()) continue;
    active_.push_back(series);
    if (series->UsesAxes())
      axes_ = true;
    else
      pies_.push_back(series);
  }
  context_.SetFill(back_color());
  canvas_->FillRect(bounds_);

  const int w = bounds_.Width();
  const int h = bounds_.Height();
  // Margins are percentages of the full bounds: a 400 pixel width with a left margin of 3 moves
  // the edge in by 12 pixels.
  TRect area{bounds_.Left + w * chart_->MarginLeft() / 100, bounds_.Top + h * chart_->MarginTop() / 100,
             bounds_.Right - w * chart_->MarginRight() / 100, bounds_.Bottom - h * chart_->MarginBottom() / 100};
  draw_titles(area);
  draw_legend(area);
  if (axes_) {
    layout_axes(area);
    draw_axes();
  } else {
    plot_ = area;
  }
  for (TChartSeries* series : active_)
    if (series->UsesAxes()) draw_series(series);
  // Pies share the plot area side by side.
  const int n = static_cast<int>(pies_.size());
  for (int i = 0; i < n; ++i) {
    TRect cell = plot_;
    // Multiplying before dividing makes each cell end where the next begins and spreads the
    // rounding: 100 pixels for three pies give 0 to 33, 33 to 66 and 66 to 100.
    cell.Left = plot_.Left + plot_.Width() * i / n;
    cell.Right = plot_.Left + plot_.Width() * (i + 1) / n;
    TChartDrawContext pie_context(canvas_, cell);
    pie_context.SetMonochrome(chart_->Monochrome());
    set_font(8, false, 0);
    if (pies_[i]->OnBeforeDrawValues) pies_[i]->OnBeforeDrawValues(pies_[i]);
    pies_[i]->DrawValues(pie_context);
    if (pies_[i]->OnAfterDrawValues) pies_[i]->OnAfterDrawValues(pies_[i]);
  }
  if (chart_->OnAfterDraw) {
    // The picture is whole: nothing of the chart is read after the call.
    const TFinalCalls last;
    chart_->OnAfterDraw(chart_);
  }
}

void Renderer::draw_titles(TRect& area) {
  draw_title(chart_->Title(), area, true);
  draw_title(chart_->Foot(), area, false);
}

void Renderer::draw_title(const TChartTitle* title, TRect& area, bool top) {
  if (!title->Visible() || title->Text()->Count() == 0) return;
  set_font(top ? 12 : 9, top, title->FontColor());
  const int line = canvas_->TextHeight("Ag");
  const int count = title->Text()->Count();
  int y = top ? area.Top : area.Bottom - count * line;
  int widest = 0;
  for (int i = 0; i < count; ++i) widest = std::max(widest, canvas_->TextWidth(title->Text()->Strings(i)));
  if (title->Color() != clChartNone || title->Frame()->Visible()) {
    const int cx = (area.Left + area.Right) / 2;
    context_.SetFill(title->Color());
    if (title->Frame()->Visible())
      context_.SetLine(title->Frame()->Color(), title->Frame()->Width());
    else
      context_.SetLine(clChartNone, 1);
    canvas_->Rectangle(cx - widest / 2 - 4, y - 1, cx + widest / 2 + 4, y + count * line + 1);
  }
  for (int i = 0; i < count; ++i) {
    const AnsiString& text = title->Text()->Strings(i);
    const int tw = canvas_->TextWidth(text);
    int x = (area.Left + area.Right - tw) / 2;
    if (title->Alignment() == ctaLeft) x = area.Left;
    if (title->Alignment() == ctaRight) x = area.Right - tw;
    context_.DrawText(x, y + i * line, text, title->FontColor());
  }
  if (top)
    area.Top += count * line + 6;
  else
    area.Bottom -= count * line + 6;
}

std::vector<Renderer::LegendEntry> Renderer::legend_entries() const {
  std::vector<LegendEntry> entries;
  const TChartLegend* legend = chart_->Legend();
  std::vector<TChartSeries*> shown;
  for (TChartSeries* s : active_)
    if (s->ShowInLegend()) shown.push_back(s);
  if (shown.empty()) return entries;
  const TLegendStyle style = legend->LegendStyle();
  // lsAuto lists points when a single series is shown, or when the first shown series is one
  // without axes, such as a pie.
  const bool values = style == lsValues || style == lsLastValues ||
                      (style == lsAuto && (shown.size() == 1 || !shown.front()->UsesAxes()));
  if (values) {
    TChartSeries* s = shown.front();
    if (style == lsLastValues) {
      for (TChartSeries* each : shown) {
        if (each->Count() == 0) continue;
        const double last = each->MandatoryValue(each->Count() - 1);
        entries.push_back({each->LegendTitle() + " " + FormatFloat(each->ValueFormat(), last), each->Color()});
      }
    } else {
      for (int i = 0; i < s->Count(); ++i) {
        if (s->IsNull(i)) continue;
        const AnsiString label =
            s->Label(i).empty() ? FormatFloat(s->ValueFormat(), s->MandatoryValue(i)) : s->Label(i);
        entries.push_back({label, s->ValueColor(i)});
      }
    }
  }
  // The normal path for series names, and also the fallback when no values were found, as for a
  // single series without points. lsValues is taken literally and then leaves the legend out.
  if (entries.empty() && style != lsValues)
    for (TChartSeries* s : shown) entries.push_back({s->LegendTitle(), s->Color()});
  if (static_cast<int>(entries.size()) > legend->MaxEntries())
    entries.resize(static_cast<size_t>(legend->MaxEntries()));
  // Reversed after the cut, so the first entries survive: with five entries and a limit of three,
  // 3, 2, 1 are shown.
  if (legend->Inverted()) std::reverse(entries.begin(), entries.end());
  return entries;
}

void Renderer::draw_legend(TRect& area) {
  const TChartLegend* legend = chart_->Legend();
  if (!legend->Visible()) return;
  const std::vector<LegendEntry> entries = legend_entries();
  if (entries.empty()) return;
  set_font(9, false, legend->FontColor());
  const int line = canvas_->TextHeight("Ag") + 3;
  const int symbol = 12;
  const bool row = legend->Alignment() == laTop || legend->Alignment() == laBottom;
  std::vector<int> widths;
  int widest = 0;
  int total = 0;
  for (const LegendEntry& e : entries) {
    widths.push_back(canvas_->TextWidth(e.text));
    widest = std::max(widest, widths.back());
    // In a row each entry takes its symbol, 6 pixels to the text and 10 to the next entry; the
    // drawing loop below advances x by the same sum.
    total += widths.back() + symbol + 16;
  }
  // In a column the box holds 6 pixels, the symbol, 6 pixels, the text and 8 pixels: a widest text
  // of 50 gives 82.
  const int box_w = row ? total + 8 : widest + symbol + 20;
  const int box_h = row ? line + 8 : static_cast<int>(entries.size()) * line + 8;
  TRect box;
  switch (legend->Alignment()) {
    case laRight: box = Bounds(area.Right - box_w, area.Top, box_w, box_h); area.Right -= box_w + 10; break;
    case laLeft: box = Bounds(area.Left, area.Top, box_w, box_h); area.Left += box_w + 10; break;
    case laTop:
      box = Bounds((area.Left + area.Right - box_w) / 2, area.Top, box_w, box_h);
      area.Top += box_h + 8;
      break;
    case laBottom:
      box = Bounds((area.Left + area.Right - box_w) / 2, area.Bottom - box_h, box_w, box_h);
      area.Bottom -= box_h + 8;
      break;
  }
  context_.SetFill(legend->Color());
  if (legend->Frame()->Visible())
    context_.SetLine(legend->Frame()->Color(), legend->Frame()->Width());
  else
    context_.SetLine(clChartNone, 1);
  canvas_->Rectangle(box);
  int x = box.Left + 6;
  int y = box.Top + 4;
  for (size_t i = 0; i < entries.size(); ++i) {
    context_.SetFill(entries[i].color);
    context_.SetLine(0, 1);
    canvas_->Rectangle(x, y + (line - symbol) / 2, x + symbol, y + (line - symbol) / 2 + symbol);
    context_.DrawText(x + symbol + 6, y + 1, entries[i].text, legend->FontColor());
    if (row)
      x += widths[i] + symbol + 16;
    else
      y += line;
  }
}

std::vector<Tick> Renderer::category_ticks(bool along_x) const {
  std::vector<Tick> ticks;
  for (TChartSeries* s : active_) {
    // Labels belong to the category axis: a series whose values run along Y names positions on X,
    // and the others name positions on Y.
    if (!s->UsesAxes() || s->YMandatory() != along_x) continue;
    for (int i = 0; i < s->Count(); ++i) {
      const TChartValuePoint& p = s->Point(i);
      if (p.Label.empty()) continue;
      const double at = along_x ? p.X : p.Y;
      // The first label at a position wins; positions are compared exactly, so 1 and 1.0001 both
      // get a tick.
      if (std::none_of(ticks.begin(), ticks.end(), [at](const Tick& t) { return t.value == at; }))
        ticks.push_back({at, p.Label});
    }
    // The first series that has labels supplies them all; later series are not merged in.
    if (!ticks.empty()) break;
  }
  return ticks;
}

void Renderer::scale_axis(const TChartAxis* axis, double lo, double hi, bool categories, TChartAxisScale& scale,
                          std::vector<Tick>& ticks) const {
  // Fixed limits are used only when the maximum exceeds the minimum, and then exactly as set,
  // without padding or rounding. A category axis otherwise keeps the data's own extent.
  if (!axis->Automatic() && axis->Maximum() > axis->Minimum()) {
    lo = axis->Minimum();
    hi = axis->Maximum();
  } else if (!categories) {
    if (hi <= lo) {
      lo -= 1;
      hi += 1;
    }
    // A little room around the points, but a zero base stays where it is.
    const double pad = (hi - lo) * 0.05;
    // For data from 0 to 100 the padding is 5: lo stays 0, hi becomes 105, the step for that range
    // is 20, and rounding outwards gives 0 to 120.
    if (lo != 0) lo -= pad;
    if (hi != 0) hi += pad;
    const double step = nice_step(hi - lo);
    lo = std::floor(lo / step) * step;
    hi = std::ceil(hi / step) * step;
  }
  scale.Min = lo;
  scale.Max = hi;
  // A logarithm needs positive limits, so with lo at or below zero the scale stays linear.
  scale.Logarithmic = axis->Logarithmic() && lo > 0;
  // The ticks passed in are already the labels from category_ticks and must survive.
  if (categories) return;
  double step = axis->Increment() > 0 ? axis->Increment() : nice_step(hi - lo);
  // Limits the ticks a small increment can ask for: 0.1 over a range of 100 would mean 1000, so
  // the automatic step replaces it.
  if ((hi - lo) / step > 200) step = nice_step(hi - lo);
  ticks.clear();
  // Starts at the first multiple of step inside the limits, so 3 to 27 in tens shows 10 and 20.
  // The small tolerance keeps the last tick when repeated adding overshoots hi by a rounding
  // error.
  for (double v = std::ceil(lo / step) * step; v <= hi + step * 1e-9; v += step) {
    const double shown = std::abs(v) < step * 1e-9 ? 0 : v;
    ticks.push_back({shown, FormatFloat(axis->AxisValuesFormat(), shown)});
  }
}

void Renderer::layout_axes(TRect& area) {
  std::vector<TCustomBarSeries*> vertical;
  std::vector<TCustomBarSeries*> horizontal;
  TSeriesExtent extent;
  for (TChartSeries* s : active_) {
    // Bar series are kept out of CalcExtent because their reach depends on stacking; the context
    // works it out for the whole group, so SetBarSeries has to come before IncludeBarExtent.
    if (auto* bar = dynamic_cast<TCustomBarSeries*>(s))
      (bar->YMandatory() ? vertical : horizontal).push_back(bar);
    else if (s->UsesAxes())
      s->CalcExtent(extent);
  }
  context_.SetBarSeries(vertical, horizontal);
  context_.IncludeBarExtent(extent);
  // With nothing to measure, both axes start from a range of 0 to 1.
  if (extent.Empty) {
    extent.Include(0, 0);
    extent.Include(1, 1);
  }

  x_ticks_ = category_ticks(true);
  y_ticks_ = category_ticks(false);
  x_categories_ = !x_ticks_.empty();
  const bool y_categories = !y_ticks_.empty();
  // Sets the value side of the scales only; Low and High wait until the tick texts have been
  // measured, because their width moves the plot's left edge.
  scale_axis(chart_->BottomAxis(), extent.MinX, extent.MaxX, x_categories_, context_.Horizontal, x_ticks_);
  scale_axis(chart_->LeftAxis(), extent.MinY, extent.MaxY, y_categories, context_.Vertical, y_ticks_);

  set_font(8, false, 0);
  const bool show = chart_->AxisVisible();
  const TChartAxis* left = chart_->LeftAxis();
  const TChartAxis* bottom = chart_->BottomAxis();
  const int text_h = canvas_->TextHeight("Ag");
  int label_w = 0;
  if (show && left->Visible() && left->Labels())
    for (const Tick& t : y_ticks_) label_w = std::max(label_w, canvas_->TextWidth(t.text));
  const bool left_title = show && left->Visible() && left->Title()->Visible() && !left->Title()->Caption().empty();
  const bool bottom_title =
      show && bottom->Visible() && bottom->Title()->Visible() && !bottom->Title()->Caption().empty();
  const bool bottom_labels = show && bottom->Visible() && bottom->Labels();
  plot_ = area;
  plot_.Left += label_w + 8 + (left_title ? text_h + 6 : 0);
  plot_.Bottom -= (bottom_labels ? text_h + 6 : 0) + (bottom_title ? text_h + 6 : 0);
  // The topmost label is centred on its tick and can reach half a line above the plot.
  plot_.Top += text_h / 2;
  plot_.Right -= 8;
  // In a picture too small for the labels the plot falls back to the whole area, at least one
  // pixel each way.
  if (plot_.IsEmpty())
    plot_ = Rect(area.Left, area.Top, std::max(area.Left + 1, area.Right), std::max(area.Top + 1, area.Bottom));
  const bool x_inv = bottom->Inverted();
  const bool y_inv = left->Inverted();
  // Right and Bottom lie one past the last pixel: a plot from 50 to 250 maps onto 50 to 249.
  // Inverting an axis only swaps the ends.
  context_.Horizontal.Low = x_inv ? plot_.Right - 1 : plot_.Left;
  context_.Horizontal.High = x_inv ? plot_.Left : plot_.Right - 1;
  context_.Vertical.Low = y_inv ? plot_.Top : plot_.Bottom - 1;
  context_.Vertical.High = y_inv ? plot_.Bottom - 1 : plot_.Top;
}

void Renderer::draw_vertical_text(int x, int y, const AnsiString& text, int32_t color) {
  // Written upright into a scratch picture over the background, then copied
  // turned a quarter to the left, so that it reads upwards.
  const TSize size = canvas_->TextExtent(text);
  if (size.cx <= 0 || size.cy <= 0) return;
  TBitmap scratch;
  scratch.SetSize(size.cx, size.cy);
  TCanvas* c = scratch.Canvas();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(back_color());
  c->FillRect(Rect(0, 0, size.cx, size.cy));
  c->Font()->Assign(canvas_->Font());
  c->Font()->SetColor(context_.Shade(color));
  c->Brush()->SetStyle(bsClear);
  c->TextOut(0, 0, text);
  // Source column sx becomes a row counted from the bottom: for text 30 wide and 10 high, column 0
  // lands on y + 29 and column 29 on y, and the result is 10 wide and 30 high.
  for (int sy = 0; sy < size.cy; ++sy)
    for (int sx = 0; sx < size.cx; ++sx) canvas_->SetPixel(x + sy, y + size.cx - 1 - sx, c->Pixel(sx, sy));
}

void Renderer::draw_axes() {
  const TChartAxis* left = chart_->LeftAxis();
  const TChartAxis* bottom = chart_->BottomAxis();
  const bool show = chart_->AxisVisible();
  set_font(8, false, 0);
  const int text_h = canvas_->TextHeight("Ag");
  // Grids first, so that series and axes lie on top.
  if (show && left->Visible() && left->Grid()->Visible()) {
    context_.SetLine(left->Grid()->Color(), left->Grid()->Width());
    for (const Tick& t : y_ticks_) {
      const int y = context_.YPos(t.value);
      canvas_->MoveTo(plot_.Left, y);
      canvas_->LineTo(plot_.Right, y);
    }
  }
  if (show && bottom->Visible() && bottom->Grid()->Visible() && !x_categories_) {
    context_.SetLine(bottom->Grid()->Color(), bottom->Grid()->Width());
    for (const Tick& t : x_ticks_) {
      const int x = context_.XPos(t.value);
      canvas_->MoveTo(x, plot_.Top);
      canvas_->LineTo(x, plot_.Bottom);
    }
  }
  if (!show) return;
  if (left->Visible()) {
    context_.SetLine(0, 1);
    canvas_->MoveTo(plot_.Left, plot_.Top);
    canvas_->LineTo(plot_.Left, plot_.Bottom);
    int widest = 0;
    if (left->Labels()) {
      for (const Tick& t : y_ticks_) {
        const int tw = canvas_->TextWidth(t.text);
        widest = std::max(widest, tw);
        const int y = context_.YPos(t.value);
        context_.SetLine(0, 1);
        canvas_->MoveTo(plot_.Left - 4, y);
        canvas_->LineTo(plot_.Left, y);
        context_.DrawText(plot_.Left - 6 - tw, y - text_h / 2, t.text, 0);
      }
    }
    const TChartAxisTitle* title = left->Title();
    if (title->Visible() && !title->Caption().empty()) {
      const int tw = canvas_->TextWidth(title->Caption());
      // Fits the room kept by layout_axes: that reserved label width plus text height plus 14
      // pixels, while the title starts label width plus text height plus 10 to the left of the
      // plot, leaving 4 spare.
      draw_vertical_text(plot_.Left - 8 - widest - text_h - 2, (plot_.Top + plot_.Bottom - tw) / 2, title->Caption(),
                         title->FontColor());
    }
  }
  if (bottom->Visible()) {
    context_.SetLine(0, 1);
    canvas_->MoveTo(plot_.Left, plot_.Bottom - 1);
    canvas_->LineTo(plot_.Right, plot_.Bottom - 1);
    if (bottom->Labels()) {
      for (const Tick& t : x_ticks_) {
        const int x = context_.XPos(t.value);
        const int tw = canvas_->TextWidth(t.text);
        context_.SetLine(0, 1);
        canvas_->MoveTo(x, plot_.Bottom - 1);
        canvas_->LineTo(x, plot_.Bottom + 3);
        context_.DrawText(x - tw / 2, plot_.Bottom + 4, t.text, 0);
      }
    }
    const TChartAxisTitle* title = bottom->Title();
    if (title->Visible() && !title->Caption().empty()) {
      const int tw = canvas_->TextWidth(title->Caption());
      context_.DrawText((plot_.Left + plot_.Right - tw) / 2, plot_.Bottom + 4 + (bottom->Labels() ? text_h + 4 : 0),
                        title->Caption(), title->FontColor());
    }
  }
  if (chart_->Frame()->Visible()) {
    // Grids and axes are already drawn, so the frame must not be filled.
    context_.SetFill(clChartNone);
    context_.SetLine(chart_->Frame()->Color(), chart_->Frame()->Width());
    canvas_->Rectangle(plot_);
  }
}

void Renderer::draw_series(TChartSeries* series) {
  set_font(8, false, 0);
  if (series->OnBeforeDrawValues) series->OnBeforeDrawValues(series);
  series->DrawValues(context_);
  if (series->OnAfterDrawValues) series->OnAfterDrawValues(series);
}

}  // namespace

void DrawChart(TCustomChart* chart, TCanvas* canvas, const TRect& bounds) {
  if (!chart || !canvas || bounds.IsEmpty()) return;
  Renderer(chart, canvas, bounds).Draw();
}

void SaveChartToPng(TCustomChart* chart, const AnsiString& path, int width, int height) {
  // Checked before the bitmap is made, which limits it to 8192 by 8192, about 67 million pixels.
  chart_detail::CheckRange("Picture width", width, 1, 8192);
  chart_detail::CheckRange("Picture height", height, 1, 8192);
  TBitmap picture;
  picture.SetSize(width, height);
  DrawChart(chart, picture.Canvas(), Rect(0, 0, width, height));
  picture.Canvas()->SaveToPng(path);
}
