/*
 * Lays out a pivot grid as a table of cells and passes it to the reporter with its styles and
 * texts. Export repeats build until a model is finished without the grid changing underneath.
 * build_model measures the grid, checks the limits, then fills the rows from top to bottom, while
 * texts and values go to texts_ and cells keep just the numbers to find them. Answers that may run
 * application code go through read, which abandons the attempt when the change stamp has moved.
 */
#include "components/export/export_cube.h"

#include <string>
#include <utility>

#include "components/foundation/zerva_exceptions.h"
#include "components/foundation/zerva_message_ids.h"
#include "components/foundation/zerva_raise.h"
#include "platform/rtl/exception.h"

namespace {

constexpr int64_t kMaxTableSize = 65535;
const char* const kElementNames[] = {"body",         "dimension title", "dimention axis values",
                                     "fact heading", "title",           "header",
                                     "footer"};

cell_desc_t make_cell(int col, int row, int col_span, int row_span, int style, uint8_t kind,
                      TOLAPFieldType type = oft_String, int nesting = 0) {
  cell_desc_t c;
  // The casts cut silently to 16 bits, so build_model must pass its check_size calls before it
  // makes cells.
  c.col = static_cast<uint16_t>(col);
  c.row = static_cast<uint16_t>(row);
  c.col_span = static_cast<uint16_t>(col_span);
  c.row_span = static_cast<uint16_t>(row_span);
  c.style = static_cast<uint8_t>(style);
  c.nesting = static_cast<uint8_t>(nesting);
  c.kind = kind;
  c.value_type = type;
  return c;
}

void check_size(int64_t value, const char* parameter) {
  if (value <= kMaxTableSize) return;
  const std::string text = std::to_string(value);
  const TVarRec args[] = {text.c_str(), parameter, "export_cube"};
  throw EOLAPOutOfRange(ERR_ARG_RANGE, args, 2);
}

}  // namespace

bool export_cube_t::Export(const export_grid_t& grid) {
  if (reporter_ == nullptr) return false;
  try {
    // The counter is compared after a failed build, so the fourth failure throws and no fifth
    // build starts.
    for (int attempt = 1; !build(grid); ++attempt) {
      if (attempt == kAttempts) {
        const TVarRec args[] = {kAttempts};
        throw EOLAPStateError(ERR_EXPORT_GRID_CHANGING, args, 0);
      }
    }
    reporter_->title = texts_.title_text();
    return reporter_->export_data({table_.get(), &styles_, &texts_});
  } catch (const Exception&) {
    // This handler must stand before the one for std::exception, so that library exceptions leave
    // with their own type instead of being converted.
    throw;
  } catch (const std::exception& e) {
    RaiseEngineException(e);
  }
}

bool export_cube_t::build(const export_grid_t& grid) {
  grid_ = &grid;
  stamp_ = grid.change_stamp();
  styles_ = style_list_t();
  style_index_.clear();
  try {
    build_model();
    return true;
  } catch (const grid_changed_t&) {
    // Drops the half-filled table. Styles and their index are reset at the start of the next
    // attempt.
    table_.reset();
    return false;
  }
}

// What the grid answers may run the application's code: nothing is read of
// a grid that changed meanwhile.
template <class Read>
auto export_cube_t::read(Read read_grid) const {
  auto answer = read_grid(*grid_);
  // The stamp is compared after the call, since the call itself may change the grid. The answer is
  // then discarded before anyone stores it.
  if (grid_->change_stamp() != stamp_) throw grid_changed_t();
  return answer;
}

void export_cube_t::add_element_styles(const export_grid_t& grid, const measures_t& m) {
  const bool present[] = {true, true, true, true, m.title, m.header, m.footer};
  for (int i = 0; i < 7; ++i) {
    if (!present[i]) {
      // The layout uses fixed style numbers, such as 4 for the title and 6 for the footer. An
      // absent element therefore still takes its slot, or the later numbers would shift.
      styles_.add_empty();
      continue;
    }
    style_item_t item = grid.element_style(i);
    item.name = kElementNames[i];
    item.format.clear();
    styles_.add(item);
  }
  // emplace keeps the first entry, so of two equal styles the lower index is the one found later.
  for (int i = 0; i < styles_.count; ++i)
    style_index_.emplace(styles_.items[static_cast<size_t>(i)], i);
}

void export_cube_t::build_model() {
  const export_grid_t& grid = *grid_;
  measures_t& m = m_;
  m.Lh = grid.drill_down_level(da_horizontal) + 1;
  m.Nh = grid.axis_length(da_horizontal);
  m.Nf = grid.visible_fact_count();
  m.Lv = grid.drill_down_level(da_vertical) + 1;
  m.Nv = grid.axis_length(da_vertical);
  const bool horizontal_dims = grid.axis_width(da_horizontal) > 0;
  const bool vertical_dims = grid.axis_width(da_vertical) > 0;
  // Without horizontal dimensions the fact headings are the only column headings, so their row is
  // kept even for a single fact.
  m.F = grid.facts_heading_always_visible() || m.Nf >= 2 || !horizontal_dims;
  m.B = m.Lh > 0 || horizontal_dims;
  // Number of column-heading rows: one per horizontal level, one for the dimension titles and one
  // for the facts. Two levels with both extra rows give 4.
  m.C = m.Lh + (m.B ? 1 : 0) + (m.F ? 1 : 0);
  m.title = grid.title_visible();
  AnsiString header = read([](const export_grid_t& g) { return g.header_text(); });
  AnsiString footer = read([](const export_grid_t& g) { return g.footer_text(); });
  // An empty text still gets a row when its band has a height.
  m.header = grid.use_on_export(false) && (!header.empty() || grid.band_height(false) > 0);
  m.footer = grid.use_on_export(true) && (!footer.empty() || grid.band_height(true) > 0);
  add_element_styles(grid, m);

  // Sums and products are formed in 64 bits so that an oversized grid reaches check_size instead
  // of overflowing int. With Lv 2, Nh 5 and Nf 2 the width is 12.
  const int64_t rows = int64_t{m.C} + m.title + m.header + m.footer + m.Nv;
  const int64_t width = int64_t{m.Lv} + int64_t{m.Nh} * m.Nf;
  // Checked separately because with no visible facts the width does not depend on Nh.
  check_size(m.Nh, "Column Count");
  // Columns are 16-bit wide in the model: the full width must fit as well.
  check_size(width, "Column Count");
  check_size(rows, "Row Count");
  m.R = static_cast<int>(rows);
  m.W = static_cast<int>(width);

  const int sections[2] = {m.Nv, m.Nh};  // by TDimAxis
  const int levels[2] = {m.Lv, m.Lh};
  // The sizes must be set before any text is put. Without vertical dimensions there is a single
  // data row.
  texts_.reset(m.Nh * m.Nf, vertical_dims ? m.Nv : 1, sections, levels, m.F ? m.Nf : 0);
  texts_.put_texts(read([](const export_grid_t& g) { return g.totals_text(); }),
                   read([](const export_grid_t& g) { return g.title_text(); }), std::move(header),
                   std::move(footer));
  if (m.F) {
    for (int f = 0; f < m.Nf; ++f)
      texts_.put_fact_label(f, read([f](const export_grid_t& g) { return g.fact_label(f); }));
  }

  table_ = std::make_unique<data_table_t>(m.R);
  data_table_t& table = *table_;
  int r = 0;
  const int title_row = m.title ? r++ : -1;
  int header_row = m.header ? r++ : -1;
  if (m.title && m.header && !grid.header_above_title()) {
    header_row = title_row;
    table.row(title_row + 1).append(make_cell(0, 0, m.W, 1, 4, ck_title));
  } else if (m.title) {
    table.row(title_row).append(make_cell(0, 0, m.W, 1, 4, ck_title));
  }
  if (m.header) table.row(header_row).append(make_cell(0, 0, m.W, 1, 5, ck_header));

  if (m.B) {
    // The empty corner is one row shorter than the heading band, which leaves the band's last row
    // free for the vertical dimension titles.
    if (m.Lv > 0) table.row(r).append(make_cell(0, 0, m.Lv, m.C - 1, 0, ck_empty));
    table.row(r).append(make_cell(0, 0, m.Nh * m.Nf, 1, 1, ck_container));
    std::vector<cell_desc_t> titles;
    add_dim_titles(titles, da_horizontal, m.Lh, 1);
    for (const cell_desc_t& c : titles) table.row(r).append(c);
    for (int j = 0; j < m.Lh; ++j) add_horizontal_level(table.row(++r), j);
  }
  std::vector<cell_desc_t> vertical_titles;
  add_dim_titles(vertical_titles, da_vertical, m.Lv, 0);
  if (m.B && !m.F) {
    // Without a fact row, the last heading row already holds member cells, so the titles have to
    // go in front of them. Otherwise they open the fact row, before its headings are appended.
    table.row(r).insert_front(vertical_titles);
    ++r;
  } else {
    if (m.B) ++r;
    for (const cell_desc_t& c : vertical_titles) table.row(r).append(c);
  }
  if (m.F) {
    for (int s = 0; s < m.Nh; ++s)
      for (int f = 0; f < m.Nf; ++f) table.row(r).append(make_cell(f, 0, 1, 1, 3, ck_fact_heading));
    ++r;
  }

  // With no vertical dimension there are no member cells, just data row 0.
  if (!vertical_dims) {
    add_data_row(table.row(r), 0);
  } else {
    int section = 0;
    add_row_sections(0, section, r);
  }
  if (m.footer) table.row(m.R - 1).append(make_cell(0, 0, m.W, 1, 6, ck_footer));
}

void export_cube_t::add_dim_titles(std::vector<cell_desc_t>& out, TDimAxis axis, int levels,
                                   uint8_t nesting) {
  for (int i = 0; i < levels; ++i) {
    texts_.put_dim_title(axis, i,
                         read([&](const export_grid_t& g) { return g.dim_title(axis, i); }));
    out.push_back(make_cell(axis, i, 1, 1, 1, ck_dim_title, oft_String, nesting));
  }
}

void export_cube_t::read_member(TDimAxis axis, int section, int level) {
  AnsiString text =
      read([&](const export_grid_t& g) { return g.member_text(axis, section, level); });
  Variant value =
      read([&](const export_grid_t& g) { return g.member_value(axis, section, level); });
  texts_.put_member(axis, section, level, std::move(text), std::move(value));
}

// Writes one heading row by merging neighbouring sections that agree on levels 0 to a. A run is
// held back in span and previous until a different section or the end of the axis closes it,
// because its width is not known earlier.
void export_cube_t::add_horizontal_level(data_row_t& row, int a) {
  const export_grid_t& g = *grid_;
  const TOLAPFieldType type = g.level_type(da_horizontal, a);
  int span = 0;
  int previous = -1;
  const auto flush = [&] {
    if (span == 0) return;
    // A member collapsed at this level has nothing below it, so its cell covers the remaining
    // rows: with three levels, one collapsed at level 0 gets a row span of 3.
    const bool reaches_down = g.section_collapsed(da_horizontal, previous) &&
                              g.section_level(da_horizontal, previous) == a;
    read_member(da_horizontal, previous, a);
    row.append(make_cell(previous, a, span * m_.Nf, reaches_down ? m_.Lh - a : 1, 2,
                         ck_horizontal_value, type));
  };
  for (int s = 0; s < m_.Nh; ++s) {
    const int level = g.section_level(da_horizontal, s);
    if (level < a) {
      flush();
      // The totals cell is made once, on the row just below the section's own level, and spans
      // down to the last level. Deeper rows add nothing for it.
      if (level == a - 1 && !g.section_collapsed(da_horizontal, s))
        row.append(make_cell(0, 0, m_.Nf, m_.Lh - a, 2, ck_totals));
      // Ending the run here keeps members on either side of a totals section from merging.
      span = 0;
    } else if (span > 0 && g.coincidence(da_horizontal, s, previous) > a) {
      ++span;
    } else {
      flush();
      span = 1;
    }
    previous = s;
  }
  flush();
}

// Writes the rows of all sections under one parent at level d and returns how many there were,
// which becomes the parent's row span. The section and row counters are shared by reference
// through the recursion, so each table row is filled once.
int export_cube_t::add_row_sections(int d, int& i, int& row) {
  const export_grid_t& g = *grid_;
  const TOLAPFieldType type = g.level_type(da_vertical, d);
  int consumed = 0;
  for (bool first = true; i < m_.Nv; first = false) {
    // The first section is exempt from the comparison: its predecessor belongs to another parent,
    // and stopping there would consume nothing and leave the caller's loop stuck.
    if (!first && g.coincidence(da_vertical, i, i - 1) < d) break;
    const int level = g.section_level(da_vertical, i);
    const int first_row = row;
    cell_desc_t c = make_cell(d, i, 1, 1, 2, ck_vertical_value, type);
    if (level < d || (level == d && g.section_collapsed(da_vertical, i))) {
      // Subtotals and collapsed members have no deeper cells, so they stretch over the remaining
      // level columns: at level 1 of 3 the span is 2.
      c.col_span = static_cast<uint16_t>(m_.Lv - d);
      if (level < d) {
        c.kind = ck_totals;
        c.value_type = oft_String;
      }
      if (level >= d) read_member(da_vertical, i, d);
      table_->row(row).append(c);
      add_data_row(table_->row(row), i);
      ++row;
      ++i;
      ++consumed;
    } else if (d < m_.Lv - 1) {
      read_member(da_vertical, i, d);
      // i and row move on during this call. The cell and its member text were therefore made
      // beforehand, and first_row remembers where the cell belongs.
      const int rows = add_row_sections(d + 1, i, row);
      c.row_span = static_cast<uint16_t>(rows);
      // The nested call has already put deeper cells and data into this row, so the parent goes to
      // the front to keep the columns in order.
      table_->row(first_row).prepend(c);
      consumed += rows;
    } else {
      read_member(da_vertical, i, d);
      table_->row(row).append(c);
      add_data_row(table_->row(row), i);
      ++row;
      ++i;
      ++consumed;
    }
  }
  return consumed;
}

void export_cube_t::add_data_row(data_row_t& row, int i) {
  const export_grid_t& g = *grid_;
  for (int k = 0, n = m_.Nf * m_.Nh; k < n; ++k) {
    if (g.cell_valid(k, i)) {
      // The value is read once and stored; its status decides whether a status text is needed and
      // which type the cell gets.
      const exp_cell_value_t value =
          read([k, i](const export_grid_t& grid) { return grid.data_value(k, i); });
      texts_.put_data(k, i, value);
      if (value.status != 0)
        texts_.put_status_text(k, i, read([&](const export_grid_t& grid) {
                                 return grid.status_text(k, i, value.status);
                               }));
      row.append(make_cell(k, i, 1, 1, style_of(k, i), ck_data,
                           value.status != 0 ? oft_String : oft_Float));
    } else {
      row.append(make_cell(k, i, 1, 1, 0, ck_empty, oft_Float));
    }
  }
}

uint8_t export_cube_t::style_of(int column, int row) {
  style_item_t item = read([&](const export_grid_t& g) { return g.cell_style(column, row); });
  // Cells with an equal style share one entry, which keeps the list within its limit on large
  // grids.
  if (const auto it = style_index_.find(item); it != style_index_.end()) return it->second;
  // Taken before add, so it is the position the new style will get. After the seven element styles
  // the first new one is 7, named "style07".
  const int index = styles_.count;
  item.name = index < 10 ? "style0" + std::to_string(index) : "style" + std::to_string(index);
  styles_.add(item);
  style_index_.emplace(item, static_cast<uint8_t>(index));
  return static_cast<uint8_t>(index);
}
