/*
 * Implements the protocol between a property page and its container: load under a lock, report
 * user changes, write back if modified. Modified is the gate: while the update lock is held it
 * reports nothing, so filling the controls does not count as an edit. Derived pages supply the
 * loading and writing through virtual methods.
 */
#include "editors/prop_frame_base.h"

#include <algorithm>
#include <vector>

#include "components/foundation/message_catalogue.h"
#include "components/foundation/forms/stored_component.h"
#include "platform/controls/screen.h"
#include "platform/rtl/exception.h"

namespace Zervaeditors {

ZERVA_PUBLISHED(TframePropBase)
ZERVA_PUBLISHED(TframeCLPropBase)

TframePropBase::TframePropBase(TComponent* owner) : inherited(owner) {}

bool TframePropBase::Modified() {
  if (update_lock_ > 0) return false;
  // do_modified may free the page, so the handler below checks before it touches a member.
  const THeld<TframePropBase> self(this);
  try {
    do_modified();
  } catch (...) {
    if (self && OnModified) OnModified(this);
    throw;
  }
  if (OnModified) OnModified(this);
  modified_ = true;
  return true;
}

void TframePropBase::UpdatePropertyPage() {
  {
    TUpdateLock lock(this);
    update_pp();
    modified_ = false;
  }
  // Called once the lock is released, so a change reported from here counts as a user's.
  synchronize();
}

void TframePropBase::UpdateObject() {
  if (!modified_) return;
  // An edit that commits its value when left does so before the write-back.
  if (TWinControl* active = Screen ? Screen->ActiveControl() : nullptr) {
    // OK writes without moving the focus, so a pending edit is committed here. Controls owned by
    // an embedded frame are not included.
    if (active->Focused() && active->Owner() == this && active->OnExit) active->OnExit(active);
  }
  update_object();
  // Not reached when the write raises. modified_ stays set until the next load.
  object_changed_ = true;
  synchronize();
}

AnsiString TframePropBase::get_title() const {
  return title_id_ == 0 ? AnsiString() : Zervacube::LocalizeTextMessage(title_id_);
}

void TframePropBase::SetParent(TWinControl* parent) {
  TWinControl* previous = Parent();
  inherited::SetParent(parent);
  if (parent && parent != previous) prepare_frame();
}

TWinControl* TframePropBase::first_tab_child() const {
  std::vector<TWinControl*> children;
  for (int i = 0; i < ControlCount(); ++i)
    if (auto* child = dynamic_cast<TWinControl*>(Controls(i))) children.push_back(child);
  // Stable, so children with equal tab order keep their control order.
  std::stable_sort(children.begin(), children.end(),
                   [](TWinControl* a, TWinControl* b) { return a->TabOrder() < b->TabOrder(); });
  for (TWinControl* child : children)
    if (child->TabStop() && child->CanFocus()) return child;
  return nullptr;
}

void TframePropBase::Dispatch(TMessage& m) {
  // A child's change stays inside the page.
  if (m.Msg == CM_CHANGED) return;
  if (m.Msg == WM_SETFOCUS) {
    // Focus given to the page passes to its first usable child; without one, the default handling
    // applies.
    if (TWinControl* first = first_tab_child()) {
      first->SetFocus();
      return;
    }
  }
  inherited::Dispatch(m);
}

TframePropBase* getFrameImpl(TMetaClass* cls, TComponent* owner) {
  if (!cls || !cls->InheritsFrom(TframePropBase::StaticClass()))
    throw EInvalidOperation("Not a property frame class.");
  TframePropBase* frame = CreateStoredOf<TframePropBase>(cls, owner);
  if (!frame) throw EInvalidOperation("Not a property frame class.");
  return frame;
}

}  // namespace Zervaeditors
