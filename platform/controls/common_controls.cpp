/*
 * Self-drawn controls: each paints itself on its Canvas, and the containers among them place their
 * children by their own rules. A setter stores its value and then repaints or lays out again where
 * the value shows. Layout runs from the setters, from resizing, from children joining and, for the
 * page control and the tool bar, once more from Loaded. Moving, showing or hiding a control can
 * run handlers that free controls, so code that carries on afterwards takes a THeld first and
 * tests it, and lists are walked through Living. Membership, selection and scroll position are
 * therefore brought up to date before the calls that run handlers.
 */
#include "platform/controls/common_controls.h"

#include <algorithm>

#include "platform/classes/held.h"
#include "platform/controls/control_paint.h"
#include "platform/graphics/gdi.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/sys_const.h"

// Each Default given in these tables equals the initial value of its field in the header, for
// example 100 for max_ and -1 for image_index_. Change the two together.
ZERVA_PUBLISHED(TUpDown,
                Property("Associate", &TUpDown::Associate, &TUpDown::SetAssociate),
                Property("Increment", &TUpDown::Increment, &TUpDown::SetIncrement).Default(1),
                Property("Max", &TUpDown::Max, &TUpDown::SetMax).Default(100),
                Property("Min", &TUpDown::Min, &TUpDown::SetMin).Default(0),
                Property("Orientation", &TUpDown::Orientation, &TUpDown::SetOrientation).Default(udVertical),
                Property("Position", &TUpDown::Position, &TUpDown::SetPosition).Default(0),
                Property("Wrap", &TUpDown::Wrap, &TUpDown::SetWrap).Default(false),
                Property("OnClick", &TUpDown::OnClick),
                Property("OnChanging", &TUpDown::OnChanging))
ZERVA_PUBLISHED(TScrollBox,
                Property("AutoScroll", &TScrollBox::AutoScroll, &TScrollBox::SetAutoScroll).Default(true),
                Property("BorderStyle", &TScrollBox::BorderStyle, &TScrollBox::SetBorderStyle).Default(bsSingle))
ZERVA_PUBLISHED(TTabSheet,
                Property("Caption", &TControl::Caption, &TControl::SetCaption),
                Property("PageControl", &TTabSheet::PageControl, &TTabSheet::SetPageControl),
                Property("TabVisible", &TTabSheet::TabVisible, &TTabSheet::SetTabVisible).Default(true))
ZERVA_PUBLISHED(TPageControl,
                Property("ActivePage", &TPageControl::ActivePage, &TPageControl::SetActivePage),
                Property("OnChange", &TPageControl::OnChange),
                Property("OnChanging", &TPageControl::OnChanging))
ZERVA_PUBLISHED(TToolButton,
                Property("Caption", &TControl::Caption, &TControl::SetCaption),
                Property("Down", &TToolButton::Down, &TToolButton::SetDown).Default(false),
                Property("Grouped", &TToolButton::Grouped, &TToolButton::SetGrouped).Default(false),
                Property("ImageIndex", &TToolButton::ImageIndex, &TToolButton::SetImageIndex).Default(-1),
                Property("Style", &TToolButton::Style, &TToolButton::SetStyle).Default(tbsButton))
ZERVA_PUBLISHED(TToolBar,
                Property("ButtonHeight", &TToolBar::ButtonHeight, &TToolBar::SetButtonHeight).Default(22),
                Property("ButtonWidth", &TToolBar::ButtonWidth, &TToolBar::SetButtonWidth).Default(23),
                Property("Flat", &TToolBar::Flat, &TToolBar::SetFlat).Default(true),
                Property("ShowCaptions", &TToolBar::ShowCaptions, &TToolBar::SetShowCaptions).Default(false))
ZERVA_PUBLISHED(TStatusPanel,
                Property("Alignment", &TStatusPanel::Alignment, &TStatusPanel::SetAlignment).Default(taLeftJustify),
                Property("Text", &TStatusPanel::Text, &TStatusPanel::SetText),
                Property("Width", &TStatusPanel::Width, &TStatusPanel::SetWidth))
ZERVA_PUBLISHED(TStatusPanels)
ZERVA_PUBLISHED(TStatusBar,
                Property("Panels", &TStatusBar::Panels, &TStatusBar::SetPanels),
                Property("SimplePanel", &TStatusBar::SimplePanel, &TStatusBar::SetSimplePanel).Default(false),
                Property("SimpleText", &TStatusBar::SimpleText, &TStatusBar::SetSimpleText),
                Property("SizeGrip", &TStatusBar::SizeGrip, &TStatusBar::SetSizeGrip).Default(true))

// ---- TUpDown

TUpDown::TUpDown(TComponent* owner) : TCustomControl(owner) {
  // Without csDoubleClicks the second press of a quick pair counts as an ordinary click, so fast
  // clicking steps the position each time.
  SetControlStyle(ControlStyle() >> csDoubleClicks);
  SetBounds(0, 0, 17, 25);
}

void TUpDown::SetOrientation(TUDOrientation value) {
  orientation_ = value;
  Invalidate();
}

// Min wins over Max: a Max below it is pulled up, which keeps min_ <= max_ as std::clamp in
// SetPosition requires. From 0..100 at position 30, SetMin(120) leaves Max and Position both at
// 120.
void TUpDown::SetMin(int value) {
  min_ = value;
  if (max_ < min_) max_ = min_;
  SetPosition(position_);
}

// Mirrors SetMin, with Max winning: from 0..100, SetMax(-5) takes Min and Position down to -5.
void TUpDown::SetMax(int value) {
  max_ = value;
  if (min_ > max_) min_ = max_;
  SetPosition(position_);
}

// Writes the associate's text even when the position stays the same, and asks no OnChanging. The
// update comes last because the associate's handlers may free this control, so no member may be
// used after it.
void TUpDown::SetPosition(int value) {
  position_ = std::clamp(value, min_, max_);
  update_associate();
}

// While the control is loading the associate keeps its text, whatever order the properties arrive
// in.
void TUpDown::update_associate() {
  if (associate_ && !ComponentState().Contains(csLoading)) associate_->SetText(IntToStr(position_));
}

// Null just drops the link, and the control itself is refused. Placement needs a common parent,
// since Left and Top are relative to it: an associate at Left 10 with Width 80 puts the arrows at
// Left 90, with its Top and Height.
void TUpDown::SetAssociate(TWinControl* value) {
  if (value == this) return;
  associate_ = value;
  if (!value) return;
  // Asks to be told when the associate is destroyed; Notification then clears associate_, which
  // would otherwise dangle.
  value->FreeNotification(this);
  if (!ComponentState().Contains(csLoading) && value->Parent() == Parent()) {
    // Moving runs handlers that may free it (the associate is forgotten).
    const THeld<TUpDown> self(this);
    SetBounds(value->Left() + value->Width(), value->Top(), Width(), value->Height());
    if (!self) return;
  }
  update_associate();
}

void TUpDown::Notification(TComponent* component, TOperation operation) {
  TCustomControl::Notification(component, operation);
  if (operation == opRemove && component == associate_) associate_ = nullptr;
}

// Asks OnChanging, steps, then fires OnClick. A refused step still reaches OnClick, while a
// disabled control does nothing at all.
void TUpDown::ClickButton(TUDBtnType button) {
  if (!Enabled()) return;
  bool allow = true;
  if (OnChanging) OnChanging(this, allow);
  if (allow) {
    // Computed in 64 bits so that a step from near the end of int cannot overflow; the two limit
    // tests bring it back into range before the cast. With Max 100, Min 0 and Increment 5, Next
    // from 98 gives 103, which becomes 100, or 0 with Wrap: the excess is dropped, not carried
    // over. Both limits are tested for either button because a negative Increment reverses the
    // direction.
    int64_t next = static_cast<int64_t>(position_) + (button == btNext ? increment_ : -increment_);
    if (next > max_) next = wrap_ ? min_ : max_;
    if (next < min_) next = wrap_ ? max_ : min_;
    // The associate's OnChange may free this control.
    const THeld<TUpDown> self(this);
    SetPosition(static_cast<int>(next));
    if (!self) return;
  }
  if (OnClick) OnClick(this, button);
}

void TUpDown::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TCustomControl::MouseDown(button, shift, x, y);
  if (button != mbLeft) return;
  // The vertical control has Next in its upper half, the horizontal one in its right half. At a
  // client height of 25 the split is at 12, so y 0 to 11 steps up and 12 to 24 steps down.
  const bool next = orientation_ == udVertical ? y < ClientHeight() / 2 : x >= ClientWidth() / 2;
  ClickButton(next ? btNext : btPrev);
}

// The halves are cut at the same h / 2 and w / 2 that MouseDown tests; change both together or the
// drawn arrows no longer match what a click does.
void TUpDown::Paint() {
  TCanvas* c = Canvas();
  const int w = ClientWidth(), h = ClientHeight();
  TRect first, second;
  if (orientation_ == udVertical) {
    first = Rect(0, 0, w, h / 2);
    second = Rect(0, h / 2, w, h);
  } else {
    first = Rect(0, 0, w / 2, h);
    second = Rect(w / 2, 0, w, h);
  }
  control_paint::button_face(c, first, false);
  control_paint::button_face(c, second, false);
  control_paint::arrow(c, first, orientation_ == udVertical ? 0 : 2, Enabled());
  control_paint::arrow(c, second, orientation_ == udVertical ? 1 : 3, Enabled());
}

// ---- TScrollBox

TScrollBox::TScrollBox(TComponent* owner) : TCustomControl(owner) {
  SetControlStyle(ControlStyle() << csAcceptsControls);
  SetBounds(0, 0, 185, 41);
}

// Turning it off sets both ranges to zero, and the update then puts scrolled children back where
// the position allows.
void TScrollBox::SetAutoScroll(bool value) {
  auto_scroll_ = value;
  UpdateScrollRanges();
}

void TScrollBox::SetBorderStyle(TBorderStyle value) {
  // Styles other than bsSingle are stored as bsNone, so Paint has just two cases.
  border_style_ = value == bsSingle ? bsSingle : bsNone;
  Invalidate();
}

// Children are really moved when the box scrolls, so the scrolled distance is added back to find
// how far they reach unscrolled. Scrolled down by 50, a child with Top 150 and Height 100 reaches
// 300.
void TScrollBox::UpdateScrollRanges() {
  const TPoint pos = ScrollPos();
  int right = 0, bottom = 0;
  for (int i = 0; i < ControlCount(); ++i) {
    TControl* c = Controls(i);
    if (!c->Visible()) continue;
    right = std::max(right, c->Left() + c->Width() + pos.x);
    bottom = std::max(bottom, c->Top() + c->Height() + pos.y);
  }
  for (int bar : {SB_HORZ, SB_VERT}) {
    SCROLLINFO info;
    info.fMask = SIF_RANGE | SIF_PAGE;
    const int extent = bar == SB_HORZ ? right : bottom;
    const int page = bar == SB_HORZ ? ClientWidth() : ClientHeight();
    // nMax is inclusive, hence extent - 1: an extent of 300 over a page of 200 gives the range
    // 0..299. Content that fits the page gets an empty range.
    info.nMax = auto_scroll_ && extent > page ? extent - 1 : 0;
    info.nPage = static_cast<UINT>(std::max(0, page));
    MergeScrollInfo(bars_.Bar(bar), info);
  }
  // A smaller range may move the position back.
  const TPoint now = ScrollPos();
  // Children follow a position that was pulled back: from 100 to 60 they move by +40, so that Top
  // plus position stays the same for each.
  if (now.x != pos.x || now.y != pos.y) {
    // A child's handler may free its siblings.
    for (TControl* c : Living(ControlList()))
      c->SetBounds(c->Left() + pos.x - now.x, c->Top() + pos.y - now.y, c->Width(), c->Height());
  }
}

// Moves the children without touching the bars. Callers set the bars first and pass the old
// position minus the new one, which keeps children and bars in step.
void TScrollBox::ScrollBy(int dx, int dy) {
  // The children's handlers may free any of them, this box included.
  const THeld<TScrollBox> self(this);
  // Holds back alignment until all children have moved, so that it does not work on a half-moved
  // set. EnableAlign must balance it unless the box itself is gone, and may lay out in turn, hence
  // the second test of self.
  DisableAlign();
  for (TControl* c : Living(ControlList())) c->SetBounds(c->Left() + dx, c->Top() + dy, c->Width(), c->Height());
  if (!self) return;
  EnableAlign();
  if (self) Invalidate();
}

// Left and Top are taken as coordinates in this box, so control has to be its direct child. In a
// client width of 200, a child at Left 180 with Width 50 ends at 230 and gets dx = -30. One too
// wide to fit, at Left 20 with Width 300, gets max(-20, -120) = -20: its left edge wins.
void TScrollBox::AutoScrollInView(TControl* control) {
  if (!control || !auto_scroll_) return;
  int dx = 0, dy = 0;
  if (control->Left() < 0) dx = -control->Left();
  else if (control->Left() + control->Width() > ClientWidth())
    dx = std::max(-control->Left(), ClientWidth() - (control->Left() + control->Width()));
  if (control->Top() < 0) dy = -control->Top();
  else if (control->Top() + control->Height() > ClientHeight())
    dy = std::max(-control->Top(), ClientHeight() - (control->Top() + control->Height()));
  if (dx == 0 && dy == 0) return;
  const TPoint pos = ScrollPos();
  SCROLLINFO info;
  info.fMask = SIF_POS;
  info.nPos = pos.x - dx;
  MergeScrollInfo(bars_.Bar(SB_HORZ), info);
  info.nPos = pos.y - dy;
  MergeScrollInfo(bars_.Bar(SB_VERT), info);
  // The bars may accept less than was asked, so the children move by the change actually made and
  // not by dx and dy.
  const TPoint now = ScrollPos();
  ScrollBy(pos.x - now.x, pos.y - now.y);
}

// The client size is the page of both bars, so a new size changes the ranges and perhaps the
// position.
void TScrollBox::Resize() {
  TCustomControl::Resize();
  UpdateScrollRanges();
}

// The bars see each message first, and one they handle goes no further. Scroll messages end here
// too; the rest go to the base class, and changes to the children then renew the ranges.
void TScrollBox::Dispatch(TMessage& m) {
  if (bars_.Handle(m)) return;
  if (m.Msg == WM_VSCROLL || m.Msg == WM_HSCROLL) {
    const int bar = m.Msg == WM_VSCROLL ? SB_VERT : SB_HORZ;
    SCROLLINFO& info = bars_.Bar(bar);
    const int old = info.nPos;
    TWMScroll s{m};
    int pos = old;
    const int page = static_cast<int>(info.nPage);
    // pos starts at the old position, so a scroll code without a case of its own moves nothing.
    switch (s.ScrollCode()) {
      case SB_LINEUP: pos -= 8; break;
      case SB_LINEDOWN: pos += 8; break;
      case SB_PAGEUP: pos -= page; break;
      case SB_PAGEDOWN: pos += page; break;
      case SB_THUMBPOSITION:
      case SB_THUMBTRACK: pos = s.Pos(); break;
      case SB_TOP: pos = info.nMin; break;
      case SB_BOTTOM: pos = info.nMax; break;
      default: break;
    }
    SCROLLINFO set;
    set.fMask = SIF_POS;
    set.nPos = pos;
    // info refers to the stored bar, so after the merge info.nPos is the position accepted. Line
    // down from 40 asks for 48 and, if accepted, moves the children by 40 - 48 = -8.
    MergeScrollInfo(info, set);
    if (bar == SB_VERT)
      ScrollBy(0, old - info.nPos);
    else
      ScrollBy(old - info.nPos, 0);
    return;
  }
  TCustomControl::Dispatch(m);
  if (m.Msg == CM_CONTROLCHANGE || m.Msg == CM_CONTROLLISTCHANGE) UpdateScrollRanges();
}

void TScrollBox::Paint() {
  TCanvas* c = Canvas();
  const TRect r = ClientRect();
  c->Brush()->SetColor(Color());
  c->Brush()->SetStyle(bsSolid);
  c->FillRect(r);
  if (border_style_ == bsSingle) {
    TRect edge = r;
    DrawEdge(c->Handle(), &edge, EDGE_SUNKEN, BF_RECT);
  }
}

// ---- TTabSheet

TTabSheet::TTabSheet(TComponent* owner) : TWinControl(owner) {
  SetControlStyle(ControlStyle() << csAcceptsControls);
  // A sheet starts hidden, so pages joining a control that already shows one stay out of sight
  // until SetActivePage shows them.
  TWinControl::SetVisible(false);
}

// Leaves the page control while the sheet is still whole, since remove_page may show another page
// and so run handlers.
void TTabSheet::BeforeDestruction() {
  if (page_control_) page_control_->remove_page(this);
  TWinControl::BeforeDestruction();
}

// remove_page clears page_control_, so this does nothing after BeforeDestruction; it matters for a
// sheet that gets here still joined.
TTabSheet::~TTabSheet() {
  if (page_control_) page_control_->remove_page(this);
}

// Goes through SetParent, so that the parent and the membership in pages_ change together.
void TTabSheet::SetPageControl(TPageControl* value) { SetParent(value); }

// Leaves the old page control, changes parent, then joins the new one: insert_page lays the sheet
// out and may show it, which needs the new parent in place. Setting the same page control again
// does not add the sheet twice.
void TTabSheet::SetParent(TWinControl* parent) {
  // Leaving shows another page, and moving lays out, which run handlers
  // that may free the sheet or the parent it goes to.
  const THeld<TTabSheet> self(this);
  const THeld<TWinControl> joined(parent);
  if (page_control_ && page_control_ != parent) page_control_->remove_page(this);
  // went() is asked because a null parent is a valid request to leave; a plain test of joined
  // could not tell it from a parent that was freed.
  if (!self || joined.went()) return;
  TWinControl::SetParent(parent);
  if (!self || joined.went()) return;
  if (auto* pc = dynamic_cast<TPageControl*>(parent); pc && page_control_ != pc) pc->insert_page(this);
}

// Counts pages with hidden tabs as well, and is -1 without a page control. It relies on a sheet
// being in pages_ whenever page_control_ is set, which insert_page and remove_page maintain.
int TTabSheet::PageIndex() const {
  if (!page_control_) return -1;
  const auto& pages = page_control_->pages_;
  return static_cast<int>(std::find(pages.begin(), pages.end(), this) - pages.begin());
}

// The sheet is taken out first, so the index counts among the others: with A, B, C, moving A to 2
// gives B, C, A. Values out of range go to the nearer end. The active page is held by pointer and
// stays active.
void TTabSheet::SetPageIndex(int value) {
  if (!page_control_) return;
  auto& pages = page_control_->pages_;
  std::erase(pages, this);
  value = std::clamp(value, 0, static_cast<int>(pages.size()));
  pages.insert(pages.begin() + value, this);
  page_control_->Invalidate();
}

// Affects the tab alone; an active page stays shown when its tab is hidden.
void TTabSheet::SetTabVisible(bool value) {
  tab_visible_ = value;
  if (page_control_) page_control_->Invalidate();
}

// ---- TPageControl

namespace {
// Shared by the tab rectangles, the page area and the painted body, which have to meet at this
// height.
constexpr int kTabHeight = 20;
}

TPageControl::TPageControl(TComponent* owner) : TCustomControl(owner) {
  SetControlStyle(ControlStyle() << csAcceptsControls);
  SetTabStop(true);
  SetBounds(0, 0, 289, 193);
}

// Deleted, the page control lets its pages go before its controls are
// freed (freed, it is still whole when each page leaves).
TPageControl::~TPageControl() {
  // With the pointer cleared, a sheet destroyed later skips remove_page, which would use pages_
  // after its destruction.
  for (TTabSheet* page : pages_) page->page_control_ = nullptr;
}

TTabSheet* TPageControl::Pages(int index) const {
  if (index < 0 || index >= PageCount()) throw EListError(SListIndexError, {index});
  return pages_[static_cast<size_t>(index)];
}

// Records the membership before any layout, so that handlers and place_pages already find the page
// in the list. It becomes active only if no page is.
void TPageControl::insert_page(TTabSheet* page) {
  page->page_control_ = this;
  pages_.push_back(page);
  const THeld<TPageControl> self(this);
  place_pages();
  if (!self) return;
  if (!active_) SetActivePage(page);
  if (self) Invalidate();
}

// The index is read before the erase, as PageIndex searches the list. active_ is cleared before
// the next page is chosen, so SetActivePage does not try to hide the leaving one. The page that
// moves into its place is shown, or the last: of A, B, C, losing B shows C and losing C shows B. A
// control being destroyed chooses none.
void TPageControl::remove_page(TTabSheet* page) {
  const int index = page->PageIndex();
  std::erase(pages_, page);
  page->page_control_ = nullptr;
  if (active_ == page) {
    active_ = nullptr;
    if (!pages_.empty() && !ComponentState().Contains(csDestroying)) {
      const THeld<TPageControl> self(this);
      SetActivePage(pages_[static_cast<size_t>(std::min(index, PageCount() - 1))]);
      if (!self) return;
    }
  }
  Invalidate();
}

// Null leaves no page active, and a page of another control is ignored. active_ changes before any
// handler runs, so a nested call sees the new choice; the new page is shown before the old one is
// hidden.
void TPageControl::SetActivePage(TTabSheet* page) {
  if (page && page->page_control_ != this) return;
  if (page == active_) return;
  // The sheets' handlers may free either sheet or this control (a wizard
  // that discards the page it leaves). A sheet that went ends only its own
  // showing or hiding: the control chose another page as it went.
  const TServedFrame served(this);
  const THeld<TTabSheet> left(active_);
  active_ = page;
  if (page) {
    HandleFor(page, [&] {
      page->SetBoundsRect(DisplayRect());
      page->SetVisible(true);
      page->BringToFront();
    });
  }
  // A handler may have made the old page active again in a nested call; it must then stay visible.
  if (left && left.get() != active_) HandleFor(left, [&] { left->SetVisible(false); });
  Invalidate();
}

int TPageControl::ActivePageIndex() const { return active_ ? active_->PageIndex() : -1; }

// An index outside the list means no active page, where Pages would throw.
void TPageControl::SetActivePageIndex(int index) {
  SetActivePage(index >= 0 && index < PageCount() ? pages_[static_cast<size_t>(index)] : nullptr);
}

// Also returns false, with no event, for null or the page already active, and false if the switch
// frees this control. OnChange comes last, once the new page is active.
bool TPageControl::SelectPage(TTabSheet* page) {
  if (!page || page == active_) return false;
  // OnChanging may free the page asked for: no change then.
  const THeld<TTabSheet> chosen(page);
  bool allow = true;
  if (OnChanging) OnChanging(this, allow);
  if (!allow || !chosen) return false;
  const THeld<TPageControl> self(this);
  SetActivePage(page);
  if (!self) return false;
  if (OnChange) OnChange(this);
  return true;
}

// Tries the other pages once each, wrapping round and skipping hidden tabs. Going back adds n -
// step to keep the sum from being negative: from page 0 of 4, the first try is (0 + 3) % 4 = 3.
// The search ends at the first visible tab, even if OnChanging then refuses it.
void TPageControl::SelectNextPage(bool go_forward) {
  const int n = PageCount();
  if (n == 0) return;
  const int at = std::max(0, ActivePageIndex());
  for (int step = 1; step < n; ++step) {
    TTabSheet* p = pages_[static_cast<size_t>((at + (go_forward ? step : n - step)) % n)];
    if (p->TabVisible()) {
      SelectPage(p);
      return;
    }
  }
}

// At the initial size of 289 by 193 this is (4, 24, 285, 189): below the tabs, with a margin of 4
// inside the body's edge.
TRect TPageControl::DisplayRect() const { return Rect(4, kTabHeight + 4, Width() - 4, Height() - 4); }

void TPageControl::AdjustClientRect(TRect& rect) { rect = DisplayRect(); }

void TPageControl::place_pages() {
  // A sheet's OnResize may free the others.
  const TRect area = DisplayRect();
  for (TTabSheet* p : Living(pages_)) p->SetBoundsRect(area);
}

void TPageControl::Resize() {
  TCustomControl::Resize();
  place_pages();
}

void TPageControl::Loaded() {
  TCustomControl::Loaded();
  const THeld<TPageControl> self(this);
  place_pages();
  // active_ is read after the layout, because a handler may have removed the page that was active
  // before it.
  if (self && active_) active_->SetVisible(true);
}

// Gives one rectangle per page, an empty one for a hidden tab, so that an index here is also an
// index into pages_, as MouseDown and Paint assume. Captions 30 and 40 wide give tabs at 2..44 and
// 44..96. Nothing is cached, so font and caption changes need no extra step.
std::vector<TRect> TPageControl::tab_rects() {
  std::vector<TRect> rects;
  int x = 2;
  for (TTabSheet* p : pages_) {
    if (!p->TabVisible()) {
      rects.push_back(TRect());
      continue;
    }
    const int w = control_paint::measure(Font(), p->Caption()).cx + 12;
    rects.push_back(Rect(x, 2, x + w, kTabHeight));
    x += w;
  }
  return rects;
}

int TPageControl::IndexOfTabAt(int x, int y) {
  const std::vector<TRect> rects = tab_rects();
  for (size_t i = 0; i < rects.size(); ++i)
    if (rects[i].Contains({x, y})) return static_cast<int>(i);
  return -1;
}

void TPageControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TCustomControl::MouseDown(button, shift, x, y);
  if (button != mbLeft) return;
  const int tab = IndexOfTabAt(x, y);
  if (tab >= 0) SelectPage(pages_[static_cast<size_t>(tab)]);
}

// The base class goes first, so a key it changes or clears is not acted on here. Shift reverses
// the direction, and zeroing key marks it as used.
void TPageControl::KeyDown(uint16_t& key, TShiftState shift) {
  TCustomControl::KeyDown(key, shift);
  if (key == VK_TAB && shift.Contains(ssCtrl)) {
    SelectNextPage(!shift.Contains(ssShift));
    key = 0;
  }
}

void TPageControl::Paint() {
  TCanvas* c = Canvas();
  c->Brush()->SetColor(Color());
  c->Brush()->SetStyle(bsSolid);
  c->FillRect(ClientRect());
  TRect body = Rect(0, kTabHeight, Width(), Height());
  DrawEdge(c->Handle(), &body, EDGE_RAISED, BF_RECT);
  const std::vector<TRect> rects = tab_rects();
  c->SetFont(Font());
  for (size_t i = 0; i < rects.size(); ++i) {
    if (rects[i].Width() == 0) continue;
    // The active tab stands higher and covers the body's top edge beneath it.
    const bool active = pages_[i] == active_;
    // A tab at 44..96 is drawn at 42..98 when active, from y 0 to 22, which is 2 past the top of
    // the body.
    TRect tab = active ? Rect(rects[i].Left - 2, rects[i].Top - 2, rects[i].Right + 2, kTabHeight + 2)
                       : Rect(rects[i].Left, rects[i].Top, rects[i].Right, kTabHeight);
    c->Brush()->SetColor(clBtnFace);
    c->FillRect(tab);
    TRect edge = tab;
    // No bottom edge is drawn, so the tab appears open towards the page.
    DrawEdge(c->Handle(), &edge, EDGE_RAISED, BF_LEFT | BF_TOP | BF_RIGHT);
    control_paint::text(c, tab, pages_[i]->Caption(), DT_CENTER | DT_VCENTER | DT_SINGLELINE, Enabled());
  }
}

// ---- TToolButton

TToolButton::TToolButton(TComponent* owner) : TGraphicControl(owner) {
  // Paint shows the button pressed only while it holds the mouse capture. Without csDoubleClicks,
  // quick clicks on a check button each toggle it.
  SetControlStyle(ControlStyle() << csCaptureMouse >> csDoubleClicks);
  SetBounds(0, 0, 23, 22);
}

// The bar is laid out after the button has joined, so the button is counted. get() is used because
// parent itself may be dangling by then.
void TToolButton::SetParent(TWinControl* parent) {
  // Moving lays out, which runs handlers that may free the bar.
  const THeld<TWinControl> joined(parent);
  TGraphicControl::SetParent(parent);
  if (auto* bar = dynamic_cast<TToolBar*>(joined.get())) bar->ArrangeButtons();
}

// Style affects the width, as separators and dividers are narrower, so the whole bar is laid out
// again, which may free this button.
void TToolButton::SetStyle(TToolButtonStyle value) {
  style_ = value;
  const THeld<TToolButton> self(this);
  if (auto* bar = dynamic_cast<TToolBar*>(Parent())) bar->ArrangeButtons();
  if (self) Invalidate();
}

// All grouped buttons of one parent form a single group, even with separators between them. The
// others are released by writing down_ directly, with no event. Setting false releases nothing
// else, so a group may end up with none down.
void TToolButton::SetDown(bool value) {
  if (value == down_) return;
  down_ = value;
  if (value && grouped_ && Parent()) {
    for (int i = 0; i < Parent()->ControlCount(); ++i)
      if (auto* b = dynamic_cast<TToolButton*>(Parent()->Controls(i)); b && b != this && b->grouped_ && b->down_) {
        b->down_ = false;
        b->Invalidate();
      }
  }
  Invalidate();
}

// The state changes before the base class fires OnClick, so the handler reads the new Down.
// Clicking a grouped check button that is down leaves it down.
void TToolButton::Click() {
  if (style_ == tbsCheck) SetDown(grouped_ ? true : !down_);
  TGraphicControl::Click();
}

void TToolButton::Dispatch(TMessage& m) {
  if (m.Msg == CM_MOUSEENTER || m.Msg == CM_MOUSELEAVE) {
    hot_ = m.Msg == CM_MOUSEENTER;
    Invalidate();
  }
  TGraphicControl::Dispatch(m);
}

void TToolButton::Paint() {
  TCanvas* c = Canvas();
  const TRect r = ClientRect();
  if (style_ == tbsSeparator || style_ == tbsDivider) {
    if (style_ == tbsDivider) {
      // At the usual width of 8 the divider is drawn in the middle, from 3 to 5.
      TRect line = Rect(r.Width() / 2 - 1, r.Top + 2, r.Width() / 2 + 1, r.Bottom - 2);
      DrawEdge(c->Handle(), &line, EDGE_ETCHED, BF_LEFT);
    }
    return;
  }
  const bool pressed = down_ || (ControlState().Contains(csLButtonDown) && MouseCapture());
  if (pressed || hot_) {
    TRect edge = r;
    DrawEdge(c->Handle(), &edge, pressed ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
  }
  c->SetFont(Font());
  control_paint::text(c, pressed ? OffsetRect(r, 1, 1) : r, Caption(), DT_CENTER | DT_VCENTER | DT_SINGLELINE,
                      Enabled());
}

// ---- TToolBar

TToolBar::TToolBar(TComponent* owner) : TCustomControl(owner) {
  SetControlStyle(ControlStyle() << csAcceptsControls);
  SetBounds(0, 0, 150, 29);
  SetAlign(alTop);
}

void TToolBar::SetButtonWidth(int value) {
  button_width_ = std::max(1, value);
  ArrangeButtons();
}
void TToolBar::SetButtonHeight(int value) {
  button_height_ = std::max(1, value);
  ArrangeButtons();
}
void TToolBar::SetFlat(bool value) {
  flat_ = value;
  Invalidate();
}
void TToolBar::SetShowCaptions(bool value) {
  show_captions_ = value;
  ArrangeButtons();
}

int TToolBar::ButtonCount() const {
  int n = 0;
  for (int i = 0; i < ControlCount(); ++i) n += dynamic_cast<TToolButton*>(Controls(i)) != nullptr;
  return n;
}

// Counts tool buttons only, in the order of Controls, which need not be their order on the bar. A
// negative or too large index matches none and throws.
TToolButton* TToolBar::Buttons(int index) const {
  int n = 0;
  for (int i = 0; i < ControlCount(); ++i)
    if (auto* b = dynamic_cast<TToolButton*>(Controls(i)); b && n++ == index) return b;
  throw EListError(SListIndexError, {index});
}

// arranging_ stops a handler run by SetBounds from starting a second layout inside this one; it is
// reset on leaving unless the bar was freed. Calls during loading do nothing, as Loaded makes the
// layout afterwards.
void TToolBar::ArrangeButtons() {
  if (arranging_ || ComponentState().Contains(csLoading)) return;
  arranging_ = true;
  const TUndoUnlessGone arranged(this, [this] { arranging_ = false; });
  std::vector<TToolButton*> buttons;
  for (int i = 0; i < ControlCount(); ++i)
    if (auto* b = dynamic_cast<TToolButton*>(Controls(i))) buttons.push_back(b);
  // Left serves as the sort key, so a button given Left 30 among others at 2, 25 and 48 becomes
  // the third. The sort is stable so that new buttons sharing the same Left keep their order.
  std::stable_sort(buttons.begin(), buttons.end(), [](TToolButton* a, TToolButton* b) { return a->Left() < b->Left(); });
  int x = 2;
  // A button's OnResize may free the others.
  for (TToolButton* b : Living(buttons)) {
    // Hidden buttons take no room. At the default width, a button, a separator and a button stand
    // at 2, 25 and 33.
    if (!b->Visible()) continue;
    int w = button_width_;
    if (b->Style() == tbsSeparator || b->Style() == tbsDivider) w = 8;
    else if (show_captions_) w = std::max(button_width_, control_paint::measure(Font(), b->Caption()).cx + 10);
    b->SetBounds(x, 2, w, button_height_);
    x += w;
  }
}

// The base class ends the loading state, without which ArrangeButtons would return at once, so it
// has to be called first.
void TToolBar::Loaded() {
  TCustomControl::Loaded();
  ArrangeButtons();
}

void TToolBar::Paint() {
  TCanvas* c = Canvas();
  c->Brush()->SetColor(Color());
  c->Brush()->SetStyle(bsSolid);
  c->FillRect(ClientRect());
  TRect r = ClientRect();
  DrawEdge(c->Handle(), &r, BDR_RAISEDINNER, BF_TOP | BF_BOTTOM);
}

// ---- TStatusBar

void TStatusPanel::SetText(const AnsiString& value) {
  text_ = value;
  Changed(false);
}
void TStatusPanel::SetWidth(int value) {
  width_ = value;
  Changed(false);
}
void TStatusPanel::SetAlignment(TAlignment value) {
  alignment_ = value;
  Changed(false);
}
// Copies the fields directly, so that three values cause one change notice and not three.
void TStatusPanel::Assign(TPersistent* source) {
  if (auto* p = dynamic_cast<TStatusPanel*>(source)) {
    text_ = p->text_;
    width_ = p->width_;
    alignment_ = p->alignment_;
    Changed(false);
    return;
  }
  TCollectionItem::Assign(source);
}

TPersistent* TStatusPanels::GetOwner() { return bar_; }
// The item is ignored and the whole bar repainted, since the width of one panel shifts those after
// it.
void TStatusPanels::Update(TCollectionItem*) { bar_->Invalidate(); }

// The bar owns its panels, which keep a bare pointer back to it and so must not outlive it.
TStatusBar::TStatusBar(TComponent* owner) : TCustomControl(owner), panels_(new TStatusPanels(this)) {
  SetColor(clBtnFace);
  SetBounds(0, 0, 200, 19);
  SetAlign(alBottom);
}

TStatusBar::~TStatusBar() = default;

void TStatusBar::SetSimplePanel(bool value) {
  simple_panel_ = value;
  Invalidate();
}
void TStatusBar::SetSimpleText(const AnsiString& value) {
  simple_text_ = value;
  Invalidate();
}
void TStatusBar::SetSizeGrip(bool value) {
  size_grip_ = value;
  Invalidate();
}

void TStatusBar::Paint() {
  TCanvas* c = Canvas();
  const TRect r = ClientRect();
  c->Brush()->SetColor(Color());
  c->Brush()->SetStyle(bsSolid);
  c->FillRect(r);
  c->SetFont(Font());
  auto panel = [&](TRect p, const AnsiString& text, TAlignment a) {
    TRect edge = p;
    DrawEdge(c->Handle(), &edge, BDR_SUNKENOUTER, BF_RECT);
    // DT_NOPREFIX shows an ampersand in the text as it is and not as an underline.
    UINT flags = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
    if (a == taCenter) flags |= DT_CENTER;
    if (a == taRightJustify) flags |= DT_RIGHT;
    control_paint::text(c, InflateRect(p, -3, 0), text, flags, Enabled());
  };
  const TRect area = Rect(r.Left, r.Top + 2, r.Right, r.Bottom);
  // With no panels and SimplePanel off, one empty frame fills the bar.
  if (simple_panel_ || panels_->Count() == 0) {
    panel(area, simple_panel_ ? simple_text_ : AnsiString(), taLeftJustify);
  } else {
    int x = area.Left;
    for (int i = 0; i < panels_->Count(); ++i) {
      TStatusPanel* p = panels_->Items(i);
      // The last panel runs to the right edge whatever its Width. On a bar 200 wide, three panels
      // of 50 cover 0..50, 52..102 and 104..200.
      const int right = i == panels_->Count() - 1 ? area.Right : x + p->Width();
      panel(Rect(x, area.Top, right, area.Bottom), p->Text(), p->Alignment());
      x = right + 2;
    }
  }
  if (size_grip_) {
    c->Pen()->SetColor(clBtnShadow);
    // Draws three diagonals across the lower right corner, at distances 3, 7 and 11 from it, over
    // whatever panel lies there.
    for (int d = 3; d < 12; d += 4) {
      c->MoveTo(r.Right - d, r.Bottom - 1);
      c->LineTo(r.Right, r.Bottom - 1 - d);
    }
  }
}
