// TFilterBar: the raised caption bar from which the grid's title items are
// built. It paints an optional image and a caption, carries an open-filter
// button at its right end and opens a drop-down value list under itself.
//
// The bar filters nothing itself: its virtual operations supply the
// caption, colours, flags and the list's contents, and subclasses override
// them. It owns its open-filter button (which exists exactly while
// get_allow_filter() answers true, see open_filter_btn), its drop-down list
// (made at the first opening, then kept hidden between openings) and its
// image strip. The button and the list live on the bar's parent.
#pragma once

#include "components/foundation/symbol_bitmap.h"
#include "platform/controls/graphic_control.h"

class TDropDownFilterList;
class TOpenFilterButton;
class TSpeedButton;

class TFilterBar : public TGraphicControl {
  ZERVA_CLASS(TFilterBar, TGraphicControl)

 public:
  static constexpr int FILTER_BORDER = 3;  // horizontal inner margin
  static constexpr int FILTER_SPACE = 2;   // vertical inner margin and gap

  explicit TFilterBar(TComponent* owner);
  explicit TFilterBar(TWinControl* parent);
  ~TFilterBar() override;
  // Frees the list and the button before the owned components go, which
  // would leave the bar's pointers dangling.
  void BeforeDestruction() override;

  bool dragging = false;  // set by the grid on the item being dragged

  // ---- virtual operations that subclasses fill
  virtual void UpdateProperties();
  virtual void remove_notification(TComponent* c);
  virtual void update_size();
  virtual void set_parent(TWinControl* p);
  virtual TDropDownFilterList* create_filter_list();
  virtual TOpenFilterButton* create_open_filter_button();
  virtual void get_current_props(TColor& color, TFont* font) const;
  virtual void get_filter_props(TColor& color, TFont* font) const;
  virtual bool get_active() const { return true; }
  virtual bool get_allow_filter() const { return true; }
  virtual AnsiString get_text() const { return AnsiString(); }
  virtual bool get_show_bitmap() const { return false; }
  virtual bool get_allow_ch_order() const { return false; }
  virtual bool get_filtered() const { return false; }
  virtual void get_text_rect(TRect& r);
  virtual int get_title_width(bool with_text);
  virtual bool BeforeOpenFilter() { return true; }
  virtual void FillFilter(TDropDownFilterList* list) { (void)list; }
  virtual void CloseFilter(TDropDownFilterList* list, int result);
  virtual void FilterClosed(TDropDownFilterList* list);
  virtual void MoveItem(TDropDownFilterList* list, int from, int to) {
    (void)list;
    (void)from;
    (void)to;
  }

  // ---- operations
  void UpdateSize();
  // Places a square button of side Height - 4 at x + 2k, 2 below the
  // bar's top, on top of the parent's z-order; nothing for null.
  void set_button_xpos(TSpeedButton* button, int x, int k);
  TCanvas* UpdateCanvasProperties(bool italic);
  void ResetWidth() { SetWidth(get_title_width(true)); }
  // Makes or frees the button to follow get_allow_filter(); the button or
  // null.
  TOpenFilterButton* open_filter_btn();
  // The button while it is made (null before open_filter_btn makes it).
  TOpenFilterButton* open_button_if_made() const { return open_button_; }
  // Opens the drop-down list under the bar.
  void show_filter_window();
  TDropDownFilterList* filter_list() const { return list_; }
  Zervautils::bitmap_t& images() { return images_; }

  void BtnDragOver(TObject* sender, TObject* source, int x, int y, TDragState state, bool& accept);
  void BtnDragDrop(TObject* sender, TObject* source, int x, int y);

  void SetParent(TWinControl* parent) override;
  void WndProc(TMessage& Message) override;

 protected:
  void Notification(TComponent* component, TOperation operation) override;
  void Paint() override;
  // The image's frame width when it is shown and not empty, else 0.
  int image_width() const;

 private:
  void InitControl();

  TOpenFilterButton* open_button_ = nullptr;
  TDropDownFilterList* list_ = nullptr;
  Zervautils::bitmap_t images_{AnsiString(), 1, true};
  int size_lock_ = 0;
  bool updating_properties_ = false;
};
