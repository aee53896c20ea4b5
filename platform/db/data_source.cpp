/*
 * Passes the State of a data set on to data links and an event, and stays silent when nothing
 * changed. Binding a data set, switching Enabled and the removal of the data set all end in
 * update_state, which recomputes the state and has the links compare their own active flags.
 * Source and link point at each other, so whichever goes first clears the other's reference.
 */
#include "platform/db/data_source.h"

#include <algorithm>

#include "platform/classes/held.h"
#include "platform/db/data_set.h"

ZERVA_PUBLISHED(TDataSource,
  Property("DataSet", &TDataSource::DataSet, &TDataSource::SetDataSet),
  Property("Enabled", &TDataSource::Enabled, &TDataSource::SetEnabled).Default(true),
  Property("OnStateChange", &TDataSource::OnStateChange))
ZERVA_PUBLISHED(TDataLink)

TDataSource::TDataSource(TComponent* owner) : TComponent(owner) {}

TDataSource::~TDataSource() {
  // Without Free the links cannot be told; they are only cut loose.
  for (TDataLink* link : links_) {
    // Keeps a link that outlives the source from erasing itself from a destroyed list.
    link->source_ = nullptr;
    link->active_ = false;
  }
  if (data_set_) data_set_->remove_data_source(this);
}

void TDataSource::BeforeDestruction() {
  // State drops to dsInactive while the links are still attached. Each SetDataSource(nullptr) then
  // erases its link from links_, which is what ends the loop.
  SetDataSet(nullptr);
  while (!links_.empty()) links_.back()->SetDataSource(nullptr);
  inherited::BeforeDestruction();
}

void TDataSource::SetDataSet(TDataSet* data_set) {
  if (data_set == data_set_) return;
  if (data_set_) {
    data_set_->remove_data_source(this);
    data_set_->RemoveFreeNotification(this);
  }
  data_set_ = data_set;
  if (data_set_) {
    data_set_->add_data_source(this);
    data_set_->FreeNotification(this);
  }
  update_state();
}

void TDataSource::SetEnabled(bool value) {
  enabled_ = value;
  update_state();
}

void TDataSource::Notification(TComponent* component, TOperation operation) {
  inherited::Notification(component, operation);
  if (operation == opRemove && component == data_set_) SetDataSet(nullptr);
}

void TDataSource::update_state() {
  TDataSetState state = enabled_ && data_set_ ? data_set_->State() : dsInactive;
  if (state == state_) return;
  // Stored before the links run, because update_active reads it back through State().
  state_ = state;
  // What a link runs may free other links, or this source.
  const THeld<TDataSource> self(this);
  for (TDataLink* link : Living(links_)) {
    if (!self) return;
    link->update_active();
  }
  if (self && OnStateChange) OnStateChange(this);
}

TDataLink::~TDataLink() {
  if (source_) std::erase(source_->links_, this);
}

void TDataLink::SetDataSource(TDataSource* source) {
  if (source == source_) return;
  if (source_) std::erase(source_->links_, this);
  source_ = source;
  if (source_) source_->links_.push_back(this);
  update_active();
}

TDataSet* TDataLink::DataSet() const { return source_ ? source_->DataSet() : nullptr; }

void TDataLink::update_active() {
  bool active = source_ && source_->State() != dsInactive;
  if (active == active_) return;
  // Set before the call, so that an override reading Active() sees the new value.
  active_ = active;
  ActiveChanged();
}
