// TfrReport: the band report engine. A report has pages of bands and
// objects (report_objects.h); preparing it walks its data sets and produces
// prepared pages (prepared_pages.h), which a preview shows, a printer
// prints and the PDF and PNG writers save.
//
// Bands: the report title prints once at the top of the first page; the
// page footer at the bottom of every page; the master data band once per
// record of its data set, grown to its tallest object when it stretches;
// the summary after the last master record. A cross data band repeats the
// objects of the master band that lie within its horizontal span once per
// record of its own data set, at increasing x. Objects belong to the band
// whose vertical span holds their top edge. "[DATE]" and "[PAGE#]" in a text
// object's lines become the date and the page number on the prepared page;
// callbacks see them raw.
//
// Preparation, in order:
//   1. OnBeginDoc (before anything else, on every pass).
//   2. OnPrintColumn(n, width) for every cross record n = 1 .. count, width
//      preset to the cross band's width. Columns are placed left to right
//      from the left margin position L; a column starts a new horizontal
//      page (at L) exactly when x + width > R, the right margin position, so
//      a column wider than the page at L leaves its page empty. A width of 0
//      takes no space.
//      With ColumnsPerRecord set, the columns are asked for and placed
//      again before every master record (RecNo set), so that one row can
//      divide its width differently; columns that fall beyond the pages of
//      the first placement are not printed.
//   3. Vertical pages: OnProgress(n) announces page n (1-based) before its
//      first band; the stop flag (Terminated) is checked right after it and
//      between pages, and when set ends the preparation with the pages made
//      so far.
//   4. Per master record, the sweep protocol of OnBeforePrint:
//      - every object of the master band outside the cross band gets one
//        call per sweep, before the cross objects; every cross object gets
//        one call per cross record, cross RecNo ascending (0 .. count - 1);
//      - sweep 1 measures: the band's height is the tallest object after its
//        call; sweep 2 prints: each call's result is a prepared box;
//      - when the measured band does not fit below what the page holds, the
//        page ends, the next begins (step 3), and the record is measured
//        again (sweep 3) and printed (sweep 4) there. Sweeps 3 and 4 happen
//        only then; on a page that holds nothing yet a record prints even
//        when it does not fit.
//      A cross RecNo lower than the previous call's therefore starts a new
//      sweep; odd sweeps measure, even sweeps print.
//   5. The summary band, then the last page, then OnEndDoc, which also fires
//      when the stop flag ended the preparation.
// Every OnBeforePrint call starts from the object's own settings (its design
// text, font, fill, frame, alignment and width): what a callback changes holds
// for that call only. Title and footer objects get one call each time their
// band prints, summary objects one to measure and one to print. Each
// vertical page yields one prepared page per horizontal page, in
// horizontal order; page-level bands repeat on each.
//
// The report requires the engine's global state (frGlobals, fr_globals.h)
// while it prepares: EReportError otherwise.
//
// The callbacks may free the report, its data sets or their owner, and
// change or clear its pages: the preparation prepares the pages as they
// were when it began, and ends with the library's error once the report or
// a data set it walks went (quietly inside a window message's handling).
#pragma once

#include <memory>
#include <vector>

#include "platform/classes/component.h"
#include "platform/report/prepared_pages.h"
#include "platform/report/report_objects.h"
#include "platform/rtl/exception.h"

class EReportError : public Exception {
 public:
  using Exception::Exception;
};

class TfrPreview;

using TBeginDocEvent = TClosure<void()>;
using TEndDocEvent = TClosure<void()>;
using TBeforePrintEvent = TClosure<void(TStrings* Memo, TfrView* View)>;
using TPrintColumnEvent = TClosure<void(int ColNo, int& Width)>;
using TProgressEvent = TClosure<void(int n)>;

// Which pages of a page list print.
ZERVA_ENUM(TfrPrintPages, uint8_t, frAll, frOdd, frEven);

class TfrReport : public TComponent {
  ZERVA_CLASS(TfrReport, TComponent)
  explicit TfrReport(TComponent* owner);
  ~TfrReport() override;

  // Design pages.
  int PageCount() const { return static_cast<int>(pages_.size()); }
  TfrPage* Page(int index) const { return pages_.at(static_cast<size_t>(index)).get(); }
  TfrPage* AddPage();
  void ClearPages() { pages_.clear(); }

  // Runs the preparation described above; answers false when the stop flag
  // ended it. EReportError for a data band naming a data set that does not
  // exist, or without the engine's global state.
  bool PrepareReport();
  TfrPreparedPages& PreparedPages() { return prepared_; }
  const TfrPreparedPages& PreparedPages() const { return prepared_; }

  // The stop flag: set it (from OnProgress, a Cancel button ...) to end a
  // running preparation at its next check.
  bool Terminated = false;
  bool DoublePass = false;
  // Places the cross columns again for every master record (see above).
  bool ColumnsPerRecord = false;
  bool ShowPrintDialog = true;
  int DefaultCopies = 1;
  bool DefaultCollate = true;
  int PreviewButtons = 0;  // kept, cosmetic

  // The preview that ShowReport and ShowPreparedReport fill (not owned).
  TfrPreview* Preview() const { return preview_; }
  void SetPreview(TfrPreview* preview);
  // Prepares, then shows the pages in the bound preview.
  void ShowReport();
  void ShowPreparedReport();

  // Prints the prepared pages on the current printer (printer.h). pages is
  // "" for all, or a list such as "1,3-5"; kind keeps all, odd or even
  // pages of that list. EReportError for a malformed list.
  void PrintPreparedReport(const AnsiString& pages, int copies, bool collate, TfrPrintPages kind);
  // Prepares when nothing is prepared, then asks the print dialog (when
  // ShowPrintDialog) and prints; false when the dialog was cancelled.
  bool PrintPreparedReportDlg();

  TBeginDocEvent OnBeginDoc{this};
  TEndDocEvent OnEndDoc{this};
  TBeforePrintEvent OnBeforePrint{this};
  TPrintColumnEvent OnPrintColumn{this};
  TProgressEvent OnProgress{this};

  // The report, and the data sets its preparation walks: while a page is
  // prepared, that page's; outside a preparation, those its pages name.
  void RestsOn(TRestsOn& rests) const override;

 protected:
  void Notification(TComponent* component, TOperation operation) override;

 private:
  class TPreparer;
  class TPreparing;
  // The user data set of that name: the report's component, else its
  // owner's; null for none.
  TfrUserDataset* find_data_set(const AnsiString& name) const;

  // Shared with a running preparation, which keeps the pages it began with.
  std::vector<std::shared_ptr<TfrPage>> pages_;
  TfrPreparedPages prepared_;
  TfrPreview* preview_ = nullptr;
  // While a preparation runs; the preparer of the page being prepared
  // (null between pages).
  bool preparing_ = false;
  const TPreparer* preparer_ = nullptr;
};

// The pages a page list selects (1-based, in the list's order), within
// 1 .. count; EReportError for a malformed list.
std::vector<int> ParsePageList(const AnsiString& list, int count);
