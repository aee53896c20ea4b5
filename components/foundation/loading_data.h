// TLoadingData: what a component read from a stream keeps of properties that
// older versions wrote, until loading ends. Subclasses receive each old
// property's data from the component's reader callbacks; FixComponent then
// applies it to the component (nothing in the base). The component owns it.
#pragma once

class TLoadingData {
 public:
  TLoadingData() = default;
  TLoadingData(const TLoadingData&) = delete;
  TLoadingData& operator=(const TLoadingData&) = delete;
  virtual ~TLoadingData() = default;

  virtual void FixComponent() {}
};
