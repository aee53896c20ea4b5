/*
 * Runs a modal dialog that searches the values of one dimension at a time. Opening it lists the
 * dimensions in a combo box, with the shared options of each at the same index in a parallel
 * vector, and loads one set into the controls. A click on the search button copies the screen back
 * into the current options and hands them to on_search, which does the searching. A lock counter
 * silences the change handlers while code, not the user, changes the controls.
 */
#include "components/grid/pivot_grid/dim_value_search.h"

#include "components/cube/cube_field.h"
#include "components/foundation/forms/data_loader.h"
#include "components/foundation/forms/stored_component.h"
#include "components/views/view_dims.h"
#include "platform/classes/method_table.h"
#include "platform/controls/buttons.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/panels.h"

namespace {
#include "stored_forms/dim_value_search_dfm.inc"
Zervautils::data_mem_storage_t dim_value_search_stored_form(k_dim_value_search, "TfrmSearchDimValue");

void register_search_form() {
  // The static's initializer runs once, so the second and later dialogs skip the registration.
  static const bool registered = [] {
    RegisterMethods(TfrmSearchDimValue::StaticClass(),
                    {PublishedMethod("btnSearchClick", &TfrmSearchDimValue::btnSearchClick),
                     PublishedMethod("cbDimensionChange", &TfrmSearchDimValue::cbDimensionChange),
                     PublishedMethod("cbOptionsChange", &TfrmSearchDimValue::cbOptionsChange)});
    return true;
  }();
  (void)registered;
}

// Puts text first in list: nothing when it is first already, else an
// entry equal but for letter case goes and text is inserted at the top.
void put_first(TStrings* list, const AnsiString& text) {
  if (list->Count() > 0 && list->Strings(0) == text) return;
  // With "abc" first and "ABC" given, the exact test above fails, IndexOf finds 0, and "ABC" takes
  // the place of "abc".
  const int at = list->IndexOf(text);
  if (at >= 0) list->Delete(at);
  list->Insert(0, text);
}

// Holds a counter raised for a scope.
class lock_scope_t {
 public:
  // counter is one of owner's, which code called meanwhile may free.
  lock_scope_t(const TObject* owner, int& counter) : counter_(counter), owner_(owner) { ++counter_; }
  ~lock_scope_t() {
    // The counter lives inside the owner, so once the owner is going it must not be written to.
    if (!owner_.going()) --counter_;
  }
  lock_scope_t(const lock_scope_t&) = delete;
  lock_scope_t& operator=(const lock_scope_t&) = delete;

 private:
  int& counter_;
  TGoingFlag owner_;
};

}  // namespace

TfrmSearchDimValue::TfrmSearchDimValue(TComponent* owner, void* parent_window)
    : TfrmBaseParented(owner, parent_window) {
  register_search_form();
}

TfrmSearchDimValue::TfrmSearchDimValue(void* parent_window) : TfrmBaseParented(parent_window) {
  register_search_form();
}

// The base class reads the layout first, which creates the controls; the names here must match
// those in the stored form.
void TfrmSearchDimValue::ReadStored() {
  TfrmBaseParented::ReadStored();
  FindStoredComponent(this, pnlDimension, "pnlDimension");
  FindStoredComponent(this, cbDimension, "cbDimension");
  FindStoredComponent(this, edWildcard, "edWildcard");
  FindStoredComponent(this, cbCaseSensitive, "cbCaseSensitive");
  FindStoredComponent(this, cbUseWildcard, "cbUseWildcard");
  FindStoredComponent(this, rbForward, "rbForward");
  FindStoredComponent(this, rbBackward, "rbBackward");
  FindStoredComponent(this, btnSearch, "btnSearch");
  FindStoredComponent(this, btnClose, "btnClose");
}

void TfrmSearchDimValue::clear_dims() {
  // The box and bound_ are emptied together, since an item's index is its only link to its
  // options.
  const lock_scope_t lock(this, setup_lock_);
  cbDimension->Items()->Clear();
  bound_.clear();
}

int TfrmSearchDimValue::Search(TSearchDimOptions& options) {
  // Taken before the first call out: one may free the title that holds it.
  const std::shared_ptr<TSearchDimOptions> held = options.shared_from_this();
  clear_dims();
  do_init_search();
  options.flags &= static_cast<uint8_t>(~(sdoFound | sdoWrapped));
  // Adds the dimension to the emptied box and loads its values; with a single choice the box is
  // then disabled.
  select(options, true);
  cbDimension->SetEnabled(false);
  pnlDimension->SetEnabled(false);
  return ShowDialog();
}

int TfrmSearchDimValue::Search(TSearchDimOptions** list, TViewDim*& dim) {
  // Taken before the first call out: one may free the titles that hold them.
  std::vector<std::shared_ptr<TSearchDimOptions>> held;
  for (TSearchDimOptions** p = list; *p; ++p) held.push_back((*p)->shared_from_this());
  {
    const lock_scope_t lock(this, setup_lock_);
    clear_dims();
    do_init_search();
    TSearchDimOptions* initial = nullptr;
    for (TSearchDimOptions** p = list; *p; ++p) {
      (*p)->flags &= static_cast<uint8_t>(~(sdoFound | sdoWrapped));
      if (!initial && dim && (*p)->dim.peek() == dim) initial = *p;
      // Only lists the dimension; the controls are loaded once, for the initial one, after the
      // loop.
      select(**p, false);
    }
    if (!initial) initial = list[0];
    // If a later entry with the same label replaced the initial one in the box, this adds it back
    // in that entry's place.
    select(*initial, true);
    cbDimension->SetEnabled(true);
    pnlDimension->SetEnabled(true);
  }
  // Runs after the lock's scope has ended; under the lock the change handlers would ignore the
  // user.
  const int result = ShowDialog();
  TSearchDimOptions* current = get_current_opt();
  dim = current ? current->get_dim() : nullptr;
  return result;
}

int TfrmSearchDimValue::ShowDialog() {
  if (TWinControl* first = FindNextControl(nullptr, true, true, false)) SetActiveControl(first);
  return ShowModal();
}

void TfrmSearchDimValue::add_dim(TSearchDimOptions& options) {
  // Asked first, so that a dead dimension raises before the box or bound_ has changed.
  const AnsiString label = options.get_dim()->get_display_label();
  TStrings* items = cbDimension->Items();
  const int same = items->IndexOf(label);
  if (same >= 0) {
    items->Delete(same);
    // Removed at the same index as the item. Add below must append, as push_back does; a sorted
    // box would break the pairing.
    bound_.erase(bound_.begin() + same);
  }
  items->Add(label);
  bound_.push_back(options.shared_from_this());
}

void TfrmSearchDimValue::select(TSearchDimOptions& options, bool load) {
  int index = -1;
  for (size_t i = 0; i < bound_.size(); ++i)
    if (bound_[i].get() == &options) index = static_cast<int>(i);
  if (index < 0) {
    // add_dim appends the options to bound_, so the repeated call finds them and the recursion
    // ends after one step.
    add_dim(options);
    select(options, load);
    return;
  }
  cbDimension->SetItemIndex(index);
  if (!load) return;
  cbCaseSensitive->SetChecked((options.flags & sdoMatchCase) != 0);
  if (options.flags & sdoBackward)
    rbBackward->SetChecked(true);
  else
    rbForward->SetChecked(true);
  cbUseWildcard->SetChecked((options.flags & sdoWildcard) != 0);
  if (options.history && options.history->Count() > 0)
    edWildcard->Items()->Assign(options.history.get());
  else
    edWildcard->Items()->Clear();
  // Set after the items are replaced, so that the edit part ends with the options' own text
  // whatever the list change did to it.
  edWildcard->SetText(options.text);
}

TSearchDimOptions* TfrmSearchDimValue::get_current_opt() const {
  const int index = cbDimension->ItemIndex();
  // No selection (index -1) gives null, which the callers test for.
  return index >= 0 && index < static_cast<int>(bound_.size()) ? bound_[static_cast<size_t>(index)].get() : nullptr;
}

void TfrmSearchDimValue::apply() {
  // apply is public, so calls that bypass the click obey the button's state too.
  if (!btnSearch->Enabled()) return;
  // Kept while the search runs: the code it calls may free its title.
  const std::shared_ptr<TSearchDimOptions> p =
      get_current_opt() ? get_current_opt()->shared_from_this() : nullptr;
  if (!p) return;
  const AnsiString text = edWildcard->Text();
  if (text != p->text) {
    // Texts go to the front of the history: "a" searched with {"b", "a"} gives {"a", "b"}. A
    // repeat of the last text leaves it alone.
    if (!p->history) p->history = std::make_unique<TStringList>();
    put_first(p->history.get(), text);
    {
      const lock_scope_t lock(this, setup_lock_);  // the text on screen stays
      put_first(edWildcard->Items(), text);
      edWildcard->SetText(text);
    }
    p->text = text;
  }
  // Clears just the three choices read from the screen. sdoFound and sdoWrapped pass through, so
  // on_search sees how the previous step ended: 0x45 becomes 0x40, then 0x42 with only the
  // wildcard box checked.
  uint8_t flags = p->flags & static_cast<uint8_t>(~(sdoMatchCase | sdoWildcard | sdoBackward));
  if (cbCaseSensitive->Checked()) flags |= sdoMatchCase;
  if (cbUseWildcard->Checked()) flags |= sdoWildcard;
  if (rbBackward->Checked()) flags |= sdoBackward;
  p->flags = flags;
  // After the call only p is touched, which the local pointer keeps alive.
  if (do_search(*p)) p->flags |= sdoFound;
}

bool TfrmSearchDimValue::do_search(TSearchDimOptions& options) {
  bool result = false;
  if (on_search) on_search(this, options, result);
  return result;
}

void TfrmSearchDimValue::btnSearchClick(TObject*) { apply(); }

void TfrmSearchDimValue::cbDimensionChange(TObject* sender) {
  if (setup_lock_ != 0) return;
  // Nothing is loaded: the text and choices on screen stay and go into the newly picked
  // dimension's options at the next search.
  if (TSearchDimOptions* current = get_current_opt()) select(*current, false);
  cbOptionsChange(sender);
}

// A changed choice starts a new search, so the outcome of the previous one is dropped.
void TfrmSearchDimValue::cbOptionsChange(TObject*) {
  if (setup_lock_ != 0) return;
  if (TSearchDimOptions* current = get_current_opt())
    current->flags &= static_cast<uint8_t>(~(sdoFound | sdoWrapped));
}

ZERVA_PUBLISHED(TfrmSearchDimValue)
