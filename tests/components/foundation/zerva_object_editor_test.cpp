/*
 * Checks that an object editor accepts only components of its listed classes, forgets one that is
 * destroyed, and finds a parent window for its dialog. The tests work through a small subclass
 * that counts its runs and can empty its class list at will. The list is consulted when the object
 * is set and again in Execute, so changing it in between exercises the second check.
 */
#include "components/foundation/zerva_object_editor.h"

#include <gtest/gtest.h>

#include "components/foundation/value_guard.h"
#include "platform/controls/application.h"
#include "platform/controls/win_control.h"
#include "platform/rtl/exception.h"

namespace {

class TPickyEditor : public TZervaObjectEditor {
  ZERVA_CLASS(TPickyEditor, TZervaObjectEditor)
  using TZervaObjectEditor::TZervaObjectEditor;
  bool store_caption() const override { return true; }
  bool accept_nothing = false;
  int runs = 0;

 protected:
  // Counts the run and returns true from the first one on, so Execute reports success.
  bool do_execute() override { return ++runs > 0; }
  void get_possible_obj_classes(TClassList* classes) override {
    if (!accept_nothing) classes->Add(TZervaComponent::StaticClass());
  }
};

ZERVA_PUBLISHED(TPickyEditor)

TEST(ZervaObjectEditorTest, AcceptsOnlyItsClassesAndForgetsADestroyedComponent) {
  TComponent form(nullptr);
  auto* editor = new TPickyEditor(&form);
  editor->SetName("Editor1");
  auto* edited = new TZervaComponent(nullptr);
  editor->set_zerva_component(edited);
  EXPECT_EQ(editor->get_zerva_component(), edited);

  TComponent plain(nullptr);
  try {
    editor->set_zerva_component(&plain);
    FAIL();
  } catch (const EComponentError& e) {
    EXPECT_EQ(e.Message, "Incompatible object defined for object editor 'Editor1'.");
  }
  // A refused assignment leaves the earlier component in place.
  EXPECT_EQ(editor->get_zerva_component(), edited);

  // The component has no owner, so the test frees it; an editor that kept its pointer would return
  // a dangling one on the next line.
  edited->Free();
  EXPECT_EQ(editor->get_zerva_component(), nullptr);

  editor->accept_nothing = true;
  // Null passes even with an empty class list, so an editor can be cleared whatever it accepts.
  EXPECT_NO_THROW(editor->set_zerva_component(nullptr));
  TZervaComponent another(nullptr);
  EXPECT_THROW(editor->set_zerva_component(&another), EComponentError);
}

TEST(ZervaObjectEditorTest, ExecuteChecksTheObjectBeforeRunningTheEditor) {
  TPickyEditor editor(nullptr);
  TZervaComponent edited(nullptr);
  editor.set_zerva_component(&edited);
  EXPECT_TRUE(editor.Execute());
  EXPECT_EQ(editor.runs, 1);

  // The accepted classes changed since the object was set: no run.
  editor.accept_nothing = true;
  EXPECT_THROW(editor.Execute(), EComponentError);
  EXPECT_EQ(editor.runs, 1);
}

TEST(ZervaObjectEditorTest, TheDialogSitsOnTheGivenWindowElseTheNearestWindowedOwnerElseTheApplication) {
  TApplication application(nullptr);
  // Declared after the application, so it is destroyed before it when the test ends; the global is
  // changed only once guarded.
  value_guard_t<TApplication*> keep(Application);
  Application = &application;

  auto* form = new TWinControl(nullptr);
  auto* frame = new TWinControl(form);
  auto* holder = new TComponent(form);  // not windowed: the walk goes past it
  const HWND given = NewWindowHandle();

  const struct {
    const char* where;
    TComponent* owner;
    HWND parent_wnd;
    HWND expected;
  } cases[] = {
      {"given window", frame, given, given},
      {"owned by a frame on a form", frame, nullptr, frame->Handle()},
      {"owned by a plain component on a form", holder, nullptr, form->Handle()},
      {"no owner", nullptr, nullptr, application.Handle()},
  };
  for (const auto& c : cases) {
    // Each editor is destroyed at the end of its pass, before the form that owns its owner is
    // freed.
    TOwnedPtr<TPickyEditor> editor(new TPickyEditor(c.owner, c.parent_wnd));
    EXPECT_EQ(editor->get_parent_wnd(), c.expected) << c.where;
  }

  Application = nullptr;
  TOwnedPtr<TPickyEditor> orphan(new TPickyEditor(nullptr));
  EXPECT_EQ(orphan->get_parent_wnd(), nullptr);
  // The form owns the frame and the holder, so both go with it.
  form->Free();
}

}  // namespace
