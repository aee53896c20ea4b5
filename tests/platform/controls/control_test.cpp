/*
 * Checks the tree that windowed controls form: moving a control between parents, freeing a parent,
 * refusing cycles and creating window handles. Ownership and parenting are separate links, and
 * several tests give a control one owner and another parent to keep the two apart. The order of
 * destruction is seen through a journal that dying controls write to while a global pointer is
 * set.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/controls/application.h"
#include "platform/controls/win_control.h"
#include "platform/rtl/exception.h"

namespace {

// Notes its name in a journal when it dies.
std::vector<std::string>* deaths = nullptr;

class TMortal : public TWinControl {
  ZERVA_CLASS(TMortal, TWinControl)

  TMortal(TComponent* owner, const char* name) : TWinControl(owner) { SetName(name); }
  // Writes only while a journal is set, so that controls can also die outside the test that
  // watches them.
  ~TMortal() override {
    if (deaths) deaths->push_back(Name());
  }
};

}  // namespace

ZERVA_PUBLISHED(TMortal)

namespace {

std::vector<TControl*> controls_of(const TWinControl* parent) {
  std::vector<TControl*> result;
  for (int i = 0; i < parent->ControlCount(); ++i) result.push_back(parent->Controls(i));
  return result;
}

TEST(ControlTest, AControlMovesBetweenParentsAndLeavesWhenFreed) {
  TWinControl form(nullptr);
  TWinControl panel(nullptr);
  auto* a = new TControl(&form);
  auto* b = new TControl(&form);
  // The form stays the owner while the panel becomes the parent.
  a->SetParent(&panel);
  b->SetParent(&panel);
  EXPECT_EQ(controls_of(&panel), (std::vector<TControl*>{a, b}));

  a->SetParent(&form);
  // Setting the same parent again must not enter the control twice; the form's list below holds it
  // once.
  a->SetParent(&form);
  EXPECT_EQ(a->Parent(), &form);
  EXPECT_EQ(controls_of(&panel), (std::vector<TControl*>{b}));
  EXPECT_EQ(controls_of(&form), (std::vector<TControl*>{a}));

  b->Free();
  EXPECT_EQ(panel.ControlCount(), 0);
  // A null parent takes the control out of the list without freeing it; the form still owns it and
  // frees it later.
  a->SetParent(nullptr);
  EXPECT_EQ(a->Parent(), nullptr);
  EXPECT_EQ(form.ControlCount(), 0);
  EXPECT_THROW(form.Controls(0), EListError);
}

TEST(ControlTest, AWindowedControlFreesTheControlsItParentsLastFirst) {
  std::vector<std::string> journal;
  deaths = &journal;
  auto* form = new TMortal(nullptr, "Form");
  auto* panel = new TMortal(form, "Panel");
  auto* first = new TMortal(form, "First");    // owned by the form, parented by the panel
  auto* second = new TMortal(panel, "Second");  // owned and parented by the panel
  panel->SetParent(form);
  first->SetParent(panel);
  second->SetParent(panel);

  // Children go in reverse order of parenting, whoever owns them. The panel's name comes last
  // although a derived destructor body runs before its base's, so the children are already gone
  // when the panel's destructor starts.
  panel->Free();
  EXPECT_EQ(journal, (std::vector<std::string>{"Second", "First", "Panel"}));
  EXPECT_EQ(form->ComponentCount(), 0);
  EXPECT_EQ(form->ControlCount(), 0);
  form->Free();
  // The journal is a local variable; a pointer left behind would dangle for the next control that
  // dies.
  deaths = nullptr;
}

TEST(ControlTest, AControlCannotBePlacedInsideItself) {
  TWinControl outer(nullptr);
  outer.SetName("Outer");
  TWinControl inner(nullptr);
  TWinControl innermost(nullptr);
  inner.SetParent(&outer);
  innermost.SetParent(&inner);
  // Tries the control itself, its child and its grandchild, so the check has to climb the whole
  // chain of parents and not just look at the nearest one.
  for (TWinControl* parent : {&outer, &inner, &innermost}) {
    try {
      outer.SetParent(parent);
      FAIL() << "no error";
    } catch (const EInvalidOperation& e) {
      EXPECT_EQ(e.Message, "Control 'Outer' cannot be placed inside itself");
    }
  }
  // The refusal comes before anything changes: outer has no parent and still holds inner.
  EXPECT_EQ(outer.Parent(), nullptr);
  EXPECT_EQ(outer.ControlCount(), 1);
}

TEST(ControlTest, WindowHandlesAreMadeOnFirstUseAndNeverShared) {
  TWinControl one(nullptr);
  TWinControl two(nullptr);
  EXPECT_FALSE(one.HandleAllocated());
  HWND handle = one.Handle();
  EXPECT_NE(handle, nullptr);
  EXPECT_TRUE(one.HandleAllocated());
  EXPECT_EQ(one.Handle(), handle);
  EXPECT_NE(two.Handle(), handle);
  TApplication application(nullptr);
  EXPECT_NE(application.Handle(), nullptr);
  EXPECT_NE(application.Handle(), handle);
  EXPECT_NE(application.Handle(), two.Handle());
}

}  // namespace
