// One cell of the export model (cell_desc_t): numbers only (position, spans,
// a style index, a kind and a value type). Its text and value are asked of
// the model's text provider when a reporter writes it.
#pragma once

#include <cstdint>

#include "components/export/export_styles.h"
#include "components/foundation/zerva_enums.h"
#include "platform/rtl/ansi_string.h"
#include "platform/rtl/variant.h"

class export_text_provider_t;

// What a cell shows; the meaning of col and row depends on it.
enum exp_cell_kind_t : uint8_t {
  ck_data = 0,              // col, row: data column and row
  ck_container = 1,         // holds the nested cells that follow it in its row
  ck_fact_heading = 2,      // col: visible fact number
  ck_horizontal_value = 3,  // col: horizontal section, row: level
  ck_vertical_value = 4,    // col: level, row: vertical section
  ck_totals = 5,
  ck_header = 6,
  ck_footer = 7,
  ck_title = 8,
  ck_dim_title = 9,  // col: axis (TDimAxis), row: level
  ck_empty = 255,
};

struct cell_desc_t {
  uint16_t col = 0;
  uint16_t row = 0;
  uint16_t col_span = 0;
  uint16_t row_span = 0;
  uint8_t style = 1;    // index into the style list
  uint8_t nesting = 0;  // 1: a cell of the table its row's preceding container opens
  uint8_t kind = ck_empty;
  TOLAPFieldType value_type = oft_String;

  // The cell's text: a data cell's value in its style's number format (or
  // its status text), a member's or a dimension's text, a caption, a header
  // or footer as stored. Exception "Containers do not have text" for a
  // container, "Can't get text for the unknown type (%d) of cell" for an
  // unknown kind; the provider's errors pass through.
  AnsiString GetText(const export_text_provider_t* grid, const style_list_t& styles) const;
  // A data cell's double (or its status text), a member's value, else the
  // text as a string.
  Variant GetValue(const export_text_provider_t* grid, const style_list_t& styles) const;
  // The text; a header or footer held as RTF becomes its plain text, and
  // headers and footers are trimmed of spaces and control characters.
  // Errors of the RTF conversion pass through.
  AnsiString GetPlainText(const export_text_provider_t* grid, const style_list_t& styles) const;
};
