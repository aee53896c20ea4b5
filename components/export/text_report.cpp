/*
 * Lays a table out as text in a fixed-width grid, with ruled borders if asked. export_data empties
 * the stream and hands the table to run, where measure finds the column widths, widen_spans
 * enlarges them for cells that span several columns, and write_lines writes the lines through a
 * buffer. Measuring and writing both track in covered_ the columns still taken by cells from
 * earlier rows and must place cells alike, or texts would not fit. A rule line depends on the rows
 * above and below it, so it is written after its lower row has been laid out.
 */
#include "components/export/text_report.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "components/export/oem_code_page.h"
#include "platform/rtl/exception.h"

namespace {

// Rule codes: 16 plus the directions lines leave a position in.
enum : uint8_t { kLeft = 1, kRight = 2, kUp = 4, kDown = 8, kLine = 16 };
constexpr uint8_t kBar = kLine | kUp | kDown;

constexpr size_t kFlushSize = 1 << 16;

// A cell spanning several columns, kept until the column widths are settled.
struct text_cell_descr {
  int required;  // length of its text
  int first_col;
  int span;
};

class text_exporter_impl {
 public:
  text_exporter_impl(bool borders, bool oem, TStream& out, const exp_data_t& data)
      : borders_(borders),
        oem_(oem),
        out_(out),
        table_(*data.table),
        styles_(*data.styles),
        grid_(data.grid),
        rows_(table_.count()) {}

  void run() {
    const exp_row_t& first = table_.item(0);
    // The first row settles the number of columns; it must exist, which export_data checks. Later
    // rows are cut to that number.
    columns_ = 0;
    for (int i = 0, n = first.count(); i < n; ++i)
      if (first.item(i).nesting == 0) columns_ += first.item(i).col_span;
    width_.assign(static_cast<size_t>(columns_), 0);
    covered_.assign(static_cast<size_t>(columns_), 0);
    measure();
    widen_spans();
    write_lines();
  }

 private:
  // The end of the group of cell i: past the nested cells of a container.
  static int group_end(const exp_row_t& row, int i, int count) {
    int j = i + 1;
    if (row.item(i).kind == ck_container)
      while (j < count && row.item(j).nesting > 0) ++j;
    return j;
  }

  AnsiString plain(const cell_desc_t& cell) const { return cell.GetPlainText(grid_, styles_); }

  // The plain texts of a container's nested cells that are not containers.
  std::vector<AnsiString> nested_texts(const exp_row_t& row, int i, int end) const {
    std::vector<AnsiString> parts;
    for (int k = i + 1; k < end; ++k)
      if (row.item(k).kind != ck_container) parts.push_back(plain(row.item(k)));
    return parts;
  }

  // One position per bar between texts: lengths 3 and 4 need 3 + 4 + 1 = 8.
  static int container_width(const std::vector<AnsiString>& parts) {
    int n = parts.empty() ? 0 : static_cast<int>(parts.size()) - 1;
    for (const AnsiString& p : parts) n += text_length(p);
    return n;
  }

  // The columns of a cell placed at col: its span, cut at the column count.
  int span_at(const cell_desc_t& cell, int col) const {
    return std::min(std::max<int>(cell.col_span, 1), columns_ - col);
  }

  void skip_covered(int& col) const {
    while (col < columns_ && covered_[static_cast<size_t>(col)] != 0) ++col;
  }

  // covered_ counts the rows a column stays taken, the current one included: a row_span of 1 falls
  // to 0 here and frees the column, a row_span of 2 leaves 1 and blocks it for the next row.
  void end_row() {
    for (int& c : covered_)
      if (c > 0) --c;
  }

  void measure() {
    for (int r = 0; r < rows_; ++r) {
      const exp_row_t& row = table_.item(r);
      int col = 0;
      skip_covered(col);
      for (int i = 0, n = row.count(); i < n && col < columns_;) {
        const cell_desc_t& cell = row.item(i);
        const int end = group_end(row, i, n);
        const int span = span_at(cell, col);
        if (span == 1) {
          const int w = cell.kind == ck_container ? container_width(nested_texts(row, i, end))
                                                  : text_length(plain(cell));
          width_[static_cast<size_t>(col)] = std::max(width_[static_cast<size_t>(col)], w);
        } else {
          const int required = cell.kind == ck_container
                                   ? container_width(nested_texts(row, i, end))
                                   : text_length(plain(cell));
          pending_.push_back({required, col, span});
        }
        for (int k = col; k < col + span; ++k) covered_[static_cast<size_t>(k)] = cell.row_span;
        col += span;
        skip_covered(col);
        i = end;
      }
      end_row();
    }
    // The writing pass starts from the first row again, and a span reaching past the last row
    // would leave counts behind.
    std::fill(covered_.begin(), covered_.end(), 0);
  }

  // The bars between the spanned columns are room for text as well, hence span - 1 on top of the
  // widths.
  int spanned_width(const text_cell_descr& p) const {
    int w = p.span - 1;
    for (int k = p.first_col; k < p.first_col + p.span; ++k) w += width_[static_cast<size_t>(k)];
    return w;
  }

  void widen_spans() {
    for (;;) {
      // Tested anew each round, because widening for one cell can make others fit. Each round also
      // removes the cell it served, so the loop ends.
      std::erase_if(pending_,
                    [&](const text_cell_descr& p) { return spanned_width(p) >= p.required; });
      if (pending_.empty()) return;
      std::stable_sort(pending_.begin(), pending_.end(),
                       [](const text_cell_descr& a, const text_cell_descr& b) {
                         return a.first_col < b.first_col;
                       });
      const text_cell_descr& p = pending_.front();
      const int deficit = p.required - spanned_width(p);
      // Example: a deficit of 5 over 3 columns adds 1 to each and the remainder 2 to the first, so
      // 3, 1 and 1.
      for (int k = p.first_col; k < p.first_col + p.span; ++k)
        width_[static_cast<size_t>(k)] += deficit / p.span;
      width_[static_cast<size_t>(p.first_col)] += deficit % p.span;
      pending_.erase(pending_.begin());
    }
  }

  char border_char(uint8_t code) const {
    // Without borders, spaces stand in for the bars and keep the columns apart.
    if (!borders_) return ' ';
    // Code 26, for instance, is 16 + 2 + 8: lines to the right and down, the top left corner.
    switch (code) {
      case 19:
        return oem_ ? '\xC4' : '-';
      case 21:
        return oem_ ? '\xD9' : '+';
      case 22:
        return oem_ ? '\xC0' : '+';
      case 23:
        return oem_ ? '\xC1' : '+';
      case 25:
        return oem_ ? '\xBF' : '+';
      case 26:
        return oem_ ? '\xDA' : '+';
      case 27:
        return oem_ ? '\xC2' : '+';
      case 28:
        return oem_ ? '\xB3' : '|';
      case 29:
        return oem_ ? '\xB4' : '+';
      case 30:
        return oem_ ? '\xC3' : '+';
      case 31:
        return oem_ ? '\xC5' : '+';
      default:
        throw Exception(".\\zervaexporttext border number is out of bounds\n");
    }
  }

  // Content line helpers: every write advances the character position.
  void put_bar() {
    bar_[static_cast<size_t>(pos_)] = 1;
    content_ += bar_char_;
    ++pos_;
  }
  void put_spaces(int n) {
    content_.append(static_cast<size_t>(n), ' ');
    pos_ += n;
  }
  void put_text(const AnsiString& text) {
    content_ += oem_ ? ansi_to_oem(text) : text;
    // Positions count characters: "é" adds two bytes of UTF-8 to content_ but moves pos_ by one,
    // which keeps bar_ and the rules in line.
    pos_ += text_length(text);
  }

  // Columns covered from above at col: spaces, and a bar where the rule
  // above has a line.
  bool write_covered(int& col) {
    bool passed = false;
    while (col < columns_ && covered_[static_cast<size_t>(col)] != 0) {
      put_spaces(width_[static_cast<size_t>(col)]);
      // Inside a cell that spans several columns the rule above is blank, so no bar splits the
      // cell here.
      if (upper_[static_cast<size_t>(pos_)] != 0)
        put_bar();
      else
        put_spaces(1);
      ++col;
      passed = true;
    }
    return passed;
  }

  void write_cell(const exp_row_t& row, int i, int end, int& col) {
    const cell_desc_t& cell = row.item(i);
    const int span = span_at(cell, col);
    int available = span - 1;
    for (int k = col; k < col + span; ++k) available += width_[static_cast<size_t>(k)];

    std::vector<AnsiString> parts;
    bool extra_bar = false;
    int length = 0;
    if (cell.kind == ck_container) {
      parts = nested_texts(row, i, end);
      length = container_width(parts);
      extra_bar = pos_ + length < available;
      if (extra_bar) ++length;
    } else {
      parts.push_back(plain(cell));
      length = text_length(parts.front());
    }
    if (length > available) throw Exception("Content does not fit into column!");

    // Style 0 and an index past the list mean left alignment.
    const uint8_t alignment = cell.style != 0 && cell.style < styles_.count
                                  ? styles_.items[cell.style].alignment
                                  : uint8_t{exp_taLeftJustify};
    const int fill = available - length;
    // With an odd fill the centred text gets the larger half in front: 5 gives 3 before and 2
    // after.
    const int before = alignment == exp_taRightJustify ? fill
                       : alignment == exp_taCenter     ? fill - fill / 2
                                                       : 0;
    put_spaces(before);
    for (size_t k = 0; k < parts.size(); ++k) {
      if (k > 0) put_bar();
      put_text(parts[k]);
    }
    if (extra_bar) put_bar();
    put_spaces(fill - before);
    put_bar();
    for (int k = col; k < col + span; ++k) covered_[static_cast<size_t>(k)] = cell.row_span;
    col += span;
  }

  void write_line(const std::string& line) {
    buffer_ += line;
    buffer_ += "\r\n";
    if (buffer_.size() >= kFlushSize) flush();
  }
  void flush() {
    if (!buffer_.empty()) out_.WriteBuffer(buffer_.data(), static_cast<int64_t>(buffer_.size()));
    buffer_.clear();
  }

  void write_lines() {
    // Position 0 is the left edge and each column takes its width plus a bar: widths 3 and 5 give
    // starts 1 and 5 and a length of 11.
    std::vector<int> start(static_cast<size_t>(columns_));
    int length = 1;
    for (int j = 0; j < columns_; ++j) {
      start[static_cast<size_t>(j)] = length;
      length += width_[static_cast<size_t>(j)] + 1;
    }
    const auto L = static_cast<size_t>(length);
    // The top rule runs straight through; the arms down are added when the first row's bars are
    // known.
    upper_.assign(L, kLine | kLeft | kRight);
    upper_[0] = kLine | kRight;
    upper_[L - 1] = kLine | kLeft;
    if (L == 1) upper_[0] = kLine;
    std::vector<uint8_t> lower(L);
    std::string rule(L, ' ');
    bar_char_ = border_char(kBar);

    for (int r = 0; r < rows_; ++r) {
      const exp_row_t& row = table_.item(r);
      content_.clear();
      bar_.assign(L, 0);
      pos_ = 0;
      put_bar();
      int col = 0;
      if (write_covered(col)) {
        content_.back() = bar_char_;
        bar_[static_cast<size_t>(pos_ - 1)] = 1;
      }
      for (int i = 0, n = row.count(); i < n && col < columns_;) {
        const int end = group_end(row, i, n);
        write_cell(row, i, end, col);
        write_covered(col);
        i = end;
      }
      if (pos_ < length) put_spaces(length - pos_);  // a row that fills fewer columns
      end_row();

      // After end_row covered_ tells which columns run on into the next row, so the rule below is
      // built here and no earlier. At the left edge such a column leaves a plain vertical line,
      // code 20, which becomes 28 with the next row's bar.
      lower[0] = covered_.empty() || covered_[0] == 0 ? (kLine | kRight | kUp) : (kLine | kUp);
      for (int j = 0; j < columns_; ++j) {
        const bool continues = covered_[static_cast<size_t>(j)] != 0;
        const size_t s = static_cast<size_t>(start[static_cast<size_t>(j)]);
        const size_t b = s + static_cast<size_t>(width_[static_cast<size_t>(j)]);
        std::fill(lower.begin() + static_cast<std::ptrdiff_t>(s),
                  lower.begin() + static_cast<std::ptrdiff_t>(b),
                  continues ? 0 : (kLine | kLeft | kRight));
        if (j + 1 == columns_) {
          lower[b] = continues ? (kLine | kUp) : (kLine | kLeft | kUp);
          continue;
        }
        const bool next = covered_[static_cast<size_t>(j + 1)] != 0;
        const bool bar = bar_[b] != 0;
        // The sides of the junction follow from the columns left and right, the arm up from this
        // row's bar: with neither continuing and a bar it is 16 + 1 + 2 + 4 = 23. The next row's
        // bar can make that 31.
        uint8_t code = 0;
        if (!continues && !next)
          code = bar ? (kLine | kLeft | kRight | kUp) : (kLine | kLeft | kRight);
        if (!continues && next) code = bar ? (kLine | kLeft | kUp | kDown) : (kLine | kLeft);
        if (continues && !next) code = bar ? (kLine | kRight | kUp) : (kLine | kRight);
        if (continues && next) code = bar ? kBar : 0;
        lower[b] = code;
      }

      for (size_t k = 0; k < L; ++k) {
        // A bar joins the rule above from below and the rule below from above. A position left at
        // 0 lies inside a cell spanning rows and stays blank.
        if (bar_[k]) {
          if (upper_[k] != 0) upper_[k] |= kLine | kDown;
          if (lower[k] != 0) lower[k] |= kLine | kUp;
        }
        rule[k] = upper_[k] != 0 ? border_char(upper_[k]) : ' ';
      }
      if (borders_) write_line(rule);
      write_line(content_);
      upper_.swap(lower);
    }
    if (borders_) {
      // No row follows, so these codes get no arm down and form the bottom edge.
      for (size_t k = 0; k < L; ++k) rule[k] = border_char(upper_[k]);
      write_line(rule);
    }
    flush();
  }

  const bool borders_;
  const bool oem_;
  TStream& out_;
  const exp_table_t& table_;
  const style_list_t& styles_;
  const export_text_provider_t* grid_;
  const int rows_;
  int columns_ = 0;
  std::vector<text_cell_descr> pending_;
  std::vector<int> width_;
  std::vector<int> covered_;

  // The writing pass.
  std::vector<uint8_t> upper_;
  std::vector<uint8_t> bar_;  // per position of the content line
  std::string content_;
  char bar_char_ = ' ';
  int pos_ = 0;
  std::string buffer_;
};

}  // namespace

bool TZervaTextReport::export_data(const exp_data_t& data) {
  TStream& out = checked_stream(data);
  out.SetSize(0);
  if (data.table->count() == 0) return true;
  text_exporter_impl(borders, oem, out, data).run();
  out.Seek(int64_t{0}, soBeginning);
  return true;
}
