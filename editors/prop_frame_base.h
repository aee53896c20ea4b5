// The property frames: the pages of the editors' modal dialog. Each page
// edits one aspect of one object and follows one protocol with its container
// (page_container.h):
//
//   can_edit_object  once, right after the page is made; a page that accepts
//                    keeps what it needs of the object (not owned)
//   prepare_frame    when the page gets a parent (embedded frames, lists)
//   UpdatePropertyPage  loads the controls whenever the page's tab is shown
//   UpdateObject     writes a modified page back (Apply, OK, tab change)
//
// Every user change ends in Modified, which tells the container through
// OnModified. Loading holds the update lock, so events fired by the loading
// itself are not user changes. The frame owns its controls; the edited
// object belongs to the caller.
#pragma once

#include "components/foundation/forms/form_templates.h"
#include "components/foundation/forms/zerva_base_frame.h"
#include "platform/classes/held.h"
#include "platform/controls/messages.h"

namespace Zervaeditors {

// The stored texts of a page come in the current language.
class TframePropBase : public Zervautils::form_localizer_t<Zervacube::TZervaBaseFrame> {
  ZERVA_CLASS(TframePropBase, Zervautils::form_localizer_t<Zervacube::TZervaBaseFrame>)
  explicit TframePropBase(TComponent* owner);

  // Loads the controls from the object under the update lock and clears
  // modified; then synchronize.
  void UpdatePropertyPage();
  // Writes a modified page back: a focused control of this frame commits
  // through its OnExit first, then update_object and synchronize. Does
  // nothing on an unmodified page; leaves modified as it is.
  void UpdateObject();
  // A user change: false under the update lock; otherwise do_modified, then
  // OnModified (also when do_modified raised, which then propagates), then
  // modified is set.
  bool Modified();
  bool IsModified() const { return modified_; }
  // The page changed the edited object (a write-back, or an action that
  // acts on the object at once) since it was made.
  bool object_changed() const { return object_changed_; }

  // The page title in the current language ("" without a title).
  AnsiString get_title() const;

  // prepare_frame runs when the new parent is not null and differs.
  void SetParent(TWinControl* parent) override;
  void Dispatch(TMessage& Message) override;

  virtual bool can_edit_object(TObject* object) = 0;

  TNotifyEvent OnModified;

 protected:
  virtual void update_pp() = 0;
  virtual void update_object() = 0;
  virtual void do_modified() {}
  virtual void prepare_frame() {}
  virtual void synchronize() {}

  void set_title_id(int id) { title_id_ = id; }
  void mark_object_changed() { object_changed_ = true; }
  // Holds the update lock for a scope.
  // (Code it runs may free the frame: then there is nothing to unlock.)
  class TUpdateLock {
   public:
    explicit TUpdateLock(TframePropBase* frame) : frame_(frame) { ++frame->update_lock_; }
    ~TUpdateLock() {
      if (TframePropBase* frame = frame_) --frame->update_lock_;
    }
    TUpdateLock(const TUpdateLock&) = delete;
    TUpdateLock& operator=(const TUpdateLock&) = delete;

   private:
    THeld<TframePropBase> frame_;
  };

 private:
  // The first direct child in tab order that can take the focus, or null.
  TWinControl* first_tab_child() const;

  int update_lock_ = 0;
  int title_id_ = 0;
  bool modified_ = false;
  bool object_changed_ = false;
};

// A page over a class with its own load and write-back.
class TframeCLPropBase : public TframePropBase {
  ZERVA_CLASS(TframeCLPropBase, TframePropBase)
  using TframePropBase::TframePropBase;

 protected:
  void update_pp() override { update_cl_pp(); }
  void update_object() override { update_cl_object(); }
  virtual void update_cl_pp() = 0;
  virtual void update_cl_object() = 0;
};

// Makes a frame of cls with owner through the class's factory and reads its
// stored layout; EInvalidOperation when cls is no property frame.
TframePropBase* getFrameImpl(TMetaClass* cls, TComponent* owner);

}  // namespace Zervaeditors
