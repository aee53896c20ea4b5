// Small property pages for the tests of the frame protocol and the page
// container: a check box bound to an integer of a probe component.
#pragma once

#include "editors/framed_editor.h"
#include "editors/prop_frame_base.h"
#include "platform/classes/component.h"
#include "platform/classes/held.h"
#include "platform/classes/list.h"
#include "platform/controls/buttons.h"
#include "platform/controls/edit.h"
#include "platform/rtl/exception.h"

class TProbeTarget : public TComponent {
 public:
  using TComponent::TComponent;
  int value = 0;
  AnsiString text;
  // What a TPartPage edits on it (as a view's stylesheet): null once it went.
  THeld<TComponent> part;
};

class TProbePage : public Zervaeditors::TframeCLPropBase {
  ZERVA_CLASS(TProbePage, Zervaeditors::TframeCLPropBase)
  explicit TProbePage(TComponent* owner) : TframeCLPropBase(owner) {
    set_title_id(6824);
    flag = new TCheckBox(this);
    flag->SetParent(this);
    flag->OnClick = TNotifyEvent(this, &TProbePage::FlagClick);
    // An edit that commits its text only when it is left.
    amount = new TEdit(this);
    amount->SetParent(this);
    amount->SetTop(30);
    amount->OnChange = TNotifyEvent(this, &TProbePage::FlagClick);
    amount->OnExit = [this](TObject*) { committed = amount->Text(); };
  }

  bool can_edit_object(TObject* object) override {
    target = dynamic_cast<TProbeTarget*>(object);
    return target != nullptr;
  }
  void FlagClick(TObject*) { Modified(); }

  TCheckBox* flag;
  TEdit* amount;
  AnsiString committed;
  TProbeTarget* target = nullptr;
  int loads = 0, writes = 0, syncs = 0, prepared = 0;
  // The next write-back is refused as a page does whose leave question was
  // answered Cancel.
  bool refuse_write = false;

 protected:
  void update_cl_pp() override {
    ++loads;
    flag->SetChecked(target->value != 0);  // fires OnClick while loading
  }
  void update_cl_object() override {
    if (refuse_write) throw EAbort("");
    ++writes;
    target->value = flag->Checked() ? 1 : 0;
    target->text = committed;
  }
  void synchronize() override { ++syncs; }
  void prepare_frame() override { ++prepared; }
};

class TRefusingPage : public TProbePage {
  ZERVA_CLASS(TRefusingPage, TProbePage)
  using TProbePage::TProbePage;
  bool can_edit_object(TObject*) override { return false; }
};

// Edits the target's part, and only a target with one; its making calls
// the application's code (made), as reading a stored page may.
class TPartPage : public TProbePage {
  ZERVA_CLASS(TPartPage, TProbePage)
  explicit TPartPage(TComponent* owner) : TProbePage(owner) {
    if (made) made(this);
  }
  bool can_edit_object(TObject* object) override {
    auto* target = dynamic_cast<TProbeTarget*>(object);
    return target && target->part;
  }
  static inline TNotifyEvent made;
};

class TProbeEditor : public Zervaeditors::TZervaFramedEditor {
  ZERVA_CLASS(TProbeEditor, Zervaeditors::TZervaFramedEditor)
  using TZervaFramedEditor::TZervaFramedEditor;
  bool store_caption() const override { return true; }
  std::vector<TMetaClass*> frames;

 protected:
  void get_frames(TClassList* classes) override {
    for (TMetaClass* cls : frames) classes->Add(cls);
  }
  void get_possible_obj_classes(TClassList* classes) override { classes->Add(TComponent::StaticClass()); }
};
