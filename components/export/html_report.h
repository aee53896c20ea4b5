// The HTML reporter: writes the export model as one HTML 4.0 page body (a
// table in which every model row is a table row and every container cell
// holds a nested table) and the CSS classes of its styles.
//
// Its virtual operations are the frame of the spreadsheet reporter. The page
// head and the file come from TFileHTMLReport (file_report.h). Every text and
// attribute value taken from the model or the grid is escaped. Output is
// buffered and written to the streams in large pieces. Without a CSS stream
// of its own the reporter writes the classes into a memory stream it owns.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "components/export/zerva_reporter.h"

// The text as HTML: & < > " ' tab LF CR as references, a space at either end
// as "&nbsp;"; "&nbsp;" for an empty text.
AnsiString html_escape(const AnsiString& text);

class TZervaHTMLReport : public TZervaStreamReport {
 public:
  enum html_tag_t { ht_html = 0, ht_body = 1 };
  // write_tag flags, combinable.
  enum : uint8_t { wt_inline = 1, wt_open = 2, wt_close = 4, wt_text = 8 };

  struct cell_data_t {
    const cell_desc_t* cell = nullptr;
    const export_text_provider_t* grid = nullptr;
    const style_list_t* styles = nullptr;
  };

  // Writes the CSS into css_stream, then the table into stream; true.
  bool export_data(const exp_data_t& data) override;

  // The stream that receives the CSS classes.
  TStream* css_stream() const { return css_stream_; }
  void set_css_stream(std::unique_ptr<TStream> stream) {
    owned_css_ = std::move(stream);
    css_stream_ = owned_css_.get();
  }
  void set_css_stream(TStream* stream) {
    owned_css_.reset();
    css_stream_ = stream;
  }

  // Style sheet the page links to when there is no CSS content.
  AnsiString css_file_name;
  // Every class but that of style 1 in black on white.
  bool monochrome = false;

 protected:
  virtual void DoStartHTML(TStream* /*stream*/, TStream* /*css*/) {}
  virtual void DoEndHTML(TStream* /*stream*/) {}
  virtual AnsiString get_html_tag_params(html_tag_t tag);
  // The TD attributes of a cell.
  virtual AnsiString get_cell_descriptor(const cell_data_t& cell);
  virtual AnsiString get_cell_contents(const cell_data_t& cell);
  virtual AnsiString get_style_name(uint8_t style, TOLAPFieldType type);
  virtual void write_meta_data(TStream* stream);
  virtual void write_cell(const cell_data_t& cell);
  virtual void write_style(TStream* stream, const AnsiString& name, uint8_t style,
                           const style_item_t& item);
  virtual void write_css(const style_list_t& styles);

  // Writes a tag, a line or raw text (flags above) with the indentation of
  // the nesting depth in tabs; null tag: no tag, null params: no parameters.
  void write_tag(TStream* stream, const char* tag, const char* params, uint8_t flags);
  // A line of text; the empty text ends the current line, if any.
  void write_line(TStream* stream, const AnsiString& text);
  // The head of the page: DOCTYPE, html, head, title, META, the CSS (or a
  // link to css_file_name) and the end of the head.
  void write_html_header(TStream* stream, TStream* css);
  void get_cell_data(const cell_data_t& cell, AnsiString& attributes, AnsiString& contents);
  // The class "kvcs<style>" of a style item.
  void write_style(uint8_t style, const style_item_t& item);
  // Writes what is buffered for the stream last written to.
  void flush();

  int indent = 0;
  bool at_line_start = false;

 private:
  void put(TStream* stream, std::string_view text);
  void write_indent(TStream* stream);

  TStream* css_stream_ = nullptr;
  std::unique_ptr<TStream> owned_css_;
  TStream* pending_stream_ = nullptr;
  std::string pending_;
};
