// Styling the cells of an active view: categories, values and texts come
// from the view's datapoints through the styling adapters.
#include "components/views/view_styling.h"

#include <gtest/gtest.h>

#include "components/views/builtin_styles.h"
#include "components/views/fact_styler.h"
#include "components/views/view_cell.h"
#include "components/views/view_facts.h"
#include "components/views/zerva_view.h"
#include "slice_fixture.h"

namespace {

using namespace slice_test;

class ViewStylingTest : public SliceTest {
 protected:
  void SetUp() override {
    load_small();
    make_slice();
    view = std::make_unique<TZervaView>(nullptr);
    view->set_slice(slice.get());
    s = view->get_facts()->Add("S", "");
    s->set_visible(true);
    s->set_scalefactor(10);
    view->set_active(true);
  }
  void TearDown() override {
    view.reset();
    SliceTest::TearDown();
  }
  // The style and text of a cell, as a view fact shows it.
  std::pair<TColor, AnsiString> show(int column, int row) {
    const TZervaDatapoint point = TViewCell(view.get(), column, row).get_datapoint();
    TDatapointStyling cell(point);
    TViewFactStyling fact(s);
    const TZervaStyle& style = styler.get_style(&sheet, cell, &fact, ++key);
    return {style.get_bkcolor().get_value(),
            StyledCellText(sheet.get_status_texts(), style, cell.get_value(&fact))};
  }

  std::unique_ptr<TZervaView> view;
  TViewFact* s = nullptr;
  TZervaStylesheet sheet;
  TFactStyler styler;
  uint64_t key = 0;
};

TEST_F(ViewStylingTest, CellsOfAnActiveViewTakeTheirLookAndText) {
  EXPECT_EQ(show(0, 0), std::make_pair(TColor(clWindow), AnsiString("10.00")));  // scaled by 10
  EXPECT_EQ(show(2, 3).first, clInfoBk);  // the grand total
  TComparatorCondition* big = new TComparatorCondition(5, co_GT);
  TZervaStyle red;
  red.get_bkcolor().set_value(clRed);
  sheet.get_rules().Add(&red, std::unique_ptr<TZervaCondition>(big));
  EXPECT_EQ(show(0, 0).first, clRed);
  EXPECT_EQ(show(1, 2).first, clWindow);  // no records there: no number to compare
}

}  // namespace
