// TGridDrawCellsCache: the text and style of every data cell in view, kept
// so that painting the pivot grid's data area only reads.
//
// A ring of slots indexed by row and column modulo power-of-two capacities:
// scrolling refills only the slots whose cell changed. Styles of all slots
// are interned into one set, so cells that look alike share one style
// object (the set owns them until the next clear). While filling, each text
// is measured and the estimated width of its fact column grows when the text
// does not fit; update() then answers true so the grid re-computes widths.
//
// The cache asks its grid through TDrawCellsSource; the grid owns the cache.
// Main thread only.
#pragma once

#include <memory>
#include <vector>

#include "components/foundation/zerva_enums.h"
#include "platform/graphics/device_context.h"
#include "platform/rtl/ansi_string.h"
#include "support/pvarn/hashtable.h"

class TCanvas;
class TZervaStyle;

// What the cache needs of its grid.
class TDrawCellsSource {
 public:
  // The view is active and the grid has a window.
  virtual bool cells_ready() = 0;
  // Cells of the grid axis (da_horizontal: columns, da_vertical: rows).
  virtual int cells_count(TDimAxis axis) = 0;
  // The first visible cell of the axis.
  virtual int cells_first(TDimAxis axis) = 0;
  // Fully visible cells of the axis in the data area.
  virtual int cells_visible(TDimAxis axis) = 0;
  // Text and style of a cell; false for a cell outside the table. The style
  // only has to live until the next call. Errors of the cell pass through.
  virtual bool cell_look(int col, int row, const TZervaStyle*& style, AnsiString& text) = 0;
  // The estimated width of the fact column col shows (0 without a fact).
  virtual int cell_estimate(int col) = 0;
  virtual void set_cell_estimate(int col, int width) = 0;

 protected:
  ~TDrawCellsSource() = default;
};

// One slot: the cell it holds (-1, -1 when none), its text and its interned
// style (null for a cell outside the table).
struct TGridCellCache {
  int column = -1;
  int row = -1;
  AnsiString text;
  const TZervaStyle* style = nullptr;
};

class TGridDrawCellsCache {
 public:
  // More distinct styles than this force a full rebuild at the next update.
  static constexpr size_t kMaxStyles = 2048;

  explicit TGridDrawCellsCache(TDrawCellsSource* grid);
  ~TGridDrawCellsCache();
  TGridDrawCellsCache(const TGridDrawCellsCache&) = delete;
  TGridDrawCellsCache& operator=(const TGridDrawCellsCache&) = delete;

  // Frees the slots and the styles (and the measuring canvas).
  void clear();
  // Brings the slot of every visible cell up to date; true when a fact
  // column's estimated width grew. A refill that raises leaves its slot
  // empty and ends the update with the error.
  bool update();
  // The slot holding (col, row), or null when no slot holds that cell.
  const TGridCellCache* find(int col, int row) const;

  unsigned rows() const { return rows_; }
  unsigned columns() const { return columns_; }
  size_t style_count() const { return styles_.size(); }
  // Slots refilled since the cache was made (for tests and benchmarks).
  size_t refills() const { return refills_; }

  // Hash and equality of the interned styles: background, font and
  // alignment; the format takes no part (the text carries it).
  struct StyleHash {
    uint32_t operator()(const TZervaStyle* style) const;
  };
  struct StyleEq {
    bool operator()(const TZervaStyle* a, const TZervaStyle* b) const;
  };

 private:
  TGridCellCache& slot(int col, int row) {
    return slots_[(static_cast<unsigned>(row) & (rows_ - 1)) * columns_ + (static_cast<unsigned>(col) & (columns_ - 1))];
  }
  bool refill(TGridCellCache& slot, int col, int row);
  const TZervaStyle* intern(const TZervaStyle* style);
  TCanvas* measuring_canvas();

  TDrawCellsSource* grid_;
  unsigned rows_ = 0;
  unsigned columns_ = 0;
  std::vector<TGridCellCache> slots_;
  pvarn::hashtable<const TZervaStyle*, std::shared_ptr<TZervaStyle>, StyleHash, StyleEq> styles_;
  std::unique_ptr<TCanvas> canvas_;
  HDC canvas_dc_ = nullptr;
  size_t refills_ = 0;
};
