/*
 * Runs the preparation of a report's design pages and hands the prepared pages on to a preview or
 * a printer. PrepareReport makes one TPreparer per design page, and these append to the shared
 * prepared_ list, which showing and printing then read without preparing again. Printing goes
 * through ParsePageList, which turns the user's text into page numbers, and a filter for odd or
 * even pages before the current printer gets the job.
 */
#include "platform/report/report.h"

#include <algorithm>

#include "platform/report/engine_forms.h"
#include "platform/report/preview.h"
#include "platform/report/printer.h"
#include "platform/report/report_preparer.h"

ZERVA_PUBLISHED(TfrReport, Property("DoublePass", &TfrReport::DoublePass).Default(false))

TfrReport::TfrReport(TComponent* owner) : TComponent(owner) {}

TfrReport::~TfrReport() = default;

TfrPage* TfrReport::AddPage() {
  pages_.push_back(std::make_shared<TfrPage>());
  return pages_.back().get();
}

bool TfrReport::PrepareReport() {
  // The pages as they are now, whatever the callbacks do to the report.
  const std::vector<std::shared_ptr<TfrPage>> pages = pages_;
  const TPreparing preparing(*this, nullptr);
  prepared_.Clear();
  Terminated = false;
  if (pages.empty()) {
    if (OnBeginDoc) OnBeginDoc();
    if (OnEndDoc) OnEndDoc();
    return true;
  }
  bool complete = true;
  // With DoublePass the whole report is prepared twice and the first result is thrown away by the
  // Clear below. Each TPreparer run fires OnBeginDoc, so two design pages in two passes fire it
  // four times, but OnEndDoc fires once. A stop in the first pass skips the second and keeps the
  // pages made so far.
  for (int pass = DoublePass ? 2 : 1; pass > 0 && complete; --pass) {
    prepared_.Clear();
    for (const auto& page : pages) {
      TPreparer preparer(*this, *page);
      if (!preparer.Run()) {
        complete = false;
        break;
      }
    }
  }
  if (OnEndDoc) OnEndDoc();
  return complete;
}

TfrUserDataset* TfrReport::find_data_set(const AnsiString& name) const {
  if (name.empty()) return nullptr;
  TComponent* found = FindComponent(name);
  // The owner is asked only when the report has no component of that name; a match of another type
  // gives null.
  if (!found && Owner()) found = Owner()->FindComponent(name);
  return dynamic_cast<TfrUserDataset*>(found);
}

void TfrReport::RestsOn(TRestsOn& rests) const {
  rests.serve(this);
  if (preparer_) {
    // Between two pages of a running preparation neither branch applies, and only the report
    // itself is named.
    preparer_->RestsOn(rests);
  } else if (!preparing_) {
    for (const auto& page : pages_)
      for (int i = 0; i < page->ObjectCount(); ++i)
        if (const TfrView* v = page->Object(i); v->Kind() == TfrViewKind::Band)
          rests.serve(find_data_set(static_cast<const TfrBandView*>(v)->DataSet));
  }
}

void TfrReport::SetPreview(TfrPreview* preview) {
  if (preview_ == preview) return;
  if (preview_) {
    preview_->RemoveFreeNotification(this);
    preview_->Disconnect();
  }
  preview_ = preview;
  if (preview_) {
    preview_->FreeNotification(this);
    preview_->Connect(this);
  }
}

void TfrReport::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  // Forgets a preview that is being freed, so that no later call reaches it through a stale
  // pointer.
  if (operation == opRemove && component == preview_) preview_ = nullptr;
}

void TfrReport::ShowReport() {
  PrepareReport();
  ShowPreparedReport();
}

void TfrReport::ShowPreparedReport() {
  if (preview_) preview_->Connect(this);
}

void TfrReport::PrintPreparedReport(const AnsiString& pages, int copies, bool collate,
                                    TfrPrintPages kind) {
  std::vector<int> list = ParsePageList(pages, prepared_.Count());
  // Odd and even go by the page number, not by the place in the list: "1,3-5" with frEven leaves
  // page 4.
  std::erase_if(list, [kind](int p) {
    return (kind == frOdd && p % 2 == 0) || (kind == frEven && p % 2 == 1);
  });
  if (list.empty()) return;
  Printer()->Print(prepared_, list, copies, collate, Name());
}

bool TfrReport::PrintPreparedReportDlg() {
  // A preparation that was stopped still goes on to print the pages it made.
  if (prepared_.Count() == 0) PrepareReport();
  AnsiString pages;
  int copies = DefaultCopies;
  bool collate = DefaultCollate;
  TfrPrintPages kind = frAll;
  if (ShowPrintDialog) {
    const int current = preview_ ? preview_->Page() : 1;
    if (!RunPrintDialog(nullptr, prepared_.Count(), current, pages, copies, collate, kind))
      return false;
  }
  PrintPreparedReport(pages, copies, collate, kind);
  return true;
}

std::vector<int> ParsePageList(const AnsiString& list, int count) {
  std::vector<int> pages;
  auto bad = [&]() { throw EReportError("Invalid page list \"" + list + "\""); };
  AnsiString s;
  for (char c : list)
    if (c != ' ') s += c;
  if (s.empty()) {
    for (int p = 1; p <= count; ++p) pages.push_back(p);
    return pages;
  }
  size_t at = 0;
  // The bound includes the end of the text, so a trailing comma yields one more, empty part, which
  // number() rejects.
  while (at <= s.size()) {
    const size_t comma = std::min(s.find(',', at), s.size());
    const AnsiString part = s.substr(at, comma - at);
    const size_t dash = part.find('-');
    auto number = [&](const AnsiString& t) {
      // At most nine digits pass, so std::stoi cannot overflow.
      if (t.empty() || t.size() > 9 || t.find_first_not_of("0123456789") != std::string::npos)
        bad();
      return std::stoi(t);
    };
    const int from = number(part.substr(0, dash));
    const int to = dash == std::string::npos ? from : number(part.substr(dash + 1));
    if (from < 1 || to < from) bad();
    // Pages beyond count are dropped without an error, and repeats stay: "2,1-9" with count 3
    // gives 2, 1, 2, 3.
    for (int p = from; p <= std::min(to, count); ++p) pages.push_back(p);
    at = comma + 1;
  }
  return pages;
}
