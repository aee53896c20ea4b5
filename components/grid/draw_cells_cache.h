// TGridDrawCellsCache: the texts and styles of the pivot grid's visible
// data cells, kept between paints. The grid owns it; it borrows the grid.
#pragma once

class TZervaGrid;

class TGridDrawCellsCache {
 public:
  explicit TGridDrawCellsCache(TZervaGrid* grid) : grid_(grid) {}
  TGridDrawCellsCache(const TGridDrawCellsCache&) = delete;
  TGridDrawCellsCache& operator=(const TGridDrawCellsCache&) = delete;

  // Forgets every cell.
  void reset();
  // Fills the cells now visible.
  void refill();
  // Drops the storage.
  void clear();

  TZervaGrid* grid() const { return grid_; }

 private:
  TZervaGrid* grid_;
};
