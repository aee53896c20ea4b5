/*
 * Keeps a component's stored versions and the data of its old properties through one reading.
 * ReadState resets both before the base reading starts, get_loading_data creates the loading data
 * on demand, and loaded applies and drops it at the end. The loading test climbs the owner chain,
 * so a part counts as loading while its owner does.
 */
#include "components/foundation/zerva_component.h"

#include "components/foundation/old_enum_values.h"
#include "components/foundation/storage_helper.h"
#include "components/foundation/zerva_exceptions.h"
#include "components/foundation/zerva_message_ids.h"
#include "platform/classes/reader.h"

ZERVA_PUBLISHED(TZervaComponent,
                Property("Version", &TZervaComponent::get_version, &TZervaComponent::set_version).Stored(false))

TZervaComponent::TZervaComponent(TComponent* owner) : TWRefComponent(owner) {
  TStorageHelper::InitVersions(comp_version_, res_version_);
}

void TZervaComponent::ReadState(TReader* reader) {
  // The reset has to come first: versions found in the stream then replace the defaults, and a
  // stream without them leaves the defaults standing.
  InitBeforeReading();
  TWRefComponent::ReadState(reader);
}

void TZervaComponent::InitBeforeReading() {
  // Integer properties of older streams may hold the former enumeration's
  // names; they are known before the first component is read.
  GetOldEnumValueType();
  loading_data_ = nullptr;
  TStorageHelper::ResetCompVersion(comp_version_);
  TStorageHelper::ResetResVersion(res_version_);
}

void TZervaComponent::DefineProperties(TFiler* filer) {
  DefineVersionProperties(filer);
  TWRefComponent::DefineProperties(filer);
}

void TZervaComponent::DefineVersionProperties(TFiler* filer) {
  TStorageHelper helper;
  helper.DefineComponentVersion(filer, comp_version_);
  helper.DefineResourceVersion(filer, res_version_);
}

void TZervaComponent::error_create_loading_data() const {
  const TVarRec args[] = {ClassName()};
  throw EOLAPStateError(ERR_METADATA_LOADINGDATA, args, 0);
}

TLoadingData* TZervaComponent::get_loading_data() {
  if (!loading_data_) {
    if (!IsComponentLoading(this)) error_create_loading_data();
    loading_data_ = CreateLoadingData();
    if (!loading_data_) error_create_loading_data();
  }
  return loading_data_.get();
}

void TZervaComponent::loaded() {
  if (loading_data_) {
    loading_data_->FixComponent();
    loading_data_ = nullptr;
  }
  // Cleared only after FixComponent has run, so a component marked by this flag still counts as
  // loading there.
  object_state_ >> csLoading;
  TWRefComponent::loaded();
}

bool IsComponentLoading(const TZervaComponent* c) {
  if (!c) return false;
  if (c->object_state().Contains(csLoading) || c->ComponentState().Contains(csLoading)) return true;
  // The cast picks the overload that looks up the owner's real class; the climb ends at an owner
  // outside TZervaComponent, whose own state decides.
  return IsComponentLoading(static_cast<const TComponent*>(c->Owner()));
}

bool IsComponentLoading(const TComponent* c) {
  if (!c) return false;
  if (auto* z = dynamic_cast<const TZervaComponent*>(c)) return IsComponentLoading(z);
  return c->ComponentState().Contains(csLoading);
}
