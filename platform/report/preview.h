// TfrPreview: the control that shows a report's prepared pages. It fills
// its parent's client area, scrolls with its two edge scroll bars, zooms
// freely (percent), to the whole page or to the page width (both
// recomputed when it is resized), steps through the pages and finds text in
// them through its inner preview form (TfrPreviewForm), which keeps the
// search state. A right click opens its PopupMenu.
//
// The preview borrows the report it shows (Connect); the report tells it
// when the report goes away. Pages count from 1 here.
#pragma once

#include <memory>

#include "platform/controls/custom_control.h"
#include "platform/controls/menus.h"
#include "platform/controls/scroll_info.h"

class TfrReport;
class TfrPreview;

ZERVA_ENUM(TfrPreviewZoom, uint8_t, pzDefault, pzPageWidth, pzOnePage);

using TfrPageChangedEvent = TClosure<void(TObject* Sender, int PageNo)>;

// The preview's inner form: the search text, the case flag and the last
// hit (page counted from 0, and the box index on that page as the line).
class TfrPreviewForm {
 public:
  explicit TfrPreviewForm(TfrPreview* preview) : preview_(preview) {}

  AnsiString FindStr;  // as typed; without CaseSensitive its case is ignored
  bool CaseSensitive = false;
  int LastFoundPage() const { return last_page_; }
  int LastFoundObject() const { return last_object_; }
  // Sets where the next find step starts (that box included).
  void SetLastFound(int page, int object);
  // One find step: the next box at or after the start (just after the last
  // hit when the previous step found one) whose text holds FindStr as whole
  // characters; shows its page and answers true, or answers false and
  // starts over next time.
  bool FindText();

 private:
  TfrPreview* preview_;
  int last_page_ = 0;
  int last_object_ = 0;
  bool found_ = false;
};

class TfrPreview : public TCustomControl {
  ZERVA_CLASS(TfrPreview, TCustomControl)
  explicit TfrPreview(TComponent* owner);
  ~TfrPreview() override;

  // Shows report's prepared pages (null: nothing); starts at page 1.
  void Connect(TfrReport* report);
  void Disconnect() { Connect(nullptr); }
  TfrReport* Report() const { return report_; }

  // Zoom in percent (1..1000); setting it leaves the fit modes.
  double Zoom() const { return zoom_; }
  void SetZoom(double percent);
  TfrPreviewZoom ZoomMode() const { return mode_; }
  // The zoom that shows a whole page, and the one that fills the width.
  void OnePage();
  void PageWidth();

  int AllPages() const;
  int Page() const { return page_; }
  // Moves to page (clamped to 1 .. AllPages); OnPageChanged when it changed.
  void SetPage(int page);
  void First() { SetPage(1); }
  void Prev() { SetPage(page_ - 1); }
  void Next() { SetPage(page_ + 1); }
  void Last() { SetPage(AllPages()); }

  // Prints every prepared page with the report's default copies and collation.
  void Print();
  // The preview's own page setup: the page-setup dialog over the report's
  // first page; confirmed, the chosen device becomes the printer, the page
  // takes its paper and the margins (rounded to the nearest unit), and the
  // report is prepared again. False when cancelled or nothing is bound.
  bool PageSetupDlg();
  TfrPreviewForm* Window() { return window_.get(); }
  // The inner find button: OnFindClick when set, else the find step.
  void FindButtonClick();

  int ScrollPos(int bar) { return bars_.Bar(bar).nPos; }

  TfrPageChangedEvent OnPageChanged;
  TNotifyEvent OnFindClick;

  void Dispatch(TMessage& Message) override;

 protected:
  void Paint() override;
  void Resize() override;
  void Notification(TComponent* component, TOperation operation) override;

 private:
  void fit();
  void update_scroll();
  TSize page_size() const;  // the first page, engine units

  TfrReport* report_ = nullptr;
  std::unique_ptr<TfrPreviewForm> window_;
  TWindowScrollBars bars_;
  double zoom_ = 100;
  TfrPreviewZoom mode_ = pzDefault;
  int page_ = 0;
};
