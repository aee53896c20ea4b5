// TStatisticForm: the pivot grid's diagnostic information window. It shows
// the versions of the libraries at work and the text forms of the engine
// view and slice behind the grid, and writes two diagnostic files into the
// current directory: the view's cell table ("Out view", "_view_out.lst")
// and the cube's source data ("Save to CSV", "_cube_save.csv"). Both files
// replace an earlier one only when completely written.
//
// The layout comes from the stored form; the window is a child of the
// grid's window and owned by the grid. ShowGridStatistic builds, shows
// modally and frees it, remembering its bounds for the next opening.
#pragma once

#include "components/export/statistic_grid.h"
#include "components/foundation/forms/form_templates.h"
#include "platform/controls/form.h"

class TStatisticForm : public Zervautils::parented_form_t<TForm> {
  ZERVA_CLASS(TStatisticForm, TForm)
  // grid is not owned and must outlive the form.
  explicit TStatisticForm(statistic_grid_t* grid);

  void ReadStored();
  statistic_grid_t* grid() const { return grid_; }

  // Handlers bound by the stored form. A file that cannot be written is
  // reported through the application's error handling; the window stays.
  void OnOutViewClick(TObject* sender);
  void OnSaveToCsvClick(TObject* sender);

 protected:
  // Enables the application's window (when there is one) as the form shows.
  void DoShow() override;

 private:
  template <class Action>
  void guarded(Action action);

  statistic_grid_t* grid_;
};

// Builds the window for grid, fills its text, shows it modally and frees it.
// The first opening is centred on the desktop; later ones take the bounds
// the window had when it was last closed. Errors while building pass to the
// caller after the form is freed. A window the application's code frees
// while it is shown is as closed, without an error.
void ShowGridStatistic(statistic_grid_t* grid);

// The bounds the window had when it was last closed in this process
// (all 0 before the first closing).
TRect statistic_bounds();
