// TZervaPrintReport: the component an application drops next to a pivot
// grid to print it. Print lays the grid out as a report (fr_export.h) and
// shows it in the print preview or sends it to the print dialog; the page
// layout lives in the owned PageSettings.
//
// The grid is the pivot grid (TZervaGrid), printed through its
// Report(reporter) entry, or any component that offers the same through
// TPrintableGridIntf. The component does not own the grid and forgets it
// when the grid is destroyed. Main thread only.
#pragma once

#include "components/export/zerva_reporter.h"
#include "components/foundation/zerva_object_editor.h"
#include "platform/controls/window_handle.h"
#include "reporting/page_settings.h"

namespace ZervaReporting {

// What the print component asks of a grid that is not a TZervaGrid.
class TPrintableGridIntf {
 public:
  virtual ~TPrintableGridIntf() = default;
  // Builds the grid's export model and hands it to reporter's export_data;
  // that call's answer. Errors pass through.
  virtual bool Report(TZervaOLAPReporter* reporter) = 0;
  // The window a print run belongs to (message boxes, the preview).
  virtual HWND print_owner_window() = 0;
};

// For the length of a print, the platform's thousand separator is the user
// locale's; the old one comes back at the end, also on an exception.
class user_sep1000_t {
 public:
  user_sep1000_t();
  ~user_sep1000_t();
  user_sep1000_t(const user_sep1000_t&) = delete;
  user_sep1000_t& operator=(const user_sep1000_t&) = delete;

 private:
  char saved_;
};

class TZervaPrintReport : public TZervaObjectEditor {
  ZERVA_CLASS(TZervaPrintReport, TZervaObjectEditor)

  // Page settings from the current defaults, ShowPreview on, the caption
  // "Report preview" in the current language.
  explicit TZervaPrintReport(TComponent* owner);
  ~TZervaPrintReport() override;

  // Prints the grid: 1 when a report was shown or sent to the print dialog
  // (also when the user cancelled the dialog), 0 when the grid had nothing
  // to report. EOLAPComponentError 8593 without a grid; errors of the build
  // pass out with the thousand separator and the engine's state restored.
  int Print();

  AnsiString Caption() const { return get_caption(); }
  void SetCaption(AnsiString value) { set_caption(std::move(value)); }
  // Stored when it differs from the default caption in the current language.
  bool store_caption() const override;

  TZervaReportPageSettings* get_page_settings() const { return page_settings_; }
  // Copies value's settings (Assign); null changes nothing.
  void set_page_settings(TZervaReportPageSettings* value);
  TComponent* get_grid() const { return get_zerva_component(); }
  void set_grid(TComponent* grid) { set_zerva_component(grid); }
  bool get_show_preview() const { return show_preview_; }
  void set_show_preview(bool value) { show_preview_ = value; }

  // Null, a TZervaGrid or a component offering TPrintableGridIntf; else
  // EComponentError 1321.
  void check_object(TObject* object) override;

 protected:
  bool do_execute() override { return Print() != 0; }
  void get_possible_obj_classes(TClassList* classes) override;

 private:
  TZervaReportPageSettings* page_settings_;
  bool show_preview_ = true;
};

// Puts TZervaPrintReport on the "Zerva Cube" palette page (the design
// environment calls it).
void Register();

}  // namespace ZervaReporting
