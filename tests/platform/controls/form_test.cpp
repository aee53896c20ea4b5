// Forms and frames: reading a stored layout into a constructed instance,
// handlers bound by name, the scripted modal loop, closing, positioning,
// activation and destruction.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/classes/class_registry.h"
#include "platform/classes/method_table.h"
#include "platform/controls/application.h"
#include "platform/controls/buttons.h"
#include "platform/controls/dialog_hooks.h"
#include "platform/controls/form.h"
#include "platform/controls/form_stream.h"
#include "platform/controls/headless_input.h"
#include "platform/controls/list_box.h"
#include "platform/controls/win_const.h"
#include "platform/controls/window_system.h"

namespace {

// Records what its handlers are told, so that a test can see whether the names in the layout text
// were bound to these methods.
class TSearchForm : public TForm {
  ZERVA_CLASS(TSearchForm, TForm)
  explicit TSearchForm(TComponent* owner) : TForm(owner) {}

  void btnSearchClick(TObject* sender) { clicks.push_back(static_cast<TComponent*>(sender)->Name()); }
  // Counts refusals as well as agreement, so the number of queries shows how often closing was
  // tried.
  void FormCloseQuery(TObject*, bool& can_close) {
    ++queries;
    can_close = allow_close;
  }
  // The base class finishes its own loading first; the flag then shows that the reader reached the
  // override of the derived class.
  void Loaded() override {
    TForm::Loaded();
    loaded_as_search_form = true;
  }

  std::vector<AnsiString> clicks;
  int queries = 0;
  bool allow_close = true;
  bool loaded_as_search_form = false;
};

// Has its own handler, so that a name in the frame's layout can be seen to bind to the frame and
// not to the form it sits on.
class TFilterFrame : public TFrame {
  ZERVA_CLASS(TFilterFrame, TFrame)
  explicit TFilterFrame(TComponent* owner) : TFrame(owner) {}
  void btnApplyClick(TObject*) { ++applied; }
  int applied = 0;
};

}  // namespace

ZERVA_PUBLISHED(TSearchForm)
ZERVA_PUBLISHED(TFilterFrame)

namespace {

// The modal results 1 and 2 are what the tests expect as mrOk and mrCancel. The default button has
// none, so Enter can click it without ending a modal loop. The size is given for the client area,
// and the outer size follows from the border.
const char* const kSearchForm =
    "object SearchForm: TSearchForm\r\n"
    "  Left = 10\r\n"
    "  Top = 20\r\n"
    "  BorderStyle = bsDialog\r\n"
    "  Caption = 'Search'\r\n"
    "  ClientHeight = 120\r\n"
    "  ClientWidth = 300\r\n"
    "  OnCloseQuery = FormCloseQuery\r\n"
    "  object btnSearch: TButton\r\n"
    "    Left = 8\r\n"
    "    Top = 8\r\n"
    "    Caption = 'Find'\r\n"
    "    Default = True\r\n"
    "    OnClick = btnSearchClick\r\n"
    "  end\r\n"
    "  object btnOk: TButton\r\n"
    "    Left = 8\r\n"
    "    Top = 40\r\n"
    "    Caption = 'OK'\r\n"
    "    ModalResult = 1\r\n"
    "  end\r\n"
    "  object btnCancel: TButton\r\n"
    "    Left = 90\r\n"
    "    Top = 40\r\n"
    "    Caption = 'Cancel'\r\n"
    "    Cancel = True\r\n"
    "    ModalResult = 2\r\n"
    "  end\r\n"
    "end\r\n";

class FormTest : public ::testing::Test {
 protected:
  // The reader finds classes and handlers by the names in the text, so both must be registered
  // before SetUp first reads the layout. Once is enough for the whole suite.
  static void SetUpTestSuite() {
    RegisterClass(TSearchForm::StaticClass());
    RegisterMethods(TSearchForm::StaticClass(),
                    {PublishedMethod("btnSearchClick", &TSearchForm::btnSearchClick),
                     PublishedMethod("FormCloseQuery", &TSearchForm::FormCloseQuery)});
  }
  // Read with no owner, so the fixture's pointer alone is responsible for freeing the form.
  void SetUp() override { form.reset(CreateFromText<TSearchForm>(nullptr, kSearchForm)); }
  // The form goes first, so that its window is closed before the headless state is reset.
  void TearDown() override {
    form.reset();
    headless::reset();
  }
  // Gives null both for an unknown name and for a component that is not a button.
  TButton* button(const char* name) { return dynamic_cast<TButton*>(form->FindComponent(name)); }

  TOwnedPtr<TSearchForm> form;
};

TEST_F(FormTest, ReadsLayoutIntoTheConstructedInstance) {
  EXPECT_EQ(form->Name(), "SearchForm");
  EXPECT_EQ(form->Caption(), "Search");
  EXPECT_EQ(form->BorderStyle(), bsDialog);
  EXPECT_EQ(form->ClientWidth(), 300);
  EXPECT_EQ(form->ClientHeight(), 120);
  // The stored 300 is the client width; the outer width adds the frame on the left and on the
  // right.
  EXPECT_EQ(form->Width(), 300 + 2 * form->FrameWidth());
  EXPECT_TRUE(form->loaded_as_search_form);
  ASSERT_NE(button("btnSearch"), nullptr);
  EXPECT_EQ(button("btnSearch")->Parent(), form.get());
  EXPECT_EQ(button("btnSearch")->Owner(), form.get());
  EXPECT_TRUE(button("btnSearch")->Default());
}

TEST_F(FormTest, ClickCallsTheHandlerNamedInTheStream) {
  form->Show();
  TButton* search = button("btnSearch");
  // The first click travels as mouse input to the button under the point, the second is a direct
  // call; each must reach the handler once.
  headless::click(headless::screen_point(search, 5, 5));
  search->Click();
  EXPECT_EQ(form->clicks, (std::vector<AnsiString>{"btnSearch", "btnSearch"}));
}

TEST_F(FormTest, ShowModalAnswersTheScriptedResult) {
  headless::set_modal_handler([](TWinControl*) { return mrYes; });
  EXPECT_EQ(form->ShowModal(), mrYes);
  // ShowModal hides the form again when it ends, which lets the same form be shown modally several
  // times in this test.
  EXPECT_FALSE(form->Visible());

  // A button with a modal result ends the loop with it.
  headless::set_modal_handler([this](TWinControl* f) {
    EXPECT_EQ(f, form.get());
    EXPECT_TRUE(form->Visible());
    // The script then returns mrNone, so the result can only have come from the button's
    // ModalResult of 1.
    headless::click(headless::screen_point(button("btnOk"), 3, 3));
    return mrNone;
  });
  EXPECT_EQ(form->ShowModal(), mrOk);

  // Enter clicks the default button, Escape the cancel button.
  headless::set_modal_handler([](TWinControl*) {
    headless::press_key(VK_ESCAPE);
    return mrNone;
  });
  EXPECT_EQ(form->ShowModal(), mrCancel);
  headless::set_modal_handler([this](TWinControl*) {
    // Enter clicks btnSearch, which has no modal result, so the loop ends with the script's
    // mrIgnore instead.
    headless::press_key(VK_RETURN);
    EXPECT_EQ(form->clicks.size(), 1u);
    return mrIgnore;
  });
  EXPECT_EQ(form->ShowModal(), mrIgnore);

  // Without a script the loop ends with mrCancel.
  headless::set_modal_handler(nullptr);
  EXPECT_EQ(form->ShowModal(), mrCancel);
}

TEST_F(FormTest, CloseQueryRefusalKeepsTheModalLoopRunning) {
  form->allow_close = false;
  int rounds = 0;
  // The script is asked again after each refusal. Rounds 1 and 2 are refused; in round 3 the form
  // agrees before it is queried, which makes three rounds and three queries.
  headless::set_modal_handler([&](TWinControl*) {
    if (++rounds == 3) form->allow_close = true;
    return mrOk;
  });
  EXPECT_EQ(form->ShowModal(), mrOk);
  EXPECT_EQ(rounds, 3);
  EXPECT_EQ(form->queries, 3);

  // A form that never agrees ends the loop with an error, not a hang.
  form->allow_close = false;
  headless::set_modal_handler([](TWinControl*) { return mrOk; });
  EXPECT_THROW(form->ShowModal(), EInvalidOperation);
  // The form is hidden even when the loop ends by an exception.
  EXPECT_FALSE(form->Visible());
}

TEST_F(FormTest, ShowModalRefusesAVisibleForm) {
  form->Show();
  EXPECT_THROW(form->ShowModal(), EInvalidOperation);
}

TEST_F(FormTest, PositionCentresOnScreenOrOwner) {
  TOwnedPtr<TForm> owner(new TForm(nullptr));
  owner->SetBounds(100, 100, 600, 400);
  TForm* child = new TForm(owner.get());
  child->SetBounds(0, 0, 200, 100);
  child->SetPosition(poOwnerFormCenter);
  child->Show();
  // Centred over the owner: 100 + (600 - 200) / 2 = 300 across and 100 + (400 - 100) / 2 = 250
  // down.
  EXPECT_EQ(child->BoundsRect(), Bounds(300, 250, 200, 100));
  child->Hide();
  child->SetPosition(poDesigned);
  child->SetLeft(5);
  child->Show();
  // With poDesigned the form appears where it was put instead of being centred again.
  EXPECT_EQ(child->Left(), 5);
}

TEST_F(FormTest, BorderStyleKeepsTheClientSize) {
  // The client size is held and the outer size gives way: without a border the width falls to
  // exactly 300, and the client area starts at the form's own corner, 10,20.
  form->SetBorderStyle(bsNone);
  EXPECT_EQ(form->ClientWidth(), 300);
  EXPECT_EQ(form->Width(), 300);
  EXPECT_EQ(form->ClientOrigin(), Point(10, 20));
  form->SetBorderStyle(bsSizeable);
  EXPECT_EQ(form->ClientHeight(), 120);
  // A sizeable border puts 4 pixels on the left, 10 + 4 = 14, and above the client area both those
  // 4 and the caption.
  EXPECT_EQ(form->ClientOrigin(), Point(14, 20 + 4 + form->CaptionHeight()));
}

TEST_F(FormTest, FrameReadFromItsLayoutLivesOnAForm) {
  // Registered before the text is read, for the same lookup by name as in the suite's set-up.
  RegisterClass(TFilterFrame::StaticClass());
  RegisterMethods(TFilterFrame::StaticClass(), {PublishedMethod("btnApplyClick", &TFilterFrame::btnApplyClick)});
  TFilterFrame* frame = CreateFromText<TFilterFrame>(form.get(),
                                                     "object FilterFrame: TFilterFrame\r\n"
                                                     "  Width = 200\r\n"
                                                     "  Height = 60\r\n"
                                                     "  object btnApply: TButton\r\n"
                                                     "    Left = 4\r\n"
                                                     "    Top = 4\r\n"
                                                     "    OnClick = btnApplyClick\r\n"
                                                     "  end\r\n"
                                                     "end\r\n");
  // Reading the layout made the form the owner only; the frame needs a parent as well before it
  // can be aligned and shown.
  frame->SetParent(form.get());
  frame->SetAlign(alBottom);
  form->Show();
  auto* apply = dynamic_cast<TButton*>(frame->FindComponent("btnApply"));
  ASSERT_NE(apply, nullptr);
  EXPECT_EQ(apply->Owner(), frame);  // the frame's own components
  // The form's search does not go down into the frame, so names inside a frame do not mix with
  // those of the form.
  EXPECT_EQ(form->FindComponent("btnApply"), nullptr);
  // Aligned to the bottom with its stored height of 60, in a client area 120 high.
  EXPECT_EQ(frame->Top(), form->ClientHeight() - 60);
  headless::click(headless::screen_point(apply, 5, 5));
  EXPECT_EQ(frame->applied, 1);
}

// A shown form is the active window, until another one is shown or
// pressed, or it is hidden; each form hears each change once.
TEST_F(FormTest, OneFormAtATimeIsActive) {
  // Declared before the forms so that it outlives them, since their handlers hold a reference to
  // it.
  std::vector<std::string> heard;
  TOwnedPtr<TForm> left(new TForm(nullptr)), right(new TForm(nullptr));
  left->SetBounds(0, 0, 200, 100);
  right->SetBounds(300, 0, 200, 100);
  for (TForm* f : {left.get(), right.get()}) {
    const std::string name = f == left.get() ? "left" : "right";
    // The name is copied into the handler because the string ends with this round of the loop.
    f->OnActivate = [&heard, name](TObject*) { heard.push_back(name + " +"); };
    f->OnDeactivate = [&heard, name](TObject*) { heard.push_back(name + " -"); };
  }
  left->Show();
  right->Show();
  headless::click(headless::screen_point(left.get(), 10, 10));
  headless::click(headless::screen_point(left.get(), 30, 10));  // active already
  left->Show();
  left->Hide();
  // Showing right takes the activity from left, and the click gives it back. The second click and
  // the repeated Show add nothing. Hiding left ends its activity without passing it to right,
  // which is still visible, so no window is active.
  EXPECT_EQ(heard, (std::vector<std::string>{"left +", "left -", "right +", "right -", "left +", "left -"}));
  EXPECT_EQ(GetActiveWindow(), nullptr);
}

// The control that takes the focus, however it comes, is the form's
// ActiveControl; the form's own window with it leaves none.
TEST_F(FormTest, TheControlThatTakesTheFocusIsTheActiveControl) {
  auto* list = new TListBox(form.get());
  list->SetParent(form.get());
  list->SetBounds(8, 72, 120, 40);
  form->Show();
  EXPECT_EQ(form->ActiveControl(), button("btnSearch")) << "the first in tab order, on showing";
  headless::press_key(VK_TAB);
  EXPECT_EQ(form->ActiveControl(), button("btnOk"));
  button("btnCancel")->SetFocus();
  EXPECT_EQ(form->ActiveControl(), button("btnCancel"));
  headless::click(headless::screen_point(list, 10, 10));
  EXPECT_TRUE(list->Focused());
  EXPECT_EQ(form->ActiveControl(), list);
  // Giving the focus to the form's own window clears the active control although the form keeps
  // the focus.
  form->SetFocus();
  EXPECT_EQ(form->ActiveControl(), nullptr);
  list->SetFocus();
  // Freed while it has the focus, when the form would otherwise be left pointing at a dead
  // control.
  list->Free();
  EXPECT_EQ(form->ActiveControl(), nullptr) << "gone with the control";
}

// OnDestroy is told however the form goes, Free or delete, and its handler
// may delete the form again: the form goes once, with its window.
TEST_F(FormTest, OnDestroyMayDeleteTheFormItTellsOf) {
  for (const bool by_delete : {false, true}) {
    SCOPED_TRACE(by_delete ? "deleted" : "freed");
    // Held by a plain pointer because the handler deletes the form itself; an owning pointer would
    // delete it once more.
    auto* doomed = new TForm(nullptr);
    auto* button = new TButton(doomed);
    button->SetParent(doomed);
    doomed->Show();
    // Taken as a starting value, since other top-level windows may exist; only the difference of
    // one matters below.
    const size_t windows = headless::top_level_count();
    int told = 0;
    doomed->OnDestroy = [&](TObject* sender) {
      ++told;
      EXPECT_EQ(sender, doomed);
      // Enters the destruction again from inside it. The nested delete must neither tell OnDestroy
      // a second time nor take away another window, which the two counts afterwards check.
      delete doomed;
    };
    if (by_delete)
      delete doomed;
    else
      doomed->Free();
    EXPECT_EQ(told, 1);
    EXPECT_EQ(headless::top_level_count(), windows - 1);
  }
}

// An error of OnDestroy cannot keep a deleted form: the form goes, and the
// application shows the error.
TEST_F(FormTest, OnDestroyErrorOfADeletedFormReachesTheApplication) {
  TApplication app(nullptr);
  // Puts the global back in its destructor, so that it happens even when the ASSERT below leaves
  // the test early. Locals die in reverse order, so the global is restored before app is gone.
  struct TCurrent {
    TApplication* kept;
    ~TCurrent() { Application = kept; }
  } current{std::exchange(Application, &app)};
  auto* doomed = new TForm(nullptr);
  doomed->OnDestroy = [](TObject*) { throw EInvalidOperation("The log cannot be closed"); };
  // The exception must not leave the delete expression; it ends up as one message box, with a full
  // stop added to its text.
  delete doomed;
  ASSERT_EQ(headless::message_boxes().size(), 1u);
  EXPECT_EQ(headless::message_boxes()[0].Text, "The log cannot be closed.");
}

TEST_F(FormTest, HostileStreamsRaiseAndLeaveNothingBehind) {
  // In turn: a class that was never registered, a number where a handler's name is due in a text
  // that also stops early, and a string for a numeric property.
  const char* const bad[] = {
      "object X: TSearchForm\r\n  object B: TNoSuchControl\r\n  end\r\nend\r\n",
      "object X: TSearchForm\r\n  OnCloseQuery = 12\r\n",
      "object X: TSearchForm\r\n  Left = 'text'\r\nend\r\n",
  };
  for (const char* text : bad) {
    // A new owner for each text, so that its component count shows whether a half-read form was
    // left behind.
    TComponent owner(nullptr);
    EXPECT_ANY_THROW(CreateFromText<TSearchForm>(&owner, text)) << text;
    EXPECT_EQ(owner.ComponentCount(), 0) << text;
  }
}

}  // namespace
