// The spreadsheet-HTML reporter: the HTML reporter's page in the dialect a
// spreadsheet application reads. The html element carries the spreadsheet's
// XML namespace; each pair of style and value type met in the model gets a
// CSS class with a spreadsheet number format; numbers travel in an x:num
// attribute of their cell (with "." as decimal separator in every locale)
// and the cell itself stays empty.
#pragma once

#include <bitset>
#include <cstdint>
#include <vector>

#include "components/export/html_report.h"

class TZervaXLSReport : public TZervaHTMLReport {
 public:
  struct ex_style_t {
    uint8_t style;
    TOLAPFieldType value_type;
  };
  // The distinct pairs of one export in order of first use.
  using additional_styles_t = std::vector<ex_style_t>;

  // Collects the pairs (the six element styles 5 to 0 first), then writes
  // the page as the HTML reporter does.
  bool export_data(const exp_data_t& data) override;

  const additional_styles_t& additional_styles() const { return additional_styles_; }

 protected:
  AnsiString get_html_tag_params(html_tag_t tag) override;
  AnsiString get_cell_descriptor(const cell_data_t& cell) override;
  AnsiString get_cell_contents(const cell_data_t& cell) override;
  // "kvcs<style>" with "_int", "_dbl", "_cur", "_dt", "_date" or "_time" by
  // value type.
  AnsiString get_style_name(uint8_t style, TOLAPFieldType type) override;
  void write_css(const style_list_t& styles) override;

 private:
  void add_pair(uint8_t style, TOLAPFieldType type);

  additional_styles_t additional_styles_;
  std::bitset<256 * 256> seen_;  // style << 8 | value type
};

// The spreadsheet number format of a value type; "" outside the enumeration.
AnsiString mso_number_format(TOLAPFieldType type);
