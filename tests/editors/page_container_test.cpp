// The page container: which pages it makes, when it writes them back, and
// what the editor answers.
#include <gtest/gtest.h>

#include <functional>

#include "components/foundation/zerva_exceptions.h"
#include "editors/page_container.h"
#include "editors_fixture.h"
#include "probe_pages.h"
#include "platform/controls/buttons.h"
#include "platform/controls/common_controls.h"

using namespace Zervaeditors;

namespace {

// Tests of the page container, played as a user would play it. run() installs a headless modal
// handler and calls Execute on the probe editor; when the dialog would start its modal loop, the
// handler casts the form, lets the test's lambda act on it and hands back the dialog's modal
// result. The lambda reaches the pages through probe(), while the shared target shows what was
// written back. A test sets editor.frames and the target before it calls run(), since the pages
// are made inside Execute.
class PageContainerTest : public EditorsTest {
 protected:
  PageContainerTest() {
    // A value of 1 loads as a checked box, so clearing the box in a test is a real change and its
    // write-back shows as 0.
    target.value = 1;
    editor.SetName("ProbeEditor");
    editor.set_zerva_component(&target);
    editor.frames = {TProbePage::StaticClass()};
  }

  // Runs the editor with user acting on the dialog; the editor's answer.
  bool run(const std::function<void(TfrmPageContainer*)>& user) {
    headless::set_modal_handler([&](TWinControl* form) {
      auto* dialog = dynamic_cast<TfrmPageContainer*>(form);
      // EXPECT rather than ASSERT: the handler returns a value, and a failing ASSERT would need a
      // plain return.
      EXPECT_NE(dialog, nullptr);
      if (dialog) user(dialog);
      return dialog ? dialog->ModalResult() : mrCancel;
    });
    return editor.Execute();
  }

  // The cast is unchecked, so index must name a page whose class is TProbePage or derives from it.
  // It counts the pages that were made, which may be fewer than the classes in editor.frames.
  static TProbePage* probe(TfrmPageContainer* dialog, int index) {
    return static_cast<TProbePage*>(dialog->page(index));
  }

  TProbeTarget target{nullptr};
  // Declared after target and so destroyed before it: the component the editor points to outlives
  // the editor.
  TProbeEditor editor{nullptr};
};

// The id of the EOLAPComponentError action raises, checked against its text.
int message_id_of(const std::function<void()>& action) {
  try {
    action();
  } catch (const EOLAPComponentError& e) {
    EXPECT_EQ(e.Message, Zervacube::LocalizeTextMessage(e.ErrorCode));
    return e.ErrorCode;
  }
  // 0 means that no EOLAPComponentError came. An exception of another type passes through and
  // fails the test.
  return 0;
}

}  // namespace

// Three different errors: 6523 when there are frames but none accepts the object, 6521 when there
// are no frames, 6522 when there is no object. The count of modal loops at the end covers all
// three runs.
TEST_F(PageContainerTest, MissingObjectFramesOrAcceptingPagesRaiseBeforeAnyWindowShows) {
  editor.frames = {TRefusingPage::StaticClass(), TRefusingPage::StaticClass()};
  EXPECT_EQ(message_id_of([&] { run([](TfrmPageContainer*) {}); }), 6523);
  editor.frames = {};
  EXPECT_EQ(message_id_of([&] { run([](TfrmPageContainer*) {}); }), 6521);
  editor.frames = {TProbePage::StaticClass()};
  editor.set_zerva_component(nullptr);
  EXPECT_EQ(message_id_of([&] { run([](TfrmPageContainer*) {}); }), 6522);
  EXPECT_EQ(headless::modal_loops(), 0u);
}

// The object stands, but what the pages would edit on it went while they
// were made: the editor goes on with nothing to edit, as after Cancel. A
// target that never had it has no suitable page.
TEST_F(PageContainerTest, WhatThePagesEditGoneWhileTheyAreMadeIsAsCancel) {
  // With part still null both pages refuse the target, which gives the ordinary error 6523 to
  // compare with the later run.
  editor.frames = {TPartPage::StaticClass(), TPartPage::StaticClass()};
  EXPECT_EQ(message_id_of([&] { run([](TfrmPageContainer*) {}); }), 6523);
  TOwnedPtr<TComponent> part(new TComponent(nullptr));
  target.part = part.get();
  int made = 0;
  // The hook runs in the constructor of TPartPage, so the first page destroys the part before the
  // container can have asked that page whether it accepts the target.
  TPartPage::made = [&](TObject*) {
    if (++made == 1) part = nullptr;
  };
  // Starts as true so that the later check for false proves that Execute returned and did not
  // raise.
  bool answer = true;
  EXPECT_EQ(message_id_of([&] { answer = run([](TfrmPageContainer*) {}); }), 0);
  // The hook is static and captures locals of this test, so it must be emptied before they go out
  // of scope.
  TPartPage::made = {};
  EXPECT_FALSE(answer);
  // The loss of the part does not stop the making: the second frame is still constructed.
  EXPECT_EQ(made, 2);
  EXPECT_EQ(headless::modal_loops(), 0u);
}

// A page's context is the editor's plus the index of its class in the list. The refused class at
// index 1 uses up 101, so the two pages that remain get 100 and 102, and the numbers do not shift
// when a page refuses.
TEST_F(PageContainerTest, HelpContextsCountEveryClassAlsoARefusedOne) {
  editor.SetHelpContext(100);
  editor.frames = {TProbePage::StaticClass(), TRefusingPage::StaticClass(), TProbePage::StaticClass()};
  run([](TfrmPageContainer* dialog) {
    ASSERT_EQ(dialog->page_count(), 2);
    EXPECT_EQ(dialog->PropertyPages->PageCount(), 2);
    EXPECT_EQ(dialog->page_help_context(0), 100);
    EXPECT_EQ(dialog->page_help_context(1), 102);
    EXPECT_EQ(dialog->HelpContext(), 100);
    EXPECT_EQ(dialog->PropertyPages->Pages(0)->Caption(), "Header settings");
  });
}

TEST_F(PageContainerTest, TheAnswerSaysWhetherAPageChangedTheObject) {
  const struct {
    const char* name;
    std::function<void(TfrmPageContainer*)> user;
    bool answer;
    int value;
  } cases[] = {
      {"OkWithoutChange", [](TfrmPageContainer* d) { d->btnOK->Click(); }, false, 1},
      {"ChangeThenOk",
       [](TfrmPageContainer* d) {
         probe(d, 0)->flag->SetChecked(false);
         d->btnOK->Click();
       },
       true, 0},
      {"ChangeThenCancel",
       [](TfrmPageContainer* d) {
         probe(d, 0)->flag->SetChecked(false);
         d->btnCancel->Click();
       },
       false, 1},
      {"ApplyThenCancel",
       [](TfrmPageContainer* d) {
         // Apply writes at once and Cancel does not take it back, so the target stays at 0 and the
         // answer is true although the dialog was cancelled.
         probe(d, 0)->flag->SetChecked(false);
         d->btnApply->Click();
         EXPECT_FALSE(d->btnApply->Enabled());
         d->btnCancel->Click();
       },
       true, 0},
  };
  for (const auto& c : cases) {
    // An earlier case may have left 0. The box would then load unchecked and clearing it would
    // change nothing.
    target.value = 1;
    EXPECT_EQ(run(c.user), c.answer) << c.name;
    EXPECT_EQ(target.value, c.value) << c.name;
  }
}

TEST_F(PageContainerTest, LeavingATabWritesTheLeftPageOnlyWhenChanged) {
  editor.frames = {TProbePage::StaticClass(), TProbePage::StaticClass()};
  const bool answer = run([](TfrmPageContainer* d) {
    TProbePage* first = probe(d, 0);
    TProbePage* second = probe(d, 1);
    // Pages load when they are shown: at opening the first has loaded once and the hidden second
    // not at all.
    EXPECT_EQ(first->loads, 1);
    EXPECT_EQ(second->loads, 0);
    EXPECT_FALSE(d->btnApply->Enabled());

    EXPECT_TRUE(d->PropertyPages->SelectPage(d->PropertyPages->Pages(1)));
    EXPECT_EQ(first->writes, 0);
    EXPECT_EQ(second->loads, 1);

    // The second page loaded the value 1, so this is a change and goes through FlagClick to
    // Modified, which enables Apply.
    second->flag->SetChecked(false);
    EXPECT_TRUE(d->btnApply->Enabled());
    EXPECT_TRUE(d->PropertyPages->SelectPage(d->PropertyPages->Pages(0)));
    EXPECT_EQ(second->writes, 1);
    EXPECT_FALSE(d->btnApply->Enabled());
    // Coming back loads the first page again, so it shows what the second one has just written.
    EXPECT_EQ(first->loads, 2);
    d->btnCancel->Click();
  });
  EXPECT_TRUE(answer);  // the tab change wrote the object
  EXPECT_EQ(target.value, 0);
}

TEST_F(PageContainerTest, ARefusedWriteBackKeepsTheDialogTheTabAndTheEdits) {
  editor.frames = {TProbePage::StaticClass(), TProbePage::StaticClass()};
  const bool answer = run([](TfrmPageContainer* d) {
    TProbePage* first = probe(d, 0);
    first->flag->SetChecked(false);
    // Makes update_cl_object throw EAbort, which leaves the page before it counts a write or
    // touches the target.
    first->refuse_write = true;

    EXPECT_FALSE(d->PropertyPages->SelectPage(d->PropertyPages->Pages(1)));
    EXPECT_EQ(d->PropertyPages->ActivePageIndex(), 0);

    d->btnOK->Click();
    EXPECT_EQ(d->ModalResult(), mrNone);  // still open
    EXPECT_FALSE(first->flag->Checked());  // the edit is kept
    EXPECT_TRUE(first->IsModified());
    EXPECT_TRUE(d->btnApply->Enabled());
    EXPECT_TRUE(headless::message_boxes().empty());  // refused silently

    // The same edit goes through once the refusal is lifted; nothing has to be entered again.
    first->refuse_write = false;
    d->btnOK->Click();
    EXPECT_EQ(d->ModalResult(), mrOk);
  });
  EXPECT_TRUE(answer);
  EXPECT_EQ(target.value, 0);
}

TEST_F(PageContainerTest, TheDialogOpensAtItsMinimumSizeAndCarriesTheCaption) {
  editor.SetCaption("Probe editor");
  run([](TfrmPageContainer* d) {
    EXPECT_EQ(d->Caption(), "Probe editor");
    // The opening size is also the lower limit, so the dialog can't be made smaller than its pages
    // need; the page area itself has at least 320 by 240.
    EXPECT_EQ(d->Constraints()->MinWidth(), d->Width());
    EXPECT_EQ(d->Constraints()->MinHeight(), d->Height());
    const TRect client = d->PropertyPages->ActivePage()->ClientRect();
    EXPECT_GE(client.Right - client.Left, 320);
    EXPECT_GE(client.Bottom - client.Top, 240);
  });
}

TEST_F(PageContainerTest, ApplyCommitsTheFocusedEditAndKeepsTheFocusThere) {
  const bool answer = run([](TfrmPageContainer* d) {
    TProbePage* page = probe(d, 0);
    page->amount->SetFocus();
    page->amount->SetText("42");
    // SetText has marked the page modified through OnChange, but the text reaches committed only
    // in OnExit, which has not run yet.
    EXPECT_TRUE(page->committed.IsEmpty());
    // Apply has to make the edit lose the focus before it writes, or update_cl_object would copy
    // the still empty committed text. Afterwards the focus goes back to the edit.
    d->btnApply->Click();
    EXPECT_EQ(page->committed, "42");
    EXPECT_TRUE(page->amount->Focused());
    d->btnCancel->Click();
  });
  EXPECT_TRUE(answer);
  EXPECT_EQ(target.text, "42");
}

TEST_F(PageContainerTest, FocusGivenToAPageGoesToItsFirstDirectTabStop) {
  run([](TfrmPageContainer* d) {
    TProbePage* page = probe(d, 0);
    // The check box was made first; tab order 0 puts the edit ahead of it, so the test tells tab
    // order from order of creation.
    page->amount->SetTabOrder(0);
    page->SetFocus();
    EXPECT_TRUE(page->amount->Focused());
    // Children without a tab stop: the page keeps the focus itself.
    page->amount->SetTabStop(false);
    page->flag->SetTabStop(false);
    page->SetFocus();
    EXPECT_TRUE(page->Focused());
  });
}
