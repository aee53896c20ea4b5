/*
 * Writes the export table to a stream as separated text lines, in two passes over the rows. The
 * first pass finds the widest row and sizes covered_, which holds for each grid column how many
 * rows a cell from above still takes. The second builds each line in line_, collects lines in
 * buffer_ and sends them to the stream in blocks. The sizing must come first, because the writing
 * pass takes its column limit from covered_.
 */
#include "components/export/csv_report.h"

#include <algorithm>
#include <string>
#include <vector>

#include "components/export/oem_code_page.h"

namespace {

constexpr size_t kFlushSize = 1 << 16;

class csv_exporter_impl {
 public:
  csv_exporter_impl(TStream& out, const exp_data_t& data, bool oem, char separator)
      : table_(*data.table),
        styles_(*data.styles),
        out_(out),
        grid_(data.grid),
        rows_(table_.count()),
        oem_(oem),
        separator_(separator) {}

  void run() {
    covered_.assign(static_cast<size_t>(count_columns()), 0);
    write_rows();
  }

 private:
  static int group_end(const exp_row_t& row, int i, int count) {
    // A container and the nested cells right after it form one group; any other cell is a group of
    // its own. The result is at least i + 1, so the callers' loops move forward.
    int j = i + 1;
    if (row.item(i).kind == ck_container)
      while (j < count && row.item(j).nesting > 0) ++j;
    return j;
  }

  int count_columns() const {
    int most = 0;
    for (int r = 0; r < rows_; ++r) {
      const exp_row_t& row = table_.item(r);
      int sum = 0;
      for (int i = 0, n = row.count(); i < n;) {
        const cell_desc_t& cell = row.item(i);
        const int end = group_end(row, i, n);
        if (cell.kind == ck_container) {
          int nested = 0;
          for (int k = i + 1; k < end; ++k)
            if (row.item(k).kind != ck_container) ++nested;
          // A container may hold more nested cells than it spans: span 2 with 3 nested cells
          // counts as 3 columns.
          sum += std::max<int>(cell.col_span, nested);
        } else {
          sum += cell.col_span;
        }
        i = end;
      }
      most = std::max(most, sum);
    }
    return most;
  }

  void field(const cell_desc_t& cell) {
    const AnsiString text = cell.GetPlainText(grid_, styles_);
    // find_first_of takes this array as a C string, so the closing zero is needed.
    const char specials[] = {separator_, '"', '\r', '\n', '\0'};
    if (text.find_first_of(specials) == std::string::npos) {
      line_ += text;
      return;
    }
    line_ += '"';
    for (const char c : text) {
      if (c == '"') line_ += '"';
      line_ += c;
    }
    line_ += '"';
  }

  void skip_covered(int& col) {
    const int columns = static_cast<int>(covered_.size());
    while (col < columns && covered_[static_cast<size_t>(col)] != 0) {
      line_ += separator_;
      ++col;
    }
  }

  void write_rows() {
    const int columns = static_cast<int>(covered_.size());
    for (int r = 0; r < rows_; ++r) {
      const exp_row_t& row = table_.item(r);
      line_.clear();
      int col = 0;
      skip_covered(col);
      for (int i = 0, count = row.count(); i < count;) {
        const cell_desc_t& cell = row.item(i);
        const int end = group_end(row, i, count);
        // Stores the full row_span, this row included. A span of 3 becomes 2 when the row ends, so
        // the next two rows get an empty field here.
        for (int k = col; k < std::min(columns, col + cell.col_span); ++k)
          covered_[static_cast<size_t>(k)] = cell.row_span;
        col += cell.col_span;
        int n = cell.col_span;
        if (cell.kind == ck_container) {
          for (int k = i + 1; k < end; ++k) {
            if (row.item(k).kind == ck_container) continue;
            field(row.item(k));
            line_ += separator_;
            --n;
          }
        } else {
          field(cell);
        }
        // A cell owes col_span separators. A container of span 6 with two nested cells has written
        // two, so four follow; with more nested cells than columns, n is negative and nothing is
        // added.
        if (n > 0) line_.append(static_cast<size_t>(n), separator_);
        skip_covered(col);
        i = end;
      }
      for (int& c : covered_)
        if (c != 0) --c;
      finish_line();
    }
    // Lines still below kFlushSize are waiting in buffer_ and would be lost without this call.
    flush();
  }

  void finish_line() {
    // Only the separators added after the last field go: a field that ends
    // in the separator is quoted.
    while (!line_.empty() && line_.back() == separator_) line_.pop_back();
    buffer_ += oem_ ? std::string(ansi_to_oem(line_)) : line_;
    buffer_ += "\r\n";
    if (buffer_.size() >= kFlushSize) flush();
  }

  void flush() {
    if (!buffer_.empty()) out_.WriteBuffer(buffer_.data(), static_cast<int64_t>(buffer_.size()));
    buffer_.clear();
  }

  const exp_table_t& table_;
  const style_list_t& styles_;
  TStream& out_;
  const export_text_provider_t* grid_;
  const int rows_;
  const bool oem_;
  const char separator_;
  std::vector<int> covered_;
  std::string line_;
  std::string buffer_;
};

}  // namespace

bool TZervaCSVReport::export_data(const exp_data_t& data) {
  TStream& out = checked_stream(data);
  // An empty table returns before SetSize, so the stream keeps its old content.
  if (data.table->count() == 0) return true;
  out.SetSize(0);
  csv_exporter_impl(out, data, oem, separator).run();
  out.Seek(int64_t{0}, soBeginning);
  return true;
}
