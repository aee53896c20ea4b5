// TZervaGrid: the pivot grid, a control that shows one view of a slice as
// a cross table, with dimension title items, hierarchical axis headers, a
// data area, drop-down value filters, a facts list, a title, a header and a
// footer.
//
// Ownership: the grid owns its view (TGridView, made again on first use
// after `View := nil`), its two axes, its draw-cell cache, its element
// styles and settings, its level widths and its drag object; as the owner
// component it also frees its child controls (the data area, the facts
// list, the two scroll bars, the popup menu and the hidden rich edit). It
// listens on its view's chain and on the built-in stylesheet's chain,
// re-lays itself out by the bits it hears and re-broadcasts each accepted
// change once on its own chain. Layout work is deferred while the grid's
// update count is above 0 or the view's chain is in a bracket.
//
// Where things live: zerva_grid.cpp (component, properties, change
// handling, streaming, accessors); grid_layout.cpp (frames, layout, scroll
// ranges, minimum and automatic size); grid_widths.cpp (column and level
// widths); grid_title_positions.cpp (title items and their scrollers);
// grid_axis.cpp (axes, hit areas, states under a point); grid_paint.cpp
// (painting); grid_cells.cpp (what the draw-cell cache reads);
// grid_mouse.cpp (mouse, keyboard, sizing, clicks, focus); grid_drag.cpp
// (pivoting by drag and drop); grid_menu.cpp (dimension menu and value
// search, with the dialog in grid_search_form.h); grid_messages.cpp (window
// messages and styles); grid_report.cpp (export and the diagnostic window,
// through grid_report.h); the data area (grid_data_area.h), the draw-cell
// cache (grid_draw_cells_cache.h) and the frames (grid_frames.h); the
// properties of older versions are read in grid_old_properties.cpp.
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "components/foundation/action_working.h"
#include "components/foundation/notify_chain.h"
#include "components/foundation/symbol_bitmap.h"
#include "components/foundation/wref_control.h"
#include "components/grid/pivot_grid/grid_axis.h"
#include "components/grid/base_grid/grid_axis_metrics.h"
#include "components/grid/pivot_grid/grid_dim_cell_paint.h"
#include "components/grid/pivot_grid/grid_draw_cells_cache.h"
#include "components/grid/pivot_grid/grid_element_style.h"
#include "components/grid/pivot_grid/grid_footer_settings.h"
#include "components/grid/pivot_grid/grid_frames.h"
#include "components/grid/pivot_grid/grid_header_footer.h"
#include "components/grid/pivot_grid/grid_view.h"
#include "components/views/view_axis.h"
#include "components/views/view_cell.h"
#include "platform/controls/common_controls.h"
#include "platform/controls/scroll_bar.h"

class TCanvas;
class TPopupMenu;
class TCustomRichEdit;
class TOLAPDataGrid;
class dim_scroller_t;
class TScrollBar;
namespace Zervautils {
class bitmap_t;
}
class TFactsListControl;
class TDimFilterItem;
class TKVScrollBar;
class TZervaDragObject;
class TDragObject;
class TZervaOLAPReporter;
class TGridDim;
class TGridFact;
struct move_pos_t;
struct TSearchDimOptions;
class TfrmGridSearchDimValue;

ZERVA_ENUM(TOLAPReportType, uint8_t, rtHTML, rtXLS, rtText, rtCSV);

using TFactCellEvent = TClosure<void(TObject* Sender, const TGridCell& Cell)>;
using TMoveDimensionEvent =
    TClosure<void(TObject* Sender, TViewDim* Dim, TDimAxis NewAxis, int NewPos, bool& Allow)>;
using TDimTitleEvent = TClosure<void(TObject* Sender, TViewDim* Dim)>;
using TDimValueEvent = TClosure<void(TObject* Sender, TViewAxisSection Section, int Level)>;
using TFactHeadingEvent = TClosure<void(TObject* Sender, TGridFact* Fact, int Col)>;
using TBeforeOpenFilterEvent = TClosure<void(TObject* Sender, TViewDim* Dim, bool& AllowOpen)>;
using TBeforeOpenFactsEvent = TClosure<void(TObject* Sender, bool& AllowOpen)>;

class TZervaGrid : public TWRefControl, public TCellGrid, public THeaderFooterGridIntf, public TDrawCellsSource {
  ZERVA_CLASS(TZervaGrid, TWRefControl)

  explicit TZervaGrid(TComponent* owner);
  ~TZervaGrid() override;
  // The grid, and its view, slice and cube in the activation they are in.
  void RestsOn(TRestsOn& rests) const override;

  // ---- the view
  // The view, made when there is none.
  TGridView* get_view() const;
  // Null frees the view and re-lays out; anything else EOLAPValueError 264.
  void set_view(TGridView* value);
  TGridView* view_if_any() const { return view_; }
  // The view is always streamed inside the grid.
  bool store_view() const;
  bool get_active() const;
  void set_active(bool value);
  TActionWaitEvent get_action_wait() const;
  void set_action_wait(const TActionWaitEvent& value);

  // ---- published settings
  TZBorderStyle get_border_style() const { return border_style_; }
  void set_border_style(TZBorderStyle value);
  bool get_can_expand() const { return allow_expand_; }
  void set_can_expand(bool value);
  bool get_dim_outside() const { return allow_dim_outside_; }
  void set_dim_outside(bool value);
  bool get_can_pivot() const { return allow_pivot_; }
  void set_can_pivot(bool value);
  TColor get_outside_bar_bk_color() const { return outside_bar_bk_color_; }
  void set_outside_bar_bk_color(TColor value);
  TColor get_unused_data_area_color() const;
  void set_unused_data_area_color(TColor value);
  const AnsiString& get_user_total_str() const { return totals_string_; }
  void set_user_total_str(const AnsiString& text);
  // TotalsString, or "Totals" in the current language when it is empty.
  const AnsiString& GetTotalsString() const;
  const AnsiString& get_info_url() const { return info_url_; }

  TFooterSettings* get_footer() const { return footer_.get(); }
  void set_footer(TFooterSettings* value);
  THeaderSettings* get_header() const { return header_.get(); }
  void set_header(THeaderSettings* value);
  TTitleSettings* get_title_settings() const { return title_.get(); }
  void set_title_settings(TTitleSettings* value);
  TDimFilterSettings* get_dim_filter() const { return dim_filter_.get(); }
  void set_dim_filter(TDimFilterSettings* value);
  TFactsHeadingSettings* get_facts_heading() const { return facts_heading_.get(); }
  void set_facts_heading(TFactsHeadingSettings* value);
  TFactsListSettings* get_facts_list_settings() const { return facts_list_settings_.get(); }
  void set_facts_list_settings(TFactsListSettings* value);
  // 0 to 3 the element styles (made on first use), 4 DimFilter, 5
  // FactsHeading, 6 FactsList, 7 TitleSettings, 8 Header, 9 Footer;
  // EOLAPValueError 22 otherwise.
  TGridElementStyle* get_element(int index) const;
  void set_element(int index, TGridElementStyle* style);

  // Replaces the extra component state (the meta object sets it while
  // metadata is read).
  void set_object_state(TComponentState state) { object_state_ = state; }
  // ComponentState joined with the extra state.
  TComponentState effective_state() const;

  // ---- parts
  // EOLAPValueError 26 for an axis other than vertical and horizontal.
  TGridAxis* get_axis(TDimAxis axis) const;
  TOLAPDataGrid* data_area() const { return data_area_; }
  TGridDrawCellsCache* cache() const { return cache_.get(); }
  TFactsListControl* facts_list() const { return facts_list_; }
  TPopupMenu* dim_popup() const { return dim_popup_; }
  TKVScrollBar* scroll_bar(bool vertical) const { return vertical ? vert_bar_ : horz_bar_; }
  TCanvas* marlett_canvas() const { return marlett_canvas_.get(); }
  TCanvas* draw_canvas() const { return draw_canvas_.get(); }
  // The expand buttons: frame 0 the plus sign, frame 1 the minus sign.
  Zervautils::bitmap_t& glyphs() { return glyphs_; }
  // The hidden rich edit that measures and draws the header and footer,
  // made on first use; given width first (the frame's width), so that its
  // layout is that of the frame.
  TCustomRichEdit* richedit(int width);
  // The height the header or footer text needs in a frame width pixels
  // wide, and its drawing into rect.
  int header_footer_height(TFooterSettings* settings, int width);
  void draw_header_footer(TFooterSettings* settings, TCanvas* canvas, const TRect& rect);
  TFrameRects& frames() { return frames_; }
  notify_chain_t& chain() { return chain_; }

  // ---- cells and facts
  TGridCell get_current_cell();
  void set_current_cell(const TGridCell& cell);
  int get_visible_col_count() const;
  int get_visible_row_count() const;
  int get_line_width() const;
  // The visible fact of a grid column (the remainder by the visible count,
  // negative from the end); null without visible facts.
  TGridFact* GetFactAtNdx(int column) const;
  void SortByFact(TDimAxis axis, int col, int row);

  // Opens the diagnostic window for the grid (grid_report.cpp).
  void ShowStatistic();
  // Hands the picture of the grid to reporter: 0 for a null reporter, else
  // the reporter's result. The picture is of the grid as the application's
  // code it calls while reading (member texts, styles) leaves it; 268 when
  // that code changed the grid during each of 4 readings. The view must be
  // active (245); errors of the cells and of the reporter pass through.
  int Report(TZervaOLAPReporter* reporter);
  // Exports into a file: rtHTML and rtXLS (HTML and spreadsheet HTML with
  // picture below the table), rtText (no borders, no OEM code page) and
  // rtCSV (";"); 0 for any other type. The file is replaced only when the
  // export succeeds.
  int Report(const AnsiString& file, const AnsiString& picture, TOLAPReportType type);
  // Moves with every change the grid hears of (of its view, settings or
  // styles) and every notice its view's chain is given, heard or not yet:
  // what was read of the grid before may not hold once it moved.
  uint64_t change_stamp() const;

  // ---- change handling
  virtual void on_change(TObject* sender, unsigned flags);
  void take_change(TObject* sender, unsigned flags);
  void visual_settings_changed(unsigned flags);
  // An element style or settings object changed.
  void element_changed(TObject* sender, unsigned flags);
  void begin_update() { ++update_count_; }
  void end_update();
  int update_count() const { return update_count_; }
  void UpdateAppearance();
  void UpdateFieldAppearance();

  // ---- frames and layout (grid_layout.cpp)
  // True when no layout change was asked for during the pass; false without
  // a window or inside an update (nothing is done then).
  bool UpdateLayout(bool invalidate);
  // Repaints the parts named by bits (0x01 outside bar, 0x02 with the
  // vertical titles, 0x04 with the horizontal title row, 0x08 vertical
  // strip, 0x10 horizontal header, 0x20 data area) after a layout pass,
  // then fires OnLayoutChanged and lays out again what its handler changed;
  // collected while an update is open.
  void LayoutChanged(unsigned flags);
  // The frames, rebuilt where invalid; all (-1, ...) without a window.
  const TFrameRects& CalcFrames();
  void invalidate_frames();
  // Bit set of the frames a paint of clip must draw.
  unsigned GetRedrawFrames(TRect clip);
  void InvalidateFrame(const TRect& r);
  // EAssertionFailed for a number outside 0 .. 10.
  void InvalidateFrame(int frame);
  void InitScroll(TScrollBar* bar, TScrollBarKind kind);
  void UpdateScrollRange();
  void UpdateScrollPos();
  void SetTopLeft(int col, int row);
  // The data area scrolled to (col, row): the axes follow and the headers repaint.
  void TopLeftModified(int col, int row);
  // (-1, -1) until frames 2 and 4 are computed.
  TPoint get_min_size();
  bool CanResize(int& w, int& h) override;
  bool CanAutoSize(int& w, int& h) override;
  void UpdateSize();
  int vbar_width() const { return vbar_width_; }
  int hbar_height() const { return hbar_height_; }
  bool scroll_range_locked() const { return scroll_range_lock_ > 0; }
  // Holds the scroll-range lock for a scope.
  class TScrollRangeLock {
   public:
    explicit TScrollRangeLock(TZervaGrid* grid) : grid_(grid), going_(grid) { ++grid_->scroll_range_lock_; }
    ~TScrollRangeLock() {
      if (!going_.going()) --grid_->scroll_range_lock_;
    }
    TScrollRangeLock(const TScrollRangeLock&) = delete;
    TScrollRangeLock& operator=(const TScrollRangeLock&) = delete;

   private:
    TZervaGrid* grid_;
    TGoingFlag going_;
  };

  // ---- widths and title positions (grid_widths.cpp)
  // The width of a data column: its fact's width, with one visible fact at
  // least the widest column.
  int GetColWidth(int column);
  // The level widths of the vertical header, one per level (made on first use).
  const std::vector<int>& vdim_widths();
  int fact_label_width(TGridFact* fact);
  bool update_auto_width(TGridFact* fact, bool use_label);
  bool update_fact_widths();
  void update_field_widths();
  int CalcDataWidth(TViewDim* dim, TFont* font);
  bool is_facts_list_visible();
  bool is_facts_heading_visible();
  void update_dim_caption();
  void UpdateDimProp();
  void UpdateFieldPositions();
  // The scroller of the outside bar, or the one shared by the axes.
  dim_scroller_t* dim_scroller(TDimAxis axis, bool create);
  int dim_offset(TDimAxis axis);
  int widest_column() const { return widest_column_; }
  std::vector<int>& level_widths() { return level_widths_; }

  // ---- painting (grid_paint.cpp)
  void Paint() override;
  void DrawHeader();
  void DrawTitle();
  void DrawFooter();
  void DrawHAxis();
  void DrawVAxis();
  void DrawCorner();
  bool DrawFactsHeading(const TRect& r);
  void DrawAxis(const TGridAxis* axis, int first, const TRect& r);
  void DrawAxisLevel(const TGridAxis* axis, int level, int cell, const TRect& r);
  int DrawAxisSection(const TGridAxis* axis, int depth, int end, int cell, const TRect& r);
  void DrawSectionLevel(const TGridAxis* axis, int cell, int depth, TRect r);
  // One data cell from the draw-cell cache; nothing for a cell it does not hold.
  void DrawDataCell(TCanvas* canvas, int col, int row, const TRect& r, bool selected);
  TRect GetCellRect(int col, int row);

  // ---- hit areas (grid_axis.cpp)
  TGridState CalcGridState(const TPoint& pt);
  TGridState CalcGridState(const TPoint& pt, TGridAxisCellInfo& info);
  void ScrollAxis(const TGridAxisCell& cell);
  // The point lies on the edge of a fact column or of a vertical title,
  // where a press starts resizing it.
  bool in_sizing_zone(const TPoint& pt);

  // ---- mouse, keyboard and sizing (grid_mouse.cpp); source is the control
  // the event arrived at (the grid, the data area or a title item), x and y
  // are in its client coordinates.
  // True when the press started resizing a fact column or a vertical title;
  // presses on header buttons toggle members (with Ctrl the whole level).
  bool mouse_down(TControl* source, TMouseButton button, TShiftState shift, int x, int y);
  // True while resizing.
  bool mouse_move(TControl* source, TShiftState shift, int x, int y);
  // Ends a resize, giving the item its new width; false when none ran.
  bool mouse_up(TControl* source, TMouseButton button, TShiftState shift, int x, int y);
  bool is_sizing() const { return mouse_state_ == 1; }
  // Ends a resize without changing anything; false when none ran.
  bool cancel_sizing();
  // A click on the grid's surface: OnDimValueClick on a header cell,
  // OnFactHeadingClick on a fact heading, else OnClick (the Dbl* events for
  // a double click).
  void do_click(bool dbl);
  // OnFactCellClick or OnFactCellDblClick for a valid cell; false when
  // nothing fired.
  bool do_datacell_click(int col, int row, bool dbl);
  void do_dimtitle_click(TViewDim* dim, bool dbl);
  // Keys of the grid and of its data area (source): Alt + left Windows +
  // F12 opens the diagnostic window on an active view, Escape ends a
  // resize, and keys of the data area reach OnKeyDown.
  void KeyDownHandler(TObject* source, uint16_t& key, TShiftState shift);
  // Gives the focus to the data area when it shows, else to the grid.
  void TakeFocus();
  TPoint last_mouse_pos() const { return last_mouse_pos_; }

  // ---- drag-and-drop pivoting (grid_drag.cpp): a title item dragged onto
  // another title, the horizontal header, the outside bar or (with no
  // vertical dimensions) the left edge of the data area moves its slice
  // dimension there. Target coordinates are the target's client ones.
  // True when a drag of the title began (left button alone, pivoting
  // allowed, not on a sizing edge or the scroll bars' strips).
  bool do_dimtitle_mousedown(TViewDim* dim, TMouseButton button, TShiftState shift, int x, int y);
  void start_permutate(TDimFilterItem* item, TDragObject*& drag_object);
  void end_permutate(TDimFilterItem* item);
  // Where the dragged title would land over target, as the slice's axis;
  // false when nowhere.
  bool get_move_position(TObject* target, TObject* source, int x, int y, move_pos_t& result);
  // Whether the slice allows the drop; marks the dragged title.
  bool can_permutate(TObject* target, TObject* source, int x, int y);
  void make_permutation(TObject* target, TObject* source, int x, int y);
  // Moves the item's slice dimension to position of axis (the slice's
  // axis), or after it; false when OnMoveDimension vetoed.
  bool Permute(TDimFilterItem* item, TDimAxis axis, int position, bool after);
  // The dragged title item, null without a drag (or when it died).
  TDimFilterItem* get_drag_dim() const;
  TZervaDragObject* drag_object() const { return drag_object_.get(); }
  void DragOver(TObject* source, int x, int y, TDragState state, bool& accept) override;
  void DragDrop(TObject* source, int x, int y) override;

  // ---- dimension menu and value search (grid_menu.cpp)
  // Builds the eleven items of the dimension popup menu.
  void InitDimPopup();
  // Enables and ticks the items for the title item that opened the menu.
  void DimMenuPopup(TObject* sender);
  void DimMenuClick(TObject* sender);
  // Opens the value search for dim, or for every header dimension when
  // dim is null. EOLAPStateError 245 on an inactive view, EOLAPValueError
  // 25 for a dimension of another view.
  void SearchDimValue(TGridDim* dim);
  // One search step: the next member (or previous, backwards) matching the
  // options becomes the current cell; asks before wrapping around.
  bool locate_dim_value(TSearchDimOptions& options);

  // ---- TCellGrid
  TZervaView* CreateView() override { return get_view(); }
  int get_axis_length(int axis) override;

  // ---- TDrawCellsSource (grid_cells.cpp)
  bool cells_ready() override;
  int cells_count(TDimAxis axis) override;
  int cells_first(TDimAxis axis) override;
  int cells_visible(TDimAxis axis) override;
  bool cell_look(int col, int row, const TZervaStyle*& style, AnsiString& text) override;
  int cell_estimate(int col) override;
  void set_cell_estimate(int col, int width) override;

  // ---- THeaderFooterGridIntf
  THeaderFooterSettingsIntf* header_settings() override { return header_.get(); }
  THeaderFooterSettingsIntf* footer_settings() override { return footer_.get(); }

  // ---- events
  TFactCellEvent OnFactCellEnter;
  TMoveDimensionEvent OnMoveDimension;
  TNotifyEvent OnLayoutChanged;
  TDimTitleEvent OnDimTitleClick;
  TDimTitleEvent OnDimTitleDblClick;
  TDimValueEvent OnDimValueClick;
  TDimValueEvent OnDimValueDblClick;
  TFactHeadingEvent OnFactHeadingClick;
  TFactHeadingEvent OnFactHeadingDblClick;
  TFactCellEvent OnFactCellClick;
  TFactCellEvent OnFactCellDblClick;
  TBeforeOpenFilterEvent OnBeforeOpenFilter;
  TBeforeOpenFactsEvent OnBeforeOpenFacts;
  TBeforeOpenFilterEvent OnBeforeOpenSearchForm;

  void Loaded() override;
  // The grid's window messages (grid_messages.cpp).
  void Dispatch(TMessage& Message) override;
  // At design time the drag message skips the title drag handling.
  void WndProc(TMessage& Message) override;
  void BeforeDestruction() override;
  // The grid's child controls are its own parts: none is streamed.
  void GetChildren(const TGetChildProc&, TComponent*) override {}

 protected:
  // The window exists: lay out for it.
  void CreateWnd() override;
  void CreateParams(TCreateParams& params) override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  void Click() override;
  void DblClick() override;
  void KeyDown(uint16_t& key, TShiftState shift) override;
  void DoEnter() override;
  void Notification(TComponent* component, TOperation operation) override;
  void DefineProperties(TFiler* filer) override;

 private:
  friend class TGridView;
  friend class TFilterControl;  // passes clicks on title items to the grid
  // Whether the grid, its view, the view's owner or the view's slice is
  // loading.
  bool loading_anything() const;
  void do_on_loaded();
  // The view's chain is inside an update bracket.
  bool view_chain_updating() const;
  // Widths (grid_widths.cpp).
  void update_inactive_widths();
  void update_active_widths();
  void update_dimheader_widths();
  int update_vdim_widths();
  void UpdateDimPositions(TPoint points[3]);
  void UpdateDimScroller(TDimAxis axis, int end);
  void update_dim_scroller(TDimAxis axis, int position, int visible, int right, int top);
  void OnScrollerDim(TObject* sender, TUDBtnType button);
  void update_scrollers_on_size();
  // The menu item sender's work (grid_menu.cpp).
  void take_menu_choice(TObject* sender);
  // Painting (grid_paint.cpp).
  TDimCellGlyphs cell_glyphs();
  void WMEraseBkgnd(TMessage& m);
  void WMWindowPosChanged(TMessage& m);
  void ScrollScroll(TObject* sender, TScrollCode code, int& pos);
  // The view is being destroyed otherwise than by set_view: a fresh one is
  // shown.
  void forget_view(TGridView* view);
  // Take the view's deactivation when the data area still shows it, its
  // activation when the data area is still hidden.
  void view_deactivated();
  void view_activated();
  void on_destroy(TObject* sender);

  // Mouse, keys and sizing (grid_mouse.cpp). The item being resized (a
  // fact column or a vertical title), its left edge, the edge being
  // dragged and the mouse offset from it, and the smallest width.
  struct SizingInfo {
    TGridFact* fact = nullptr;
    TGridDim* dim = nullptr;
    int start = -1;
    int position = -1;
    int delta = 0;
    int minimum = 8;
  };
  void update_mouse_state(TControl* source, int x, int y, TShiftState shift);
  // Whether pt lies on a sizing edge; fills info (when given) with the item.
  bool find_sizing_item(const TPoint& pt, SizingInfo* info);
  void start_sizing(const TPoint& pt);
  void do_sizing(int x);
  bool end_sizing();
  // Draws (or, drawn again, erases) the two feedback lines of a resize.
  void draw_sizing_feedback();
  // Pivoting (grid_drag.cpp): the slice dimension of the dragged title,
  // null without a drag; once the application's code freed it during the
  // drag, the drag ends as cancelled and null is answered.
  TSliceDim* dragged_slice_dim();
  // Marks the dragged title item.
  void update_draging(const move_pos_t& pos);
  void reset_dragging();
  // Window messages (grid_messages.cpp).
  void WMSetCursor(TMessage& m);
  void WMScroll(TMessage& m);

  TGridView* view_ = nullptr;  // owned (freed by the destructor or View := nil)
  notify_client_t listener_;
  notify_chain_t chain_;
  unsigned pending_layout_ = 0;
  unsigned pending_change_ = 0;
  unsigned changes_heard_ = 0;
  int update_count_ = 0;
  bool before_destruction_done_ = false;  // set by BeforeDestruction
  TComponentState object_state_;
  uint8_t mouse_state_ = 0;
  TPoint last_mouse_pos_{-1, -1};
  TShiftState last_shift_;
  TOLAPDataGrid* data_area_ = nullptr;  // child component
  std::unique_ptr<TGridAxis> axes_[2];  // vertical, horizontal
  std::unique_ptr<TGridDrawCellsCache> cache_;
  std::vector<int> level_widths_;
  TPopupMenu* dim_popup_ = nullptr;  // child component
  std::unique_ptr<TFooterSettings> footer_;
  std::unique_ptr<THeaderSettings> header_;
  std::unique_ptr<TTitleSettings> title_;
  std::unique_ptr<TDimFilterSettings> dim_filter_;
  std::unique_ptr<TFactsHeadingSettings> facts_heading_;
  std::unique_ptr<TFactsListSettings> facts_list_settings_;
  mutable std::unique_ptr<TGridElementStyle> elements_[4];
  AnsiString totals_string_;
  mutable AnsiString totals_text_;
  TZBorderStyle border_style_ = zbsSingle;
  TColor outside_bar_bk_color_ = clBtnFace;
  AnsiString info_url_;
  bool allow_dim_outside_ = true;
  bool allow_expand_ = true;
  bool allow_pivot_ = true;
  std::unique_ptr<TZervaDragObject> drag_object_;
  std::unique_ptr<TZervaDragObject> retired_drag_;  // the last drag's, kept until the next
  std::unique_ptr<TCanvas> marlett_canvas_;
  std::unique_ptr<TCanvas> draw_canvas_;
  Zervautils::bitmap_t glyphs_;
  TCustomRichEdit* richedit_ = nullptr;  // child component, made on first use
  TKVScrollBar* horz_bar_ = nullptr;     // child component
  TKVScrollBar* vert_bar_ = nullptr;     // child component
  int widest_column_ = 64;
  int vbar_width_ = 0;
  int hbar_height_ = 0;
  int edge_ = 0;
  TFrameRects frames_;
  int title_pos_lock_ = 0;
  dim_scroller_t* dim_scrollers_[2] = {};  // child components: outside bar, horizontal axis
  int scroll_range_lock_ = 0;
  TFactsListControl* facts_list_ = nullptr;  // child component
  SizingInfo sizing_;
  TfrmGridSearchDimValue* search_form_ = nullptr;  // child component, made on first use
};
