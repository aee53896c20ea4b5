/*
 * Turns the cells of an open view into points of chart series and keeps the two in step. The role
 * and source setters, the change listener, loaded() and the outermost EndUpdate all lead to
 * rebuild_chart, which repeats build_chart when called code closes the view under it. A build
 * drops the copied series, empties the rest, then picks the series by the three roles and fills
 * them before showing them. The counter updating_ blocks rebuilds both inside update brackets and
 * during a build. Names read from a stream wait in TLoadingChartData until FixComponent can match
 * them to facts.
 */
#include "chart/chart_view.h"

#include <cmath>

#include "chart/zerva_chart.h"
#include "components/foundation/action_working.h"
#include "components/foundation/storage_helper.h"
#include "components/foundation/zerva_exceptions.h"
#include "components/foundation/zerva_message_ids.h"
#include "components/views/slice_dims.h"
#include "components/views/view_axis.h"
#include "platform/chart/bar_series.h"
#include "platform/chart/custom_chart.h"
#include "platform/classes/reader.h"

ZERVA_PUBLISHED(TChartView, Property("Slice", &TChartView::get_slice, &TChartView::set_slice),
                Property("Dims", &TChartView::get_dims, &TChartView::set_dims),
                Property("Facts", &TChartView::get_facts, &TChartView::set_facts),
                Property("ActivateOnStart", &TChartView::get_activate_on_start,
                         &TChartView::set_activate_on_start)
                    .Default(false),
                Property("Transposed", &TChartView::get_transposed, &TChartView::set_transposed).Default(false),
                Property("XAxisSource", &TChartView::get_x_source, &TChartView::set_x_source)
                    .Default(ca_horizontal),
                Property("YAxisSource", &TChartView::get_y_source, &TChartView::set_y_source).Default(ca_fact),
                Property("ZAxisSource", &TChartView::get_z_source, &TChartView::set_z_source)
                    .Default(ca_vertical),
                Property("SourceFact", &TChartView::get_source_fact, &TChartView::set_source_fact).Stored(false),
                Property("SrcSeries", &TChartView::get_src_series, &TChartView::set_src_series),
                // A chart view keeps no totals and one dimension an axis; older
                // streams stored its roles under two of these names.
                Unpublished("Descending"), Unpublished("NoTotals"), Unpublished("NoGrandTotals"),
                Unpublished("HorizontalAxis"), Unpublished("VerticalAxis"), Unpublished("NULLValueString"),
                Unpublished("OnFactStateChanged"), Unpublished("Active"))

namespace {

bool geometric(TChartAxisSource s) { return s == ca_vertical || s == ca_horizontal; }

TChartAxisSource other_geometric(TChartAxisSource s) { return s == ca_vertical ? ca_horizontal : ca_vertical; }

// How often a rebuild starts again when the application's code it calls
// closes or reopens the view.
constexpr int kBuildAttempts = 4;

// Keeps the rebuild counter of view raised for a scope, also when a step
// fails, unless code called meanwhile freed the view.
class CounterGuard {
 public:
  CounterGuard(const TObject* view, int& counter) : view_(view), counter_(counter) { ++counter_; }
  CounterGuard(const CounterGuard&) = delete;
  CounterGuard& operator=(const CounterGuard&) = delete;
  ~CounterGuard() {
    // The flag is asked first because counter_ refers to a field of the view. The test for zero
    // keeps the counter from going negative when an EndUpdate has already reset it.
    if (!view_.destroyed() && counter_ > 0) --counter_;
  }

 private:
  TGoingFlag view_;
  int& counter_;
};

// What a rebuild reads besides the view (whose going ends it quietly): the
// view's slice, with what that rests on.
void ServeSlice(TServedSet& set, const TObject* view) {
  if (const TZervaSlice* slice = static_cast<const TChartView*>(view)->get_slice()) ServeCaller(set, slice);
}

}  // namespace

// ---- TChartView ----

TChartView::TChartView(TComponent* owner)
    : TZervaView(owner), listener_(notify_listener_t::TChangeEvent(this, &TChartView::on_view_change)) {
  chain().add(listener_);
  SetSubComponent(true);
  get_vertical_axis()->set_max_width(1);
  get_horizontal_axis()->set_max_width(1);
  set_activate_on_start(false);
}

TChartView::~TChartView() { chain().remove(listener_); }

void TChartView::BeforeDestruction() {
  // The listener goes first, so changes made while the parts are taken down start no rebuild.
  chain().remove(listener_);
  if (auto* owner_chart = dynamic_cast<TZervaChart*>(Owner())) owner_chart->view_destroyed(this);
  // Copies of a template without owner would have none to free them.
  drop_created_series();
  TZervaView::BeforeDestruction();
}

TCustomChart* TChartView::chart() const { return dynamic_cast<TCustomChart*>(Owner()); }

TViewFacts* TChartView::CreateFacts() { return new TChartFacts(this); }

TLoadingData* TChartView::CreateLoadingData() { return new TLoadingChartData(this); }

// ---- roles ----

TChartAxisSource TChartView::get_axis(int index) const {
  return index >= 0 && index < 3 ? roles_[index] : ca_none;
}

// Keeps the three roles consistent, indexes 0 to 2 being X, Y and Z. From X horizontal, Y fact, Z
// vertical: X set to fact hands Y the old horizontal; X set to vertical keeps Y as fact and
// empties Z; Z set to horizontal moves X to vertical, since Y already holds the fact. ca_none is
// ignored for X and Y but allowed for Z.
void TChartView::set_axis(int index, TChartAxisSource source) {
  if (index < 0 || index > 2) return;
  TChartAxisSource& role = roles_[index];
  if (index < 2) {
    TChartAxisSource& partner = roles_[1 - index];
    if (source == ca_none || source == role) return;
    if (geometric(source))
      partner = ca_fact;
    else if (partner == ca_fact)
      partner = role;
    if (roles_[2] == source) roles_[2] = ca_none;
  } else {
    if (source == role) return;
    TChartAxisSource& x = roles_[0];
    TChartAxisSource& y = roles_[1];
    if (geometric(source) && x == source)
      x = y != ca_fact ? ca_fact : other_geometric(source);
    else if (geometric(source) && y == source)
      y = x != ca_fact ? ca_fact : other_geometric(source);
  }
  role = source;
  rebuild_chart();
}

TViewDim* TChartView::get_dim(TChartAxisSource source, int index) {
  return get_dims()->GetDim(source == ca_horizontal ? da_horizontal : da_vertical, index);
}

// ---- source fact and series ----

// A fact that left the view's facts is no source, though one being freed
// still lives while its collection reports its leaving.
TChartFact* TChartView::get_source_fact() const {
  TChartFact* fact = source_fact_.peek();
  return fact && fact->Collection() == get_facts() ? fact : nullptr;
}

void TChartView::set_source_fact(TChartFact* fact) {
  if (fact == get_source_fact()) return;
  if (fact && fact->GetSafeSite<TViewFacts>() != this) throw EOLAPComponentError(ERR_CHART_SOURCEFACT);
  source_fact_ = WRefPassive::TWeakRefBase<TChartFact>(fact);
  rebuild_chart();
}

// The default pick is stored and stays the source even if that fact is hidden later; another is
// picked only after the fact leaves the collection or set_source_fact clears it.
TChartFact* TChartView::source_fact() {
  if (!get_source_fact()) {
    TChartFacts* facts = get_facts();
    source_fact_ = WRefPassive::TWeakRefBase<TChartFact>(
        facts->visible_count() > 0 ? dynamic_cast<TChartFact*>(facts->get_visible_item(0)) : nullptr);
  }
  return source_fact_.peek();
}

void TChartView::set_src_series(TChartSeries* series) {
  if (series == src_series_) return;
  TChartSeries* former = src_series_;
  // The new pointer is stored before the old series is freed, so the removal notice for the old
  // one cannot clear it. Only a series owned by the view, such as the default one, is freed here;
  // an application's series merely loses its role.
  src_series_ = series;
  if (former && former->Owner() == this) former->Free();
  if (series) series->FreeNotification(this);
  rebuild_chart();
}

TChartSeries* TChartView::create_default_series() {
  auto* series = new TBarSeries(this);
  series->Marks()->SetStyle(smsValue);
  series->SetParentChart(chart());
  return series;
}

TChartSeries* TChartView::get_series_copy(TChartSeries* series) {
  TChartSeries* copy = CloneChartSeries(series);
  copies_.push_back(copy);
  copy->FreeNotification(this);
  copy->SetActive(false);
  copy->SetParentChart(chart());
  return copy;
}

void TChartView::drop_created_series() {
  // Freeing a copy clears its entry through notification.
  std::vector<TChartSeries*> copies;
  // Emptying the member first means a nested call finds nothing to free a second time, and the
  // local list cannot change under the loop.
  copies.swap(copies_);
  // Freeing one may free others (their handlers run).
  std::vector<TGoingFlag> going(copies.begin(), copies.end());
  for (size_t i = 0; i < copies.size(); ++i)
    if (copies[i] && !going[i].going()) copies[i]->Free();
}

void TChartView::delete_all_series() {
  // A series goes quietly, telling code that may free this view with its
  // chart: the operation ends there, asked after each.
  const TServedFrame served(this, &ServeItself);
  drop_created_series();
  TCallOutCheckpoint::Ask();
  TCustomChart* owner_chart = chart();
  if (!owner_chart) return;
  // Freeing one series may take others with it: loop on what is left.
  while (owner_chart->SeriesCount() > 0) {
    owner_chart->GetSeries(0)->Free();
    TCallOutCheckpoint::Ask();
  }
}

bool TChartView::check_series_chart(bool raise) {
  TCustomChart* owner_chart = chart();
  if (src_series_ && src_series_->ParentChart() != owner_chart) return true;
  TChartFacts* facts = get_facts();
  for (int i = 0; i < facts->Count(); ++i) {
    TChartSeries* series = facts->Items(i)->get_series();
    if (!series || series->ParentChart() == owner_chart) continue;
    if (raise) {
      const TVarRec args[] = {series->Name()};
      throw EOLAPStateError(ERR_CHART_SERPARENT, args, 0);
    }
    return false;
  }
  return true;
}

// ---- rebuilding ----

void TChartView::EndUpdate() {
  // An EndUpdate without its begin is absorbed: the counter goes back to 0 and no rebuild follows.
  // Nested brackets rebuild once, at the outermost end.
  if (--updating_ < 0) {
    updating_ = 0;
    return;
  }
  if (updating_ == 0) rebuild_chart();
}

// Each axis shows one dimension at most, so another limit is set to 1, and the view is closed
// before that change. An axis gets drill level 0 only when a role uses it and it holds a
// dimension; with X horizontal, Y fact and Z at ca_none, for example, the vertical axis gets -1.
void TChartView::update_axis_size() {
  for (TDimAxis a : {da_horizontal, da_vertical}) {
    const TChartAxisSource source = a == da_horizontal ? ca_horizontal : ca_vertical;
    const bool used = roles_[0] == source || roles_[1] == source || roles_[2] == source;
    TViewAxis* axis = TZervaView::get_axis(a);
    if (axis->get_max_width() != 1) {
      set_active(false);
      axis->set_max_width(1);
    }
    axis->set_drill_down_level(used && axis->get_width() != 0 ? 0 : -1);
  }
  set_no_totals(true);
}

void TChartView::activate() {
  update_axis_size();
  TZervaView::activate();
}

int TChartView::series_count() {
  // Where Z holds a dimension, 1 merely says there is something to draw; the real count comes from
  // the axis length in build_dim_series.
  if (roles_[2] == ca_fact) return get_facts()->visible_count();
  // A hidden fact has no values in the view: nothing to show.
  TChartFact* fact = source_fact();
  return fact && fact->get_visible() ? 1 : 0;
}

void TChartView::rebuild_chart() {
  if (updating_ != 0 || IsComponentLoading(this) || !Owner()) return;
  if (TZervaSlice* slice = get_slice(); slice && !slice->is_loaded()) return;
  // A build that the application's code stopped starts again over the view
  // as that code left it (a few times: that code may do so at every call).
  // Once the slice it reads went, the build ends there: in what it calls,
  // and in the series' going (asked after it).
  const TServedFrame served(this, &ServeSlice);
  const THeld<TChartView> self(this);
  for (int attempt = 0; attempt < kBuildAttempts; ++attempt) {
    const bool built = build_chart();
    // What the end of its wait freed ends the code here.
    TInDestructor::TakeEnding();
    if (built || !self) return;
  }
}

// Answers false when called code stopped the build while the view still lives, which makes
// rebuild_chart try again. Having nothing to draw, or losing the view, counts as done.
bool TChartView::build_chart() {
  ActionWorking wait(this, OnActionWait, wat_Chart, false);
  CounterGuard counting(this, updating_);

  // Read before update_axis_size(), which may close the view; set_active(true) further down opens
  // it again only if it was open at the start.
  const bool was_active = get_active();
  update_axis_size();
  // Filled vertical first, then indexed by TDimAxis, so da_vertical must be 0 and da_horizontal 1.
  const int widths[2] = {get_vertical_axis()->get_width(), get_horizontal_axis()->get_width()};
  // The wait's handler, and the series going, may free this view.
  const TGoingFlag self(this);
  if (get_active() && series_count() != 0 && (widths[0] != 0 || widths[1] != 0)) wait.start();
  if (self.going()) return true;

  drop_created_series();
  if (self.going()) return true;
  // The series go quietly: what their going freed is asked here.
  TCallOutCheckpoint::Ask();
  // Points are cleared before the tests below, so a closed or empty view leaves these series empty
  // rather than showing old values.
  if (src_series_) src_series_->Clear();
  get_facts()->ClearValues();

  // The category is the one of X and Y that is not the fact: X fact with Y vertical gives
  // vertical, X horizontal with Y fact gives horizontal.
  const TChartAxisSource category = roles_[0] == ca_fact ? roles_[1] : roles_[0];
  const TDimAxis category_axis = category == ca_horizontal ? da_horizontal : da_vertical;
  TViewDim* category_dim = widths[category_axis] != 0 ? get_dims()->GetDim(category_axis, 0) : nullptr;
  init_axis_caption(category_dim);

  if (!was_active || series_count() == 0 || !category_dim) return true;

  wait.start();
  set_active(true);
  check_series_chart(true);
  // The application's code that the build calls (a member's mapping, the
  // series' events) may close or reopen this view: the build stops there,
  // reading nothing of the engine that went.
  return HandleInActivation(this, [&] { build_series(category_dim, widths); }) ||
         self.going();
}

void TChartView::build_series(TViewDim* category_dim, const int (&widths)[2]) {
  if (!src_series_) {
    src_series_ = create_default_series();
    src_series_->Clear();
  }
  src_series_->SetParentChart(chart());
  src_series_->SetActive(false);
  TChartFacts* facts = get_facts();
  for (int i = facts->Count() - 1; i >= 0; --i)
    if (TChartSeries* series = facts->Items(i)->get_series()) series->SetActive(false);

  std::vector<TChartSeries*> list;
  std::vector<TChartFact*> fact_list;
  src_series_->SetColorEachPoint(false);
  // Three layouts: with the fact on Z each visible fact has its own series; with one dimension in
  // use, or no dimension on Z, the template alone shows the source fact; otherwise each member on
  // the Z axis gets a series.
  if (roles_[2] == ca_fact) {
    init_facts_series(fact_list);
  } else if (widths[0] == 0 || widths[1] == 0 || !geometric(roles_[2])) {
    list.push_back(src_series_);
    src_series_->SetTitle(source_fact()->get_display_label());
  } else {
    build_dim_series(get_dim(roles_[2], 0), list);
  }
  // Points get separate colours only when one series stands alone; with several, colour tells the
  // series apart. By facts the list is empty and the setting stays off.
  if (!list.empty()) list.front()->SetColorEachPoint(list.size() == 1);

  fill_series(category_dim, list, fact_list);

  // Series are shown only after every point is in, so none appears half filled.
  for (size_t i = fact_list.size(); i-- > 0;) fact_list[i]->get_series()->SetActive(true);
  for (size_t i = list.size(); i-- > 0;) list[i]->SetActive(true);
}

void TChartView::init_axis_caption(TViewDim* dim) {
  TCustomChart* owner_chart = chart();
  if (!owner_chart) return;
  AnsiString fact_caption;
  if (roles_[2] != ca_fact)
    if (TChartFact* fact = source_fact()) fact_caption = fact->get_display_label();
  const AnsiString dim_caption = dim ? dim->get_display_label() : AnsiString();
  // With X horizontal and Y fact, the left and right axes carry the source fact's label and the
  // bottom and top ones the dimension's. With the fact on Z no single fact names the values, so
  // that caption stays empty.
  const AnsiString& vertical = roles_[1] == ca_fact ? fact_caption : dim_caption;
  const AnsiString& horizontal = roles_[0] == ca_fact ? fact_caption : dim_caption;
  owner_chart->LeftAxis()->Title()->SetCaption(vertical);
  owner_chart->RightAxis()->Title()->SetCaption(vertical);
  owner_chart->BottomAxis()->Title()->SetCaption(horizontal);
  owner_chart->TopAxis()->Title()->SetCaption(horizontal);
}

void TChartView::build_facts_series() {
  TChartFacts* facts = get_facts();
  FieldsUpdate(facts, [&] {
    for (int i = 0; i < facts->Count(); ++i) {
      TChartFact* fact = facts->Items(i);
      // A series the application gave to a fact is kept. Copies from the last build are gone by
      // now: drop_created_series() freed them and their removal notice cleared the fact, so each
      // build makes new ones.
      if (!fact->get_series() && fact->get_visible()) fact->set_series(get_series_copy(src_series_));
    }
  });
}

void TChartView::init_facts_series(std::vector<TChartFact*>& list) {
  build_facts_series();
  TChartFacts* facts = get_facts();
  for (int i = 0; i < facts->Count(); ++i) {
    TChartFact* fact = facts->Items(i);
    TChartSeries* series = fact->get_series();
    if (!series) continue;
    series->SetActive(false);
    series->SetColorEachPoint(false);
    series->Clear();
    // A hidden fact's series is emptied and hidden but not filled. Colours go by position in the
    // collection, so with the middle of three facts hidden the others keep colours 0 and 2.
    if (!fact->get_visible()) continue;
    series->SetSeriesColor(GetDefaultColor(i));
    series->SetTitle(fact->get_display_label());
    list.push_back(fact);
  }
}

void TChartView::build_dim_series(TViewDim* dim, std::vector<TChartSeries*>& list) {
  TViewAxis* axis = TZervaView::get_axis(dim->get_axis());
  const int length = axis->get_length();
  if (length == 0) return;
  TSliceDim* slice_dim = dim->get_parent_item();
  if (!slice_dim) TCubeField::bad_parent();
  const int level = slice_dim->get_position();
  for (int i = 0; i < length; ++i) {
    // The template serves as the first series, so three members need two copies. The position in
    // the list equals the member's position on the axis, which fill_series uses to address cells.
    TChartSeries* series = i == 0 ? src_series_ : get_series_copy(src_series_);
    list.push_back(series);
    series->SetSeriesColor(GetDefaultColor(i));
    series->Clear();
    series->SetTitle(TViewAxisSection(axis, i).get_display_text(level));
  }
}

void TChartView::fill_series(TViewDim* dim, const std::vector<TChartSeries*>& series,
                             const std::vector<TChartFact*>& facts) {
  const bool by_facts = roles_[2] == ca_fact;
  const size_t n = by_facts ? facts.size() : series.size();
  const TDimAxis a = dim->get_axis();
  const bool horizontal = a == da_horizontal;
  const bool values_on_x = roles_[0] == ca_fact;
  TViewAxis* axis = TZervaView::get_axis(a);
  TChartFact* single = by_facts ? nullptr : source_fact();
  const int length = axis->get_length();
  for (int i = 0; i < length; ++i) {
    const AnsiString label = TViewAxisSection(axis, i).get_display_text(0);
    for (size_t j = 0; j < n; ++j) {
      const int other = by_facts ? 0 : static_cast<int>(j);
      // The category runs along its own axis and the series index along the other. For category 2
      // and series 1 this is column 2, row 1 when the category is horizontal, and column 1, row 2
      // when it is vertical; by facts the other index stays 0.
      const int column = horizontal ? i : other;
      const int row = horizontal ? other : i;
      TChartFact* fact = by_facts ? facts[j] : single;
      TChartSeries* target = by_facts ? fact->get_series() : series[j];
      const double value = fact->GetValue(column, row);
      // NaN stands for a cell without value. A null point is still added under the label, so point
      // i belongs to the same category in each series.
      if (std::isnan(value))
        target->AddNull(label);
      else if (values_on_x)
        target->AddX(value, label, clTeeColor);
      else
        target->AddY(value, label, clTeeColor);
    }
  }
}

// ---- notifications and streaming ----

void TChartView::on_view_change(TObject* sender, unsigned flags) {
  if (sender == this && flags != 0x80000000u) rebuild_chart();
}

void TChartView::Notification(TComponent* component, TOperation operation) {
  if (operation == opRemove && component) {
    for (TChartSeries*& copy : copies_)
      if (copy == component) copy = nullptr;
    if (component == src_series_) src_series_ = nullptr;
    if (TViewFacts* facts = facts_if_any())
      static_cast<TChartFacts*>(facts)->remove_notification(component, ComponentState().Contains(csDestroying));
  }
  TZervaView::Notification(component, operation);
}

void TChartView::InitBeforeReading() {
  TZervaView::InitBeforeReading();
  // These equal the declared property defaults. A stream leaves out values equal to the default,
  // so an absent role must already hold it. Writing the fields directly also avoids a rebuild per
  // role.
  roles_[0] = ca_horizontal;
  roles_[1] = ca_fact;
  roles_[2] = ca_vertical;
}

void TChartView::loaded() {
  TZervaView::loaded();
  rebuild_chart();
}

void TChartView::DefineProperties(TFiler* filer) {
  TZervaView::DefineProperties(filer);
  const bool loading = IsComponentLoading(this);
  if (loading) {
    auto* data = dynamic_cast<TLoadingChartData*>(get_loading_data());
    if (!data) error_create_loading_data();
    filer->DefineProperty(
        "DepthFacts", [data](TReader* reader) { data->read_depth_facts(reader); }, nullptr, false);
  }
  static const TRenamePropMap renames[] = {{"HorizontalAxis", "XAxisSource"}, {"OldHorizonAxis", "XAxisSource"},
                                           {"VerticalAxis", "YAxisSource"},   {"Old_VertAxis", "YAxisSource"},
                                           {"DepthAxis", "ZAxisSource"},      {nullptr, nullptr}};
  TStorageHelper helper;
  helper.ReadRenamedProperty(filer, this, renames);

  TChartFact* fact = get_source_fact();
  AnsiString name = fact ? fact->FieldName() : AnsiString();
  // The helper answers 1 for a property it read.
  bool read = static_cast<int>(helper.DefineProperty(filer, "SourceFactName", name, !name.empty())) == 1;
  // The second name is tried only when the first was not read, and is never written. Only the name
  // is kept here, because the fact it names may not be read yet.
  if (!read) read = static_cast<int>(helper.DefineProperty(filer, "SingleFact", name, false)) == 1;
  if (read) {
    auto* data = dynamic_cast<TLoadingChartData*>(get_loading_data());
    if (!data) error_create_loading_data();
    data->set_source_fact_name(name);
  }
}

// ---- TLoadingChartData ----

TLoadingChartData::TLoadingChartData(TChartView* view) : TLoadingViewData(view), chart_view_(view) {}

TLoadingChartData::~TLoadingChartData() {
  if (depth_facts_) depth_facts_->Free();
}

void TLoadingChartData::read_depth_facts(TReader* reader) {
  if (!depth_facts_) depth_facts_ = new TChartFacts(nullptr);
  reader->CheckValue(vaCollection);
  reader->ReadCollection(depth_facts_);
}

void TLoadingChartData::FixComponent() {
  TLoadingViewData::FixComponent();
  TChartFacts* facts = chart_view_->get_facts();
  // Both collections may hold the same series at once, because the duplicate check looks only
  // inside one. A depth fact whose name exists gives its series to that fact; any other name
  // becomes a new fact.
  if (depth_facts_) {
    TOLAPFields::Updating bracket(facts);
    for (int i = depth_facts_->Count() - 1; i >= 0; --i) {
      TChartFact* depth = depth_facts_->Items(i);
      if (TChartFact* fact = facts->Find(depth->FieldName()))
        fact->set_series(depth->get_series());
      else
        facts->Add(depth->FieldName(), depth->get_series());
    }
  }
  // Resolved last, since the depth facts merged above may have added the fact named. A name still
  // not found raises.
  if (!source_fact_name_.empty()) chart_view_->set_source_fact(facts->Find(source_fact_name_, true));
}
