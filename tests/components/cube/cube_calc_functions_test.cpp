// The cube calculation functions, evaluated through formula components at
// every point of every permutation of a slice, against values computed
// directly from the facts.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "components/cube/calc_formula.h"
#include "engine/views/slice.h"
#include "facts_fixture.h"

namespace {

using cube_test::FactsCube;
using cube_test::simple_of;

class CubeFunctions : public FactsCube {
 protected:
  void SetUp() override {
    FactsCube::SetUp();
    amount = facts()->AddFormula("Amt", "SUM($self, Amount)");
    qty = facts()->AddFormula("Qty", "SUM($self, Quantity)");
    price = facts()->AddFormula("Price", "Amt / Qty");
    facts()->activate();
    set = new KVOLAP::FactSet(cube->engine_holder().registry);
    for (TCubeFact* f : {amount, qty, price}) set->use_fact(static_cast<unsigned>(f->no()), true);
    // Region and Date down, Product across, rooted on the vertical axis.
    slice = new KVOLAP::Slice(set, simple_of({0, 2, 1}), 1, simple_of({}), KVOLAP::Slice::VER);
  }

  double eval(const std::string& text, const KVOLAP::Group& g) {
    TCalcFormula formula(cube->get_calc_context(), AnsiString(text));
    return formula.Eval(KVOLAP::DPoint(g)).value;
  }
  double value(const TCubeFact* f, const KVOLAP::Group& g) {
    return set->registry()->fact(f->no())->value(KVOLAP::DPoint(g));
  }

  // Calls visit(group) for every group point of every permutation of the slice.
  template <class F>
  void each_point(F visit) {
    for (int row = 0; row <= slice->horizontal_count(); ++row)
      for (int column = 0; column <= slice->vertical_count(); ++column) {
        KVOLAP::Permutation& p = slice->cell_permutation(row, column);
        for (int level = -1; level < static_cast<int>(p.dimensions().size()); ++level)
          for (int g = 0; g < p.levels()[static_cast<size_t>(level + 1)].group_count(); ++g)
            visit(KVOLAP::Group{&p, level, g});
      }
  }

  TCubeFact* amount = nullptr;
  TCubeFact* qty = nullptr;
  TCubeFact* price = nullptr;
  PTDirectSmartPtr<KVOLAP::FactSet> set;
  PTDirectSmartPtr<KVOLAP::Slice> slice;
};

TEST_F(CubeFunctions, PositionTestsAgreeWithThePoint) {
  int points = 0, leaves = 0, totals = 0, subtotals = 0;
  each_point([&](const KVOLAP::Group& g) {
    ++points;
    const KVOLAP::DPoint at(g);
    const std::string where = std::to_string(g.permutation->dimensions().size()) + "/" +
                              std::to_string(g.level) + "/" + std::to_string(g.group);
    const bool leaf = g.level + 1 == 3;
    const bool root = g.level == -1;
    // A total fixes only leading dimensions of the root (vertical) axis.
    const bool total = g.level + 1 <= slice->vertical_count() && at.axis_depth() == g.level + 1;
    EXPECT_EQ(eval("IsLeaf()", g), leaf) << where;
    EXPECT_EQ(eval("IsRoot()", g), root) << where;
    EXPECT_EQ(eval("IsGrandtotal()", g), root) << where;
    EXPECT_EQ(eval("IsTotal()", g), total) << where;
    const double subtotal = eval("IsSubtotal()", g);
    EXPECT_EQ(subtotal, !leaf && !total && !root) << where;
    leaves += leaf;
    totals += total;
    subtotals += subtotal == 1;
  });
  // The table covers every kind of point.
  EXPECT_GT(points, 20);
  EXPECT_GT(leaves, 0);
  EXPECT_GT(totals, 0);
  EXPECT_GT(subtotals, 0);
}

TEST_F(CubeFunctions, ScopeArguments) {
  KVOLAP::Permutation& full =
      slice->cell_permutation(slice->horizontal_count(), slice->vertical_count());
  const KVOLAP::Group region{&full, 0, 0};
  const KVOLAP::Group leaf{&full, 2, 0};
  // At a Region point: the scope names its own level or not.
  EXPECT_EQ(eval("IsRoot(Region)", region), 0);
  EXPECT_EQ(eval("IsTotal(Region)", region), 1);
  EXPECT_EQ(eval("IsTotal(Product)", region), 0);
  EXPECT_EQ(eval("IsSubtotal(Product)", region), 0);
  EXPECT_EQ(eval("IsGrandtotal(Region)", leaf), eval("IsRoot(Region)", leaf));
  EXPECT_EQ(eval("IsLeaf(Region)", leaf), 0);
}

TEST_F(CubeFunctions, WeightedAverageAndPercentages) {
  int checked = 0;
  each_point([&](const KVOLAP::Group& g) {
    const KVOLAP::DPoint at(g);
    const std::string where = std::to_string(g.permutation->dimensions().size()) + "/" +
                              std::to_string(g.level) + "/" + std::to_string(g.group);
    const double weighted = eval("WeightedAverage(Price, Qty)", g);
    EXPECT_DOUBLE_EQ(eval("WeighedAverage(Price, Qty)", g), weighted) << where;
    if (g.level + 1 == 3)
      EXPECT_DOUBLE_EQ(weighted, value(price, g)) << where;
    else
      // Over the children: the sum of price x quantity over the sum of quantities.
      EXPECT_DOUBLE_EQ(weighted, value(amount, g) / value(qty, g)) << where;

    const KVOLAP::Group root{g.permutation, -1, 0};
    EXPECT_DOUBLE_EQ(eval("PercentsToGrandtotal(Amt)", g),
                     value(amount, g) / value(amount, root) * 100)
        << where;
    if (g.level >= 0) {
      const KVOLAP::Group parent{g.permutation, g.level - 1, at.group_at_level(g.level - 1)};
      EXPECT_DOUBLE_EQ(eval("PercentsToSubtotal(Qty)", g), value(qty, g) / value(qty, parent) * 100)
          << where;
    }
    ++checked;
  });
  EXPECT_GT(checked, 20);

  KVOLAP::Permutation& full =
      slice->cell_permutation(slice->horizontal_count(), slice->vertical_count());
  const KVOLAP::Group root{&full, -1, 0};
  EXPECT_DOUBLE_EQ(eval("PercentsToGrandtotal(Amt)", root), 100);
  // A leaf's total is its row: Region and Date with every product.
  for (int g = 0; g < full.levels()[3].group_count(); ++g) {
    const KVOLAP::Group leaf{&full, 2, g};
    const KVOLAP::Group row{&full, 1, KVOLAP::DPoint(leaf).group_at_level(1)};
    EXPECT_DOUBLE_EQ(eval("PercentsToTotal(Amt)", leaf),
                     value(amount, leaf) / value(amount, row) * 100);
  }
}

}  // namespace
