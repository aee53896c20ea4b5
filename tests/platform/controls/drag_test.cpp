/*
 * Plays whole drags with simulated mouse and keyboard input and compares the events that the
 * source and the targets report. Pressing on the source arms a drag, moving past the threshold
 * starts it, and later moves enter and leave targets until a drop, a cancel or the freeing of a
 * control ends it. The drag manager's state is static, shared between tests, so several tests
 * check that it is clear afterwards.
 */
#include <gtest/gtest.h>

#include "headless_fixture.h"
#include "platform/controls/drag_manager.h"
#include "platform/controls/win_const.h"

namespace {

// A source on the left and two targets to its right; A accepts, B refuses.
class DragTest : public HeadlessTest {
 protected:
  // The base set-up comes first because the controls are placed on its form. They cover 10 to 60,
  // 100 to 150 and 200 to 250 across, with gaps between them.
  void SetUp() override {
    HeadlessTest::SetUp();
    source = add("Source", 10);
    a = add("A", 100);
    b = add("B", 200);
    // Not immediate, with a threshold of 2 pixels: the press only arms the drag, and it can still
    // turn out to be a click.
    source->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int, int) {
      source->BeginDrag(false, 2);
    };
    source->OnStartDrag = [this](TObject*, TDragObject*&) { events.push_back("start"); };
    source->OnEndDrag = [this](TObject*, TObject* target, int x, int y) {
      events.push_back("end " + name_of(target) + " " + xy(x, y));
    };
    for (TProbe* t : {a, b}) {
      bool accept = t == a;
      // The accept flag is captured by value, so A's handler keeps true and B's keeps false after
      // the loop has moved on.
      t->OnDragOver = [this, t, accept](TObject*, TObject* src, int x, int y, TDragState state,
                                        bool& ok) {
        const char* what = state == dsDragEnter ? "enter" : state == dsDragMove ? "move" : "leave";
        events.push_back(name_of(t) + " " + what + " " + xy(x, y) + " from " + name_of(src));
        ok = accept;
      };
      t->OnDragDrop = [this, t](TObject*, TObject* src, int x, int y) {
        events.push_back(name_of(t) + " drop " + xy(x, y) + " from " + name_of(src));
      };
    }
  }

  TProbe* add(const char* name, int left) {
    auto* p = new TProbe(form, journal, name);
    p->SetParent(form);
    p->SetBounds(left, 10, 50, 50);
    return p;
  }
  // A null object, such as the target of a cancelled drag, fails the cast and reads as "none".
  static std::string name_of(TObject* o) {
    auto* c = dynamic_cast<TComponent*>(o);
    return c ? std::string(c->Name().c_str()) : "none";
  }

  // Holds the drag events only; the probes note ordinary mouse events in the separate journal.
  TJournal events;
  TProbe* source = nullptr;
  TProbe* a = nullptr;
  TProbe* b = nullptr;
};

TEST_F(DragTest, ADragStartsPastTheThresholdVisitsTargetsAndDropsOnOneThatAccepts) {
  headless::mouse_down(at(source, 20, 20));
  headless::mouse_move(at(source, 21, 21));  // 1 px: still a click
  EXPECT_TRUE(events.empty());
  EXPECT_FALSE(DragManager::started());
  headless::mouse_move(at(source, 22, 20));  // 2 px: the drag starts
  EXPECT_EQ(events, (TJournal{"start"}));
  EXPECT_TRUE(source->Dragging());
  EXPECT_EQ(GetCurrentCursor(), crNoDrop);  // the source itself does not accept
  ASSERT_NE(DragManager::drag_object(), nullptr);
  EXPECT_TRUE(DragManager::drag_object()->DragImageShown());

  headless::mouse_move(at(a, 10, 10));
  headless::mouse_move(at(a, 11, 12));
  EXPECT_EQ(GetCurrentCursor(), crDrag);
  headless::mouse_move(at(b, 5, 5));  // A hears the leave at the new point, in its coordinates
  EXPECT_EQ(GetCurrentCursor(), crNoDrop);
  headless::mouse_move(at(a, 20, 20));
  headless::mouse_up(at(a, 20, 20));
  // The leave points come from the controls' places: 5 in B is 205 on the form, which is 105 in A;
  // 20 in A is 120, which is -80 in B. The drop is not preceded by a leave, and the source hears
  // the end after the target hears the drop.
  EXPECT_EQ(events, (TJournal{"start", "A enter 10,10 from Source", "A move 11,12 from Source",
                              "A leave 105,5 from Source", "B enter 5,5 from Source",
                              "B leave -80,20 from Source", "A enter 20,20 from Source",
                              "A drop 20,20 from Source", "end A 20,20"}));
  EXPECT_FALSE(source->Dragging());
  EXPECT_EQ(GetCurrentCursor(), crDefault);
  EXPECT_EQ(journal, (TJournal{"Source down 20,20"}));  // the drag took the release: no click
}

TEST_F(DragTest, ReleasingOverARefusingTargetEscapeAndTheRightButtonCancel) {
  struct Case {
    const char* name;
    void (*finish)(TPoint at);
  };
  const Case cases[] = {
      {"released_over_refusing_target", [](TPoint p) { headless::mouse_up(p); }},
      {"escape", [](TPoint) { headless::press_key(VK_ESCAPE); }},
      {"right_button", [](TPoint p) { headless::mouse_down(p, mbRight); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    events.clear();
    // Longer than the double-click time of 500 ms, so the next case's press is not taken for the
    // second half of a double click.
    headless::advance_clock(1000);
    headless::mouse_down(at(source, 20, 20));
    // A single long move both starts the drag and enters B.
    headless::mouse_move(at(b, 5, 5));
    c.finish(at(b, 5, 5));
    // However the drag is cancelled, B first hears a leave, then the source hears an end without a
    // target. The end point is still in B's coordinates.
    EXPECT_EQ(events, (TJournal{"start", "B enter 5,5 from Source", "B leave 5,5 from Source",
                                "end none 5,5"}));
    EXPECT_FALSE(source->Dragging());
    // Escape and the right button end the drag with buttons still held; these releases let the
    // next case begin with none down.
    headless::mouse_up(at(b, 5, 5));
    headless::mouse_up(at(b, 5, 5), mbRight);
  }
}

TEST_F(DragTest, AReleaseBeforeTheThresholdIsAPlainClick) {
  headless::mouse_down(at(source, 20, 20));
  headless::mouse_up(at(source, 21, 20));
  EXPECT_TRUE(events.empty());
  // The click is reported before the release.
  EXPECT_EQ(journal, (TJournal{"Source down 20,20", "Source click", "Source up 21,20"}));
  EXPECT_EQ(DragManager::source(), nullptr);
}

TEST_F(DragTest, FreeingTheTargetOrTheSourceDuringTheDragEndsItSafely) {
  headless::mouse_down(at(source, 20, 20));
  headless::mouse_move(at(a, 5, 5));
  // A freed target hears no leave and is forgotten at once, so the next move enters B without
  // touching A.
  a->Free();
  EXPECT_EQ(DragManager::target(), nullptr);
  headless::mouse_move(at(b, 5, 5));
  // B is told to leave with no source to name, and no end is reported because the control that
  // would hear it is gone. The move and release that follow add nothing.
  source->Free();
  EXPECT_EQ(DragManager::source(), nullptr);
  headless::mouse_move(at(b, 6, 6));
  headless::mouse_up(at(b, 6, 6));
  EXPECT_EQ(events, (TJournal{"start", "A enter 5,5 from Source", "B enter 5,5 from Source",
                              "B leave 5,5 from none"}));
}

TEST_F(DragTest, AnImmediateDragStartsWithoutMovingAndEndDragDrops) {
  // An immediate drag takes the mouse where it already is, so it is first put over A, which
  // becomes the target without another move.
  headless::mouse_move(at(a, 1, 1));
  source->OnMouseDown = nullptr;
  source->BeginDrag(true);
  EXPECT_TRUE(DragManager::started());
  source->EndDrag(true);
  EXPECT_EQ(events,
            (TJournal{"start", "A enter 1,1 from Source", "A drop 1,1 from Source", "end A 1,1"}));
}

}  // namespace
