/*
 * Fills a ring of cell slots from the grid and answers lookups from it. update() sizes the ring,
 * then refills the visible slots whose coordinates differ; each refill fetches text and style,
 * interns the style and measures the text with its font on a screen canvas. find() only reads, so
 * update() has to run first after a scroll. Slots are compared by coordinates alone: new data or a
 * new look for the same cell shows only after clear().
 */
#include "components/grid/pivot_grid/grid_draw_cells_cache.h"

#include <algorithm>
#include <bit>

#include "components/views/zerva_style.h"
#include "platform/controls/window_dc.h"
#include "platform/graphics/canvas.h"
#include "support/pvarn/elf_hash.h"

namespace {

// Rounds up to a power of two, which slot() needs for its masks: with floor 32, a need of 20 gives
// 32 and 33 gives 64.
unsigned capacity(int need, unsigned floor) { return std::max(floor, std::bit_ceil(static_cast<unsigned>(need))); }

}  // namespace

// Reads the same fields as StyleEq, so equal styles hash alike; a field added here must also be
// compared there.
uint32_t TGridDrawCellsCache::StyleHash::operator()(const TZervaStyle* style) const {
  const TFont& font = style->get_font();
  constexpr uint32_t kMul = 1000003;
  uint32_t h = static_cast<uint32_t>(style->get_bkcolor().get_value()) ^ 0x9D059168u;
  h = pvarn::elf_hash(font.Name().c_str()) ^ (h * kMul);
  h = static_cast<uint32_t>(font.Size()) ^ (h * kMul);
  h = static_cast<uint32_t>(static_cast<uint8_t>(font.Style().Bits())) ^ (h * kMul);
  h = static_cast<uint32_t>(font.Color()) ^ (h * kMul);
  h = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(style->get_alignment().get_value()))) ^ (h * kMul);
  return h ^ 6;
}

bool TGridDrawCellsCache::StyleEq::operator()(const TZervaStyle* a, const TZervaStyle* b) const {
  if (a == b) return true;
  const TFont& fa = a->get_font();
  const TFont& fb = b->get_font();
  return a->get_bkcolor().get_value() == b->get_bkcolor().get_value() && fa.Style() == fb.Style() &&
         fa.Color() == fb.Color() && fa.Size() == fb.Size() && fa.Name() == fb.Name() &&
         a->get_alignment().get_value() == b->get_alignment().get_value();
}

TGridDrawCellsCache::TGridDrawCellsCache(TDrawCellsSource* grid) : grid_(grid) {}

TGridDrawCellsCache::~TGridDrawCellsCache() { clear(); }

void TGridDrawCellsCache::clear() {
  if (slots_.empty()) return;
  slots_.clear();
  rows_ = columns_ = 0;
  styles_.reset();
  if (canvas_) {
    // The canvas lets go of the device context before it is released.
    canvas_->SetHandle(nullptr);
    ReleaseDC(0, canvas_dc_);
    canvas_dc_ = nullptr;
    canvas_.reset();
  }
}

const TGridCellCache* TGridDrawCellsCache::find(int col, int row) const {
  if (rows_ == 0 || columns_ == 0 || col < 0 || row < 0) return nullptr;
  const TGridCellCache& s = const_cast<TGridDrawCellsCache*>(this)->slot(col, row);
  return s.column == col && s.row == row ? &s : nullptr;
}

bool TGridDrawCellsCache::update() {
  if (!grid_->cells_ready()) return false;
  const int total_c = grid_->cells_count(da_horizontal);
  const int total_r = grid_->cells_count(da_vertical);
  // Two cells beyond the fully visible ones leave room for partly visible cells at the edges. The
  // ring is at least this large, so no two cells of one update share a slot.
  const int need_c = std::max(0, std::min(grid_->cells_visible(da_horizontal) + 2, total_c));
  const int need_r = std::max(0, std::min(grid_->cells_visible(da_vertical) + 2, total_r));
  if (static_cast<unsigned>(need_r) > rows_ || static_cast<unsigned>(need_c) > columns_ ||
      styles_.size() > kMaxStyles) {
    clear();
    if (need_c == 0 || need_r == 0) return false;
    columns_ = capacity(need_c, 32);
    rows_ = capacity(need_r, 64);
    slots_.assign(static_cast<size_t>(rows_) * columns_, TGridCellCache{});
  }
  if (need_c == 0 || need_r == 0) return false;
  const int first_c = std::max(0, grid_->cells_first(da_horizontal));
  const int first_r = std::max(0, grid_->cells_first(da_vertical));
  bool wider = false;
  for (int r = std::min(total_r, first_r + need_r) - 1; r >= first_r; --r)
    for (int c = std::min(total_c, first_c + need_c) - 1; c >= first_c; --c) {
      TGridCellCache& s = slot(c, r);
      // No short circuit: each stale slot is refilled even after one has already widened a column.
      if (s.column != c || s.row != r) wider |= refill(s, c, r);
    }
  return wider;
}

bool TGridDrawCellsCache::refill(TGridCellCache& s, int col, int row) {
  ++refills_;
  // A refill that fails leaves the slot holding no cell, with nothing to draw.
  s.column = s.row = -1;
  s.text = AnsiString();
  s.style = nullptr;
  const TZervaStyle* style = nullptr;
  AnsiString text;
  if (!grid_->cell_look(col, row, style, text) || style == nullptr) {
    // A cell outside the table is recorded with a null style, so the next update does not ask for
    // it again.
    s.column = col;
    s.row = row;
    return false;
  }
  s.style = intern(style);
  s.text = std::move(text);
  s.column = col;
  s.row = row;

  TCanvas* canvas = measuring_canvas();
  canvas->SetFont(const_cast<TZervaFontStyle*>(&s.style->get_font()));
  const int w = canvas->TextWidth(s.text);
  // The extra share shrinks with longer text: 40 characters 240 wide get 240 / 20 = 12 more, 4
  // characters 20 wide get the minimum of 6.
  const int k = std::max(5, static_cast<int>(s.text.size()) / 2);
  const int estimate = grid_->cell_estimate(col);
  if (w + 6 <= estimate) return false;
  // The text plus a share of it, never less than its 3-pixel insets, so the
  // column shows it whole; an estimate never narrows.
  const int wanted = w + std::max(6, w / k);
  if (wanted <= estimate) return false;
  grid_->set_cell_estimate(col, wanted);
  return true;
}

const TZervaStyle* TGridDrawCellsCache::intern(const TZervaStyle* style) {
  auto it = styles_.find(style);
  if (it != styles_.end()) return it->first;
  // The key points to the copy that the entry itself owns, so the caller's style may die
  // afterwards.
  auto copy = std::make_shared<TZervaStyle>();
  copy->Assign(style);
  return styles_.insert(copy.get(), copy).first->first;
}

TCanvas* TGridDrawCellsCache::measuring_canvas() {
  if (!canvas_) {
    canvas_ = std::make_unique<TCanvas>();
    canvas_dc_ = GetDC(0);
    canvas_->SetHandle(canvas_dc_);
  }
  return canvas_.get();
}
