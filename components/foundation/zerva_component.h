// TZervaComponent: the base of the library's non-visual components.
//
// Every stored component carries its versions as the defined properties
// "CVer" and "RVer" (storage_helper.h); a component read from a stream that
// has none reads as version "1.3.0.00". Properties written by older versions
// are collected in a TLoadingData while the component is read and applied
// when loading ends. The extra state lets the metadata reader flag a
// component as loading (csLoading) beyond the object model's own state.
#pragma once

#include "components/foundation/loading_data.h"
#include "components/foundation/safe_pointer.h"
#include "components/foundation/wref_component.h"

class TReader;

class TZervaComponent : public TWRefComponent {
  ZERVA_CLASS(TZervaComponent, TWRefComponent)

  explicit TZervaComponent(TComponent* owner);

  // InitBeforeReading, then the base reading.
  void ReadState(TReader* reader) override;
  // The version properties, then the base ones.
  void DefineProperties(TFiler* filer) override;

  // Resets what reading sets: drops loading data and resets the versions to
  // "1.3.0.00". Subclasses extend it to reset their own defaults.
  virtual void InitBeforeReading();
  virtual void DefineVersionProperties(TFiler* filer);
  // A new converter of old properties for this class, or null (the base).
  virtual TLoadingData* CreateLoadingData() { return nullptr; }

  // The published Version: the component version; setting it does nothing.
  AnsiString get_version() const { return comp_version_; }
  void set_version(const AnsiString&) {}
  unsigned resource_version() const { return res_version_; }

  TComponentState object_state() const { return object_state_; }
  // Replaces the extra state.
  void set_object_state(TComponentState state) { object_state_ = state; }

  // EOLAPStateError 170 with the class name.
  [[noreturn]] void error_create_loading_data() const;

 protected:
  // For a reader callback of an old property: the loading data, created on
  // first use; error 170 when the component is not loading or the class has
  // no loading data.
  TLoadingData* get_loading_data();
  // Applies and frees the loading data, clears the extra csLoading, then the
  // base Loaded.
  void loaded() override;

 private:
  TSafePointer<TLoadingData> loading_data_;
  AnsiString comp_version_;
  unsigned res_version_ = 0;
  TComponentState object_state_;
};

// Whether c is loading: by its extra state, its own state, or an owner up
// the owner chain. False for null.
bool IsComponentLoading(const TZervaComponent* c);
bool IsComponentLoading(const TComponent* c);
