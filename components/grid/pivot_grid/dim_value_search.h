// The value search dialog: asks for a text and options and searches the
// members of one dimension of a grid for it, step by step.
//
// TSearchDimOptions keeps a dimension's search choices between openings
// (its title item owns it). TfrmSearchDimValue lets the user pick the
// dimension when a search covers several, keeps the searched texts and
// leaves the search itself to do_search (the grid's subclass walks the
// grid's headers). The dialog keeps pointers to the options it shows only
// while it is open. Modal, main thread only.
#pragma once

#include <memory>
#include <vector>

#include "components/foundation/forms/base_parented.h"
#include "components/foundation/weak_reference.h"
#include "components/views/view_dims.h"
#include "platform/classes/string_list.h"

class TPanel;
class TLabel;
class TComboBox;
class TGroupBox;
class TCheckBox;
class TRadioButton;
class TButton;

// Flags of TSearchDimOptions.
enum : uint8_t {
  sdoMatchCase = 0x01,
  sdoWildcard = 0x02,
  sdoBackward = 0x04,
  sdoFound = 0x40,    // the last search found a member
  sdoWrapped = 0x80,  // the search has wrapped around the end
};

// Held by the title it belongs to and by the search form that lists it, so
// that a search goes on over it when the title went.
struct TSearchDimOptions : std::enable_shared_from_this<TSearchDimOptions> {
  explicit TSearchDimOptions(TViewDim* d) : dim(d) {}

  // EDeletedObject once the dimension has died.
  TViewDim* get_dim() const { return dim.get(); }

  WRefPassive::TWeakRefBase<TViewDim> dim;
  AnsiString text;  // of the last search started
  uint8_t flags = 0;
  std::unique_ptr<TStringList> history;  // most recent first; none before the first search
};

class TfrmSearchDimValue;
using TSearchEvent = TClosure<void(TfrmSearchDimValue* Sender, TSearchDimOptions& Options, bool& Result)>;

class TfrmSearchDimValue : public Zervautils::TfrmBaseParented {
  ZERVA_CLASS(TfrmSearchDimValue, Zervautils::TfrmBaseParented)
  TfrmSearchDimValue(TComponent* owner, void* parent_window);
  explicit TfrmSearchDimValue(void* parent_window);

  // Reads the stored layouts and binds the controls.
  void ReadStored();

  // A search in one fixed dimension; the modal result. The options (as
  // those of a list below) are held by a shared_ptr, which the dialog
  // shares from the start.
  int Search(TSearchDimOptions& options);
  // A search in one of several dimensions (list ends with a null entry and
  // holds one at least); dim is preselected and receives the dimension
  // searched last (EDeletedObject when it died meanwhile).
  int Search(TSearchDimOptions** list, TViewDim*& dim);
  int ShowDialog();

  // Puts the options' dimension into the dimension box, replacing an item
  // of the same label. EDeletedObject when the dimension has died.
  void add_dim(TSearchDimOptions& options);
  // Makes the options current in the box (adding them first when needed);
  // with load the controls show their values.
  void select(TSearchDimOptions& options, bool load);
  TSearchDimOptions* get_current_opt() const;
  // Starts one search with the values on screen.
  void apply();

  // Handlers bound by the stored form.
  void btnSearchClick(TObject* sender);
  void cbDimensionChange(TObject* sender);
  void cbOptionsChange(TObject* sender);

  TSearchEvent on_search;

  TPanel* pnlDimension = nullptr;
  TComboBox* cbDimension = nullptr;
  TComboBox* edWildcard = nullptr;
  TCheckBox* cbCaseSensitive = nullptr;
  TCheckBox* cbUseWildcard = nullptr;
  TRadioButton* rbForward = nullptr;
  TRadioButton* rbBackward = nullptr;
  TButton* btnSearch = nullptr;
  TButton* btnClose = nullptr;

 protected:
  // Called each time a search dialog is opened; nothing here.
  virtual void do_init_search() {}
  // on_search's answer (false without one).
  virtual bool do_search(TSearchDimOptions& options);

 private:
  // Forgets the dimensions of an earlier opening (their options may be gone).
  void clear_dims();

  int setup_lock_ = 0;
  std::vector<std::shared_ptr<TSearchDimOptions>> bound_;  // the options of each item of cbDimension
};
