/*
 * Checks how a parent places its children: docking to sides, anchoring to edges, size limits,
 * automatic sizes and stacking order. Each test puts controls on the 400 x 300 form of the
 * fixture, changes a size or a property, and reads the resulting bounds straight away, since
 * layout runs within the call unless alignment is switched off.
 */
#include <gtest/gtest.h>

#include "headless_fixture.h"

namespace {

using LayoutTest = HeadlessTest;

// The parent is also the owner, so the controls are freed with the form. The bounds are set before
// the alignment, which then overrides the part of them that its side dictates.
TControl* add(TWinControl* parent, TRect bounds, TAlign align = alNone) {
  auto* c = new TGraphicControl(parent);
  c->SetParent(parent);
  c->SetBoundsRect(bounds);
  c->SetAlign(align);
  return c;
}

TEST_F(LayoutTest, AlignedControlsTakeTheirSidesInTurnAndTheClientTheRest) {
  TControl* client = add(form, Bounds(0, 0, 10, 10), alClient);
  TControl* bottom = add(form, Bounds(0, 0, 10, 20), alBottom);
  TControl* top2 = add(form, Bounds(0, 50, 10, 15), alTop);
  TControl* top1 = add(form, Bounds(0, 0, 10, 30), alTop);
  TControl* left = add(form, Bounds(0, 0, 40, 10), alLeft);
  TControl* right = add(form, Bounds(0, 0, 25, 10), alRight);
  // Bounds takes a width and height, Rect a right and bottom edge. The two tops use 30 + 15 = 45
  // and the bottom 20, leaving 300 - 65 = 235 for the sides. The client was added first but still
  // gets only what is left.
  EXPECT_EQ(top1->BoundsRect(), Bounds(0, 0, 400, 30));
  EXPECT_EQ(top2->BoundsRect(), Bounds(0, 30, 400, 15));
  EXPECT_EQ(bottom->BoundsRect(), Bounds(0, 280, 400, 20));
  EXPECT_EQ(left->BoundsRect(), Bounds(0, 45, 40, 235));
  EXPECT_EQ(right->BoundsRect(), Bounds(375, 45, 25, 235));
  EXPECT_EQ(client->BoundsRect(), Rect(40, 45, 375, 280));

  form->SetBounds(100, 100, 500, 400);
  EXPECT_EQ(client->BoundsRect(), Rect(40, 45, 475, 380));
  top1->Hide();
  EXPECT_EQ(top2->Top(), 0);
  // While alignment is off, the new height does not move the client. EnableAlign catches up, and
  // the client's lower edge becomes 400 - 50 = 350.
  form->DisableAlign();
  bottom->SetHeight(50);
  EXPECT_EQ(client->BoundsRect(), Rect(40, 15, 475, 380));
  form->EnableAlign();
  EXPECT_EQ(client->BoundsRect(), Rect(40, 15, 475, 350));
}

TEST_F(LayoutTest, AnchoredControlsKeepTheirDistancesFromTheAnchoredEdges) {
  TControl* fixed = add(form, Bounds(10, 10, 50, 20));
  TControl* corner = add(form, Bounds(310, 270, 80, 20));
  // Without akLeft and akTop the control moves instead of stretching. Its margins of 10 stay, so
  // at 500 x 350 it sits at 500 - 10 - 80 = 410 and 350 - 10 - 20 = 320.
  corner->SetAnchors({akRight, akBottom});
  TControl* stretched = add(form, Bounds(10, 40, 380, 20));
  stretched->SetAnchors({akLeft, akTop, akRight});
  form->SetBounds(100, 100, 500, 350);
  EXPECT_EQ(fixed->BoundsRect(), Bounds(10, 10, 50, 20));
  EXPECT_EQ(corner->BoundsRect(), Bounds(410, 320, 80, 20));
  EXPECT_EQ(stretched->BoundsRect(), Bounds(10, 40, 480, 20));
  form->SetBounds(100, 100, 100, 100);  // smaller than the margins, then back
  form->SetBounds(100, 100, 400, 300);
  EXPECT_EQ(corner->BoundsRect(), Bounds(310, 270, 80, 20));
  EXPECT_EQ(stretched->BoundsRect(), Bounds(10, 40, 380, 20));
}

TEST_F(LayoutTest, ConstraintsAndCanResizeLimitTheSizeAndOnResizeReportsIt) {
  TControl* c = add(form, Bounds(0, 0, 100, 100));
  int resizes = 0;
  c->OnResize = [&](TObject*) { ++resizes; };
  c->Constraints()->SetMaxWidth(150);
  c->Constraints()->SetMinWidth(20);
  c->Constraints()->SetMinHeight(20);
  EXPECT_EQ(c->Width(), 100);
  c->Constraints()->SetMaxHeight(50);  // applies to the size at once
  EXPECT_EQ(c->Height(), 50);
  // Zero means no limit. Lifting the limit does not bring the old height back.
  c->Constraints()->SetMaxHeight(0);
  c->SetBounds(0, 0, 300, 5);
  EXPECT_EQ(c->BoundsRect(), Bounds(0, 0, 150, 20));
  c->OnCanResize = [](TObject*, int& w, int&, bool& resize) { resize = w != 42; };
  c->SetWidth(42);
  EXPECT_EQ(c->Width(), 150);
  c->SetLeft(7);  // a move is no resize
  // The two are the cut to height 50 and the change to 150 x 20. The refused width of 42 and the
  // move add none.
  EXPECT_EQ(resizes, 2);
}

// Proposes 33 x 11 for itself.
class TAutoSized : public TGraphicControl {
 public:
  using TGraphicControl::TGraphicControl;

 protected:
  bool CanAutoSize(int& w, int& h) override {
    w = 33;
    h = 11;
    return true;
  }
};

TEST_F(LayoutTest, AnAutoSizedControlTakesTheSizeItProposesWithinItsConstraints) {
  auto* c = new TAutoSized(form);
  c->SetParent(form);
  c->SetBounds(5, 5, 100, 100);
  c->Constraints()->SetMaxWidth(30);
  EXPECT_EQ(c->BoundsRect(), Bounds(5, 5, 30, 100));
  // The proposal of 33 x 11 replaces the size, but the maximum width of 30 still holds, giving 30
  // x 11.
  c->SetAutoSize(true);
  EXPECT_EQ(c->BoundsRect(), Bounds(5, 5, 30, 11));
}

TEST_F(LayoutTest, ZOrderDecidesWhichOverlappingChildIsHit) {
  TControl* first = add(form, Bounds(0, 0, 50, 50));
  TControl* second = add(form, Bounds(25, 25, 50, 50));
  auto* window = new TWinControl(form);
  window->SetParent(form);
  window->SetBounds(40, 40, 50, 50);
  // The point lies in both graphic controls, and the one added later is on top.
  EXPECT_EQ(form->ControlAtPos({30, 30}, false), second);
  first->BringToFront();
  EXPECT_EQ(form->ControlAtPos({30, 30}, false), first);
  EXPECT_EQ(form->Controls(1), first);
  EXPECT_EQ(form->Controls(2), window);  // windowed children stay above
  // The last argument lets windowed children be found; left out, they are skipped and the graphic
  // control beneath answers.
  EXPECT_EQ(form->ControlAtPos({45, 45}, false, true), window);
  EXPECT_EQ(form->ControlAtPos({45, 45}, false), first);
  first->SetEnabled(false);
  EXPECT_EQ(form->ControlAtPos({30, 30}, false), second);
  // The second argument lets disabled controls be found too.
  EXPECT_EQ(form->ControlAtPos({30, 30}, true), first);
}

}  // namespace
