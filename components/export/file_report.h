// File reporters: a stream reporter T that writes into a file of its own.
//
// TZervaFileReport<T> writes each export into a new file beside the target
// and puts it in place of the target only when the export succeeded; a failed
// export leaves the target as it was and removes what it wrote. The stream
// stays open (on the target) until the reporter is destroyed or the next
// export. TFileHTMLReport<T> adds the page head and end and an optional
// picture below the table, for T a TZervaHTMLReport or a class derived from it.
#pragma once

#include <memory>
#include <utility>

#include "components/export/html_report.h"
#include "components/export/safe_file_stream.h"
#include "platform/classes/memory_stream.h"

template <class T>
class TZervaFileReport : public T {
 public:
  // The further arguments are T's.
  template <class... Args>
  explicit TZervaFileReport(const AnsiString& file_name, Args&&... args)
      : T(std::forward<Args>(args)...), file_name(file_name) {}

  // EFCreateError when the file cannot be created; the writer's errors pass
  // through. In both cases, and when the writer answers false, the target
  // is untouched.
  bool export_data(const exp_data_t& data) override {
    auto file = std::make_unique<TSafeFileStream>(file_name);
    TSafeFileStream& written = *file;
    this->set_stream(std::move(file));
    try {
      if (T::export_data(data)) {
        written.Commit();
        return true;
      }
    } catch (...) {
      this->set_stream(nullptr);
      throw;
    }
    this->set_stream(nullptr);
    return false;
  }

  AnsiString file_name;
};

template <class T>
class TFileHTMLReport : public TZervaFileReport<T> {
 public:
  TFileHTMLReport(const AnsiString& file_name, const AnsiString& picture)
      : TZervaFileReport<T>(file_name), picture(picture) {}

  bool export_data(const exp_data_t& data) override {
    this->set_css_stream(std::make_unique<TMemoryStream>());
    return TZervaFileReport<T>::export_data(data);
  }

  // Image source shown below the table; empty for none.
  AnsiString picture;

 protected:
  void DoStartHTML(TStream* stream, TStream* css) override {
    this->write_html_header(stream, css);
    this->write_tag(stream, "body", this->get_html_tag_params(TZervaHTMLReport::ht_body).c_str(),
                    TZervaHTMLReport::wt_open);
  }

  void DoEndHTML(TStream* stream) override {
    if (!picture.empty()) {
      this->write_line(stream, "<br><br>");
      const AnsiString source = "SRC=\"" + html_escape(picture) + "\"";
      this->write_tag(stream, "img", source.c_str(),
                      TZervaHTMLReport::wt_open | TZervaHTMLReport::wt_inline);
      this->write_line(stream, "");
    }
    this->write_tag(stream, "body", nullptr, TZervaHTMLReport::wt_close);
    this->write_tag(stream, "html", nullptr,
                    TZervaHTMLReport::wt_close | TZervaHTMLReport::wt_inline);
  }
};
