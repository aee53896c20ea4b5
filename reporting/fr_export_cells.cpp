// The cell printing of fr_export_t: the engine's callbacks while it
// prepares the pages. A row's items are prepared lazily from the row's
// cells when the engine first asks for a column that no item covers; a
// cell whose columns lie on more than one horizontal page has its text
// split so that each page shows the part that fits there.
#include <algorithm>

#include "platform/graphics/font_engine.h"
#include "reporting/fr_export.h"

namespace ZervaReporting {

namespace {

// A cell on one page gets 0x12, first and last group at once. A cell over three pages gets 0x11, 1
// and 2 for its parts.
constexpr uint8_t kContinues = 1;
constexpr uint8_t kLastGroup = 2;
constexpr uint8_t kFirstGroup = 0x10;

// An index outside the list answers 0, so a column the layout does not know gets no width.
int at(const std::vector<int>& list, int index) {
  return index >= 0 && index < static_cast<int>(list.size()) ? list[static_cast<size_t>(index)] : 0;
}

}  // namespace

// Setting master_ to -1 makes the first cell take the new-record branch of before_print. Clearing
// row_ drops row spans left over from an earlier preparation.
void fr_export_t::begin_doc() {
  row_.assign(static_cast<size_t>(C_), cell_view_t{});
  occupied_.assign(static_cast<size_t>(C_), 0);
  master_ = -1;
  prev_cross_ = -1;
  sweep_ = 0;
  prepared_ = 0;
  walker_ = 0;
  page_started_ = false;
}

// Filler 0 has a width of its own; filler 2 takes the width of the page two after the last nested
// cell's page.
int fr_export_t::filler_width(int index) const {
  if (index == 0) return layout_.first_filler_width;
  return at(layout_.page_widths, layout_.last_nested_page + index);
}

// column counts from 1. In the container's row, with cf = 2, 3 nested cells and 1 filler, indexes
// 0 and 1 keep their normal widths, 2 to 4 take nested widths, 5 is the filler and later ones get
// 0.
void fr_export_t::print_column(int column, int& width) {
  const int index = column - 1;
  const int cf = layout_.container_first;
  const int record = master_set_ ? master_set_->RecNo() : -1;
  if (record != layout_.container_row || cf < 0 || index < cf) {
    width = at(layout_.widths, index);
    return;
  }
  const int k = index - cf;
  const int N = layout_.nested_count();
  if (k < N)
    width = at(layout_.nested_widths, k);
  else if (k - N < layout_.fillers)
    width = filler_width(k - N);
  else
    width = 0;
}

void fr_export_t::progress(int) { page_started_ = true; }

// The engine passes over a record's columns more than once. Odd sweeps measure and leave the items
// unchanged, even sweeps print and use them up. A column number lower than the previous one marks
// a new sweep.
void fr_export_t::before_print(TStrings* memo, TfrView* view) {
  if (!view || view->Kind() != TfrViewKind::Memo) return;
  if (memo && memo->Count() > 0 && (memo->Strings(0) == "[DATE]" || memo->Strings(0) == "[PAGE#]"))
    return;
  auto* m = static_cast<TfrMemoView*>(view);
  apply_style(m, -1);
  if (!master_set_ || !cross_set_) return;
  const int record = master_set_->RecNo();
  const int column = cross_set_->RecNo();
  if (record < 0 || record >= static_cast<int>(rows_.size()) || column < 0 || column >= C_) return;

  if (record != master_) {
    master_ = record;
    sweep_ = 1;
    prepared_ = 0;
    walker_ = 0;
    page_started_ = false;
    // Columns still covered by a cell from a row above. A row span of 3 is counted down to 2 and
    // then 1 as its rows print, so the next two records find the column occupied; at 0 it is free.
    for (int c = 0; c < C_; ++c) occupied_[static_cast<size_t>(c)] = row_[static_cast<size_t>(c)].rows > 0;
  } else if (column < prev_cross_) {
    // A record that moved to a new page is measured again there (sweep 3)
    // before it prints (sweep 4).
    sweep_ += page_started_ ? 2 : 1;
    page_started_ = false;
  }
  prev_cross_ = column;

  cell_view_t& item = row_[static_cast<size_t>(column)];
  if (sweep_ % 2 == 0) {
    print_item(m, item, true);
    return;
  }
  if (occupied_[static_cast<size_t>(column)] || column < prepared_) {
    // On the first sweep a covered column just gets its style, and prepared_ moves past it so that
    // prepare_until starts at the next free column.
    if (sweep_ == 1) {
      apply_style(m, item.style);
      prepared_ = std::max(prepared_, column + 1);
    } else {
      print_item(m, item, false);
    }
  } else if (prepared_ >= C_) {
    apply_style(m, item.style);
  } else {
    prepare_until(column);
    print_item(m, row_[static_cast<size_t>(column)], false);
  }
}

// Cells go in order to the leftmost columns not occupied from above. walker_ remembers the next
// cell between calls, so a cell is placed once per record.
void fr_export_t::prepare_until(int column) {
  const std::vector<print_cell_t>& cells = rows_[static_cast<size_t>(master_)];
  while (prepared_ <= column && prepared_ < C_) {
    if (occupied_[static_cast<size_t>(prepared_)]) {
      ++prepared_;
      continue;
    }
    if (walker_ >= cells.size()) {
      // The row has no more cells: the free columns left get empty items that print with zero
      // width.
      for (int c = prepared_; c < C_; ++c)
        if (!occupied_[static_cast<size_t>(c)]) row_[static_cast<size_t>(c)] = cell_view_t{0, "", "", 1, 0, 0, 0, 0};
      prepared_ = C_;
      return;
    }
    const print_cell_t& cell = cells[walker_++];
    if (cell.desc.kind != ck_container) {
      split_cell(cell, prepared_);
      continue;
    }
    // A container prints nothing itself; its nested cells take its columns. Those without a free
    // column are still stepped over, so that they are not placed as ordinary cells afterwards.
    int last = -1;
    for (; walker_ < cells.size() && cells[walker_].desc.nesting != 0; ++walker_) {
      const print_cell_t& nested = cells[walker_];
      if (nested.desc.kind == ck_container || prepared_ >= C_) continue;
      last = prepared_;
      split_cell(nested, prepared_);
    }
    for (int f = 0; f < layout_.fillers; ++f) {
      if (prepared_ >= C_) {
        // With no column left for a filler, the last item placed is widened instead.
        if (last >= 0) row_[static_cast<size_t>(last)].width += layout_.first_filler_width;
        break;
      }
      // The left line goes to the first filler and the right line to the last, so together they
      // look like one empty box.
      const uint8_t flags = static_cast<uint8_t>((f == layout_.fillers - 1 ? kLastGroup : 0) |
                                                 (f == 0 ? kFirstGroup : 0));
      row_[static_cast<size_t>(prepared_)] = cell_view_t{1, "", "", 1, 0, filler_width(f), flags, 1};
      last = prepared_++;
    }
  }
}

// s has to equal prepared_, which advances by the columns used. Neighbouring columns on the same
// page form a group whose first column carries text and width. Four columns of 50 on pages 0, 0,
// 1, 1 give items of width 100 at s and s + 2; the other two are empty.
void fr_export_t::split_cell(const print_cell_t& cell, int s) {
  const cell_desc_t& d = cell.desc;
  const bool nested = d.nesting != 0;
  const int cf = layout_.container_first;
  const auto width_of = [&](int c) {
    return nested ? at(layout_.nested_widths, c - cf) : at(layout_.widths, c);
  };
  const auto page_of = [&](int c) {
    return nested ? at(layout_.nested_page, c - cf) : at(layout_.column_page, c);
  };
  const int rows = std::max<int>(d.row_span, 1);
  int columns = std::min(std::max<int>(d.col_span, 1), C_ - s);
  if (nested) columns = std::max(1, std::min(columns, layout_.nested_count() - (s - cf)));
  const int style = d.style;
  const AnsiString& text = cell.text;

  int start = s, group_width = width_of(s), group_page = page_of(s);
  size_t offset = 0;
  for (int i = 1; i <= columns; ++i) {
    ++prepared_;
    if (i != columns && page_of(s + i) == group_page) {
      group_width += width_of(s + i);
      row_[static_cast<size_t>(s + i)] = cell_view_t{0, "", "", rows, style, 0, 0, 0};
      continue;
    }
    const uint8_t flags = static_cast<uint8_t>((i == columns ? kLastGroup : kContinues) |
                                               (start == s ? kFirstGroup : 0));
    // The longest prefix of what is left that fits the group's width.
    size_t n = 0;
    if (offset < text.size() && style >= 0) {
      TFontInstance* font = style < styles_.count ? trunc_fonts_[static_cast<size_t>(style)]
                                                  : default_trunc_font_;
      std::vector<char32_t> codes;
      std::vector<size_t> starts;
      const std::string rest = text.substr(offset);
      font->Decode(rest, codes, &starts);
      int64_t used = 0;
      size_t fit = 0;
      // Advances of 40, 30 and 40 in a width of 100 sum to 40, 70 and 110, so two characters fit.
      // starts turns that count into a byte offset, which keeps a multi-byte character whole. What
      // does not fit moves on to the next group.
      for (size_t c = 0; c < codes.size(); ++c) {
        used += font->Advance(codes[c]);
        if (used > group_width) break;
        fit = c + 1;
      }
      n = fit < starts.size() ? starts[fit] : rest.size();
    }
    const AnsiString part = text.substr(std::min(offset, text.size()), n);
    row_[static_cast<size_t>(start)] = cell_view_t{1, part, part, rows, style, group_width, flags, 1};
    offset += n;
    if (i < columns) {
      start = s + i;
      group_width = width_of(start);
      group_page = page_of(start);
    }
  }
}

void fr_export_t::print_item(TfrMemoView* view, cell_view_t& item, bool consume) {
  view->Memo.Clear();
  // A column covered by its neighbour has no width, but its row count must still fall, or it would
  // stay occupied.
  if (!item.starts) {
    view->dx = 0;
    view->Memo.Add("");
    if (consume && item.rows > 0) --item.rows;
    return;
  }
  apply_style(view, item.style);
  view->dx = item.width;
  const bool last_row = item.rows <= 1;
  int frame = 0;
  // Where a cell is split between pages the inner sides stay open, and the bottom line waits for
  // the last row of the span.
  if (item.flags & kLastGroup) frame |= frRight;
  if (last_row) frame |= frBottom;
  if (item.flags & kFirstGroup) frame |= frLeft;
  if (item.top) frame |= frTop;
  view->FrameTyp = frame;
  // A continued part starts at the left edge, whatever the style says, since its text carries on
  // from the previous page.
  if (!(item.flags & kFirstGroup)) view->Alignment = frLeftAlign + frVCenter;
  view->Memo.Add(consume ? item.text : item.measure_text);
  if (!consume) return;
  // The text and top line belong to the first printed row of a span. Later rows draw just the
  // frame, and with measure_text cleared they ask for no height for the text.
  item.text.clear();
  item.top = 0;
  if (item.rows > 0) --item.rows;
  if (item.rows > 0) item.measure_text.clear();
}

}  // namespace ZervaReporting
