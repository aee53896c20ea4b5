/*
 * Resolves a cell's numbers into text or a value by asking the text provider, with the cell's kind
 * choosing the question. GetText is the base: GetValue handles data and member cells itself and
 * leaves the rest to it, and GetPlainText cleans up its result for headers and footers.
 */
#include "components/export/export_cell.h"

#include "components/export/export_text_provider.h"
#include "components/export/html_to_plain_text.h"
#include "components/export/rtf_to_html.h"
#include "components/foundation/zerva_raise.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/float_conversion.h"

namespace {

const export_text_provider_t& provider(const export_text_provider_t* grid) {
  // Kinds that need no provider, such as ck_empty, do not come through here and so work with a
  // null grid.
  if (grid == nullptr) RaiseNullArgument();
  return *grid;
}

}  // namespace

AnsiString cell_desc_t::GetText(const export_text_provider_t* grid,
                                const style_list_t& styles) const {
  switch (kind) {
    case ck_data: {
      const exp_cell_value_t v = provider(grid).data_value(col, row);
      // grid can be used directly because provider(grid) has already rejected null.
      if (v.status != 0) return grid->status_text(col, row, v.status);
      return FormatFloat(styles.items[style].format, v.value);
    }
    case ck_container:
      throw Exception("Containers do not have text");
    case ck_fact_heading:
      return provider(grid).fact_label(col);
    case ck_horizontal_value:
      return provider(grid).member_text(da_horizontal, col, row);
    case ck_vertical_value:
      // The provider takes section before level. A vertical cell keeps its level in col and its
      // section in row, so the two are swapped compared with the horizontal case.
      return provider(grid).member_text(da_vertical, row, col);
    case ck_totals:
      return provider(grid).totals_text();
    case ck_header:
      return provider(grid).header_text();
    case ck_footer:
      return provider(grid).footer_text();
    case ck_title:
      return provider(grid).title_text();
    case ck_dim_title:
      return provider(grid).dim_title(static_cast<TDimAxis>(col), row);
    case ck_empty:
      return "";
    default:
      throw Exception("Can't get text for the unknown type (%d) of cell", {static_cast<int>(kind)});
  }
}

Variant cell_desc_t::GetValue(const export_text_provider_t* grid,
                              const style_list_t& styles) const {
  switch (kind) {
    case ck_data: {
      const exp_cell_value_t v = provider(grid).data_value(col, row);
      if (v.status != 0) return Variant(grid->status_text(col, row, v.status));
      return Variant(v.value);
    }
    case ck_horizontal_value:
      return provider(grid).member_value(da_horizontal, col, row);
    case ck_vertical_value:
      return provider(grid).member_value(da_vertical, row, col);
    default:
      // A container ends up here too, so asking for its value throws just as asking for its text
      // does.
      return Variant(GetText(grid, styles));
  }
}

AnsiString cell_desc_t::GetPlainText(const export_text_provider_t* grid,
                                     const style_list_t& styles) const {
  AnsiString text = GetText(grid, styles);
  // Other kinds are returned untouched, spaces included, even if their text looks like RTF.
  if (kind != ck_header && kind != ck_footer) return text;
  if (is_rtf_text(text)) text = html2plaintext(RtfToHtml(text));
  return Trim(text);
}
