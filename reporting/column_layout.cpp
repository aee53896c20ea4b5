/*
 * Computes column widths and page breaks in three passes that must run in this order. The first
 * widens columns until each cell's text fits, the second walks the outer columns and the
 * container's nested cells side by side and cuts them into pages, and the third stretches the
 * nested cells and counts fillers against the finished page widths. The passes share the public
 * vectors, and the second already widens entries when it closes a page, so widths are final only
 * after build returns.
 */
#include "reporting/column_layout.h"

#include <algorithm>
#include <cstdint>

namespace ZervaReporting {

void column_layout_t::build(const print_rows_t& rows, const layout_params_t& params,
                            const text_measure_t& measure) {
  p_ = params;
  const int C = std::max(0, p_.columns);
  widths.assign(static_cast<size_t>(C), p_.min_width);
  const int e = std::clamp(p_.extra_columns, 0, C);
  // The leading n columns share the minimum width of all C, rounded up, and the extra ones start
  // at 0. With C = 5, a minimum of 10 and 2 extra, three columns get 17 each.
  if (e > 0 && C - e > 0) {
    const int n = C - e;
    const int first = static_cast<int>((int64_t{C} * p_.min_width + n - 1) / n);
    for (int j = 0; j < C; ++j) widths[static_cast<size_t>(j)] = j < n ? first : 0;
  }
  nested_widths.clear();
  column_page.clear();
  nested_page.clear();
  page_widths.clear();
  pages = 1;
  stopped = false;
  container_first = -1;
  container_span = 0;
  container_row = -1;
  container_page = last_nested_page = fillers = first_filler_width = last_page = 0;
  cur_page_ = 0;

  measure_widths(rows, measure);
  split_pages();
  // A stopped layout has no complete page list, so the container fields keep their reset values.
  if (!stopped) adjust_container();
}

void column_layout_t::measure_widths(const print_rows_t& rows, const text_measure_t& measure) {
  const int C = static_cast<int>(widths.size());
  // Counts the rows for which a column is still covered by a cell, the current row included. A row
  // span of 3 is stored as 3, drops to 2 at the row's end and so blocks the next two rows.
  std::vector<int> occupied(static_cast<size_t>(C), 0);
  for (size_t r = 0; r < rows.size(); ++r) {
    const std::vector<print_cell_t>& cells = rows[r];
    size_t i = 0;
    for (int b = 0; i < cells.size() && b < C;) {
      if (occupied[static_cast<size_t>(b)] > 0) {
        ++b;
        continue;
      }
      const cell_desc_t& c = cells[i].desc;
      const int span = std::min(std::max<int>(c.col_span, 1), C - b);
      for (int k = b; k < b + span; ++k)
        occupied[static_cast<size_t>(k)] = std::max<int>(c.row_span, 1);
      int64_t need = 0;
      ++i;
      if (c.kind == ck_container) {
        container_first = b;
        container_span = span;
        container_row = static_cast<int>(r);
        // Each container starts the list afresh, so the last one in the rows decides the nested
        // widths.
        nested_widths.clear();
        for (; i < cells.size() && cells[i].desc.nesting != 0; ++i) {
          if (cells[i].desc.kind == ck_container) continue;
          const int w = measure(cells[i].text, cells[i].desc.style) + p_.allowance;
          nested_widths.push_back(std::max(p_.min_width, w));
          need += nested_widths.back();
        }
      } else {
        need = measure(cells[i - 1].text, c.style) + p_.allowance;
      }
      int64_t have = 0;
      for (int k = b; k < b + span; ++k) have += widths[static_cast<size_t>(k)];
      if (need > have) {
        // Widths only grow. The shortfall is shared evenly and the first column takes the
        // remainder: a need of 100 over three columns of 30 gives 34, 33 and 33.
        const int64_t deficit = need - have;
        for (int k = b; k < b + span; ++k) widths[static_cast<size_t>(k)] += static_cast<int>(deficit / span);
        widths[static_cast<size_t>(b)] += static_cast<int>(deficit % span);
      }
      b += span;
    }
    for (int& o : occupied)
      if (o > 0) --o;
  }
}

// Here j and k index the next items to place, so j - 1 and k - 1 are the last ones placed; they
// grow by what their rows, ending at x and xc, fall short of D.
bool column_layout_t::close_page(int D, int x, int xc, int j, int k) {
  const int L = p_.left;
  page_widths.push_back(D - L);
  // Only a column or nested cell that exists is widened.
  if (j > 0) widths[static_cast<size_t>(j - 1)] += D - x;
  if (k > 0) nested_widths[static_cast<size_t>(k - 1)] += D - xc;
  ++cur_page_;
  ++pages;
  // Tested after counting the page about to start: a limit of 3 stops the layout when a fourth
  // page is needed.
  if (p_.page_limit > 0 && pages > p_.page_limit) {
    if (!widths.empty()) widths[0] = 0;
    stopped = true;
    return false;
  }
  return true;
}

void column_layout_t::split_pages() {
  const int C = static_cast<int>(widths.size());
  const int N = nested_count();
  const int L = p_.left, R = p_.right;
  const int cf = N > 0 ? container_first : -1;
  auto w = [&](int j) { return widths[static_cast<size_t>(j)]; };
  auto nw = [&](int k) { return nested_widths[static_cast<size_t>(k)]; };
  // On the current page x is the right edge of the outer columns, xc that of the nested cells and
  // h the edge used for the page width; j and k are the next column and nested cell to place.
  int x = L, xc = L, h = L, j = 0, k = 0;
  const auto page_empty = [&] { return x == L && xc == L; };
  while (j < C || k < N) {
    if (j >= C) {
      // The outer columns ran out while nested cells remain: they follow on.
      if (xc + nw(k) > R && xc > L) {
        page_widths.push_back(std::max(h, xc) - L);
        ++cur_page_;
        ++pages;
        if (p_.page_limit > 0 && pages > p_.page_limit) {
          if (!widths.empty()) widths[0] = 0;
          stopped = true;
          return;
        }
        x = xc = h = L;
      }
      nested_page.push_back(cur_page_);
      xc += nw(k++);
      h = std::max(h, xc);
      continue;
    }
    // Before the container, or once its nested cells are used up, outer columns advance alone and
    // pull xc along, so the nested cells start where the container does.
    if (cf < 0 || j < cf || k >= N) {
      if (x + w(j) > R) {
        page_widths.push_back(x - L);
        ++cur_page_;
        ++pages;
        if (p_.page_limit > 0 && pages > p_.page_limit) {
          widths[0] = 0;
          stopped = true;
          return;
        }
        x = L;
      }
      x += w(j);
      xc = h = x;
      column_page.push_back(cur_page_);
      ++j;
      continue;
    }
    const int m = x + w(j), o = xc + nw(k);
    // Only the nested cell fits. Nested cells keep filling the page, and column j waits until one
    // no longer fits or the last is placed.
    if (m > R && o <= R) {
      nested_page.push_back(cur_page_);
      xc = o;
      h = std::max(h, xc);
      ++k;
      if (k < N) continue;
      if (!page_empty() && !close_page(std::max(xc, x), x, xc, j, k)) return;
      x = xc = h = L + w(j);
      column_page.push_back(cur_page_);
      ++j;
    } else if (m > R && o > R) {
      if (!page_empty() && !close_page(std::max(xc, x), x, xc, j, k)) return;
      x = L + w(j);
      xc = L + nw(k);
      h = std::max(x, xc);
      column_page.push_back(cur_page_);
      nested_page.push_back(cur_page_);
      ++j;
      ++k;
    } else if (m <= R && o > R) {
      // Only the outer column fits. T is the left margin plus everything left to place except
      // column j itself.
      int64_t T = L;
      for (int q = k; q < N; ++q) T += nw(q);
      for (int q = j + 1; q < C; ++q) T += w(q);
      const auto ceil_div = [](uint64_t a, uint64_t b) { return b == 0 ? a : (a + b - 1) / b; };
      // The column stays if more outer columns than nested cells remain, or if the rest needs no
      // further page. With L = 100 and R = 1000, a T of 950 gives 1 >= 1 and stays, while 1100
      // gives 1 against 2 and breaks.
      const bool stays = (C - j - 1) > (N - k) ||
                         ceil_div(static_cast<uint64_t>(std::max(L, 0)), static_cast<uint64_t>(std::max(R, 0))) >=
                             ceil_div(static_cast<uint64_t>(std::max<int64_t>(T, 0)),
                                      static_cast<uint64_t>(std::max(R, 0)));
      // An empty page must take the column: closing it would change neither j nor k, and the loop
      // would never end.
      if (stays || page_empty()) {
        x = m;
        h = std::max(h, x);
        column_page.push_back(cur_page_);
        ++j;
      } else {
        if (!close_page(std::max(xc, x), x, xc, j, k)) return;
        x = xc = h = L;
      }
    } else {
      x = m;
      xc = o;
      h = std::max(m, o);
      column_page.push_back(cur_page_);
      nested_page.push_back(cur_page_);
      ++j;
      ++k;
    }
  }
  // The page still open is recorded here, so the list has at least one entry even without columns,
  // which adjust_container needs for its clamped lookups.
  page_widths.push_back(h - L);
  last_page = static_cast<int>(page_widths.size()) - 1;
}

void column_layout_t::adjust_container() {
  last_page = static_cast<int>(page_widths.size()) - 1;
  const int N = nested_count();
  fillers = 0;
  first_filler_width = 0;
  if (N == 0 || container_first < 0) return;
  const int room_all = p_.right - p_.left;
  auto pw = [&](int p) { return page_widths[static_cast<size_t>(std::clamp(p, 0, last_page))]; };
  // Where the container's row starts: the columns before it over the pages.
  int page = 0, used = 0;
  // Pages are walked again from the widths, since close_page may have changed them. The last page
  // takes whatever remains, even beyond its width.
  for (int j = 0; j < container_first; ++j) {
    const int w = widths[static_cast<size_t>(j)];
    if (used > 0 && used + w > pw(page) && page < last_page) {
      ++page;
      used = 0;
    }
    used += w;
  }
  container_page = page;
  // The nested cells the same way; the cell before a break takes up what
  // was left of its page.
  for (int k = 0; k < N; ++k) {
    int& w = nested_widths[static_cast<size_t>(k)];
    if (used > 0 && used + w > pw(page) && page < last_page) {
      // With a page width of 500, 460 used and a next cell of 80, the previous nested cell gains
      // 40.
      if (k > 0) nested_widths[static_cast<size_t>(k - 1)] += std::max(0, pw(page) - used);
      ++page;
      used = 0;
    }
    used += w;
  }
  last_nested_page = page;
  const int q = page;
  // When the nested cells reach the last page, stretching the final one closes the gap and no
  // fillers are needed.
  if (q == last_page) {
    if (used < pw(q)) nested_widths.back() += pw(q) - used;
    return;
  }
  if (used >= room_all) return;
  first_filler_width = room_all - used;
  // The outer columns on page q from the container on share the room left.
  std::vector<int> on_q;
  for (int j = container_first; j < static_cast<int>(widths.size()); ++j)
    if (j < static_cast<int>(column_page.size()) && column_page[static_cast<size_t>(j)] == q)
      on_q.push_back(j);
  // Page q may end short of the right margin; a room of 7 over three columns adds 3, 2 and 2.
  const int room = room_all - pw(q);
  if (!on_q.empty() && room > 0) {
    const int n = static_cast<int>(on_q.size());
    for (int i = 0; i < n; ++i)
      widths[static_cast<size_t>(on_q[static_cast<size_t>(i)])] += room / n + (i < room % n ? 1 : 0);
  }
  // One filler for each page from q to the last: q = 1 and last_page = 3 give 3.
  fillers = last_page - q + 1;
}

}  // namespace ZervaReporting
