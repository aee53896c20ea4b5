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

class ViewStylingTest : public ScaledViewTest {
 protected:
  // The style and text of a cell, as a view fact shows it.
  std::pair<TColor, AnsiString> show(int column, int row) {
    const TZervaDatapoint point = TViewCell(view.get(), column, row).get_datapoint();
    TDatapointStyling cell(point);
    TViewFactStyling fact(s);
    const TZervaStyle& style = styler.get_style(&sheet, cell, &fact, ++key);
    return {style.get_bkcolor().get_value(),
            StyledCellText(sheet.get_status_texts(), style, cell.get_value(&fact))};
  }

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

// The text of a cell comes from its fact's style and effective stylesheet:
// the fact's own stylesheet beats the view's, which beats the built-in one,
// and Appearance beats every rule.
TEST_F(ViewStylingTest, CellTextFollowsTheFactsStyle) {
  s->set_scalefactor(1234.5);
  auto text = [&] { return std::make_pair(s->GetDisplayText(0, 0), s->GetDisplayText(1, 2)); };
  using Texts = std::pair<AnsiString, AnsiString>;
  // Built-in format and texts: a place without records shows the empty
  // NoDataPoint text, not the not-available one.
  EXPECT_EQ(text(), Texts("1,234.50", ""));

  auto shared = std::make_unique<TZervaStylesheet>();
  shared->get_status_texts().set_use_parent(false);
  shared->get_status_texts().set_status_text(cscNoDataPoint, "n/a");
  shared->get_status_texts().set_status_text(cscNotAvailable, "#NA");
  TZervaStyle plain;
  plain.get_format().set_value("0.0");
  shared->get_rules().Add(&plain, std::unique_ptr<TZervaCondition>(new TComparatorCondition(5, co_GT)));
  view->set_stylesheet(shared.get());
  EXPECT_EQ(text(), Texts("1234.5", "n/a"));

  TZervaStylesheet own;
  s->set_stylesheet(&own);
  EXPECT_EQ(text(), Texts("1,234.50", ""));
  s->set_stylesheet(nullptr);
  TZervaStyle exact;
  exact.get_format().set_value("0.000");
  s->set_appearance(&exact);
  EXPECT_EQ(text(), Texts("1234.500", "n/a"));

  // A destroyed stylesheet is forgotten: the built-in one takes over.
  shared.reset();
  EXPECT_EQ(view->get_stylesheet(), nullptr);
  const TZervaStyle none;
  s->set_appearance(&none);
  EXPECT_EQ(text(), Texts("1,234.50", ""));
}

// A cell's style is kept for its datapoint until the point, Appearance or
// a stylesheet changes.
TEST_F(ViewStylingTest, FactStyleIsCachedPerDatapoint) {
  const TZervaDatapoint point = TViewCell(view.get(), 0, 0).get_datapoint();
  const TZervaDatapoint other = TViewCell(view.get(), 2, 3).get_datapoint();
  s->get_style(point);
  const int fills = s->style_fills();
  s->get_style(point);
  EXPECT_EQ(s->style_fills(), fills);
  s->get_style(other);
  EXPECT_EQ(s->style_fills(), fills + 1);
  view->set_stylesheet(&sheet);
  s->get_style(other);
  EXPECT_EQ(s->style_fills(), fills + 2);
  TZervaStyle red;
  red.get_bkcolor().set_value(clRed);
  sheet.get_rules().Add(&red, std::unique_ptr<TZervaCondition>(new TTrueCondition));
  EXPECT_EQ(s->get_style(other).get_bkcolor().get_value(), clRed);
  s->get_appearance()->get_bkcolor().set_value(clBlue);
  EXPECT_EQ(s->get_style(other).get_bkcolor().get_value(), clBlue);
  EXPECT_EQ(s->style_fills(), fills + 4);
  view->set_stylesheet(nullptr);
}

// A copied fact takes the source's Appearance and its stylesheet reference.
TEST_F(ViewStylingTest, AssignCopiesAppearanceAndStylesheet) {
  s->get_appearance()->get_bkcolor().set_value(clRed);
  s->set_stylesheet(&sheet);
  TZervaView other(nullptr);
  TViewFact* copy = other.get_facts()->Add("S", "");
  copy->assign(s);
  EXPECT_EQ(copy->get_stylesheet(), &sheet);
  EXPECT_TRUE(copy->store_appearance());
  EXPECT_EQ(copy->get_appearance()->get_bkcolor().get_value(), clRed);
  copy->set_stylesheet(nullptr);
  s->set_stylesheet(nullptr);
}

// Owning facts copy stylesheets: the copy's private stylesheet is its own.
TEST_F(ViewStylingTest, OwnedStylesheetsAreCopiedNotShared) {
  TZervaStyle red;
  red.get_bkcolor().set_value(clRed);
  sheet.get_rules().Add(&red, std::make_unique<TTrueCondition>());
  s->set_stylesheet(&sheet);
  s->set_owns_stylesheet(true);
  TZervaStylesheet* own = s->get_stylesheet();
  ASSERT_NE(own, &sheet);
  EXPECT_EQ(own->Owner(), view.get());
  EXPECT_EQ(own->get_rules().Count(), 1);
  EXPECT_TRUE(s->store_stylesheet());

  TZervaView other(nullptr);
  TViewFact* copy = other.get_facts()->Add("S", "");
  copy->assign(s);
  ASSERT_TRUE(copy->get_owns_stylesheet());
  EXPECT_NE(copy->get_stylesheet(), own);
  EXPECT_EQ(copy->get_stylesheet()->Owner(), &other);
  EXPECT_EQ(copy->get_stylesheet()->get_rules().get_item(0)->get_style(), &red);

  const int components = view->ComponentCount();
  s->set_owns_stylesheet(false);
  EXPECT_EQ(s->get_stylesheet(), nullptr);
  EXPECT_EQ(view->ComponentCount(), components - 1);
}

}  // namespace
