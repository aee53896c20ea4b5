/*
 * Shows the styles of one holder as a list beside an embedded style editor and keeps the two in
 * step. can_edit_object picks the holder and the current style, prepare_frame makes the editor,
 * and update_cl_pp fills both sides; the later handlers rely on that order, as they use the editor
 * unchecked. The rows of the list and listed_ run in parallel, so a row's index finds its style.
 * Calls into the editor or the holder may run code that frees styles or the holder, so handlers
 * call forget_gone before they rely on either.
 */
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

// Runs its registration once, at the first construction of a page. The stored form binds its
// events by these strings, so a handler renamed here must keep the name the form uses.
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
  // The tests run from stylesheet to style to holder. Only a style that some listed holder owns
  // becomes current itself; otherwise the first style of the holder found does. An object that
  // leads to no holder leaves holder_ null and is refused.
  if (TZervaStylesheet* sheet = StylesheetOfObject(object)) {
    holder_ = sheet->get_styleholder();
  } else if (auto* style = dynamic_cast<TZervaStyle*>(object)) {
    holder_ = holder_of(style);
    if (holder_) current_ = style;
  } else {
    holder_ = dynamic_cast<TZervaStyleHolder*>(object);
  }
  if (holder_ && !current_ && holder_->count() > 0) current_ = holder_->style(0);
  return holder_ != nullptr;
}

void TStyleHolderEditorFrame::prepare_frame() {
  if (!editor_) {
    editor_ = CreateStored<TStyleEditFrame>(this, true);
    // The editor's own width is read before alClient ties it to the panel; the bevel's width is
    // added so that the editor keeps its full width.
    FramePanel->SetWidth(editor_->Width() + Bevel1->Width());
    editor_->SetParent(FramePanel);
    editor_->SetAlign(alClient);
    editor_->OnTitleChange = TStyleTitleChangeEvent(this, &TStyleHolderEditorFrame::style_title_change);
    editor_->OnModified = TNotifyEvent(this, &TStyleHolderEditorFrame::style_modified);
    editor_->OnStyleApplied = TNotifyEvent(this, &TStyleHolderEditorFrame::style_applied);
  }
  Constraints()->SetMinWidth(FramePanel->Width() + LeftPanel->Constraints()->MinWidth());
}

// Callers stop on false. On true the holder is there, but current_ may still be null, so that
// needs its own test.
bool TStyleHolderEditorFrame::forget_gone() {
  TUpdateLock lock(this);
  if (!holder_) {
    current_ = nullptr;
    listed_.clear();
    StyleList->Items()->Clear();
    editor_->load_style(nullptr);
    for (TButton* button : {bnAdd, bnDelete, bnPopulateBuiltinStyles, bnPopulateStandardStyles})
      button->SetEnabled(false);
    return false;
  }
  if (current_.went()) {
    current_ = nullptr;
    editor_->load_style(nullptr);
    StyleList->SetItemIndex(-1);
    bnDelete->SetEnabled(false);
  }
  for (const THeld<TZervaStyle>& style : listed_)
    if (!style) {
      // One gone style is enough to make the whole list again. The loop must end here, because
      // fill_list replaces the vector it runs over.
      fill_list();
      break;
    }
  // Tested again, since unloading the style or refilling the list may have run code that freed the
  // holder.
  return holder_ != nullptr;
}

void TStyleHolderEditorFrame::fill_list() {
  // What the rows show, read before the list box is touched.
  TZervaStyleHolder* holder = holder_.needed();
  listed_.clear();
  std::vector<AnsiString> titles;
  for (int i = 0; i < holder->count(); ++i) {
    listed_.emplace_back(holder->style(i));
    titles.push_back(holder->style(i)->get_title());
  }
  // Stays -1, no row selected, when there is no current style or the holder doesn't hold it.
  int selected = -1;
  TStrings* items = StyleList->Items();
  items->BeginUpdate();
  items->Clear();
  for (size_t i = 0; i < titles.size(); ++i) {
    items->AddObject(titles[i], listed_[i]);
    if (current_ && listed_[i] == current_.get()) selected = static_cast<int>(i);
  }
  items->EndUpdate();
  StyleList->SetItemIndex(selected);
}

void TStyleHolderEditorFrame::update_cl_pp() {
  TUpdateLock lock(this);
  if (!forget_gone()) return;
  // No style is current after an empty holder was populated or the current style died: the first
  // one takes over.
  if (!current_ && holder_->count() > 0) current_ = holder_->style(0);
  fill_list();
  editor_->load_style(current_);
  // Showing the style asked to leave the one shown before, which may run
  // code that frees what the page shows.
  if (forget_gone()) bnDelete->SetEnabled(current_ != nullptr);
}

void TStyleHolderEditorFrame::update_cl_object() {
  // With the holder gone there is nothing to write back, so this returns normally instead of
  // aborting.
  if (!forget_gone()) return;
  if (!editor_->query_leave()) throw EAbort("");
}

void TStyleHolderEditorFrame::AddClick(TObject*) {
  // The second forget_gone is needed because query_leave may ask the user or save, and the holder
  // may go meanwhile.
  if (!forget_gone() || !editor_->query_leave() || !forget_gone()) return;
  {
    TUpdateLock lock(this);
    AnsiString name;
    // Takes the lowest free number: with ZervaStyle0 and ZervaStyle2 present the new style is
    // ZervaStyle1.
    for (unsigned n = 0;; ++n) {
      name = "ZervaStyle" + IntToStr(n);
      if (!holder_->find(name)) break;
    }
    holder_->add(name);
    // Code told of the new style may have freed the holder, or the style.
    current_ = holder_.needed()->find(name);
    mark_object_changed();
    update_cl_pp();
    if (editor_->StyleNameEdit->CanFocus()) editor_->StyleNameEdit->SetFocus();
  }
  Modified();
}

void TStyleHolderEditorFrame::DeleteClick(TObject*) {
  // Each step calls code that may free this page with the editor.
  const THeld<TStyleHolderEditorFrame> self(this);
  if (!forget_gone() || !editor_->query_leave() || !self || !forget_gone() || !current_) return;
  {
    TUpdateLock lock(this);
    // Read before the style goes, as the list is made again without its row and the selection is
    // lost.
    const int index = StyleList->ItemIndex();
    const THeld<TZervaStyle> doomed = current_;
    current_ = nullptr;
    // The editor lets go of the style before it dies.
    editor_->load_style(nullptr);
    if (!self || !forget_gone()) return;
    // doomed is null if the style died while the editor let go of it; then there is nothing left
    // to remove.
    if (TZervaStyle* style = doomed) holder_->remove(style);
    if (!self) return;
    mark_object_changed();
    // The style's row leaves the list with it.
    if (!self || !forget_gone()) return;
    const int count = static_cast<int>(listed_.size());
    // The style that moved up into the deleted row is selected, or the new last one. Of three
    // rows, deleting row 0 selects row 0 and deleting row 2 selects row 1; deleting the only row
    // gives -1 and no current style.
    const int next = index < count ? index : count - 1;
    StyleList->SetItemIndex(next);
    if (!self) return;
    current_ = next >= 0 ? listed_[static_cast<size_t>(next)] : THeld<TZervaStyle>();
    editor_->load_style(current_);
    if (!self) return;
    if (forget_gone()) bnDelete->SetEnabled(current_ != nullptr);
  }
  if (self) Modified();
}

void TStyleHolderEditorFrame::OnSelectStyle(TObject*) {
  if (!forget_gone()) return;
  const int index = StyleList->ItemIndex();
  if (index < 0 || index >= static_cast<int>(listed_.size())) return;
  // Held by a copy of its own, because load_style may run code that makes listed_ again.
  const THeld<TZervaStyle> clicked = listed_[static_cast<size_t>(index)];
  if (clicked.get() == current_.get()) return;
  TUpdateLock lock(this);
  if (editor_->load_style(clicked)) current_ = clicked;
  if (!forget_gone()) return;
  // The list box already shows the clicked row. If the editor refused to leave its style, current_
  // is unchanged and the selection goes back to that style's row.
  StyleList->SetItemIndex(-1);
  for (size_t i = 0; i < listed_.size(); ++i)
    if (current_ && listed_[i] == current_.get()) StyleList->SetItemIndex(static_cast<int>(i));
}

void TStyleHolderEditorFrame::PopulateBClick(TObject*) {
  if (!forget_gone()) return;
  holder_->PopulateWithBuiltinStyles();
  mark_object_changed();
  update_cl_pp();
  Modified();
}

void TStyleHolderEditorFrame::PopulateSClick(TObject*) {
  if (!forget_gone()) return;
  bool overwrite = true;
  if (holder_->count() > 0) {
    const int answer = MessageBoxA(Handle(),
                                   "If there are already existing styles with standard names in the holder, "
                                   "do you want to overwrite them?",
                                   "?", MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDCANCEL) return;
    // Yes overwrites and No keeps the existing styles of the same names. An empty holder is not
    // asked about and keeps the initial true.
    overwrite = answer == IDYES;
  }
  holder_.needed()->PopulateWithStandardStyles(overwrite);
  mark_object_changed();
  update_cl_pp();
  Modified();
}

void TStyleHolderEditorFrame::style_title_change(TObject*, TZervaStyle*, const AnsiString& title) {
  // The edited style is the selected one, so its row takes the title; with no row selected nothing
  // changes.
  const int index = StyleList->ItemIndex();
  if (index >= 0) StyleList->Items()->SetString(index, title);
}

void TStyleHolderEditorFrame::style_modified(TObject*) { Modified(); }

// Comes when the real style itself has changed, whereas style_modified only reports edits to the
// editor's working copy.
void TStyleHolderEditorFrame::style_applied(TObject*) { mark_object_changed(); }

}  // namespace Zervaeditors
