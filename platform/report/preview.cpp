/*
 * Lays the prepared pages out as one vertical strip and keeps zoom, scroll bars and current page
 * in step. A change of zoom or report runs update_scroll for the bar ranges and then SetPage for
 * the position; scrolling goes the other way, with Dispatch deriving the page from the position.
 * The strip is measured in update_scroll, SetPage, Dispatch and Paint, which must round each page
 * height and add kGap alike, or the page number and the picture drift apart. The search form keeps
 * its own place and moves the preview through SetPage.
 */
#include "platform/report/preview.h"

#include <algorithm>
#include <cmath>

#include "platform/controls/messages.h"
#include "platform/report/page_renderer.h"
#include "platform/report/page_setup.h"
#include "platform/report/printer.h"
#include "platform/report/report.h"
#include "platform/rtl/ansi_string.h"
#include "support/pvarn/caseless_search.h"
#include "support/pvarn/utf8.h"

ZERVA_PUBLISHED(TfrPreview)

namespace {

constexpr int kGap = 10;  // pixels around and between pages

}  // namespace

// ---- find

void TfrPreviewForm::SetLastFound(int page, int object) {
  last_page_ = std::max(0, page);
  last_object_ = std::max(0, object);
  // With no hit recorded, the next step examines the start box itself instead of the one after it.
  found_ = false;
}

bool TfrPreviewForm::FindText() {
  TfrReport* report = preview_->Report();
  if (!report || FindStr.empty()) return false;
  const TfrPreparedPages& pages = report->PreparedPages();
  // After a hit on box 3 the search goes on at box 4. If the page has no box 4, the inner loop
  // does not run and the next page starts at box 0.
  const int start_object = found_ ? last_object_ + 1 : last_object_;
  const pvarn::caseless_search_t caseless(FindStr);
  for (int p = last_page_; p < pages.Count(); ++p) {
    const auto& boxes = pages[p].Boxes;
    for (int o = p == last_page_ ? start_object : 0; o < static_cast<int>(boxes.size()); ++o) {
      const AnsiString text = boxes[static_cast<size_t>(o)].Text();
      // Both searches answer npos for no match, so one test serves either case.
      const size_t at = CaseSensitive ? utf8::find(text, FindStr) : caseless.find(text, 0).begin;
      if (at == std::string::npos) continue;
      last_page_ = p;
      last_object_ = o;
      found_ = true;
      // The search counts pages from 0, the preview from 1.
      preview_->SetPage(p + 1);
      return true;
    }
  }
  // The search does not wrap round within a call: the caller sees one false at the end, and the
  // next call begins at the first box.
  SetLastFound(0, 0);
  return false;
}

// ---- the control

TfrPreview::TfrPreview(TComponent* owner)
    : TCustomControl(owner), window_(std::make_unique<TfrPreviewForm>(this)) {
  SetAlign(alClient);
  SetColor(clAppWorkSpace);
}

TfrPreview::~TfrPreview() = default;

void TfrPreview::Connect(TfrReport* report) {
  // The notification is moved only when the report changes. The steps below run for the same
  // report too, which PageSetupDlg relies on after preparing it again.
  if (report_ != report) {
    if (report_) report_->RemoveFreeNotification(this);
    report_ = report;
    if (report_) report_->FreeNotification(this);
  }
  // Starting from 0 makes SetPage(1) count as a change, so OnPageChanged fires for any report with
  // pages, even if page 1 was already shown.
  page_ = 0;
  window_->SetLastFound(0, 0);
  // The fit depends on the new report's page size and must precede update_scroll, which uses the
  // zoom.
  if (mode_ != pzDefault) fit();
  update_scroll();
  SetPage(1);
  Invalidate();
}

void TfrPreview::Notification(TComponent* component, TOperation operation) {
  TCustomControl::Notification(component, operation);
  if (operation != opRemove) return;
  // The report is going away, so the borrowed pointer is dropped before Paint or a scroll message
  // can use it.
  if (component == report_) {
    report_ = nullptr;
    page_ = 0;
  }
}

int TfrPreview::AllPages() const {
  return report_ ? report_->PreparedPages().Count() : 0;
}

TSize TfrPreview::page_size() const {
  if (AllPages() == 0) return {0, 0};
  // The first page stands for all: pages of other sizes are shown at the zoom that fits this one.
  const TfrPreparedPage& p = report_->PreparedPages()[0];
  return {p.Width, p.Height};
}

void TfrPreview::SetZoom(double percent) {
  zoom_ = std::clamp(percent, 1.0, 1000.0);
  mode_ = pzDefault;
  update_scroll();
  // Page offsets in pixels change with the zoom, so the view is put back at the top of the current
  // page.
  SetPage(page_);
  Invalidate();
}

void TfrPreview::fit() {
  const TSize size = page_size();
  // Without a page to measure, the zoom stays as it was.
  if (size.cx <= 0 || size.cy <= 0) return;
  // A client width of 820 and a page 756 units wide give 800 * 100 / 756, about 105.8 percent. A
  // client area narrower than the two gaps gives a negative value, which the clamp lifts to 1.
  const double by_width = (ClientWidth() - 2.0 * kGap) * 100.0 / size.cx;
  const double by_height = (ClientHeight() - 2.0 * kGap) * 100.0 / size.cy;
  const double z = mode_ == pzPageWidth ? by_width : std::min(by_width, by_height);
  zoom_ = std::clamp(z, 1.0, 1000.0);
}

void TfrPreview::OnePage() {
  mode_ = pzOnePage;
  fit();
  update_scroll();
  SetPage(page_);
  Invalidate();
}

void TfrPreview::PageWidth() {
  mode_ = pzPageWidth;
  fit();
  update_scroll();
  SetPage(page_);
  Invalidate();
}

void TfrPreview::Resize() {
  TCustomControl::Resize();
  if (mode_ != pzDefault) fit();
  // Unlike a zoom command, a resize does not call SetPage, so the view is not moved to the top of
  // a page.
  update_scroll();
  Invalidate();
}

// Pages stand one below the other; the vertical bar scrolls through them.
void TfrPreview::update_scroll() {
  const double z = zoom_ / 100.0;
  // One gap above the first page and one below each: two pages 1069 high at 100 percent need 10 +
  // 2 * 1079 = 2168 pixels.
  int height = kGap, width = 0;
  if (report_)
    for (const TfrPreparedPage& p : report_->PreparedPages()) {
      height += static_cast<int>(std::lround(p.Height * z)) + kGap;
      width = std::max(width, static_cast<int>(std::lround(p.Width * z)) + 2 * kGap);
    }
  SCROLLINFO v;
  // The mask leaves the position out, as only the range and the view size are being set.
  v.fMask = SIF_RANGE | SIF_PAGE;
  v.nMax = height;
  v.nPage = static_cast<UINT>(std::max(0, ClientHeight()));
  MergeScrollInfo(bars_.Bar(SB_VERT), v);
  SCROLLINFO h;
  h.fMask = SIF_RANGE | SIF_PAGE;
  h.nMax = width;
  h.nPage = static_cast<UINT>(std::max(0, ClientWidth()));
  MergeScrollInfo(bars_.Bar(SB_HORZ), h);
}

void TfrPreview::SetPage(int page) {
  const int count = AllPages();
  const int old = page_;
  // No pages is a case of its own, since clamp needs its lower bound not to exceed the upper one.
  page_ = count == 0 ? 0 : std::clamp(page, 1, count);
  if (page_ > 0) {
    const double z = zoom_ / 100.0;
    // The gap above the first page is not counted, so the chosen page appears kGap below the top
    // edge: with pages 1069 high, page 2 is at position 1079.
    int top = 0;
    for (int i = 0; i < page_ - 1; ++i)
      top += static_cast<int>(std::lround(report_->PreparedPages()[i].Height * z)) + kGap;
    SCROLLINFO info;
    info.fMask = SIF_POS;
    info.nPos = top;
    MergeScrollInfo(bars_.Bar(SB_VERT), info);
  }
  Invalidate();
  // The handler is called last, when page and scroll position already agree.
  if (page_ != old && OnPageChanged) OnPageChanged(this, page_);
}

void TfrPreview::Print() {
  if (report_ && AllPages() > 0)
    report_->PrintPreparedReport("", report_->DefaultCopies, report_->DefaultCollate, frAll);
}

bool TfrPreview::PageSetupDlg() {
  if (!report_ || report_->PageCount() == 0) return false;
  TfrPage* page = report_->Page(0);
  // Engine units (3.6 per millimetre) to hundredths of a millimetre and back.
  auto to_mm100 = [](int units) { return static_cast<int>(std::lround(units * 1000.0 / 36.0)); };
  // Margins the user leaves alone survive the trip: 1 unit becomes 28 hundredths, and 28 * 0.036
  // rounds back to 1.
  auto to_units = [](int mm100) { return static_cast<int>(std::lround(mm100 * 36.0 / 1000.0)); };
  PAGESETUPDLGA record;
  record.hwndOwner = HandleAllocated() ? Handle() : nullptr;
  record.Flags = PSD_MARGINS | PSD_INHUNDREDTHSOFMILLIMETERS;
  const TRect m = page->pgMargins;
  record.rtMargin = Rect(to_mm100(m.Left), to_mm100(m.Top), to_mm100(m.Right), to_mm100(m.Bottom));
  if (!PageSetupDlgA(&record)) return false;
  AnsiString driver, device, port;
  // The names are copied into strings here, before their block is freed.
  ReadDevNames(record.hDevNames, driver, device, port);
  try {
    // Both handles belong to this method once the dialog is confirmed, so they are freed whether
    // SetPrinter returns or throws, but not before it has used the device mode.
    Printer()->SetPrinter(device, driver, port, record.hDevMode);
  } catch (...) {
    GlobalFree(record.hDevMode);
    GlobalFree(record.hDevNames);
    throw;
  }
  GlobalFree(record.hDevMode);
  GlobalFree(record.hDevNames);
  // The paper fields read below come from Prn(), so it is updated only after the new device is
  // set.
  Prn()->Update();
  TfrPrinter* prn = Prn();
  page->ChangePaper(prn->PaperSize, prn->PaperWidth, prn->PaperHeight, prn->Bin, prn->Orientation);
  const TRect r = record.rtMargin;
  page->pgMargins = Rect(to_units(r.Left), to_units(r.Top), to_units(r.Right), to_units(r.Bottom));
  {
    // Code the preparation calls may free this preview.
    const TGoingFlag self(this);
    report_->PrepareReport();
    // Must be tested before Connect, which works on this object's members.
    if (self.going()) EndOperation(self);
  }
  // Connecting the same report again refits the zoom, recomputes the scroll ranges and returns to
  // page 1, as the page size and count may have changed.
  Connect(report_);
  return true;
}

void TfrPreview::FindButtonClick() {
  if (OnFindClick)
    OnFindClick(this);
  else
    window_->FindText();
}

void TfrPreview::Dispatch(TMessage& m) {
  // The scroll bars see each message first; what they handle goes no further.
  if (bars_.Handle(m)) return;
  if (m.Msg == WM_VSCROLL && report_) {
    SCROLLINFO& info = bars_.Bar(SB_VERT);
    // A reference to the bar's own record, so info.nPos below is the position after the merge,
    // which the page is then worked out from, not the requested pos.
    TWMScroll s{m};
    int pos = info.nPos;
    switch (s.ScrollCode()) {
      case SB_LINEUP:
        pos -= 16;
        break;
      case SB_LINEDOWN:
        pos += 16;
        break;
      case SB_PAGEUP:
        pos -= static_cast<int>(info.nPage);
        break;
      case SB_PAGEDOWN:
        pos += static_cast<int>(info.nPage);
        break;
      case SB_THUMBPOSITION:
      case SB_THUMBTRACK:
        pos = s.Pos();
        break;
      case SB_TOP:
        pos = info.nMin;
        break;
      case SB_BOTTOM:
        pos = info.nMax;
        break;
      default:
        break;
    }
    SCROLLINFO set;
    set.fMask = SIF_POS;
    set.nPos = pos;
    MergeScrollInfo(info, set);
    // The current page is the one at the top of the view.
    const double z = zoom_ / 100.0;
    int top = 0, page = 1;
    for (int i = 0; i < AllPages(); ++i) {
      const int h = static_cast<int>(std::lround(report_->PreparedPages()[i].Height * z)) + kGap;
      // A page owns the strip from its offset up to the next one. With pages 1069 high at 100
      // percent, position 1078 is still page 1 and 1079 is page 2, the same offset SetPage uses.
      if (info.nPos < top + h) break;
      top += h;
      page = std::min(AllPages(), i + 2);
    }
    const int old = page_;
    // Set directly, because SetPage would snap the view to the top of the page while the user
    // scrolls.
    page_ = page;
    Invalidate();
    if (page_ != old && OnPageChanged) OnPageChanged(this, page_);
    return;
  }
  TCustomControl::Dispatch(m);
}

void TfrPreview::Paint() {
  TCanvas* c = Canvas();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(Color());
  // The background is painted even with no report, so a disconnected preview shows an empty area.
  c->FillRect(ClientRect());
  if (!report_) return;
  const double z = zoom_ / 100.0;
  int y = kGap - bars_.Bar(SB_VERT).nPos;
  const int x = kGap - bars_.Bar(SB_HORZ).nPos;
  for (const TfrPreparedPage& p : report_->PreparedPages()) {
    const int h = static_cast<int>(std::lround(p.Height * z));
    // Only pages that overlap the view are drawn; those above it still add their height to y.
    if (y + h > 0 && y < ClientHeight()) DrawPreparedPage(c, p, x, y, z);
    y += h + kGap;
    if (y >= ClientHeight()) break;
  }
}
