/*
 * Writes the export model as CSS classes and nested HTML tables. export_data drives the run:
 * styles first, then the start hook, the rows cell by cell, and the end hook. Output goes through
 * write_tag and write_line, which track indentation and line starts, into one buffer shared by the
 * CSS and page streams. That buffer must be flushed before a stream's size or contents are read,
 * and at the end.
 */
#include "components/export/html_report.h"

#include "components/export/export_text_provider.h"
#include "components/export/rtf_to_html.h"
#include "platform/classes/memory_stream.h"

namespace {

// Tested after appending, so a single write may be larger than this.
constexpr size_t kFlushSize = 1 << 16;

const char* alignment_name(uint8_t alignment) {
  return alignment == 0 ? "left" : alignment == 1 ? "right" : "center";
}

// A CSS comment cannot hold "*/".
AnsiString comment_safe(const AnsiString& text) {
  AnsiString out = text;
  for (size_t at = out.find("*/"); at != std::string::npos; at = out.find("*/", at))
    out.insert(at + 1, " ");
  return out;
}

}  // namespace

AnsiString html_escape(const AnsiString& text) {
  AnsiString out;
  out.reserve(text.size() + 8);
  const size_t n = text.size();
  for (size_t i = 0; i < n; ++i) {
    const char c = text[i];
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      case '\t':
        out += "&#9;";
        break;
      case '\n':
        out += "&#10;";
        break;
      case '\r':
        out += "&#13;";
        break;
      case ' ':
        // Only the first and last characters are tested, so " a b " becomes "&nbsp;a b&nbsp;" and
        // inner spaces stay breakable.
        if (i == 0 || i + 1 == n) {
          out += "&nbsp;";
          break;
        }
        [[fallthrough]];
      default:
        out += c;
    }
  }
  if (out.empty()) out = "&nbsp;";
  return out;
}

void TZervaHTMLReport::put(TStream* stream, std::string_view text) {
  // The buffer holds text for one stream at a time; what waits for the previous stream is written
  // out before switching.
  if (stream != pending_stream_) {
    flush();
    pending_stream_ = stream;
  }
  pending_ += text;
  if (pending_.size() >= kFlushSize) flush();
}

void TZervaHTMLReport::flush() {
  // With nothing pending the remembered stream is not touched, so it may have been replaced since
  // the last flush.
  if (pending_stream_ != nullptr && !pending_.empty())
    pending_stream_->WriteBuffer(pending_.data(), static_cast<int64_t>(pending_.size()));
  pending_.clear();
}

void TZervaHTMLReport::write_indent(TStream* stream) {
  static constexpr char tabs[] = "\t\t\t\t\t\t\t\t\t\t";
  int left = indent;
  // Writes tabs in blocks of ten: an indent of 23 gives 10, 10 and 3.
  for (; left >= 10; left -= 10) put(stream, std::string_view(tabs, 10));
  if (left > 0) put(stream, std::string_view(tabs, static_cast<size_t>(left)));
}

void TZervaHTMLReport::write_tag(TStream* stream, const char* tag, const char* params,
                                 uint8_t flags) {
  // Without a tag name the open and close flags are dropped, so the call writes plain text and
  // leaves the indent alone.
  if (tag == nullptr || *tag == '\0') flags &= static_cast<uint8_t>(~(wt_open | wt_close));
  const bool tagged = (flags & (wt_open | wt_close)) != 0;
  if (tagged && !(flags & wt_inline)) {
    // A closing tag steps back before indenting and an opening tag steps forward after it, so both
    // stand at the same depth. Inline tags skip this and leave the depth unchanged.
    if ((flags & wt_close) && indent > 0) --indent;
    write_indent(stream);
    if (flags & wt_open) ++indent;
  } else if (at_line_start) {
    write_indent(stream);
  }
  at_line_start = false;
  if (tagged) {
    put(stream, (flags & wt_close) ? "</" : "<");
    put(stream, tag);
  }
  if (params != nullptr) {
    if (tagged) put(stream, " ");
    put(stream, params);
  }
  if (tagged) put(stream, ">");
  // An inline opening tag and raw text keep the line open, while a closing tag ends it even when
  // inline. This puts a simple cell, from its TD to its end tag, on one line.
  if (!(flags & (wt_inline | wt_text)) || (flags & wt_close)) {
    put(stream, "\r\n");
    at_line_start = true;
  }
}

void TZervaHTMLReport::write_line(TStream* stream, const AnsiString& text) {
  // At a line start an empty text writes nothing, so repeated calls add no blank lines.
  if (!text.empty() || !at_line_start) write_tag(stream, nullptr, text.c_str(), 0);
}

bool TZervaHTMLReport::export_data(const exp_data_t& data) {
  TStream* out = &checked_stream(data);
  if (css_stream_ == nullptr) set_css_stream(std::make_unique<TMemoryStream>());
  at_line_start = false;
  indent = 0;
  write_css(*data.styles);
  // DoStartHTML may copy the CSS into the page head, as write_html_header does, so the buffered
  // classes must reach their stream first.
  flush();
  at_line_start = false;
  indent = 0;
  DoStartHTML(out, css_stream_);
  write_tag(out, "TABLE", "border=1 CELLPADDING=2 CELLSPACING=0", wt_open);
  cell_data_t cell{nullptr, data.grid, data.styles};
  const exp_table_t& table = *data.table;
  for (int r = 0, rows = table.count(); r < rows; ++r) {
    const exp_row_t& row = table.item(r);
    const int cells = row.count();
    if (cells == 0) continue;
    write_tag(out, "TR", nullptr, wt_open);
    int depth = 0;
    for (int c = 0; c < cells; ++c) {
      cell.cell = &row.item(c);
      // A lower nesting means the cell follows the nested table. For nestings 0 (container), 1, 1,
      // 0, the last cell finds depth 1 and first closes the inner row, the inner table and the
      // container's TD.
      if (depth > cell.cell->nesting) {
        --depth;
        write_tag(out, "TR", nullptr, wt_close);
        write_tag(out, "TABLE", nullptr, wt_close);
        write_tag(out, "TD", nullptr, wt_close);
      }
      write_cell(cell);
      if (cell.cell->kind == ck_container) {
        write_tag(out, "TABLE", "border=1 FRAME=\"rhs\" CELLPADDING=0 CELLSPACING=0", wt_open);
        write_tag(out, "TR", nullptr, wt_open);
        ++depth;
      }
    }
    // Closes a nested table that runs to the end of the row, where no later cell triggers the
    // closing above.
    for (; depth > 0; --depth) {
      write_tag(out, "TR", nullptr, wt_close);
      write_tag(out, "TABLE", nullptr, wt_close);
      write_tag(out, "TD", nullptr, wt_close);
    }
    write_tag(out, "TR", nullptr, wt_close);
  }
  write_tag(out, "TABLE", nullptr, wt_close);
  DoEndHTML(out);
  // Must come before returning: the file reporter commits its file as soon as this answers true.
  flush();
  return true;
}

void TZervaHTMLReport::write_html_header(TStream* stream, TStream* css) {
  write_line(stream, "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\">");
  write_tag(stream, "html", get_html_tag_params(ht_html).c_str(), wt_open | wt_inline);
  write_line(stream, "");
  write_tag(stream, "head", nullptr, wt_open | wt_inline);
  write_line(stream, "");
  write_tag(stream, "title", nullptr, wt_open | wt_inline);
  if (!title.empty()) write_tag(stream, nullptr, html_escape(title).c_str(), wt_text);
  write_tag(stream, "title", nullptr, wt_close | wt_inline);
  write_meta_data(stream);
  // Embedded classes take precedence; the link to css_file_name is written only when there is no
  // CSS content.
  if (css != nullptr && css->Size() != 0) {
    write_tag(stream, "STYLE", "type=\"text/css\"", wt_open | wt_inline);
    write_line(stream, "");
    write_line(stream, "<!--");
    std::string content(static_cast<size_t>(css->Size()), '\0');
    // Writing left the position at the end, so it goes back to the start before the whole content
    // is read.
    css->SetPosition(0);
    css->ReadBuffer(content.data(), static_cast<int64_t>(content.size()));
    put(stream, content);
    write_line(stream, "-->");
    write_tag(stream, "STYLE", nullptr, wt_close | wt_inline);
  } else if (!css_file_name.empty()) {
    write_line(stream,
               "<link rel=stylesheet type=text/css href=\"" + html_escape(css_file_name) + "\">");
  }
  write_tag(stream, "head", nullptr, wt_close | wt_inline);
}

void TZervaHTMLReport::write_meta_data(TStream* stream) {
  write_line(stream, "<META content=\"text/html; charset=utf-8\" http-equiv=Content-Type>");
}

AnsiString TZervaHTMLReport::get_html_tag_params(html_tag_t tag) {
  return tag == ht_body ? "class=\"kvcs0\"" : "";
}

// The default name ignores the value type, but an override can use it. It must match the class
// name that write_style builds, or cells would refer to classes that are not defined.
AnsiString TZervaHTMLReport::get_style_name(uint8_t style, TOLAPFieldType) {
  return "kvcs" + std::to_string(style);
}

AnsiString TZervaHTMLReport::get_cell_descriptor(const cell_data_t& cell) {
  const cell_desc_t& c = *cell.cell;
  AnsiString out;
  if (c.col_span > 1) out += "COLSPAN=" + std::to_string(c.col_span) + " ";
  if (c.row_span > 1) out += "ROWSPAN=" + std::to_string(c.row_span) + " ";
  // The trailing space separates a NOWRAP added here or by get_cell_data; write_cell trims it when
  // unused. A style 3 cell spanning two columns gives COLSPAN=2 class="kvcs3".
  out += "class=\"" + get_style_name(c.style, c.value_type) + "\" ";
  if (c.kind == ck_container || c.kind == ck_empty) out += "NOWRAP";
  return out;
}

AnsiString TZervaHTMLReport::get_cell_contents(const cell_data_t& cell) {
  return html_escape(cell.cell->GetText(cell.grid, *cell.styles));
}

void TZervaHTMLReport::get_cell_data(const cell_data_t& cell, AnsiString& attributes,
                                     AnsiString& contents) {
  attributes = get_cell_descriptor(cell);
  const cell_desc_t& c = *cell.cell;
  // A container has no text of its own; export_data puts a nested table there.
  if (c.kind == ck_container) {
    contents.clear();
    return;
  }
  if (c.kind == ck_header || c.kind == ck_footer) {
    const AnsiString text = c.GetText(cell.grid, *cell.styles);
    // Converted RTF is already HTML, and escaping it would show its tags as text.
    contents = is_rtf_text(text) ? RtfToHtml(text) : html_escape(text);
  } else {
    contents = get_cell_contents(cell);
  }
  const AnsiString trimmed = Trim(contents);
  // A space or hyphen is where a browser could break the line, so "New York" and "2-3" get NOWRAP.
  // Outer spaces are already "&nbsp;" in escaped text and do not count.
  if (trimmed.find_first_of(" -") != std::string::npos) attributes += "NOWRAP";
}

void TZervaHTMLReport::write_cell(const cell_data_t& cell) {
  AnsiString attributes;
  AnsiString contents;
  get_cell_data(cell, attributes, contents);
  const bool container = cell.cell->kind == ck_container;
  const AnsiString params = Trim(attributes);
  TStream* out = stream();
  // A container's TD is opened as a block and left open, so that the nested table is indented
  // inside it; export_data closes it.
  write_tag(out, "TD", params.c_str(), container ? wt_open : wt_open | wt_inline);
  if (!contents.empty()) write_tag(out, nullptr, contents.c_str(), wt_text);
  if (!container) write_tag(out, "TD", nullptr, wt_close | wt_inline);
}

void TZervaHTMLReport::write_style(TStream* stream, const AnsiString& name, uint8_t style,
                                   const style_item_t& item) {
  // Style 1 keeps its own colours even in monochrome output.
  const bool plain = monochrome && style != 1;
  const exp_color_t background = plain ? exp_clWhite : item.bk_color;
  const exp_color_t color = plain ? exp_clBlack : item.font_color;
  // Unlike write_line with an empty text, this ends a line even at a line start, leaving a blank
  // line between classes.
  write_tag(stream, nullptr, nullptr, 0);
  const AnsiString cls = "." + name + " { ";
  write_line(stream, "/* " + name + " - " + comment_safe(item.name) + " */");
  write_line(stream, cls + "background: #" + html_color(background) + "; }");
  write_line(stream, cls + "color: #" + html_color(color) + "; }");
  write_line(stream, cls + "font: normal; }");
  write_line(stream, cls + "text-align: " + alignment_name(item.alignment) + "; }");
  write_line(stream, cls + "vertical-align: top; }");
  if (item.font_style & exp_fsBold) write_line(stream, cls + "font-weight: bold; }");
  // Doubled in 64 bits so that a large size cannot overflow int: 10 gives 20.
  write_line(stream, cls + "font-size: " + std::to_string(2 * int64_t{item.font_size}) + "; }");
}

void TZervaHTMLReport::write_style(uint8_t style, const style_item_t& item) {
  write_style(css_stream_, "kvcs" + std::to_string(style), style, item);
}

void TZervaHTMLReport::write_css(const style_list_t& styles) {
  // The list holds at most 256 styles, so the highest index, 255, still fits in uint8_t.
  for (int i = 0; i < styles.count; ++i)
    write_style(static_cast<uint8_t>(i), styles.items[static_cast<size_t>(i)]);
  write_line(css_stream_, "");
}
