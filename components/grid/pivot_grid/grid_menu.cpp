// The dimension popup menu of the pivot grid (sorting, totals, collapsing,
// moving between axes, value search) and the value search: opening the
// search dialog and one search step over the members of a header level.
#include <algorithm>
#include <cctype>
#include <optional>
#include <vector>

#include "components/foundation/message_catalogue.h"
#include "components/foundation/wildcard_match.h"
#include "components/foundation/zerva_exceptions.h"
#include "components/foundation/zerva_message_ids.h"
#include "components/foundation/forms/stored_component.h"
#include "components/foundation/node_component.h"
#include "components/grid/pivot_grid/dim_filter_item.h"
#include "components/grid/pivot_grid/grid_axis.h"
#include "components/grid/pivot_grid/grid_search_form.h"
#include "components/grid/pivot_grid/grid_view.h"
#include "components/grid/pivot_grid/zerva_grid.h"
#include "components/views/slice_dims.h"
#include "platform/controls/dialog_hooks.h"
#include "platform/controls/menus.h"
#include "platform/controls/message_frame.h"
#include "platform/controls/win_const.h"
#include "platform/controls/window_system.h"
#include "platform/classes/held.h"
#include "platform/rtl/call_out.h"
#include "support/pvarn/caseless_search.h"
#include "support/pvarn/utf8.h"

namespace {

// Each value is both the Tag of its menu item and the message number its caption is looked up by.
// take_menu_choice accepts the range from the first to the last, so a new item has to lie inside
// it or move that bound.
enum : int {
  kMenuDescending = 2431,
  kMenuTotals = 2432,
  kMenuCollapse = 2433,
  kMenuExpand = 2434,
  kMenuVertical = 2435,
  kMenuHorizontal = 2436,
  kMenuOutside = 2437,
  kMenuSearch = 2438,
};

TMenuItem* menu_item(TPopupMenu* menu, int tag) {
  TMenuItem* items = menu->Items();
  for (int i = 0; i < items->Count(); ++i)
    if (items->Items(i)->Tag() == tag) return items->Items(i);
  return nullptr;
}

void set_item(TPopupMenu* menu, int tag, bool enabled, bool visible, bool checked = false) {
  if (TMenuItem* item = menu_item(menu, tag)) {
    item->SetEnabled(enabled);
    item->SetVisible(visible);
    item->SetChecked(checked);
  }
}

// Tests member texts against the search text: the whole text against a
// wildcard pattern, or the text as whole characters anywhere inside it
// (ignoring case, characters that fold as the text's do).
class member_matcher_t {
 public:
  // Prepares just the search the flags ask for. An empty text gets no caseless search, so it falls
  // through to the plain utf8::find even when case is to be ignored.
  member_matcher_t(const AnsiString& text, bool wildcard, bool ignore_case)
      : wildcard_(wildcard), ignore_case_(ignore_case), text_(text) {
    if (wildcard_)
      pattern_.Pattern(text);
    else if (ignore_case_ && !text_.empty())
      caseless_.emplace(text_);
  }
  bool operator()(const AnsiString& member) const {
    if (wildcard_) return pattern_.Match(member, ignore_case_);
    if (caseless_) return caseless_->find(member, 0).begin != std::string::npos;
    return utf8::find(member, text_) != std::string::npos;
  }

 private:
  bool wildcard_;
  bool ignore_case_;
  AnsiString text_;
  TWildcardMatch pattern_;
  std::optional<pvarn::caseless_search_t> caseless_;
};

}  // namespace

// ---- the menu

void TZervaGrid::InitDimPopup() {
  static const int tags[] = {kMenuDescending, kMenuTotals, 0,           kMenuCollapse, kMenuExpand, 0,
                             kMenuVertical,   kMenuHorizontal, kMenuOutside, 0,       kMenuSearch};
  TMenuItem* items = dim_popup_->Items();
  items->Clear();
  for (int tag : tags) {
    auto* item = new TMenuItem(dim_popup_);  // owned by the menu
    if (tag == 0) {
      item->SetCaption("-");
    } else {
      item->SetTag(tag);
      item->SetCaption(Zervacube::LocalizeTextMessage(tag));
      item->OnClick = TNotifyEvent(this, &TZervaGrid::DimMenuClick);
    }
    items->Add(item);
  }
  dim_popup_->OnPopup = TNotifyEvent(this, &TZervaGrid::DimMenuPopup);
}

// Sets the menu's state afresh at each opening, from the title it was opened on. All items are
// first disabled and unticked, then the ones that apply are turned on, so an early return leaves
// the rest greyed out.
void TZervaGrid::DimMenuPopup(TObject*) {
  auto* title = dynamic_cast<TDimFilterItem*>(dim_popup_->PopupComponent());
  TGridDim* d = title ? title->dim() : nullptr;
  TGridView* view = get_view();
  const bool active = view->get_active();
  const TDimAxis axis = d ? d->get_axis() : da_invisible;
  TMenuItem* items = dim_popup_->Items();
  for (int i = 0; i < items->Count(); ++i) {
    items->Items(i)->SetEnabled(false);
    items->Items(i)->SetChecked(false);
  }
  if (!active || !d) return;
  TSliceDim* sdim = d->get_parent_item();
  if (!sdim) TCubeField::bad_parent();
  set_item(dim_popup_, kMenuDescending, true, true, d->get_descending());
  const bool to_vertical = allow_pivot_ && axis != da_vertical;
  const bool to_horizontal = allow_pivot_ && axis != da_horizontal;
  const bool to_outside = allow_pivot_ && axis != da_outside;
  // Keeps the last shown dimension on the grid: with axis widths 1 and 0 the sum is 1 and the move
  // outside is visible but greyed, with 1 and 1 it can be chosen.
  const int shown = view->get_dims()->GetAxisWidth(da_vertical) + view->get_dims()->GetAxisWidth(da_horizontal);
  set_item(dim_popup_, kMenuVertical, to_vertical, to_vertical);
  set_item(dim_popup_, kMenuHorizontal, to_horizontal, to_horizontal);
  set_item(dim_popup_, kMenuOutside, to_outside && shown > 1, to_outside);
  if (axis == da_outside) return;
  set_item(dim_popup_, kMenuTotals, true, true, !d->get_no_totals());
  set_item(dim_popup_, kMenuCollapse, allow_expand_, true);
  set_item(dim_popup_, kMenuExpand, allow_expand_, true);
  set_item(dim_popup_, kMenuSearch, true, true);
}

// A choice of the menu is the user's input: what it starts ends quietly when
// code it called freed or closed what that serves.
void TZervaGrid::DimMenuClick(TObject* sender) {
  HandleWindowMessage(this, [&] { take_menu_choice(sender); });
}

void TZervaGrid::take_menu_choice(TObject* sender) {
  auto* title = dynamic_cast<TDimFilterItem*>(dim_popup_->PopupComponent());
  auto* item = dynamic_cast<TMenuItem*>(sender);
  if (!title || !title->dim() || !item || item->Tag() < kMenuDescending || item->Tag() > kMenuSearch) return;
  TGridDim* d = title->dim();
  switch (item->Tag()) {
    case kMenuDescending:
      d->set_descending(!d->get_descending());
      break;
    case kMenuTotals:
      d->set_no_totals(!d->get_no_totals());
      break;
    case kMenuCollapse:
    case kMenuExpand:
      d->Collapse(item->Tag() == kMenuCollapse, false);
      break;
    case kMenuVertical:
    case kMenuHorizontal:
    case kMenuOutside: {
      TSliceDim* sdim = d->get_parent_item();
      if (!sdim) TCubeField::bad_parent();
      TDimAxis axis = item->Tag() == kMenuVertical ? da_vertical : item->Tag() == kMenuHorizontal ? da_horizontal : da_outside;
      // MoveTo works on the slice's dimension, not the grid's, so in a transposed view the wanted
      // axis is swapped: a choice of vertical then asks the slice for horizontal. Outside has no
      // opposite and goes through unchanged.
      if (axis != da_outside && get_view()->get_transposed()) axis = GetOppositeAxis(axis);
      sdim->MoveTo(axis, 0);
      break;
    }
    case kMenuSearch:
      SearchDimValue(d);
      break;
  }
}

// ---- value search

void TZervaGrid::SearchDimValue(TGridDim* dim) {
  TGridView* view = get_view();
  view->check_active_state(true, true);
  if (OnBeforeOpenSearchForm) {
    bool allow = true;
    OnBeforeOpenSearchForm(this, dim, allow);
    if (!allow) return;
  }
  // Made at the first search and kept, so the form can still name its last dimension when a later
  // search runs.
  if (!search_form_) search_form_ = CreateStored<TfrmGridSearchDimValue>(this);
  TWinControl* focused = FindControl(GetFocus());
  // Noted before the dialog opens, since showing it may move the focus; the grid takes the focus
  // back at the end only if it or a child had it.
  const bool had_focus = focused && (focused == this || ContainsControl(focused));
  if (dim) {
    if (dim->GetSafeSite<TViewDims>() != view) {
      const TVarRec args[] = {"View", "TGridDim", dim->FieldName(), "TZervaGrid"};
      throw EOLAPValueError(ERR_ARG_FLDOWNER, args, 3);
    }
    search_form_->Search(dim->get_control()->search_options());
  } else {
    std::vector<TSearchDimOptions*> list;
    for (TDimAxis axis : {da_vertical, da_horizontal}) {
      // Drill-down levels count from 0, so a level of 2 means three dimensions, 0 to 2.
      const int levels = view->get_axis(axis)->get_drill_down_level() + 1;
      for (int i = 0; i < levels; ++i)
        list.push_back(&static_cast<TGridDim*>(view->get_dims()->GetDim(axis, i))->get_control()->search_options());
    }
    if (!list.empty()) {
      // No count is passed along, so the null pointer marks the array's end.
      list.push_back(nullptr);
      TViewDim* last = search_form_->last_dim();
      search_form_->Search(list.data(), last);
    }
  }
  if (had_focus) TakeFocus();
}

// Does one search step for the given options and returns true when a match was shown. It reads
// sdoFound to know whether to go past the current member, but does not set it; it does set
// sdoWrapped in the caller's options, so that later steps know of the wrap.
bool TZervaGrid::locate_dim_value(TSearchDimOptions& options) {
  // The view closed while the search dialog was open (its cube went):
  // nothing is shown to find.
  if (!get_view() || !get_view()->get_active()) return false;
  // The texts compared come from the application's mapping, and the
  // messages wait for the user: code that may free the view (or the grid
  // with it). The search then stops, finding nothing.
  const THeld<TGridView> view(get_view());
  TViewDim* dim = options.get_dim();
  const TDimAxis axis = dim->get_axis();
  if (axis != da_vertical && axis != da_horizontal) return false;
  TSliceDim* sdim = dim->get_parent_item();
  if (!sdim) TCubeField::bad_parent();
  const int level = sdim->get_position();
  TGridAxis* grid_axis = get_axis(axis);
  TViewAxis* view_axis = view->get_axis(axis);
  const int length = view_axis->get_length();
  const int per_section = grid_axis->get_cells_per_section();
  // A section spans per_section cells: cell 7 with 3 cells a section is section 2. A negative
  // current cell counts as section 0.
  const int current = std::max(0, grid_axis->get_current_cell() / per_section);
  const bool backward = (options.flags & sdoBackward) != 0;
  const member_matcher_t matches(options.text, (options.flags & sdoWildcard) != 0,
                                 (options.flags & sdoMatchCase) == 0);

  // Walks from start towards end (not reaching it) member by member; the
  // section of the first match, or -1 (also once the view went).
  const auto walk = [&](int start, int end) {
    for (int i = start; i >= 0 && i < length && (backward ? i > end : i < end);) {
      const TViewAxisSection section(view_axis, i);
      const bool has_member = section.get_drill_down_level() >= level;
      if (has_member) {
        const bool found = matches(section.get_display_text(level));
        // Tested before the match is used, as fetching the text may have freed the view that the
        // section belongs to.
        if (!view) return -1;
        if (found) return i;
      }
      const std::pair<int, int> extent = has_member ? section.Extent(level) : std::pair<int, int>{i, i + 1};
      // Jumps over the whole member, so its text is compared once: an extent of {4, 7} continues
      // at 7 forwards and at 3 backwards.
      i = backward ? extent.first - 1 : extent.second;
    }
    return -1;
  };
  const auto show = [&](int found) {
    const int target = TViewAxisSection(view_axis, found).Extent(level).first * per_section;
    const int current_cell = grid_axis->get_current_cell();
    // Scrolls so that the match appears as far from the first cell as the current cell was. With
    // first cell 10, current cell 12 and target 30 that gives 28; with 3 cells a section it is
    // rounded down to 27, so the grid starts on a whole section. The cap at target keeps the match
    // from lying before the first cell.
    int first = std::max(0, grid_axis->first_cell() - current_cell + target);
    first = std::min(first - first % per_section, target);
    grid_axis->set_first_cell(first);
    if (view) grid_axis->set_current_cell(target);
    return true;
  };

  // A search that found the current member goes on past it; a fresh one
  // starts on it. Either way a wrapped walk stops short of it: [first, last]
  // are the current member's sections.
  int start = current;
  int first = current, last = current;
  if (length > 0) {
    const TViewAxisSection section(view_axis, current);
    if (section.get_drill_down_level() >= level) {
      const std::pair<int, int> extent = section.Extent(level);
      first = extent.first;
      last = extent.second - 1;
      const bool past = (options.flags & sdoFound) != 0;
      // For a member over sections 4 to 6 a fresh search starts at 4 forwards or 6 backwards, one
      // going past it at 7 or 3.
      start = backward ? (past ? first - 1 : last) : (past ? last + 1 : first);
    }
  }
  const int end = backward ? -1 : length;
  // Going past a member at the edge gives -1 or length; the first skips the walk, the second makes
  // it end at once.
  if (start >= 0 && start <= length) {
    const int found = walk(start, end);
    if (found >= 0) return show(found);
    if (!view) return false;
  }

  const HWND owner = search_form_ && search_form_->Visible() && search_form_->HandleAllocated()
                         ? search_form_->Handle()
                         : (HandleAllocated() ? Handle() : nullptr);
  const AnsiString caption = Zervacube::LocalizeTextMessage("Search dimension value", "frmSearchDimValue.Caption");
  const int wrap_start = backward ? length - 1 : 0;
  // Asks only until a wrap was agreed to, and not at all when the current section is already the
  // one a wrapped walk would start from.
  if (!(options.flags & sdoWrapped) && current != wrap_start && length > 0) {
    const AnsiString question = Zervacube::LocalizeTextMessage(backward ? TXT_G_SEARCH_F_BEGINNING : TXT_G_SEARCH_F_END);
    // The box lets other messages run while it waits, so the view is tested again after the
    // answer.
    if (MessageBoxA(owner, question.c_str(), caption.c_str(), MB_ICONINFORMATION | MB_YESNO) != IDYES || !view)
      return false;
    options.flags |= sdoWrapped;
    // With 10 sections and the current member over 4 to 6, this covers 0 to 3 forwards or 9 down
    // to 7 backwards; the current member is not compared again.
    const int found = walk(wrap_start, backward ? last : first);
    if (found >= 0) return show(found);
    if (!view) return false;
  }
  MessageBoxA(owner, Zervacube::LocalizeTextMessage(TXT_G_SEARCH_FINISHED).c_str(), caption.c_str(), MB_ICONINFORMATION | MB_OK);
  return false;
}
