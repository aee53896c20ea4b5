// The style pages of the styles-and-rules editor, each with an embedded
// style editor (style_frame.h):
//   TStyleHolderEditorFrame  the styles of a style holder, with New, Delete
//                            and the two ways to populate the holder
//   TAppearanceEditorFrame   the appearance style of a view fact, edited
//                            without title field (appearance_editor_frame.h)
// List actions change the holder at once; the style editor keeps its own
// test, save and revert cycle and is asked before another style is shown.
// The page owns its controls and the style editor; the holder and its
// styles belong to the caller, whose code may free any of them while the
// page is open: the page then forgets what went (a gone holder leaves it
// empty) and applies nothing of it.
#pragma once

#include <vector>

#include "editors/prop_frame_base.h"
#include "platform/classes/held.h"

class TBevel;
class TButton;
class TLabel;
class TListBox;
class TPanel;
class TZervaStyle;
class TZervaStyleHolder;

namespace Zervaeditors {

class TStyleEditFrame;

class TStyleHolderEditorFrame : public TframeCLPropBase {
  ZERVA_CLASS(TStyleHolderEditorFrame, TframeCLPropBase)
  explicit TStyleHolderEditorFrame(TComponent* owner);

  // A stylesheet's holder (the object leads to a stylesheet), a style's
  // holder (the style becomes the current one) or a holder itself.
  bool can_edit_object(TObject* object) override;
  TStyleEditFrame* style_editor() const { return editor_; }
  TZervaStyle* current_style() const { return current_; }
  TZervaStyleHolder* holder() const { return holder_; }
  // The style editor's: false before it exists.
  bool AutoSave() const;
  void SetAutoSave(bool value);

  // Handlers bound by the stored form.
  void OnSelectStyle(TObject* sender);
  void AddClick(TObject* sender);
  void DeleteClick(TObject* sender);
  void PopulateBClick(TObject* sender);
  void PopulateSClick(TObject* sender);

  TPanel* LeftPanel = nullptr;
  TLabel* Label1 = nullptr;
  TListBox* StyleList = nullptr;
  TButton* bnAdd = nullptr;
  TButton* bnDelete = nullptr;
  TButton* bnPopulateBuiltinStyles = nullptr;
  TButton* bnPopulateStandardStyles = nullptr;
  TPanel* FramePanel = nullptr;
  TBevel* Bevel1 = nullptr;

 protected:
  void update_cl_pp() override;
  // The style editor is asked to leave a modified style; a refusal (or a
  // failed save) aborts the write-back silently, so the dialog stays.
  void update_cl_object() override;
  void prepare_frame() override;
  void Loaded() override;

 private:
  // Forgets what went since the page last looked: a gone current style
  // leaves the style editor, the list is made again when a style it showed
  // went. False (the page emptied) when the holder went.
  bool forget_gone();
  // The list from the holder's styles, the current one selected.
  void fill_list();
  void style_title_change(TObject* sender, TZervaStyle* style, const AnsiString& title);
  void style_modified(TObject* sender);
  void style_applied(TObject* sender);

  TStyleEditFrame* editor_ = nullptr;
  THeld<TZervaStyle> current_;
  THeld<TZervaStyleHolder> holder_;
  // The styles of the list's rows.
  std::vector<THeld<TZervaStyle>> listed_;
};

}  // namespace Zervaeditors
