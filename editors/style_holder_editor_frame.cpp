#include "editors/style_holder_editor_frame.h"

#include "components/foundation/forms/stored_component.h"
#include "components/views/builtin_styles.h"
#include "components/views/style_holder.h"
#include "components/views/zerva_stylesheet.h"
#include "editors/editors_message_table.h"
#include "editors/style_frame.h"
#include "editors/stylesheet_editor_frame.h"
#include "platform/classes/method_table.h"
#include "platform/controls/buttons.h"
#include "platform/controls/dialog_hooks.h"
#include "platform/controls/edit.h"
#include "platform/controls/form.h"
#include "platform/controls/label.h"
#include "platform/controls/list_box.h"
#include "platform/controls/panels.h"
#include "platform/controls/win_const.h"
#include "platform/rtl/exception.h"

namespace Zervaeditors {

ZERVA_PUBLISHED(TStyleHolderEditorFrame,
                Property("AutoSave", &TStyleHolderEditorFrame::AutoSave, &TStyleHolderEditorFrame::SetAutoSave))

namespace {

void register_style_holder_editor_frame_methods() {
  static const bool registered = [] {
    using F = TStyleHolderEditorFrame;
    RegisterMethods(F::StaticClass(),
                    {PublishedMethod("OnSelectStyle", &F::OnSelectStyle), PublishedMethod("AddClick", &F::AddClick),
                     PublishedMethod("DeleteClick", &F::DeleteClick),
                     PublishedMethod("PopulateBClick", &F::PopulateBClick),
                     PublishedMethod("PopulateSClick", &F::PopulateSClick)});
    return true;
  }();
  (void)registered;
}

// The holder whose Styles hold style, or null.
TZervaStyleHolder* holder_of(TZervaStyle* style) {
  for (TZervaStyleHolder* holder : TZervaBuiltinStyles::Self()->holders().list())
    if (holder->owns(style)) return holder;
  return nullptr;
}

}  // namespace

TStyleHolderEditorFrame::TStyleHolderEditorFrame(TComponent* owner) : TframeCLPropBase(owner) {
  register_style_holder_editor_frame_methods();
  set_title_id(TXT_EDIT_TITLE_SH);
}

void TStyleHolderEditorFrame::Loaded() {
  TframeCLPropBase::Loaded();
  FindStoredComponent(this, LeftPanel, "LeftPanel");
  FindStoredComponent(this, Label1, "Label1");
  FindStoredComponent(this, StyleList, "StyleList");
  FindStoredComponent(this, bnAdd, "bnAdd");
  FindStoredComponent(this, bnDelete, "bnDelete");
  FindStoredComponent(this, bnPopulateBuiltinStyles, "bnPopulateBuiltinStyles");
  FindStoredComponent(this, bnPopulateStandardStyles, "bnPopulateStandardStyles");
  FindStoredComponent(this, FramePanel, "FramePanel");
  FindStoredComponent(this, Bevel1, "Bevel1");
}

bool TStyleHolderEditorFrame::AutoSave() const { return editor_ && editor_->AutoSave(); }

void TStyleHolderEditorFrame::SetAutoSave(bool value) {
  if (editor_) editor_->SetAutoSave(value);
}

bool TStyleHolderEditorFrame::can_edit_object(TObject* object) {
  current_ = nullptr;
  if (TZervaStylesheet* sheet = StylesheetOfObject(object)) {
    holder_ = sheet->get_styleholder();
  } else if (auto* style = dynamic_cast<TZervaStyle*>(object)) {
    holder_ = holder_of(style);
    current_ = holder_ ? style : nullptr;
  } else {
    holder_ = dynamic_cast<TZervaStyleHolder*>(object);
  }
  if (holder_ && !current_ && holder_->count() > 0) current_ = holder_->style(0);
  return holder_ != nullptr;
}

void TStyleHolderEditorFrame::prepare_frame() {
  if (!editor_) {
    editor_ = CreateStored<TStyleEditFrame>(this, true);
    FramePanel->SetWidth(editor_->Width() + Bevel1->Width());
    editor_->SetParent(FramePanel);
    editor_->SetAlign(alClient);
    editor_->OnTitleChange = TStyleTitleChangeEvent(this, &TStyleHolderEditorFrame::style_title_change);
    editor_->OnModified = TNotifyEvent(this, &TStyleHolderEditorFrame::style_modified);
    editor_->OnStyleApplied = TNotifyEvent(this, &TStyleHolderEditorFrame::style_applied);
  }
  Constraints()->SetMinWidth(FramePanel->Width() + LeftPanel->Constraints()->MinWidth());
}

void TStyleHolderEditorFrame::update_cl_pp() {
  TUpdateLock lock(this);
  if (!current_ && holder_->count() > 0) current_ = holder_->style(0);
  TStrings* items = StyleList->Items();
  items->BeginUpdate();
  items->Clear();
  for (int i = 0; i < holder_->count(); ++i) items->AddObject(holder_->style(i)->get_title(), holder_->style(i));
  items->EndUpdate();
  StyleList->SetItemIndex(current_ ? items->IndexOfObject(current_) : -1);
  editor_->load_style(current_);
  bnDelete->SetEnabled(current_ != nullptr);
}

void TStyleHolderEditorFrame::update_cl_object() {
  if (!editor_->query_leave()) throw EAbort("");
}

void TStyleHolderEditorFrame::AddClick(TObject*) {
  if (!editor_->query_leave()) return;
  {
    TUpdateLock lock(this);
    AnsiString name;
    for (unsigned n = 0;; ++n) {
      name = "ZervaStyle" + IntToStr(n);
      if (!holder_->find(name)) break;
    }
    current_ = holder_->add(name);
    mark_object_changed();
    update_cl_pp();
    if (editor_->StyleNameEdit->CanFocus()) editor_->StyleNameEdit->SetFocus();
  }
  Modified();
}

void TStyleHolderEditorFrame::DeleteClick(TObject*) {
  if (!editor_->query_leave() || !current_) return;
  {
    TUpdateLock lock(this);
    const int index = StyleList->ItemIndex();
    TZervaStyle* doomed = current_;
    current_ = nullptr;
    // The editor lets go of the style before it dies.
    editor_->load_style(nullptr);
    holder_->remove(doomed);
    mark_object_changed();
    StyleList->Items()->Delete(index);
    const int count = StyleList->Items()->Count();
    const int next = index < count ? index : count - 1;
    StyleList->SetItemIndex(next);
    current_ = next >= 0 ? holder_->find(StyleList->Items()->Strings(next)) : nullptr;
    editor_->load_style(current_);
    bnDelete->SetEnabled(current_ != nullptr);
  }
  Modified();
}

void TStyleHolderEditorFrame::OnSelectStyle(TObject*) {
  const int index = StyleList->ItemIndex();
  if (index < 0) return;
  auto* clicked = static_cast<TZervaStyle*>(StyleList->Items()->Objects(index));
  if (clicked == current_) return;
  TUpdateLock lock(this);
  if (editor_->load_style(clicked))
    current_ = clicked;
  else
    StyleList->SetItemIndex(StyleList->Items()->IndexOfObject(current_));
}

void TStyleHolderEditorFrame::PopulateBClick(TObject*) {
  holder_->PopulateWithBuiltinStyles();
  mark_object_changed();
  update_cl_pp();
  Modified();
}

void TStyleHolderEditorFrame::PopulateSClick(TObject*) {
  bool overwrite = true;
  if (holder_->count() > 0) {
    const int answer = MessageBoxA(Handle(),
                                   "If there are already existing styles with standard names in the holder, "
                                   "do you want to overwrite them?",
                                   "?", MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDCANCEL) return;
    overwrite = answer == IDYES;
  }
  holder_->PopulateWithStandardStyles(overwrite);
  mark_object_changed();
  update_cl_pp();
  Modified();
}

void TStyleHolderEditorFrame::style_title_change(TObject*, TZervaStyle*, const AnsiString& title) {
  const int index = StyleList->ItemIndex();
  if (index >= 0) StyleList->Items()->SetString(index, title);
}

void TStyleHolderEditorFrame::style_modified(TObject*) { Modified(); }

void TStyleHolderEditorFrame::style_applied(TObject*) { mark_object_changed(); }

}  // namespace Zervaeditors
