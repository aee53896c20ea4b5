// TLoadingData: what a component read from a stream keeps of properties that
// older versions wrote, until loading ends. Subclasses receive each old
// property's data from the component's reader callbacks; FixComponent then
// applies it to the component (nothing in the base). The component owns it.
//
// Conversions that only streams of older releases need run when the
// component's stored resource version is below the threshold "2.0.0.01".
#pragma once

class TLoadingData {
 public:
  TLoadingData() = default;
  TLoadingData(const TLoadingData&) = delete;
  TLoadingData& operator=(const TLoadingData&) = delete;
  virtual ~TLoadingData() = default;

  virtual void FixComponent() {}
};

// The packed resource version "2.0.0.01".
unsigned LoadingDataThreshold();
// Whether a component stored with res_version needs the older conversions.
inline bool IsOlderResourceVersion(unsigned res_version) { return res_version < LoadingDataThreshold(); }
