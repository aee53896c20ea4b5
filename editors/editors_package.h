// Start-up of the editors package: the "ZervaEditors" message directory and
// the stored layouts of the package's forms and frames are registered with
// the core by StartEditorsPackage and removed by EndEditorsPackage.
//
// Starts and ends nest: only the first start registers and only the end that
// matches it removes, so a package loaded twice registers once. Every form or
// frame of the package needs the package started; dialogs and frames are made
// only when an editor runs. Main thread only.
#pragma once

namespace Zervaeditors {

void StartEditorsPackage();
// An end without a start does nothing.
void EndEditorsPackage();
// True between the first start and the matching end.
bool EditorsPackageStarted();

// Starts the package for its lifetime (tests, applications without unit
// start-up).
class TEditorsPackageScope {
 public:
  TEditorsPackageScope() { StartEditorsPackage(); }
  ~TEditorsPackageScope() { EndEditorsPackage(); }
  TEditorsPackageScope(const TEditorsPackageScope&) = delete;
  TEditorsPackageScope& operator=(const TEditorsPackageScope&) = delete;
};

}  // namespace Zervaeditors

namespace Zervaeditors {

// Puts the package's editor components on the "Zerva Cube" palette page.
// The design environment calls it; the library itself never does.
void Register();

}  // namespace Zervaeditors
