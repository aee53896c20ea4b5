/*
 * Runs a modal dialog with one tab per property page that accepts the edited object.
 * execute_editor builds the pages and enters the modal loop; showing the dialog or changing the
 * tab loads the active page through page_changed, and a page's edits come back through
 * page_modified, which enables Apply. Apply, OK and leaving a tab all go through write_back, which
 * turns most failures into false so that the dialog stays open. Code run on the way may free the
 * object, a page or the dialog, so these are held weakly, and lock_ blocks tab changes while pages
 * are built or first shown.
 */
#include "editors/page_container.h"

#include <algorithm>

#include "components/foundation/forms/stored_component.h"
#include "components/foundation/zerva_exceptions.h"
#include "editors/editors_message_table.h"
#include "editors/framed_editor.h"
#include "editors/prop_frame_base.h"
#include "platform/classes/list.h"
#include "platform/classes/method_table.h"
#include "platform/classes/prop_info.h"
#include "platform/controls/application.h"
#include "platform/controls/buttons.h"
#include "platform/controls/common_controls.h"
#include "platform/controls/panels.h"
#include "platform/controls/window_system.h"
#include "platform/rtl/call_out.h"

namespace Zervaeditors {

ZERVA_PUBLISHED(TfrmPageContainer)

namespace {

void register_page_container_methods() {
  static const bool registered = [] {
    using F = TfrmPageContainer;
    RegisterMethods(F::StaticClass(), {PublishedMethod("PropertyPagesChanging", &F::PropertyPagesChanging),
                                       PublishedMethod("PropertyPagesChange", &F::PropertyPagesChange),
                                       PublishedMethod("btnOKClick", &F::btnOKClick),
                                       PublishedMethod("btnApplyClick", &F::btnApplyClick)});
    return true;
  }();
  (void)registered;
}

// Holds a counter of owner's above zero for a scope (code it runs may free
// owner: then there is nothing to count down).
class TCountGuard {
 public:
  TCountGuard(TObject* owner, int& count) : owner_(owner), count_(count) { ++count_; }
  ~TCountGuard() {
    // count_ refers into owner, so it may be touched only while owner stands.
    if (owner_) --count_;
  }
  TCountGuard(const TCountGuard&) = delete;
  TCountGuard& operator=(const TCountGuard&) = delete;

 private:
  THeld<TObject> owner_;
  int& count_;
};

}  // namespace

TfrmPageContainer::TfrmPageContainer(TComponent* owner, bool auto_save, void* parent_wnd)
    : inherited(owner, parent_wnd), auto_save_(auto_save) {
  register_page_container_methods();
}

void TfrmPageContainer::Loaded() {
  inherited::Loaded();
  FindStoredComponent(this, pnlClient, "pnlClient");
  FindStoredComponent(this, PropertyPages, "PropertyPages");
  FindStoredComponent(this, pnlBottom, "pnlBottom");
  FindStoredComponent(this, pnlBtmRight, "pnlBtmRight");
  FindStoredComponent(this, btnOK, "btnOK");
  FindStoredComponent(this, btnCancel, "btnCancel");
  FindStoredComponent(this, btnApply, "btnApply");
}

bool TfrmPageContainer::execute_editor(TZervaFramedEditor* editor, unsigned long changes) {
  // Taken over before the editor lists its classes, so a change made by that code already counts
  // against the first page.
  changes_seen_ = changes;
  TClassList classes;
  editor->GetEditorFrameClasses(&classes);
  build_pages(editor->get_zerva_component(), &classes, editor->HelpContext());
  // What the pages would edit on the object went while they were made (the
  // object stands): nothing is left to edit, as after Cancel.
  if (frames_.empty() && pages_lost_ > 0) return false;
  return ShowModal() == mrOk;
}

void TfrmPageContainer::build_pages(TObject* object, TClassList* classes, int help_context) {
  if (!object) throw EOLAPComponentError(ERR_NO_EDITING_OBJECT_DEF);
  if (!classes || classes->Count() == 0) throw EOLAPComponentError(ERR_NO_FRAME_DEFINED);
  object_ = object;
  {
    // Makes PropertyPagesChanging refuse tab changes meanwhile. The list of refused pages is
    // declared after it, so those pages are destroyed while the lock is still held.
    TCountGuard lock(this, lock_);
    // Pages that refused the object go once every page was made: code their
    // going runs may free what the later pages would edit on it.
    std::vector<TOwnedPtr<TframePropBase>> refused;
    // The help context counts refused classes too: starting at 500, with the second of three
    // classes refused, the pages get 500 and 502.
    for (int i = 0; i < classes->Count(); ++i)
      add_page(classes->Items(i), help_context != 0 ? help_context + i : 0, refused);
  }
  TInDestructor::TakeEnding();
}

void TfrmPageContainer::add_page(TMetaClass* cls, int help_context, std::vector<TOwnedPtr<TframePropBase>>& refused) {
  TOwnedPtr<TframePropBase> frame(getFrameImpl(cls, this));
  // Code the making ran may have freed the object, or what the page edits
  // on it (a view's stylesheet).
  if (!frame->can_edit_object(object_.needed())) {
    // A refusal counts as a loss only if something changed since the last page: with 7 seen and 9
    // noted now, what the page edits may have gone; with 7 still noted, the page just does not
    // suit the object.
    if (TCallOutCheckpoint::NotedChanges() != changes_seen_) ++pages_lost_;
    refused.push_back(std::move(frame));
    changes_seen_ = TCallOutCheckpoint::NotedChanges();
    return;
  }
  auto* sheet = new TTabSheet(this);
  sheet->SetCaption(frame->get_title());
  sheet->SetPageControl(PropertyPages);
  frame->OnModified = TNotifyEvent(this, &TfrmPageContainer::page_modified);
  // Runs the page's prepare_frame, so the controls it makes there exist before the first load.
  frame->SetParent(sheet);
  frame->SetTop(0);
  frame->SetLeft(0);
  // Until here an exception destroys the page; from now on it goes with the dialog, its component
  // owner, and frames_ only refers to it.
  TframePropBase* page = frame.release();
  frames_.push_back(page);
  help_contexts_.push_back(help_context);
  // AutoSave is optional: a page without such a published property, or with one that is not a
  // bool, is left alone.
  if (const TPropInfo* prop = GetPropInfo(page, "AutoSave");
      prop && prop->PropType->Kind == tkEnumeration && prop->PropType.get() == TypeInfo<bool>())
    SetOrdProp(page, prop, auto_save_ ? 1 : 0);
  changes_seen_ = TCallOutCheckpoint::NotedChanges();
}

TModalResult TfrmPageContainer::ShowModal() {
  if (frames_.empty()) throw EOLAPComponentError(ERR_NO_FRAME_EDIT_OBJECT);
  return inherited::ShowModal();
}

TframePropBase* TfrmPageContainer::active_page() const {
  // A page is found by the sheet it sits on, not by tab index. The result is null without an
  // active tab or once its page went, and callers check for that.
  TTabSheet* sheet = PropertyPages ? PropertyPages->ActivePage() : nullptr;
  if (!sheet) return nullptr;
  for (TframePropBase* frame : frames_)
    if (frame && frame->Parent() == sheet) return frame;
  return nullptr;
}

bool TfrmPageContainer::object_changed() const {
  return std::any_of(frames_.begin(), frames_.end(),
                     [](const TframePropBase* frame) { return frame && frame->object_changed(); });
}

void TfrmPageContainer::update_buttons() {
  if (btnApply) btnApply->SetEnabled(modified_);
}

void TfrmPageContainer::set_modified(bool value) {
  // The flag can only be raised here: passing false leaves it as it is. page_changed and
  // apply_step clear it.
  modified_ = modified_ || value;
  update_buttons();
}

void TfrmPageContainer::page_modified(TObject*) { set_modified(true); }

void TfrmPageContainer::adjust_size() {
  if (frames_.empty() || !PropertyPages->ActivePage()) return;
  int width = 0, height = 0;
  for (TframePropBase* frame : frames_) {
    if (!frame) continue;
    const int min_width = frame->Constraints()->MinWidth();
    const int min_height = frame->Constraints()->MinHeight();
    // Each dimension takes the largest need of all pages: minimum widths of 300 and 0 with an
    // actual width of 420 for the second give 420.
    width = std::max(width, min_width != 0 ? min_width : frame->Width());
    height = std::max(height, min_height != 0 ? min_height : frame->Height());
  }
  TTabSheet* sheet = PropertyPages->ActivePage();
  const TRect client = sheet->ClientRect();
  // What surrounds the sheet's client area is added on top: a dialog 516 wide around a client of
  // 500 adds 16, so 420 becomes 436. The result is also the smallest size allowed.
  const int border_width = Width() - (client.Right - client.Left);
  const int border_height = Height() - (client.Bottom - client.Top);
  SetWidth(width + border_width);
  SetHeight(height + border_height);
  Constraints()->SetMinWidth(Width());
  Constraints()->SetMinHeight(Height());
  for (TframePropBase* frame : frames_) {
    if (!frame) continue;
    // Pages are aligned only after measuring, since an aligned page takes the sheet's size and no
    // longer shows its own.
    frame->SetAlign(alClient);
    frame->SetVisible(true);
  }
}

void TfrmPageContainer::DoShow() {
  const THeld<TfrmPageContainer> self(this);
  try {
    TCountGuard lock(this, lock_);
    if (!frames_.empty()) {
      PropertyPages->SetActivePageIndex(0);
      adjust_size();
    }
  } catch (...) {
    // The first page is still loaded and focused after a failure, unless the dialog itself went;
    // the exception then goes on.
    if (self) {
      page_changed();
      focus_page();
      update_buttons();
    }
    throw;
  }
  page_changed();
  focus_page();
  update_buttons();
  inherited::DoShow();
}

void TfrmPageContainer::page_changed() {
  TframePropBase* page = active_page();
  if (!page) return;
  page->UpdatePropertyPage();
  // frames_ and help_contexts_ are filled together, so a page's position also finds its help
  // context.
  const auto at = std::find(frames_.begin(), frames_.end(), page) - frames_.begin();
  SetHelpContext(help_contexts_[static_cast<size_t>(at)]);
  // Cleared after the load, because the page's synchronize runs outside its update lock. Callers
  // refresh the buttons afterwards.
  modified_ = false;
}

void TfrmPageContainer::focus_page() {
  TTabSheet* sheet = PropertyPages->ActivePage();
  if (sheet && sheet->CanFocus())
    if (TWinControl* first = sheet->FindNextControl(nullptr, true, true, false)) first->SetFocus();
}

void TfrmPageContainer::PropertyPagesChanging(TObject*, bool& allow_change) {
  // Refused until the write succeeds, so an exception leaving write_back also keeps the tab.
  allow_change = false;
  if (lock_ > 0) return;
  allow_change = write_back(&TfrmPageContainer::apply_step);
}

void TfrmPageContainer::PropertyPagesChange(TObject*) {
  page_changed();
  update_buttons();
}

void TfrmPageContainer::btnApplyClick(TObject*) { write_back(&TfrmPageContainer::apply_step); }

void TfrmPageContainer::apply_step() {
  // Apply cannot take the focus while disabled, that is with nothing modified. The step then
  // writes nothing, write_back still returns true, and the tab may change.
  if (!btnApply->CanFocus()) return;
  HWND focused = GetFocus();
  // Moving the focus makes the control being edited commit its value on exit, before the page is
  // written.
  btnApply->SetFocus();
  const THeld<TfrmPageContainer> self(this);
  try {
    if (TframePropBase* page = active_page()) page->UpdateObject();
    // Reached only when the write succeeded; after an exception the flag stays set and Apply
    // remains available.
    modified_ = false;
  } catch (...) {
    if (self) update_buttons();
    throw;
  }
  // The focus returns to where it was, unless that was Apply itself or a window disabled by the
  // write; then the page's first control gets it.
  if (focused && focused != btnApply->Handle() && IsWindowEnabled(focused))
    ::SetFocus(focused);
  else
    focus_page();
  applied_ = true;
  update_buttons();
}

void TfrmPageContainer::btnOKClick(TObject*) {
  if (!modified_) return;
  // Cleared before the write so that a failure keeps the dialog open; mrOk follows only on
  // success. Unmodified pages leave the modal result untouched.
  SetModalResult(mrNone);
  const bool written = write_back(nullptr);
  if (written) SetModalResult(mrOk);
}

bool TfrmPageContainer::write_back(void (TfrmPageContainer::*step)()) {
  // Code of another message (a timer's, say) may have freed the edited
  // object since the pages were filled: nothing is written to it, and the
  // dialog closes as cancelled.
  if (object_.went()) {
    // Set first, because needed() does not return when the object went.
    SetModalResult(mrCancel);
    object_.needed();
  }
  try {
    // OK passes no step: the page is written without moving the focus or clearing modified_.
    if (step) {
      (this->*step)();
    } else if (TframePropBase* page = active_page()) {
      page->UpdateObject();
    }
    return true;
  } catch (EAbort&) {
    return false;
  } catch (...) {
    // What the page needed went during the write-back: the dialog stays,
    // and the page shows what is left.
    if (HandlingServedEnding()) return false;
    // The dialog's own handling ended (it went): no error to tell.
    if (!Application || HandlingEnding()) throw;
    // Only ordinary errors get here; the aborts and endings sorted out above are not shown to the
    // user.
    Application->HandleException(this);
    return false;
  }
}

}  // namespace Zervaeditors
