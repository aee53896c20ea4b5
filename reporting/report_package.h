// Start-up of the reporting package: StartReportPackage registers the
// "ZervaReport" message directory, the stored layouts of the preview and
// progress forms and the records of the engine forms the package wraps,
// makes the print preview the preview of every print, takes the report engine's global state
// under the package's guard (fr_guard.h) and reads the default page
// settings from the printer; EndReportPackage removes the registration.
//
// Starts and ends nest: only the first start works and only the end that
// matches it undoes it. Main thread only.
#pragma once

namespace ZervaReporting {

// Exception with the guard's text when the engine's global object is of a
// class of the application's (the package then stays unstarted).
void StartReportPackage();
// An end without a start does nothing.
void EndReportPackage();
bool ReportPackageStarted();

// Starts the package for its lifetime (tests, applications without unit
// start-up).
class TReportPackageScope {
 public:
  TReportPackageScope() { StartReportPackage(); }
  ~TReportPackageScope() { EndReportPackage(); }
  TReportPackageScope(const TReportPackageScope&) = delete;
  TReportPackageScope& operator=(const TReportPackageScope&) = delete;
};

}  // namespace ZervaReporting
