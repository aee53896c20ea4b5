// TZCustomGrid: the grid's side of in-place editing.
#include "components/grid/base_grid/zcustom_grid.h"
#include "components/grid/base_grid/zinplace_edit.h"
#include "platform/controls/window_system.h"

TZInplaceEdit* TZCustomGrid::CreateEditor() {
  return new TZInplaceEdit(this);
}

// The editor may show only while editor_mode_ is on. goRowSelect rules it out even with goEditing
// set, and goAlwaysShowEditor waives only the need for the grid to be the active control.
bool TZCustomGrid::CanEditShow() {
  return options_.Contains(goEditing) && !options_.Contains(goRowSelect) && editor_mode_ &&
         !ComponentState().Contains(csDesigning) && HandleAllocated() &&
         (options_.Contains(goAlwaysShowEditor) || IsActiveControl());
}

void TZCustomGrid::SetEditorMode(bool value) {
  if (value) {
    ShowEditor();
    if (inplace_edit_ != nullptr) inplace_edit_->Deselect();
  } else {
    HideEditor();
  }
}

void TZCustomGrid::ShowEditor() {
  editor_mode_ = true;
  UpdateEdit();
}

void TZCustomGrid::HideEditor() {
  editor_mode_ = false;
  HideEdit();
}

void TZCustomGrid::ShowEditorChar(char ch) {
  ShowEditor();
  // The cast through unsigned char keeps a character above 127 from being sign-extended into the
  // message parameter.
  if (inplace_edit_ != nullptr && inplace_edit_->HandleAllocated())
    PostMessage(inplace_edit_->Handle(), WM_CHAR, static_cast<unsigned char>(ch), 0);
}

void TZCustomGrid::InvalidateEditor() {
  // With the cell at -1, UpdateEdit finds a mismatch and loads again, while UpdateText skips its
  // write, so text not yet stored is dropped.
  inplace_col_ = -1;
  inplace_row_ = -1;
  UpdateEdit();
}

void TZCustomGrid::UpdateEdit() {
  if (!CanEditShow()) return;
  auto take_current = [this] {
    inplace_col_ = current_.X;
    inplace_row_ = current_.Y;
    inplace_edit_->UpdateContents();
    can_edit_modify_ = inplace_edit_->EditLimit() != -1;
    inplace_edit_->SelectAll();
  };
  if (inplace_edit_ == nullptr) {
    inplace_edit_ = CreateEditor();
    inplace_edit_->SetGrid(this);
    inplace_edit_->SetParent(this);
    take_current();
  } else if (current_.X != inplace_col_ || current_.Y != inplace_row_) {
    // HideEdit writes the text back to the old cell, so it must run before take_current overwrites
    // inplace_col_ and inplace_row_.
    HideEdit();
    take_current();
  }
  // Asked again because the overridable calls above, such as SetEditText, can change the
  // conditions.
  if (CanEditShow()) inplace_edit_->Move(CellRect(current_.X, current_.Y));
}

void TZCustomGrid::HideEdit() {
  if (inplace_edit_ == nullptr) return;
  // The editor forgets its cell and hides even when the text cannot go back.
  auto forget = [this] {
    inplace_col_ = -1;
    inplace_row_ = -1;
    inplace_edit_->Hide();
  };
  try {
    UpdateText();
  } catch (...) {
    forget();
    throw;
  }
  forget();
}

void TZCustomGrid::UpdateText() {
  if (inplace_edit_ != nullptr && inplace_col_ != -1 && inplace_row_ != -1)
    SetEditText(inplace_col_, inplace_row_, inplace_edit_->Text());
}
