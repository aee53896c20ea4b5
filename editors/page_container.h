// TfrmPageContainer: the modal dialog every framed editor opens. It makes
// one tab per frame class that accepts the edited object and carries the
// Apply, OK and Cancel logic: a page is written back when the user applies,
// presses OK or leaves its tab; Cancel writes nothing (what was applied
// stays applied).
//
// The container owns its pages and tab sheets as components; the edited
// object belongs to the caller. A write-back that raises keeps the dialog
// open and the tab where it is, with the edits kept; EAbort does so
// silently (a page whose leave question was answered Cancel), any other
// exception goes to the application's exception handler. Main thread only.
#pragma once

#include <vector>

#include "components/foundation/forms/base_parented.h"
#include "components/foundation/forms/form_templates.h"
#include "platform/classes/held.h"

class TButton;
class TClassList;
class TPageControl;
class TPanel;
class TTabSheet;

namespace Zervaeditors {

class TframePropBase;
class TZervaFramedEditor;

// Its stored texts come in the current language.
class TfrmPageContainer : public Zervautils::form_localizer_t<Zervautils::TfrmBaseParented> {
  ZERVA_CLASS(TfrmPageContainer, Zervautils::form_localizer_t<Zervautils::TfrmBaseParented>)
  // Build with CreateStored<TfrmPageContainer>(owner, auto_save, parent_wnd).
  TfrmPageContainer(TComponent* owner, bool auto_save, void* parent_wnd);

  // Pages for editor's frame classes and object, shown modally; true when
  // the dialog ended with OK. EOLAPComponentError 6521 (no frame classes),
  // 6522 (no object), 6523 (no page accepted the object, before any window
  // is shown). False, with no window shown, when code run since changes
  // (TCallOutCheckpoint::NotedChanges before the dialog was made) took away
  // what the pages would edit on the object (it is as cancelled).
  bool execute_editor(TZervaFramedEditor* editor, unsigned long changes);
  // One page per class that accepts object, in list order; the n-th class
  // gets help_context + n when help_context is not 0. 6522 / 6521 as above.
  void build_pages(TObject* object, TClassList* classes, int help_context);
  // 6523 when no page accepted the object; else the modal loop.
  TModalResult ShowModal() override;

  // Some page wrote the object back or changed it since the dialog was built.
  bool object_changed() const;
  bool applied() const { return applied_; }
  int page_count() const { return static_cast<int>(frames_.size()); }
  // Null once it went (as the dialog goes).
  TframePropBase* page(int index) const { return frames_.at(static_cast<size_t>(index)); }
  int page_help_context(int index) const { return help_contexts_.at(static_cast<size_t>(index)); }
  // The page of the active tab, or null.
  TframePropBase* active_page() const;

  // Handlers bound by the stored form.
  void PropertyPagesChanging(TObject* sender, bool& allow_change);
  void PropertyPagesChange(TObject* sender);
  void btnOKClick(TObject* sender);
  void btnApplyClick(TObject* sender);

  TPanel* pnlClient = nullptr;
  TPageControl* PropertyPages = nullptr;
  TPanel* pnlBottom = nullptr;
  TPanel* pnlBtmRight = nullptr;
  TButton* btnOK = nullptr;
  TButton* btnCancel = nullptr;
  TButton* btnApply = nullptr;

 protected:
  virtual void update_buttons();
  virtual void set_modified(bool value);
  virtual void page_modified(TObject* sender);
  virtual void adjust_size();
  void DoShow() override;
  void Loaded() override;

 private:
  // A page refusing the object joins refused.
  void add_page(TMetaClass* cls, int help_context, std::vector<TOwnedPtr<TframePropBase>>& refused);
  void page_changed();
  void focus_page();
  // Writes the active page back; false when it raised (handled as the
  // header says).
  bool write_back(void (TfrmPageContainer::*step)());
  void apply_step();

  // The pages, owned: they go while the dialog does.
  std::vector<THeld<TframePropBase>> frames_;
  std::vector<int> help_contexts_;
  // Pages that refused the object after code run since the last page (or
  // since the dialog was made) changed something: what they would edit on
  // it may have gone.
  int pages_lost_ = 0;
  unsigned long changes_seen_ = 0;
  // The edited object: code of another message may free it.
  THeld<TObject> object_;
  int lock_ = 0;
  bool modified_ = false;
  bool applied_ = false;
  bool auto_save_;
};

}  // namespace Zervaeditors
