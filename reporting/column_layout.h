// The column layout of a printed report: the width of every column of the
// cross-tab, measured from the cells' texts, and the cut of the columns into
// horizontal pages that each fit between the page's left and right margin
// positions. The nested cells of a container (the cells that follow a
// ck_container cell in its row) get widths and pages of their own, and
// filler cells, so that the container's row ends at the right margin on
// every page. Rebuilt by the report builder at every build.
#pragma once

#include <functional>
#include <vector>

#include "components/export/export_cell.h"
#include "platform/rtl/ansi_string.h"

namespace ZervaReporting {

// A cell of a printed row with its plain text.
struct print_cell_t {
  cell_desc_t desc;
  AnsiString text;
};
using print_rows_t = std::vector<std::vector<print_cell_t>>;

struct layout_params_t {
  int columns = 0;        // C
  int extra_columns = 0;  // nested cells beyond the container's span
  int min_width = 0;
  int allowance = 0;  // added to every measured text width
  int left = 0;       // L, engine units
  int right = 0;      // R
  int page_limit = 0;  // 0: none
};

// Width of text in the font of style (scaled as the build scales it).
using text_measure_t = std::function<int(const AnsiString& text, int style)>;

class column_layout_t {
 public:
  // Lays rows out. With a page limit, stops as soon as more pages than the
  // limit are needed and sets the first column's width to 0 (stopped()).
  void build(const print_rows_t& rows, const layout_params_t& params,
             const text_measure_t& measure);

  std::vector<int> widths;         // per column
  std::vector<int> nested_widths;  // per nested cell of the container
  std::vector<int> column_page;    // page of every column
  std::vector<int> nested_page;    // page of every nested cell
  std::vector<int> page_widths;    // right edge minus L, per page
  int pages = 1;
  bool stopped = false;

  // The container: its first column (-1: none), column span and row.
  int container_first = -1;
  int container_span = 0;
  int container_row = -1;
  int container_page = 0;       // page where its row starts
  int last_nested_page = 0;     // q
  int fillers = 0;
  int first_filler_width = 0;
  int last_page = 0;

  int nested_count() const { return static_cast<int>(nested_widths.size()); }

 private:
  void measure_widths(const print_rows_t& rows, const text_measure_t& measure);
  void split_pages();
  void adjust_container();
  // Ends page p at D; false when the page limit stopped the layout.
  bool close_page(int D, int x, int xc, int j, int k);

  layout_params_t p_;
  int cur_page_ = 0;
};

}  // namespace ZervaReporting
