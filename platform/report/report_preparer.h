// The preparation of one report page: the walk over its bands and data
// sets that report.h describes. Internal to TfrReport.
#pragma once

#include <vector>

#include "platform/report/report.h"

// Marks the report's preparation, and the page being prepared, for
// RestsOn while it runs; puts back the marks it found unless the report
// went meanwhile.
class TfrReport::TPreparing {
 public:
  TPreparing(TfrReport& report, const TPreparer* preparer)
      : report_(report), going_(&report), preparing_(report.preparing_), preparer_(report.preparer_) {
    // What the report rests on changes.
    TCallOutCheckpoint::NoteChange();
    report.preparing_ = true;
    report.preparer_ = preparer;
  }
  ~TPreparing() {
    if (going_.going()) return;
    TCallOutCheckpoint::NoteChange();
    report_.preparing_ = preparing_;
    report_.preparer_ = preparer_;
  }
  TPreparing(const TPreparing&) = delete;
  TPreparing& operator=(const TPreparing&) = delete;

 private:
  TfrReport& report_;
  TGoingFlag going_;
  bool preparing_;
  const TPreparer* preparer_;
};

class TfrReport::TPreparer {
 public:
  TPreparer(TfrReport& report, TfrPage& page) : r_(report), page_(page) {}

  // False when the stop flag ended it.
  bool Run();
  // The data sets the page's preparation walks.
  void RestsOn(TRestsOn& rests) const {
    rests.serve(master_set_);
    rests.serve(cross_set_);
  }

 private:
  struct TPlaced {
    TfrPreparedBox box;
    int hpage;  // -1: on every horizontal page
  };

  TfrUserDataset* data_set(const TfrBandView* band) const;
  void collect();
  bool start_page();
  void end_page();
  // Calls OnBeforePrint for view (restoring its settings afterwards) and
  // answers what it would print at (x, y); for a rich view, its paragraphs.
  std::vector<TfrPreparedBox> call(TfrView* view, int x, int y);
  int band_height(const TfrBandView* band, const std::vector<TfrPreparedBox>& boxes, int top) const;
  // Runs one sweep of the master band at y: measuring answers its height,
  // printing places its boxes with that height.
  int master_sweep(int y, int height, bool print);
  // Title, summary and footer: one call per object; answers the height.
  int simple_band(const TfrBandView* band, int y, bool print);
  TRect aligned(const TfrView* view, int x, int y, int dx, int dy) const;
  // Asks OnPrintColumn for every cross column and places the columns from
  // L, answering the number of horizontal pages they need.
  int place_columns();

  TfrReport& r_;
  TfrPage& page_;
  const TfrBandView* title_ = nullptr;
  const TfrBandView* summary_ = nullptr;
  const TfrBandView* footer_ = nullptr;
  const TfrBandView* master_ = nullptr;
  const TfrBandView* cross_ = nullptr;
  std::vector<TfrView*> master_plain_, master_cross_;
  TfrUserDataset* master_set_ = nullptr;
  TfrUserDataset* cross_set_ = nullptr;
  std::vector<int> col_x_, col_page_;
  int hpages_ = 1;
  std::vector<TPlaced> placed_;
  int y_ = 0, y_limit_ = 0;
  bool first_page_ = true;
  AnsiString date_;
};
