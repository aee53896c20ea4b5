/*
 * Checks how a slice keeps its dimensions ordered by axis and position, and which moves it allows.
 * A fixture builds a known four-dimension layout, the tests move or query dimensions, and the
 * result is compared with a one-line text of the whole collection. The slice is built with a null
 * owner and no cube, so only placement is exercised.
 */
#include <gtest/gtest.h>

#include "tests/components/views/slice_fixture.h"

namespace slice_test {
namespace {

// Dimensions V1, V2 (vertical), H1 (horizontal), O1 (outside) of a slice
// without a cube: the placement rules need none.
struct Placed {
  // All four start outside and three are moved away, which leaves O1 alone at outside position 0.
  // Position -1 appends, so V1 gets vertical 0 and V2 vertical 1.
  Placed() {
    for (const char* name : {"V1", "V2", "H1", "O1"}) dims()->Add(name, da_outside, -1);
    dims()->Find("V1")->MoveTo(da_vertical, -1);
    dims()->Find("V2")->MoveTo(da_vertical, -1);
    dims()->Find("H1")->MoveTo(da_horizontal, -1);
  }
  TSliceDims* dims() const { return slice->get_dims(); }
  // Prints name:axis.position in collection order, so a wrong sort shows up as well as a wrong
  // position. The axes print as 0 vertical, 1 horizontal, 2 outside and 3 invisible.
  std::string layout() const {
    std::string out;
    for (int i = 0; i < dims()->Count(); ++i) {
      TSliceDim* d = dims()->Items(i);
      out += (i ? " " : "") + std::string(d->FieldName()) + ":" + std::to_string(d->get_axis()) + "." +
             std::to_string(d->get_position());
    }
    return out;
  }
  // Default member initializers run before the constructor body, so dims() already works there.
  std::unique_ptr<TZervaSlice> slice = std::make_unique<TZervaSlice>(nullptr);
};

class SliceDimsTest : public ::testing::Test, public Placed {};

TEST_F(SliceDimsTest, NewDimensionsLandAtTheEndOfOutside) {
  EXPECT_EQ(layout(), "V1:0.0 V2:0.1 H1:1.0 O1:2.0");
  TSliceDim* added = static_cast<TSliceDim*>(dims()->add(nullptr));
  EXPECT_EQ(added->get_axis(), da_outside);
  EXPECT_EQ(added->get_position(), 1);
  EXPECT_EQ(added->GetDisplayName(), std::string(added->FieldName()) + " - outside [1]");
}

TEST_F(SliceDimsTest, MoveToKeepsTheCollectionSortedByAxis) {
  struct Case {
    const char* dim;
    TDimAxis axis;
    int position;
    const char* layout;
  };
  const Case cases[] = {
      {"H1", da_vertical, 0, "H1:0.0 V1:0.1 V2:0.2 O1:2.0"},
      {"V1", da_horizontal, -1, "V2:0.0 H1:1.0 V1:1.1 O1:2.0"},
      {"V1", da_vertical, -1, "V2:0.0 V1:0.1 H1:1.0 O1:2.0"},
      {"O1", da_horizontal, 0, "V1:0.0 V2:0.1 O1:1.0 H1:1.1"},
      {"V2", da_invisible, 0, "V1:0.0 H1:1.0 O1:2.0 V2:3.0"},
  };
  for (const Case& c : cases) {
    // A new layout for each row keeps one move from affecting the next expectation.
    Placed fresh;
    EXPECT_TRUE(fresh.dims()->Find(c.dim)->MoveTo(c.axis, c.position)) << c.dim;
    EXPECT_EQ(fresh.layout(), c.layout) << c.dim << " to " << int(c.axis);
  }
  // The last horizontal one to the empty vertical axis of a fresh slice.
  TZervaSlice other(nullptr);
  other.get_dims()->Add("X", da_horizontal, -1);
  EXPECT_TRUE(other.get_dims()->Find("X")->MoveTo(da_vertical, 0));
  EXPECT_EQ(other.get_dims()->GetDim(da_vertical, 0)->FieldName(), "X");
  // Same place: nothing moves.
  EXPECT_FALSE(dims()->Find("V2")->MoveTo(da_vertical, 1));
  // A move within its own axis adds no slot: with two vertical dimensions V2 can reach 0 or 1, and
  // 2 is refused.
  EXPECT_EQ(error_of([&] { dims()->Find("V2")->MoveTo(da_vertical, 2); }), 227);
  EXPECT_EQ(error_of([&] { dims()->Find("O1")->MoveTo(da_vertical, 3); }), 227);
}

TEST_F(SliceDimsTest, GetDimCountsFromEitherEnd) {
  EXPECT_EQ(dims()->GetDim(da_vertical, -1)->FieldName(), "V2");
  EXPECT_EQ(dims()->GetDim(da_vertical, 0)->FieldName(), "V1");
  EXPECT_EQ(error_of([&] { dims()->GetDim(da_invisible, 0); }), 227);
  // -1 is the last dimension and -2 would be the first, so -3 runs off an axis of two.
  EXPECT_EQ(error_of([&] { dims()->GetDim(da_vertical, -3); }), 227);
  // V1, V2 and H1 count as active; O1, being outside, does not.
  EXPECT_EQ(dims()->GetActiveDimsCount(), 3);
}

TEST_F(SliceDimsTest, CanMoveDimFollowsTheRules) {
  TSliceDim* v1 = dims()->Find("V1");
  TSliceDim* o1 = dims()->Find("O1");
  move_pos_t pos;
  EXPECT_TRUE(v1->CanMoveTo(da_outside, -1, false, pos));
  // The requested -1 comes back resolved: O1 holds outside 0, so V1 would land at 1.
  EXPECT_EQ(pos.position, 1);
  v1->set_options(TDimOptions{do_ban_outside_pos});
  EXPECT_FALSE(v1->CanMoveTo(da_outside, 0, false, pos));
  // The ban covers the outside axis alone, so hiding V1 is still allowed.
  EXPECT_TRUE(v1->CanMoveTo(da_invisible, 0, false, pos));
  o1->set_options(TDimOptions{do_ban_horizontal_pos});
  EXPECT_FALSE(o1->CanMoveTo(da_horizontal, 0, false, pos));
  EXPECT_TRUE(o1->CanMoveTo(da_vertical, 0, true, pos));
  EXPECT_TRUE(pos.after);
  EXPECT_EQ(error_of([&] { o1->CanMoveTo(nullptr, false, pos); }), 21);

  // The only geometric dimension stays.
  TZervaSlice lone(nullptr);
  TSliceDim* x = lone.get_dims()->Add("X", da_vertical, -1);
  EXPECT_FALSE(x->CanMoveTo(da_outside, 0, false, pos));

  // A root dimension: nothing at slot 0 of the root axis, the root itself nowhere else.
  slice->set_root_dim("H1");
  TSliceDim* v2 = dims()->Find("V2");
  EXPECT_FALSE(v2->CanMoveTo(da_horizontal, 0, false, pos));
  // With the after flag, slot 0 means the place behind H1, so the root keeps its slot.
  EXPECT_TRUE(v2->CanMoveTo(da_horizontal, 0, true, pos));
  TSliceDim* h1 = dims()->Find("H1");
  EXPECT_FALSE(h1->CanMoveTo(da_vertical, 1, false, pos));
  EXPECT_FALSE(h1->CanMoveTo(da_outside, 0, false, pos));
  // The root may change axis as long as it comes first there; vertical 1 would put it behind V1.
  EXPECT_TRUE(h1->CanMoveTo(da_vertical, 0, false, pos));
}

TEST(SliceAxisNames, NamesAndInvalid) {
  EXPECT_STREQ(GetAxisName(da_vertical), "vertical");
  EXPECT_STREQ(GetAxisName(da_invisible), "invisible");
  EXPECT_STREQ(GetAxisName(static_cast<TDimAxis>(7)), "<INVALID>");
}

}  // namespace
}  // namespace slice_test
