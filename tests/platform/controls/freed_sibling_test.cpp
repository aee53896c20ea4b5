// A handler that frees a sibling of its control while the parent walks its
// children (the layout, a new font or colour told to each, a page control
// switching pages): the walk passes over what went and goes on with the rest.
#include <gtest/gtest.h>

#include "headless_fixture.h"
#include "platform/controls/common_controls.h"
#include "platform/controls/edit.h"
#include "platform/controls/label.h"

namespace {

using FreedSiblingTest = HeadlessTest;

TControl* placed_child(TWinControl* parent, TRect bounds, TAlign align = alNone) {
  auto* c = new TGraphicControl(parent);
  c->SetParent(parent);
  c->SetBoundsRect(bounds);
  c->SetAlign(align);
  return c;
}

TEST_F(FreedSiblingTest, TheLayoutPlacesTheRestWithoutTheSiblingAResizeFreed) {
  struct Case {
    const char* name;
    int resized;  // whose OnResize frees
    int freed;
  };
  // 0: anchored to both sides, 1 and 2: on top, 3: at the bottom.
  const Case cases[] = {{"anchored frees aligned", 0, 1},
                        {"aligned frees the next", 1, 2},
                        {"aligned frees the bottom", 2, 3},
                        {"aligned frees one placed before", 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TControl* children[] = {placed_child(form, Bounds(10, 100, 100, 20)),
                            placed_child(form, Bounds(0, 0, 10, 30), alTop),
                            placed_child(form, Bounds(0, 40, 10, 20), alTop),
                            placed_child(form, Bounds(0, 0, 10, 25), alBottom)};
    children[0]->SetAnchors({akLeft, akTop, akRight});
    TControl* doomed = children[c.freed];
    children[c.resized]->OnResize = [doomed](TObject*) { doomed->Free(); };
    form->SetBounds(100, 100, 500, 300);
    EXPECT_EQ(form->ControlCount(), 3);
    int top = 0;
    for (int i = 1; i < 3; ++i) {
      if (i == c.freed) continue;
      EXPECT_EQ(children[i]->BoundsRect(), Bounds(0, top, 500, children[i]->Height())) << i;
      top += children[i]->Height();
    }
    if (c.freed != 3) {
      EXPECT_EQ(children[3]->BoundsRect(), Bounds(0, 275, 500, 25));
    }
    if (c.freed != 0) {
      EXPECT_EQ(children[0]->Width(), 200);
    }
    while (form->ControlCount() > 0) form->Controls(0)->Free();
    form->SetBounds(100, 100, 400, 300);
  }
}

TEST_F(FreedSiblingTest, ANewFontOrColourReachesTheRestWhenAChildsHandlingFreesASibling) {
  for (const bool font : {true, false}) {
    SCOPED_TRACE(font ? "font" : "colour");
    // The label sizes itself to the new font; the edit's own window
    // procedure hears the new colour.
    auto* label = new TLabel(form);
    label->SetParent(form);
    label->SetCaption("Name");
    auto* edit = new TEdit(form);
    edit->SetParent(form);
    auto* doomed = new TEdit(form);
    doomed->SetParent(form);
    auto* last = new TEdit(form);
    last->SetParent(form);
    last->SetParentColor(true);
    label->OnResize = [doomed](TObject*) { doomed->Free(); };
    edit->SetWindowProc([edit, doomed](TMessage& m) {
      if (m.Msg == CM_PARENTCOLORCHANGED) doomed->Free();
      edit->WndProc(m);
    });
    if (font)
      form->Font()->SetSize(20);
    else
      form->SetColor(clRed);
    EXPECT_EQ(form->ControlCount(), 3);
    if (font) {
      EXPECT_EQ(last->Font()->Size(), 20);
    } else {
      EXPECT_EQ(last->Color(), clRed);
    }
    edit->SetWindowProc(nullptr);
    while (form->ControlCount() > 0) form->Controls(0)->Free();
  }
}

// A label freed by its own sizing to its parent's new font (its font told
// it of the change) ends only its own handling: the rest take the font.
TEST_F(FreedSiblingTest, ANewFontReachesTheRestWhenAChildFreesItselfAsItSizesToIt) {
  for (const bool by_free : {true, false}) {
    SCOPED_TRACE(by_free ? "Free" : "delete");
    auto* label = new TLabel(form);
    label->SetParent(form);
    label->SetCaption("Name");
    auto* last = new TEdit(form);
    last->SetParent(form);
    label->OnResize = [label, by_free](TObject*) {
      if (by_free)
        label->Free();
      else
        delete label;
    };
    EXPECT_NO_THROW(form->Font()->SetSize(by_free ? 20 : 24));
    EXPECT_EQ(form->ControlCount(), 1);
    EXPECT_EQ(last->Font()->Size(), by_free ? 20 : 24);
    last->Free();
  }
}

class FreedSheetTest : public FreedSiblingTest {
 protected:
  void SetUp() override {
    FreedSiblingTest::SetUp();
    pages = new TPageControl(form);
    pages->SetParent(form);
    for (TTabSheet*& sheet : sheets) {
      sheet = new TTabSheet(form);
      sheet->SetPageControl(pages);
    }
    pages->OnChange = [this](TObject*) { ++changes; };
  }

  TPageControl* pages = nullptr;
  TTabSheet* sheets[3] = {};
  int changes = 0;
};

TEST_F(FreedSheetTest, OnChangingThatFreesThePageAskedForChangesNothing) {
  TTabSheet* asked = sheets[1];
  pages->OnChanging = [asked](TObject*, bool&) { asked->Free(); };
  EXPECT_FALSE(pages->SelectPage(asked));
  EXPECT_EQ(pages->ActivePage(), sheets[0]);
  EXPECT_EQ(pages->PageCount(), 2);
  EXPECT_EQ(changes, 0);
}

TEST_F(FreedSheetTest, ThePageShownMayFreeThePageItLeaves) {
  for (const bool by_user : {true, false}) {
    SCOPED_TRACE(by_user ? "SelectPage" : "SetActivePage");
    TTabSheet* left = pages->ActivePage();
    TTabSheet* shown = pages->Pages(1);
    shown->SetBounds(0, 0, 10, 10);  // showing it resizes it
    shown->OnResize = [left](TObject*) { left->Free(); };
    if (by_user)
      EXPECT_TRUE(pages->SelectPage(shown));
    else
      pages->SetActivePage(shown);
    EXPECT_EQ(pages->ActivePage(), shown);
    EXPECT_TRUE(shown->Visible());
    EXPECT_EQ(pages->PageCount(), by_user ? 2 : 1);
    shown->OnResize = nullptr;
  }
  EXPECT_EQ(changes, 1);
}

// A sheet whose own handling of its showing or hiding frees it ends only
// that showing or hiding: the page control goes on, with a page that stands.
TEST_F(FreedSheetTest, ASheetFreedByItsOwnShowingOrHidingEndsOnlyThat) {
  struct Row {
    const char* name;
    bool frees_shown;    // else the page left
    bool on_visibility;  // its window procedure, told it shows or hides; else OnResize
    bool by_user;        // SelectPage, else SetActivePage
  };
  const Row rows[] = {{"shown, resized, SelectPage", true, false, true},
                      {"shown, told it shows, SelectPage", true, true, true},
                      {"shown, told it shows, SetActivePage", true, true, false},
                      {"left, told it hides, SelectPage", false, true, true},
                      {"left, told it hides, SetActivePage", false, true, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    if (&row != rows) {  // a fresh form and pages for each row
      TearDown();
      changes = 0;
      SetUp();
    }
    TTabSheet* left = pages->ActivePage();
    TTabSheet* shown = sheets[1];
    TTabSheet* doomed = row.frees_shown ? shown : left;
    if (row.on_visibility)
      doomed->SetWindowProc([doomed](TMessage& m) {
        if (m.Msg == CM_VISIBLECHANGED) delete doomed;
      });
    else {
      doomed->SetBounds(0, 0, 10, 10);  // showing it resizes it
      doomed->OnResize = [doomed](TObject*) { delete doomed; };
    }
    if (row.by_user)
      EXPECT_NO_THROW(pages->SelectPage(shown));
    else
      EXPECT_NO_THROW(pages->SetActivePage(shown));
    EXPECT_EQ(pages->PageCount(), 2);
    TTabSheet* active = pages->ActivePage();
    ASSERT_NE(active, nullptr);
    EXPECT_NE(active, doomed);
    EXPECT_EQ(active->PageControl(), pages);
  }
}

TEST_F(FreedSheetTest, PlacingThePagesPassesOverOneAnotherPagesResizeFreed) {
  TTabSheet* doomed = sheets[1];
  sheets[0]->OnResize = [doomed](TObject*) { doomed->Free(); };
  pages->SetBounds(0, 0, 300, 200);
  EXPECT_EQ(pages->PageCount(), 2);
  EXPECT_EQ(sheets[2]->BoundsRect(), pages->DisplayRect());
}

}  // namespace
