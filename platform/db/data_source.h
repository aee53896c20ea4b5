// TDataSource links a data set to the components that read it, and
// TDataLink is how such a component follows the link.
//
// A data source reports the State of its data set (dsInactive without one or
// while disabled) and tells every change of it to its data links and to
// OnStateChange. It does not own the data set; when the data set is freed,
// the source forgets it. Links do not own the source: a link leaves its
// source when either is destroyed.
#pragma once

#include <vector>

#include "platform/classes/component.h"
#include "platform/db/field_type.h"

class TDataSet;
class TDataLink;

class TDataSource : public TComponent {
  ZERVA_CLASS(TDataSource, TComponent)

  explicit TDataSource(TComponent* owner);
  ~TDataSource() override;
  void BeforeDestruction() override;

  TDataSet* DataSet() const { return data_set_; }
  void SetDataSet(TDataSet* data_set);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool value);
  TDataSetState State() const { return state_; }

  // Fired after the links have heard of a change of State.
  TNotifyEvent OnStateChange;

 protected:
  void Notification(TComponent* component, TOperation operation) override;

 private:
  friend class TDataSet;
  friend class TDataLink;
  void update_state();

  TDataSet* data_set_ = nullptr;
  std::vector<TDataLink*> links_;
  TDataSetState state_ = dsInactive;
  bool enabled_ = true;
};

class TDataLink : public TPersistent {
  ZERVA_CLASS(TDataLink, TPersistent)

  TDataLink() = default;
  ~TDataLink() override;

  TDataSource* DataSource() const { return source_; }
  void SetDataSource(TDataSource* source);
  // The source's data set, or null.
  TDataSet* DataSet() const;
  // Whether the source's State is other than dsInactive.
  bool Active() const { return active_; }

 protected:
  // Called when Active changes.
  virtual void ActiveChanged() {}

 private:
  friend class TDataSource;
  void update_active();

  TDataSource* source_ = nullptr;
  bool active_ = false;
};
