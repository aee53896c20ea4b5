/*
 * Opens a view on its parent slice by building an engine view, and keeps the two in step.
 * Activation puts that engine view in holder_ and replays the stored settings onto it: design
 * flags, dimension flags, roll-up and level limits. Deactivation reads the roll-up back and drops
 * the engine view. News from the slice and the stylesheet arrives through listener_ and
 * take_change, while the dims and facts report through callbacks that are first asked and then
 * told. Both routes end in StateChanged or the chain, mostly inside brackets that merge
 * notifications. The free functions near the end work out which facts the slice's active views
 * need.
 */
#include "components/views/zerva_view.h"

#include <algorithm>
#include <climits>

#include "components/cube/internal_calc.h"
#include "components/cube/zerva_cube.h"
#include "components/foundation/stopwatch.h"
#include "components/foundation/storage_helper.h"
#include "components/foundation/served_operation.h"
#include "components/foundation/zerva_exceptions.h"
#include "components/foundation/zerva_message_ids.h"
#include "components/foundation/zerva_raise.h"
#include "components/views/chain_bracket.h"
#include "components/views/slice_dims.h"
#include "components/views/view_facts.h"
#include "components/views/zerva_stylesheet.h"
#include "engine/facts/fact_set.h"
#include "platform/classes/reader.h"

// Active is published but not stored. What a stream carries is ActivateOnStart, and do_on_loaded
// acts on it once loading has ended.
ZERVA_PUBLISHED(TZervaView, Property("Slice", &TZervaView::get_slice, &TZervaView::set_slice),
                Property("Dims", &TZervaView::get_dims, &TZervaView::set_dims),
                Property("Facts", &TZervaView::get_facts, &TZervaView::set_facts),
                Property("Transposed", &TZervaView::get_transposed, &TZervaView::set_transposed).Default(false),
                Property("Descending", &TZervaView::get_descending, &TZervaView::set_descending).Default(false),
                Property("NoTotals", &TZervaView::get_no_totals, &TZervaView::set_no_totals).Default(false),
                Property("NoGrandTotals", &TZervaView::get_no_grand_totals, &TZervaView::set_no_grand_totals)
                    .Default(false),
                Property("HorizontalAxis", &TZervaView::get_horizontal_axis, &TZervaView::set_horizontal_axis),
                Property("VerticalAxis", &TZervaView::get_vertical_axis, &TZervaView::set_vertical_axis),
                Property("NULLValueString", &TZervaView::get_null_value_string, &TZervaView::set_null_value_string),
                Property("Stylesheet", &TZervaView::get_stylesheet, &TZervaView::set_stylesheet),
                Property("ActivateOnStart", &TZervaView::get_activate_on_start, &TZervaView::set_activate_on_start)
                    .Default(false),
                Property("OnFactStateChanged", &TZervaView::OnFactStateChanged),
                Property("Active", &TZervaView::get_active, &TZervaView::set_active).Stored(false))
ZERVA_PUBLISHED(TExternalView)

namespace {

// A negative width means no limit: -1 becomes INT_MAX, while 0 and 3 pass unchanged.
int level_limit(int max_width) { return max_width < 0 ? INT_MAX : max_width; }

// The engine flag bit of design flags 1 to 3.
int engine_bit(int index) { return 1 << (index - 1); }

}  // namespace

TZervaView::TZervaView(TComponent* owner)
    : TNodeComponent(owner),
      listener_(notify_listener_t::TChangeEvent(this, &TZervaView::on_change),
                notify_client_t::TDestroyEvent(this, &TZervaView::on_destroy)) {
  // get_axis indexes this array with the axis value itself, and settings_, tail_ and the engine
  // axes use the same order, so slot 0 has to stay vertical and slot 1 horizontal.
  axes_[0] = std::make_unique<TViewAxis>(this, da_vertical);
  axes_[1] = std::make_unique<TViewAxis>(this, da_horizontal);
}

// Closes the view first, while its slice, dims and facts still exist. An exception from closing is
// swallowed because it must not leave a destructor.
TZervaView::~TZervaView() {
  try {
    set_active(false);
  } catch (...) {
  }
  set_parent_node(nullptr);
  leave_stylesheet();
  // The callbacks are emptied before the collections go, so that tearing them down cannot call
  // back into a view that is half destroyed. The raw pointers are tested because the getters would
  // create what is missing.
  if (dims_) dims_->set_callback(TFieldsChangeEvent());
  if (facts_) facts_->set_callback(TFieldsChangeEvent());
  facts_.reset();
  dims_.reset();
}

// Null without a parent node, and also when the parent is not a slice.
TZervaSlice* TZervaView::get_slice() const { return dynamic_cast<TZervaSlice*>(parent_node()); }

void TZervaView::RestsOn(TRestsOn& rests) const {
  rests.serve(this, &RaiseStateError, ERR_V_INACTIVE);
  if (const TZervaSlice* slice = get_slice()) slice->RestsOn(rests);
}

TZervaSlice* TZervaView::EnsureSlice() const {
  TZervaSlice* slice = get_slice();
  if (!slice) throw EOLAPStateError(ERR_V_NO_SLICE);
  return slice;
}

// The error names the state that was found: requiring an active view raises ERR_V_INACTIVE,
// requiring a closed one raises ERR_V_ACTIVE. Without raise the caller gets false instead.
bool TZervaView::check_active_state(bool required, bool raise) const {
  if (get_active() == required) return true;
  if (raise) throw EOLAPStateError(required ? ERR_V_INACTIVE : ERR_V_ACTIVE);
  return false;
}

TZervaView::ViewPtr* TZervaView::view(bool raise) const {
  // Without raise a closed view yields null, which the caller has to test for.
  if (!holder_ && raise) check_active_state(true, true);
  return holder_.get();
}

// The owner counts as well, so a view inside a form being designed is treated as designing even
// when its own state lacks the flag.
bool TZervaView::designing() const {
  if (ComponentState().Contains(csDesigning)) return true;
  TComponent* owner = Owner();
  return owner && owner->ComponentState().Contains(csDesigning);
}

TViewDims* TZervaView::get_dims() const {
  // Made on first read, which is why a const getter fills the pointer. Code that must not create
  // the collection, such as deactivate and update_dim_flags, tests dims_ directly.
  if (!dims_) dims_.reset(const_cast<TZervaView*>(this)->CreateDims());
  return dims_.get();
}

TViewFacts* TZervaView::get_facts() const {
  if (!facts_) facts_.reset(const_cast<TZervaView*>(this)->CreateFacts());
  return facts_.get();
}

TViewDims* TZervaView::CreateDims() { return new TViewDims(this); }

TViewFacts* TZervaView::CreateFacts() { return new TViewFacts(this); }

TViewAxis* TZervaView::get_axis(TDimAxis axis) const {
  if (axis != da_vertical && axis != da_horizontal) RaiseNonGeometricalAxis(axis);
  return axes_[axis].get();
}

void TZervaView::SetDrillDownLevels(int horizontal, int vertical) {
  {
    // Both levels change inside one bracket, so listeners hear of them together. The bracket tells
    // them as it closes, hence the inner block: TakeEnding has to come after that. The same shape
    // returns in the other methods that open a bracket in a block.
    ChainBracket bracket(chain());
    axes_[1]->set_drill_down_level(horizontal);
    axes_[0]->set_drill_down_level(vertical);
  }
  TInDestructor::TakeEnding();
}

// Sums the counters of the engine view and its two axes. Callers compare the sum before and after
// an engine call to learn whether it did anything; the number itself has no use. Needs holder_.
int TZervaView::change_counters() const {
  const KVOLAP::View& v = *holder_->view;
  return v.change_counter() + v.axis(0).change_counter() + v.axis(1).change_counter();
}

// ---- activation ----

void TZervaView::set_active(bool value) {
  // A loading view ignores requests in both directions; do_on_loaded opens it later if
  // ActivateOnStart says so.
  if (value == get_active() || IsComponentLoading(this)) return;
  if (value)
    activate();
  else
    deactivate();
}

void TZervaView::activate() {
  TZervaSlice* slice = EnsureSlice();
  // Listeners told of the slice's activation or of this view's, and the
  // stopwatch's observer told of the slice's build, may free or close the
  // slice or this view: the activation then ends there.
  TServedOperation op;
  op.serve(this, ERR_V_INACTIVE);
  op.serve(slice, ERR_V_NO_SLICE);
  // Tells whether this view is being destroyed. The reset below and the catch blocks ask it before
  // they touch a member, since a listener may have freed the view.
  const TGoingFlag self(this);
  // The slice's own activation joins the view's one notification.
  ChainBracket outer(chain());
  {
    // While this is set, used_facts counts the view although holder_ is still empty, so facts
    // worked out during the slice's own activation include those this view shows. The guard clears
    // it on every way out, exceptions included.
    activating_ = true;
    struct Reset {
      TZervaView* view;
      const TGoingFlag& self;
      ~Reset() {
        if (!self.going()) view->activating_ = false;
      }
    } reset{this, self};
    slice->set_active(true);
  }
  op.serve_active(slice, ERR_S_INACTIVE);
  try {
    // Settings are kept per slice axis: 0 vertical, 1 horizontal.
    auto holder = std::make_unique<ViewPtr>(new KVOLAP::View(
        slice->slice(true)->slice, level_limit(settings_[0].max_width), level_limit(settings_[1].max_width)));
    TCallOutCheckpoint::NoteChange();
    // Stored only once the engine view is complete: if its constructor throws, the view simply
    // stays closed.
    holder_ = std::move(holder);
    ++activations_;
    // The engine view starts without the user's settings, so they are replayed in order.
    // update_used_facts needs holder_ in place to count this view, the design flags go in before
    // the dimension flags, and the roll-up is restored before update_maxlevel, which brings the
    // axes in line with it.
    get_facts()->reset_parent();
    ChainBracket bracket(chain());
    chain().notify(0x10000);
    get_dims()->Resync();
    update_used_facts(slice);
    update_view_flags();
    // Silent, because the bracket above already carries the activation's own notification.
    update_dim_flags(false);
    // Activated again over a rebuilt engine slice: the roll-up remembered
    // before the rebuild.
    restore_tails();
    update_maxlevel();
    // What the listeners do when told no longer undoes the activation.
    op.done();
  } catch (const Exception&) {
    // A failure after holder_ was set would leave a view open with part of its settings, so it is
    // closed again before the error goes on. Library exceptions pass unchanged; standard ones from
    // the engine are raised as engine exceptions.
    if (!self.going()) set_active(false);
    throw;
  } catch (const std::exception& e) {
    if (!self.going()) set_active(false);
    RaiseEngineException(e);
  }
}

void TZervaView::deactivate() {
  // The roll-up the axes show is what the next activation restores,
  // whether or not anyone read it.
  if (holder_) {
    // The results are dropped because the call itself matters: reading the level refreshes what
    // the axis has stored. A failure here must not keep the view from closing.
    try {
      axes_[0]->get_roll_up_level();
      axes_[1]->get_roll_up_level();
    } catch (const Exception&) {
    }
  }
  TCallOutCheckpoint::NoteChange();
  // Moved out before it is destroyed, so that code running while the engine view goes already
  // finds holder_ empty.
  std::unique_ptr<ViewPtr> holder = std::move(holder_);
  holder.reset();
  if (dims_) dims_->set_parent(nullptr);
  if (facts_) facts_->reset_parent();
  // Comes after holder_ is emptied, so this view's facts no longer count while those of the
  // slice's other active views stay in use.
  update_used_facts(get_slice());
  StateChanged(0x0FFFFFFF);
}

// ---- design flags ----

bool TZervaView::get_design_flag(int index) const {
  // Flag 0 is the swapped state of the axes, flags 1 to 3 are engine flags. Flag 3, for example,
  // is bit 4 in the engine (1 << 2) and bit 8 in flags_ (1 << 3). An index outside 0 to 3 reads as
  // false.
  if (index < 0 || index > 3) return false;
  if (holder_) {
    const KVOLAP::View& v = *holder_->view;
    const bool on = index == 0 ? v.swapped() : (v.flags() & engine_bit(index)) != 0;
    // While the view is open the engine holds the truth; copying it into flags_ on each read lets
    // the value outlive the engine view.
    flags_ = static_cast<unsigned char>(on ? flags_ | (1u << index) : flags_ & ~(1u << index));
  }
  return (flags_ >> index) & 1u;
}

void TZervaView::set_design_flag(int index, bool value) {
  if (index < 0 || index > 3 || get_design_flag(index) == value) return;
  flags_ = static_cast<unsigned char>(value ? flags_ | (1u << index) : flags_ & ~(1u << index));
  // An open view reports if push_flag says something changed. On a closed view the new value waits
  // in flags_ for the next activation, and only flag 0 is reported at once.
  if (holder_) {
    if (!push_flag(index, value)) return;
  } else if (index != 0) {
    return;
  }
  StateChanged(0x100);
}

// Writes a design flag into the engine view; whether anything changed.
bool TZervaView::push_flag(int index, bool value) {
  KVOLAP::View& v = *holder_->view;
  if (index == 0) {
    // swap_axes is a toggle, so the current state has to be compared first; setting the value it
    // already has would otherwise swap the axes back.
    if (v.swapped() == value) return false;
    engine_call([&] { v.swap_axes(); });
    return true;
  }
  engine_call([&] { v.set_flags(engine_bit(index), value); });
  return true;
}

void TZervaView::update_view_flags() {
  if (!holder_) return;
  // The stored bits win over the fresh engine view's (reading would refresh them).
  const unsigned char wanted = flags_;
  {
    ChainBracket bracket(chain());
    bool changed = false;
    for (int i = 0; i < 4; ++i) {
      const bool on = (wanted >> i) & 1u;
      const KVOLAP::View& v = *holder_->view;
      // Flag 0 is handled apart because engine_bit(0) would shift by -1, which is undefined. Only
      // differing flags are pushed: a wanted value of 5 (flags 0 and 2) on a fresh view with
      // nothing set swaps the axes and sets engine bit 2, and listeners get a single 0x100.
      const bool now = i == 0 ? v.swapped() : (v.flags() & engine_bit(i)) != 0;
      if (now != on) changed = push_flag(i, on) || changed;
    }
    // Written back because a get_design_flag call during the loop would have overwritten flags_
    // with the engine's half-updated state.
    flags_ = wanted;
    if (changed) chain().notify(0x100);
  }
  TInDestructor::TakeEnding();
}

// ---- dimension flags ----

unsigned TZervaView::GetDimFlags(TViewDim* dim) const {
  // A closed view and a dimension on neither view axis both answer 0; a null dimension asks for
  // the flags of the whole view.
  if (!holder_) return 0;
  if (!dim) return static_cast<unsigned>(holder_->view->flags());
  const TDimAxis axis = dim->get_axis();
  if (axis != da_vertical && axis != da_horizontal) return 0;
  return static_cast<unsigned>(holder_->view->dim_flags(dim->no()));
}

// Returns notification bits, not success: 0x2000 for a horizontal dimension, 0x4000 for a vertical
// one, 0x6000 for the whole view, and 0 when the engine's counters did not move. Nothing is
// reported here; that is left to the caller. Empty flags or an outside dimension return before the
// state check, so they raise nothing on a closed view.
unsigned TZervaView::SetDimFlags(TViewDim* dim, unsigned flags, bool on) {
  if (flags == 0 || (dim && dim->get_axis() == da_outside)) return 0;
  check_active_state(true, true);
  KVOLAP::View& v = *holder_->view;
  const int before = change_counters();
  unsigned answer = 0x6000;
  engine_call([&] {
    if (dim) {
      v.set_dim_flags(dim->no(), static_cast<int>(flags), on);
      answer = dim->get_axis() == da_horizontal ? 0x2000 : 0x4000;
    } else {
      v.set_flags(static_cast<int>(flags), on);
    }
  });
  return change_counters() != before ? answer : 0;
}

// Makes flags the complete new set by touching just the differences. With 6 set and 3 wanted, bit
// 1 is switched on and bit 4 off, while bit 2 is left alone.
unsigned TZervaView::SetDimFlags(TViewDim* dim, unsigned flags) {
  const unsigned current = GetDimFlags(dim);
  return SetDimFlags(dim, flags & ~current, true) | SetDimFlags(dim, current & ~flags, false);
}

// Pushes the flags each dimension keeps into the engine. Dimensions with a negative number are
// skipped, since the engine is addressed by that number. The answers are joined so that at most
// one notification follows.
void TZervaView::update_dim_flags(bool notify) {
  if (!holder_ || !dims_) return;
  unsigned bits = 0;
  for (int i = dims_->Count() - 1; i >= 0; --i) {
    TViewDim* dim = dims_->Items(i);
    if (dim->no() >= 0) bits |= SetDimFlags(dim, static_cast<unsigned>(dim->GetDimFlags()));
  }
  if (notify && bits) StateChanged(bits);
}

void TZervaView::update_maxlevel() {
  if (!holder_) return;
  {
    // Declared before the bracket and so destroyed after it: listeners are told while the wait is
    // still running.
    ActionWorking working(this, OnActionWait, wat_Collapse);
    ChainBracket bracket(chain());
    chain().notify(0x100);
    axes_[1]->update_maxlevel();
    axes_[0]->update_maxlevel();
  }
  TInDestructor::TakeEnding();
}

// ---- sorting ----

void TZervaView::SortByFact(TViewFact* fact, TDimAxis axis, unsigned section) {
  // The arguments are judged before the view's state, so a null fact or a wrong axis raises its
  // own error even on a closed view.
  if (!fact) RaiseNullArgument();
  if (axis != da_vertical && axis != da_horizontal) RaiseNonGeometricalAxis(axis);
  // The wait handler, listeners and the stopwatch's observer may free,
  // close or reopen this view, or free the fact: the sort then ends there.
  TServedOperation op;
  op.serve(this, ERR_V_INACTIVE);
  op.serve(fact, ERR_FLD_UNBOUND);
  const TGoingFlag self(this);
  ActionWorking working(this, OnActionWait, wat_Sort);
  // Checked after ActionWorking has started, because the wait handler may have closed the view.
  check_active_state(true, true);
  op.serve_active(this, ERR_V_INACTIVE);
  // The member lies on the other view axis; the engine sorts the axis
  // opposite the member's.
  const TDimAxis members = GetOppositeAxis(axis);
  // Valid sections run from 0 to length - 1: on an axis of length 5, section 5 raises. A negative
  // number turned unsigned becomes huge and is refused by the same test.
  if (section >= static_cast<unsigned>(get_axis(members)->get_length())) {
    const TVarRec args[] = {static_cast<int64_t>(section), GetAxisName(members)};
    throw EOLAPOutOfRange(ERR_V_SECTION_RANGE, args, 1);
  }
  // Remembered so that the end of the method can tell a view that was closed and opened again from
  // the one that was sorted.
  const unsigned long sorted = activation();
  const int number = fact->no();
  // The fact stays in the slice's set while the sort runs, whatever the
  // other views leave meanwhile.
  struct Sorting {
    // Clears sorting_fact_ on every exit, so a failed sort does not keep its fact in use.
    // used_facts reads that field.
    TZervaView* view;
    const TGoingFlag& self;
    ~Sorting() {
      if (!self.going()) view->sorting_fact_ = -1;
    }
  } sorting{this, self};
  sorting_fact_ = number;
  // A hidden fact is served on demand, as a read serves it.
  KVOLAP::FactSet& set = *holder_->view->slice()->factset();
  if (number >= 0 && !set.contains(static_cast<unsigned>(number))) {
    const int before = change_counters();
    engine_call([&] { set.use_fact(static_cast<unsigned>(number), true); });
    // Bringing in a hidden fact may alter the engine view before any sorting, so it is reported
    // for both axes on its own.
    if (change_counters() != before) StateChanged(0x6000);
  }
  const TViewAxisSection member(get_axis(members), static_cast<int>(section));
  const std::vector<int> path = member.coordinates();
  simple_vector<int> coordinates(path.size());
  for (size_t i = 0; i < path.size(); ++i) coordinates[i] = path[i];
  const int before = change_counters();
  bool changed = false;
  {
    TStopwatchGuard stopwatch(swe_SortView, this);
    engine_call([&] { engine().sort_by_fact(GetOppositeAxis(axis), number, coordinates); });
    // Compared before the stopwatch stops: its observer may close the view, and change_counters
    // would then follow an empty holder_.
    changed = change_counters() != before;
    // The sort is done: the observer told of its times cannot undo it.
    op.done();
    stopwatch.stop();
  }
  // Nobody to tell when the observer freed or closed the view.
  if (changed && !self.going() && activation() == sorted) StateChanged(axis == da_horizontal ? 0x2000 : 0x4000);
}

void TZervaView::CancelFactSorting(TDimAxis axis) {
  check_active_state(true, true);
  KVOLAP::View& v = *holder_->view;
  unsigned answer = 0;
  engine_call([&] {
    const simple_vector<int> none;
    // Each axis is cleared unless the other one was named, so a value that is neither, such as
    // da_outside, clears both. Fact -1 means no sort, and the index passed is that of the opposite
    // axis: clearing the horizontal sort goes through da_vertical and answers 0x2000.
    if (axis != da_vertical) {
      const int before = change_counters();
      v.sort_by_fact(da_vertical, -1, none);
      if (change_counters() != before) answer |= 0x2000;
    }
    if (axis != da_horizontal) {
      const int before = change_counters();
      v.sort_by_fact(da_horizontal, -1, none);
      if (change_counters() != before) answer |= 0x4000;
    }
  });
  StateChanged(answer);
}

void TZervaView::CancelSortsBy(int number) {
  // Nothing can be sorted in a closed view, and a negative number would match axes that have no
  // sort.
  if (!holder_ || number < 0) return;
  KVOLAP::View& v = *holder_->view;
  unsigned answer = 0;
  engine_call([&] {
    const simple_vector<int> none;
    // Engine axis t is sorted through the other axis's index.
    for (int t = 0; t < 2; ++t) {
      if (v.axis(t).sort_fact() != number) continue;
      const int before = change_counters();
      v.sort_by_fact(1 - t, -1, none);
      if (change_counters() != before) answer |= t == 1 ? 0x2000u : 0x4000u;
    }
  });
  if (answer) StateChanged(answer);
}

unsigned TZervaView::resort_axes() {
  unsigned answer = 0;
  const simple_vector<int> none;
  // Engine axis t is sorted through the other axis's index; the engine view
  // is read afresh after each sort (the caller handles a view that a
  // stopwatch observer freed or closed meanwhile).
  for (int t = 0; t < 2 && holder_; ++t) {
    KVOLAP::View& v = *holder_->view;
    const int number = v.axis(t).sort_fact();
    if (number < 0) continue;
    // Copied before the sort is cancelled, since the same point is needed to set it up again.
    const std::vector<int> point = v.axis(t).sort_coordinates();
    const simple_vector<int> coordinates(point.begin(), point.end());
    engine_call([&] { v.sort_by_fact(1 - t, -1, none); });
    try {
      TStopwatchGuard stopwatch(swe_SortView, this);
      engine_call([&] { engine().sort_by_fact(1 - t, number, coordinates); });
      stopwatch.stop();
    } catch (const Exception&) {
      // The fact or its point no longer serves: the sort stays cancelled.
    }
    // Set even when sorting again failed: the cancelled sort has changed the order as well. The
    // caller reports the bits.
    answer |= t == 1 ? 0x2000u : 0x4000u;
  }
  return answer;
}

void TZervaView::set_null_value_string(const AnsiString& value) {
  if (value == null_text_) return;
  null_text_ = value;
  StateChanged(0x100);
}

// ---- notifications ----

void TZervaView::remember_tail(int i) {
  // Keeps the roll-up level of an axis together with the dimensions at its end. With dimensions 4,
  // 7, 2 and level -2 the tail is 7, 2; min covers a level that reaches beyond the axis. Needs
  // holder_, and has to run while the old arrangement still stands.
  tail_remembered_ = true;
  const std::vector<int>& dims = holder_->view->axis(i).dimensions();
  const int roll_up = axes_[i]->get_roll_up_level();
  const size_t n = std::min(dims.size(), static_cast<size_t>(-roll_up));
  tail_[i].assign(dims.end() - static_cast<std::ptrdiff_t>(n), dims.end());
  tail_roll_up_[i] = roll_up;
}

// Keeps the level only if the axis still ends in the remembered dimensions. After a tail of 7, 2
// at level -2, an axis 9, 7, 2 keeps -2, while 7, 2, 9 falls back to -1. Only the stored value is
// written; update_maxlevel has to follow.
void TZervaView::restore_tail(int i) {
  const std::vector<int>& tail = tail_[i];
  const std::vector<int>& dims = holder_->view->axis(i).dimensions();
  const size_t n = tail.size();
  // Nothing rolled up (-1) has nothing to keep.
  const bool kept = tail_roll_up_[i] <= -2 && dims.size() >= n &&
                    std::equal(tail.begin(), tail.end(), dims.end() - static_cast<std::ptrdiff_t>(n));
  axes_[i]->stored_roll_up() = kept ? tail_roll_up_[i] : -1;
}

bool TZervaView::restore_tails() {
  // Works once per remembering. A closed view leaves the flag standing, so the tails wait for the
  // next activation. True tells the caller that the levels need updating.
  if (!holder_ || !tail_remembered_) return false;
  tail_remembered_ = false;
  restore_tail(0);
  restore_tail(1);
  return true;
}

void TZervaView::on_change(TObject* sender, unsigned code) {
  // Listeners of this view and the stopwatch's observer of a re-sort may
  // free or close it: the handling then stops. What the closing of its
  // bracket freed ends the handling as it returns.
  HandleTakingEnding(this, [&] { take_change(sender, code); });
}

void TZervaView::take_change(TObject* sender, unsigned code) {
  if (IsComponentLoading(this)) return;
  TZervaSlice* slice = get_slice();
  // Nothing is lost by ignoring this: do_on_loaded catches up with a full change when the slice
  // has loaded.
  if (slice && !slice->is_loaded()) return;
  if (is_stylesheet(sender)) {
    invalidate_stylecaches();
    return;
  }
  // Lets through the slice, the view itself and, from any sender, exactly 0x40000. Without a slice
  // a null sender matches too, which is how ParentNodeChanged gets in.
  if (sender != static_cast<TObject*>(slice) && sender != this && code != 0x40000) return;
  // This bit announces a change to come. The tails are remembered now, while the axes still have
  // their old dimensions, and restore_tails uses them when the change itself arrives.
  if (code & 0x20000000) {
    if (holder_ && (code & 0x6008)) {
      remember_tail(0);
      remember_tail(1);
    }
    return;
  }
  // An engine view must not outlast its active slice, so the view closes before anything below
  // reads from it.
  if (holder_ && (!slice || !slice->get_active())) {
    set_active(false);
    return;
  }
  ChainBracket bracket(chain());
  // A filter application forgets the engine's collapse states and a
  // re-arrangement may change them: the remembered roll-up shows at once.
  const bool restored = restore_tails();
  // The view's own 0x2 is treated as 0x100, so that it passes through the flag and level updates
  // below: 0x3 becomes 0x101.
  if (sender == this && (code & 0x2)) code = (code & ~0x2u) | 0x100;
  if (code & 0x60000) {
    get_dims()->Resync();
    // These two compare the whole code, so the full change 0x0FFFFFFF, which contains both bits,
    // resynchronises the dims and then carries on below.
    if (code == 0x20000) {
      do_on_loaded();
      return;
    }
    if (code == 0x40000) {
      set_active(true);
      return;
    }
  }
  // Both bits are required; 0x80 or 0x1 alone leaves the counts as they are.
  if ((code & 0x81) == 0x81) get_facts()->sync_counts();
  // The cube's facts changed: a sort orders by the values the cells show now.
  if (sender == static_cast<TObject*>(slice) && (code & 0x11) && code != 0x0FFFFFFF) {
    code |= resort_axes();
  }
  if (code & 0x100) update_dim_flags(true);
  if ((code & 0x100) || restored) {
    update_maxlevel();
    // With a width limit on either axis the level update can alter what both axes show, so both
    // are reported as changed.
    if (settings_[0].max_width != -1 || settings_[1].max_width != -1) code |= 0x6000;
  }
  // Added after the 0x100 steps above: listeners hear of it, but the flags and levels are not
  // redone for it.
  if (code & 0x8) code |= 0x100;
  StateChanged(code);
}

void TZervaView::on_dims_change(TObject*, unsigned code, bool before) {
  // Asked before the dims change. Code 0x80 without 0x40 closes the view and lets the change go
  // on; any other code demands a closed view and otherwise stops the change with ERR_V_ACTIVE.
  if (before) {
    if ((code & 0xC0) == 0x80)
      set_active(false);
    else
      check_active_state(false, true);
    return;
  }
  {
    ChainBracket bracket(chain());
    // Bit 0x2 is held back from the listeners; the rest of the code is told within the same
    // bracket as the flag changes it causes.
    chain().notify(code & ~0x2u);
    if (code & 0x100) update_dim_flags(true);
  }
  TInDestructor::TakeEnding();
}

void TZervaView::on_facts_change(TObject*, unsigned code, bool before) {
  if (before) {
    // Milder than for the dims: only a code with both 0x80 and 0x40 needs a closed view, and
    // anything else may happen while it is open.
    if ((code & 0xC0) == 0xC0) check_active_state(false, true);
    return;
  }
  // Listeners told of the change may free this view: nothing more to tell.
  const TGoingFlag self(this);
  // The slice closed and has not told this view yet (code told of it before
  // the view changed the facts): the view closes first, so that its
  // listeners read nothing of the closed slice.
  if (TZervaSlice* closing = get_slice(); holder_ && (!closing || !closing->get_active())) {
    set_active(false);
    if (self.going()) return;
  }
  StateChanged(code);
  if (self.going()) return;
  TZervaSlice* slice = get_slice();
  // The event fires after the listeners, for 0x400 or 0x8, and stays silent while the view or its
  // slice is loading.
  if ((code & 0x408) && !IsComponentLoading(this) && !(slice && IsComponentLoading(slice)) && OnFactStateChanged)
    OnFactStateChanged(this);
}

void TZervaView::set_parent_node(TNodeComponent* parent) {
  if (parent == parent_node()) return;
  // Listeners told of the deactivation may free this view or the new slice.
  TServedOperation op;
  op.serve(this, ERR_V_INACTIVE);
  op.serve(parent, ERR_V_NO_SLICE);
  // Closed while the old slice is still the parent, so that deactivate can take this view's facts
  // out of use there.
  set_active(false);
  // A roll-up remembered over the former slice has no tail on the new one.
  tail_remembered_ = false;
  // Leaves the old chain before the parent changes, so the view hears nothing more from a slice it
  // no longer belongs to.
  if (TNodeComponent* former = parent_node()) former->chain().remove(listener_);
  TNodeComponent::set_parent_node(parent);
  op.done();
  if (TNodeComponent* slice = parent_node()) {
    slice->chain().add(listener_);
    // The view missed whatever the new slice told earlier, so it treats joining as a full change.
    on_change(slice, 0x0FFFFFFF);
  }
}

void TZervaView::ParentNodeChanged() {
  // Covers just the loss of the parent; for a new one set_parent_node makes the same call after it
  // has joined the chain.
  if (!parent_node()) on_change(nullptr, 0x0FFFFFFF);
}

void TZervaView::on_destroy(TObject* sender) {
  // A dying stylesheet is dropped through the setter, which also clears the style caches that were
  // filled from it.
  if (is_stylesheet(sender)) {
    set_stylesheet(nullptr);
    return;
  }
  if (auto* component = dynamic_cast<TComponent*>(sender)) notification(component, opRemove);
}

// ---- loading ----

void TZervaView::InitBeforeReading() {
  TNodeComponent::InitBeforeReading();
  // Emptied first, so that items read from the stream replace the present ones instead of joining
  // them.
  get_facts()->Clear();
  get_dims()->Clear();
}

void TZervaView::DefineProperties(TFiler* filer) {
  TNodeComponent::DefineProperties(filer);
  // Old property names and where their values go now: HSize, for example, is read into the
  // horizontal axis's MaxWidth. Names paired with null have no property to go to, and the double
  // null ends the table.
  static const TRenamePropMap renames[] = {{"HSize", "HorizontalAxis.MaxWidth"},
                                           {"VSize", "VerticalAxis.MaxWidth"},
                                           {"DefaultFactFormat", nullptr},
                                           {"FPErrString", nullptr},
                                           {"NonExistingValueString", nullptr},
                                           {"PercentFormat", nullptr},
                                           {"SuppressCols", nullptr},
                                           {"SuppressRows", nullptr},
                                           {nullptr, nullptr}};
  TStorageHelper helper;
  helper.ReadRenamedProperty(filer, this, renames);
  // The drill levels of older streams exist only while the view is read.
  if (dynamic_cast<TReader*>(filer) && IsComponentLoading(this)) loading_view_data()->DefineProperties(filer);
}

TLoadingData* TZervaView::CreateLoadingData() { return new TLoadingViewData(this); }

TLoadingViewData* TZervaView::loading_view_data() {
  auto* data = dynamic_cast<TLoadingViewData*>(get_loading_data());
  if (!data) error_create_loading_data();
  return data;
}

void TZervaView::loaded() {
  TNodeComponent::loaded();
  // Private stylesheets of facts are read inline with the view: their
  // loading ends with it.
  TViewFacts* facts = get_facts();
  for (int i = 0; i < facts->Count(); ++i) {
    TViewFact* fact = facts->Items(i);
    if (fact->get_owns_stylesheet())
      if (TZervaStylesheet* sheet = fact->get_stylesheet()) sheet->Loaded();
  }
  do_on_loaded();
}

void TZervaView::do_on_loaded() {
  TZervaSlice* slice = get_slice();
  // Reached from loaded() and, through code 0x20000, when the slice has loaded. Whichever of the
  // two finishes last gets past this test, so the order in which they load does not matter.
  if (IsComponentLoading(this) || (slice && !slice->is_loaded())) return;
  // A view being designed is not opened by itself; it takes the full change below instead, as does
  // one without a slice.
  if (activate_on_start_ && !designing() && slice) {
    set_active(true);
    return;
  }
  on_change(slice, 0x0FFFFFFF);
  chain().notify(0x20000);
}

// ---- loading data ----

void TLoadingViewData::DefineProperties(TFiler* filer) {
  TStorageHelper helper;
  helper.DefineProperty(filer, "HDrillDownLevel", hlevel_, false);
  helper.DefineProperty(filer, "VDrillDownLevel", vlevel_, false);
}

void TLoadingViewData::Add(TViewFact* fact) {
  // Records facts that are hidden at this moment. Null, visible and already recorded facts are
  // ignored, and FixComponent shows the facts that are not in the set.
  if (!fact || fact->get_visible() || hidden_.contains(fact)) return;
  watch_.Watch(fact);
  hidden_.insert(fact);
}

// INT_MAX means that the stream held no level, so the axis is left alone. Stored levels count from
// one: 3 on an axis at least 3 wide becomes drill-down level 2. A level of 0, one beyond the
// width, or a view without a slice sets roll-up -1 instead.
void TLoadingViewData::apply_level(TViewAxis* axis, int level) {
  if (level == INT_MAX) return;
  if (level > 0 && view_->get_slice() && axis->get_width() >= level)
    axis->set_drill_down_level(level - 1);
  else
    axis->set_roll_up_level(-1);
}

void TLoadingViewData::FixComponent() {
  if (!IsOlderResourceVersion(view_->resource_version())) return;
  // A missing vertical level counts as 1, that is drill-down level 0, whereas a missing horizontal
  // one changes nothing.
  if (vlevel_ == INT_MAX) vlevel_ = 1;
  apply_level(view_->get_axis(da_horizontal), hlevel_);
  apply_level(view_->get_axis(da_vertical), vlevel_);
  TViewFacts* facts = view_->get_facts();
  for (int i = facts->Count() - 1; i >= 0; --i) {
    TViewFact* fact = facts->Items(i);
    if (!hidden_.contains(fact)) fact->set_visible(true);
  }
}

// ---- used facts ----

std::vector<bool> used_facts(TZervaSlice* slice, const KVOLAP::FactsRegistry& registry, int* views) {
  // The result is indexed by fact number, one entry per registry slot. views, if given, receives
  // how many views are active or being activated.
  const int n = registry.slot_count();
  std::vector<bool> used(static_cast<size_t>(n), false);
  if (views) *views = 0;
  TZervaList<TNodeComponent>* children = slice->get_children();
  for (int c = 0; c < children->Count(); ++c) {
    auto* view = dynamic_cast<TZervaView*>(children->Items(c));
    if (!view || !(view->get_active() || view->activating_)) continue;
    if (views) ++*views;
    // A sort stays served while it stands, or runs, by a hidden fact too.
    if (view->sorting_fact_ >= 0 && view->sorting_fact_ < n) used[static_cast<size_t>(view->sorting_fact_)] = true;
    if (view->holder_)
      for (int t = 0; t < 2; ++t)
        if (const int number = view->holder_->view->axis(t).sort_fact(); number >= 0 && number < n)
          used[static_cast<size_t>(number)] = true;
    TViewFacts* facts = view->get_facts();
    // Brought up to date before visible_count is read; stale counts would leave out facts shown a
    // moment ago.
    facts->sync_counts();
    for (int i = facts->visible_count() - 1; i >= 0; --i) {
      const int number = facts->get_visible_item(i)->no();
      if (number >= 0 && number < n) used[static_cast<size_t>(number)] = true;
    }
  }
  TZervaCube* cube = slice->get_cube();
  TCalcContext* context = cube ? cube->get_calc_context() : nullptr;
  // Runs last so that it has the final word: slots without a fact are cleared whatever a view
  // asked for, and facts the cube's internal calculations use are added even if no view shows
  // them.
  for (int k = n - 1; k >= 0; --k) {
    if (!registry.exists(static_cast<unsigned>(k))) used[static_cast<size_t>(k)] = false;
    else if (context && context->internal().is_fact_used(k)) used[static_cast<size_t>(k)] = true;
  }
  return used;
}

void update_used_facts(TZervaSlice* slice) {
  if (!slice || !slice->get_active()) return;
  KVOLAP::FactSet& set = *slice->slice(true)->slice->factset();
  const KVOLAP::FactsRegistry& registry = *set.registry();
  const std::vector<bool> used = used_facts(slice, registry);
  for (int k = static_cast<int>(used.size()) - 1; k >= 0; --k) {
    if (!registry.exists(static_cast<unsigned>(k))) continue;
    // Written for each existing fact, off as well as on, so facts that just a closed view needed
    // are released here.
    engine_call([&] { set.use_fact(static_cast<unsigned>(k), used[static_cast<size_t>(k)]); });
  }
}

bool TZervaView::is_stylesheet(const TObject* sender) const {
  const auto* sheet = dynamic_cast<const TZervaStylesheet*>(sender);
  return sheet && stylesheet_.holds(sheet);
}

void TZervaView::leave_stylesheet() {
  if (TZervaStylesheet* sheet = stylesheet_) sheet->chain().remove(listener_);
  stylesheet_ = nullptr;
}

void TZervaView::set_stylesheet(TZervaStylesheet* sheet) {
  // A stylesheet that has died reads as null through the weak link, so setting null would look
  // like no change. went() lets that case through, and the caches are still cleared.
  if (sheet == stylesheet_ && !stylesheet_.went()) return;
  leave_stylesheet();
  stylesheet_ = sheet;
  if (sheet) sheet->chain().add(listener_);
  invalidate_stylecaches();
}

void TZervaView::invalidate_stylecaches() {
  {
    ChainBracket bracket(chain());
    TViewFacts* facts = get_facts();
    // Each fact is told with code 0 inside one bracket; the view's own 0x100 follows once the
    // bracket has closed and every fact has heard.
    for (int i = 0; i < facts->Count(); ++i) facts->Items(i)->on_change(this, 0);
  }
  TInDestructor::TakeEnding();
  StateChanged(0x100);
}
