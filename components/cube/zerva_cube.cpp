#include "components/cube/zerva_cube.h"

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "components/cube/cube_text.h"
#include "components/cube/data_cursor.h"
#include "components/cube/date_splitters.h"
#include "components/cube/sibling_file.h"
#include "components/cube/source_cache.h"
#include "components/foundation/served_operation.h"
#include "components/foundation/stopwatch.h"
#include "components/foundation/zerva_data_types.h"
#include "components/foundation/zerva_exceptions.h"
#include "components/foundation/zerva_message_ids.h"
#include "components/foundation/zerva_raise.h"
#include "engine/csv/csv.h"
#include "engine/grouping/data_cube.h"
#include "platform/classes/filer.h"
#include "platform/classes/stream.h"
#include "platform/db/data_set.h"
#include "platform/db/data_source.h"
#include "platform/net/url_download.h"
#include "support/ovt/type_rep.h"

ZERVA_PUBLISHED(TZervaCube, Property("Dims", &TZervaCube::get_dims, &TZervaCube::set_dims),
                Property("BaseFacts", &TZervaCube::get_basefacts, &TZervaCube::set_datafacts),
                Property("Facts", &TZervaCube::get_facts, &TZervaCube::set_facts),
                Property("DataSource", &TZervaCube::get_datasource, &TZervaCube::set_datasource),
                Property("DataPath", &TZervaCube::get_data_path, &TZervaCube::set_data_path),
                Property("PreGrouping", &TZervaCube::get_pregrouping, &TZervaCube::set_pregrouping)
                    .Default(true),
                Property("BeforeOpen", &TZervaCube::BeforeOpen),
                Property("AfterOpen", &TZervaCube::AfterOpen),
                Property("BeforeClose", &TZervaCube::BeforeClose),
                Property("AfterClose", &TZervaCube::AfterClose),
                Property("AfterBind", &TZervaCube::AfterBind),
                Property("OnCubeLoaded", &TZervaCube::OnCubeLoaded),
                Property("OnActionWait", &TZervaCube::OnActionWait),
                Property("OnErrorLoadingCube", &TZervaCube::OnErrorLoadingCube),
                Property("OnDimMapping", &TZervaCube::OnDimMapping))

struct TZervaCube::CubeActionWorking {
  CubeActionWorking(TObject* sender, const TActionWaitEvent& handler, TWaitActionType type)
      : working(sender, handler, type) {}
  // The elements below end first, then this one. The handlers' errors pass
  // on, which a unique_ptr's reset could not do.
  ~CubeActionWorking() noexcept(false) { delete below.release(); }

  std::unique_ptr<CubeActionWorking> below;
  ActionWorking working;
};

void TZervaCube::RestsOn(TRestsOn& rests) const { rests.serve(this, &RaiseStateError, ERR_C_INACTIVE); }

void TZervaCube::CubePtr::set_cube(KVOLAP::HyperCube* c) {
  set_registry(nullptr);
  if (c == cube.get()) return;
  TCallOutCheckpoint::NoteChange();
  cube = c;
  if (c) ++cubes;
}

bool TZervaCube::CubePtr::set_registry(KVOLAP::FactsRegistry* r) {
  if (r == registry.get()) return false;
  registry = r;
  return true;
}

TZervaCube::TZervaCube(TComponent* owner)
    : TCubeSite(owner),
      calc_context_(new TCalcContext(this, TFieldsChangeEvent(this, &TZervaCube::on_context_change))),
      dims_(new TCubeDims(this, TFieldsChangeEvent(this, &TZervaCube::on_dims_change))),
      base_facts_(new TCubeBaseFacts(this, TFieldsChangeEvent(this, &TZervaCube::on_basefacts_change))),
      facts_(new TCubeFacts(this, TFieldsChangeEvent(this, &TZervaCube::on_facts_change))) {}

namespace {

TStoredCubeReader stored_cube_reader = nullptr;
TStoredCubeWriter stored_cube_writer = nullptr;

// A write-only stream over a C++ output stream; it knows its position only.
class ostream_stream : public TStream {
 public:
  explicit ostream_stream(std::ostream& out) : out_(out) {}
  int32_t Read(void*, int32_t) override { throw EReadError("Attempt to read from a write-only stream"); }
  int32_t Write(const void* buffer, int32_t count) override {
    if (count <= 0) return 0;
    out_.write(static_cast<const char*>(buffer), count);
    return out_ ? count : 0;
  }
  int64_t Seek(int64_t offset, TSeekOrigin origin) override {
    if (offset != 0 || origin != soCurrent) return -1;
    return static_cast<int64_t>(out_.tellp());
  }
  using TStream::Seek;

 private:
  std::ostream& out_;
};

// A wait notification of the cube for a scope. A cube freed meanwhile
// closed its notifications as it went. The end is told as a destructor
// does: the operation around it takes its ending as it closes.
class cube_wait {
 public:
  cube_wait(TZervaCube* cube, TWaitActionType type, bool open)
      : cube_(cube), self_(cube), type_(type), open_(open) {
    if (open_) cube_->do_action_wait(cube_, type_, true);
  }
  cube_wait(const cube_wait&) = delete;
  cube_wait& operator=(const cube_wait&) = delete;
  ~cube_wait() noexcept(false) {
    if (!open_ || self_.going()) return;
    const TInDestructor in_destructor;
    cube_->do_action_wait(cube_, type_, false);
  }

 private:
  TZervaCube* cube_;
  TGoingFlag self_;
  TWaitActionType type_;
  bool open_;
};

// A URL unchanged, a local path made absolute.
AnsiString normalize_path(const AnsiString& path) {
  if (net::IsUrl(path)) return path;
  std::error_code ec;
  const std::filesystem::path full =
      std::filesystem::absolute(std::filesystem::path(std::string(path)), ec);
  return ec ? path : AnsiString(full.string());
}

}  // namespace

void SetStoredCubeReader(TStoredCubeReader reader) {
  stored_cube_reader = reader;
}

void SetStoredCubeWriter(TStoredCubeWriter writer) {
  stored_cube_writer = writer;
}

TZervaCube::~TZervaCube() {
  // The loader goes first: no completion may reach a dying cube.
  loader_.reset();
  if (get_active()) {
    try {
      deactivate();
    } catch (...) {
      // Handlers of a dying cube may refuse; the engine cube goes anyway.
    }
  }
  engine_.set_cube(nullptr);
  facts_.reset();
  base_facts_.reset();
  dims_.reset();
  calc_context_.reset();
  try {
    delete waits_.release();
  } catch (...) {
  }
}

void TZervaCube::set_microcube_persistable(bool) {
  const TVarRec args[] = {ClassName()};
  throw EOLAPValueError(ERR_METADATA_PERSISTABLE, args, 0);
}

void TZervaCube::set_calc_context(TCalcContext* context) {
  if (context) {
    calc_context_->Assign(context);
    return;
  }
  calc_context_->get_constants()->Clear();
  calc_context_->get_functions()->Clear();
}

TLoadingCubeData* TZervaCube::cube_loading_data() {
  auto* data = dynamic_cast<TLoadingCubeData*>(get_loading_data());
  if (!data) error_create_loading_data();
  return data;
}

TLoadingData* TZervaCube::CreateLoadingData() { return new TLoadingCubeData(this); }

void TZervaCube::DefineProperties(TFiler* filer) {
  TCubeSite::DefineProperties(filer);
  const bool has_data = calc_context_->get_constants()->Count() > 0 || calc_context_->get_functions()->Count() > 0;
  filer->DefineProperty(
      "CalculateContext", [this](TReader* reader) { calc_context_->Load(reader); },
      [this](TWriter* writer) { calc_context_->Save(writer); }, has_data);
}

void TZervaCube::set_datasource(TDataSource* source) {
  if (source == data_source_) return;
  if (data_source_) data_source_->RemoveFreeNotification(this);
  data_source_ = source;
  if (source) {
    source->FreeNotification(this);
    data_path_.clear();
  }
}

void TZervaCube::set_data_path(const AnsiString& path) {
  const AnsiString trimmed = Trim(path);
  if (trimmed == data_path_) return;
  data_path_ = trimmed;
  if (!trimmed.empty()) set_datasource(nullptr);
}

void TZervaCube::set_pregrouping(bool value) {
  if (value == pregrouping_) return;
  check_active_state(false, true);
  pregrouping_ = value;
}

void TZervaCube::set_active(bool value) {
  if (value != get_active()) {
    if (IsComponentLoading(this)) return;
    value ? activate() : deactivate();
    return;
  }
  if (!value) StopLoadingCube();
}

void TZervaCube::StopLoadingCube() {
  if (loader_) loader_->TerminateLoading();
}

bool TZervaCube::LoadingCube() const {
  return loader_ && loader_->state() == TSourceCache::sc_loading;
}

void TZervaCube::Wait4LoadingCube() {
  if (loader_) loader_->CheckError();
}

void TZervaCube::LoadCube(const AnsiString& path, unsigned flags) {
  if (Trim(path).empty()) throw EOLAPValueError(ERR_MICRO_EMPTY_PATH);
  // The close handlers may free this cube: the load ends there.
  TServedOperation op;
  op.serve(this, ERR_C_INACTIVE);
  set_active(false);
  loader_.reset();
  set_data_path(path);
  loader_ = std::make_unique<TCubeFileDataCache>(TNotifyEvent(this, &TZervaCube::DataLoaded),
                                                 normalize_path(data_path_));
  // The completion's own operation ends with this cube's error when its
  // code frees the cube before the cube is read; freed (or given another
  // load) after that, the load stands.
  op.done();
  const TGoingFlag self(this);
  const TGoingFlag loading(loader_.get());
  loader_->Load(flags);
  if (self.going() || loading.going()) return;
  if (!(flags & 1) && !loader_->handled) loader_->CheckError();
}

void TZervaCube::LoadCube(TStream* stream) {
  load_cube(nullptr, stream);
}

void TZervaCube::DataLoaded(TObject* sender) {
  auto* loader = dynamic_cast<TSourceCache*>(sender);
  if (!loader) RaiseNullArgument();
  const TGoingFlag loading(loader);
  load_cube(loader, nullptr);
  // A cube freed by its handlers, or given another load, took the loader
  // along.
  if (!loading.going()) loader->take_source().reset();
}

void TZervaCube::load_cube(TSourceCache* loader, TStream* source) {
  // The open, wait and error handlers and the listeners may free this
  // cube, or start another load, which takes this one's loader: the load
  // then ends there, before reading either again, and leaves the cube to
  // the other load. A load that failed ends with its own error whatever
  // the error handler did, unless the handler kept it.
  TServedOperation op;
  op.serve(this, ERR_C_INACTIVE);
  op.serve(loader, ERR_DOWNLOAD_TERMINATED);
  const TGoingFlag self(this);
  const TGoingFlag loading(loader);
  try {
    set_active(false);
    call_notify_event(BeforeOpen);
    const cube_wait wait(this, wat_Open, events_allowed());
    TStream* stream = loader ? loader->get_source() : source;
    if (!stream) RaiseNullArgument();
    const AnsiString path = data_path_;
    try {
      if (!stored_cube_reader) throw EOLAPStateError(ERR_MICRO_GENERAL);
      stored_cube_reader(this, stream, [this] { call_notify_event(AfterBind); });
      op.check();
    } catch (...) {
      // A cube read only in part is not left active.
      if (!self.going() && !loading.going()) {
        set_active(false);
        data_path_ = path;
        StateChanged(fcc_All);
      }
      throw;
    }
    data_path_ = path;
    // The load is done: what the handlers told of it do leaves it standing.
    op.done();
    call_notify_event(AfterOpen);
    if (!self.going()) call_notify_event(OnCubeLoaded);
  } catch (Exception& e) {
    if (self.going() || loading.going()) throw;
    // The load failed: what the error handler frees, or another load it
    // starts, leaves that failure as it is.
    op.done();
    bool raise = true;
    if (OnErrorLoadingCube) OnErrorLoadingCube(this, e, raise);
    if (!self.going() && loader && loader == loader_.get()) loader_->handled = !raise;
    if (raise) throw;
  }
}

void TZervaCube::SaveCube(const AnsiString& path) {
  sibling_file file(path);
  file.write([this](std::ostream& out) {
    ostream_stream stream(out);
    SaveCube(&stream);
  });
  file.commit();
}

void TZervaCube::SaveCube(TStream* stream) {
  if (!stream) BadArgument("stream");
  check_active_state(true, true);
  if (!stored_cube_writer) throw EOLAPStateError(ERR_MICRO_GENERAL);
  // The wait handler may free this cube: the save then ends there.
  TServedOperation op;
  op.serve(this, ERR_C_INACTIVE);
  const cube_wait wait(this, wat_Save, events_allowed());
  stored_cube_writer(this, stream);
}

int TZervaCube::SourceType() const {
  if (!data_path_.empty()) return 1;
  return data_source_ ? 2 : 0;
}

int TZervaCube::get_datapoint_count() const {
  return get_active() ? static_cast<int>(engine_.cube->rows()) : 0;
}

bool TZervaCube::events_allowed() const {
  const TComponentState state = ComponentState();
  return !state.Contains(csDestroying) && !object_state().Contains(csDestroying) &&
         !IsComponentLoading(this) && !state.Contains(csDesigning) && !state.Contains(csReading);
}

void TZervaCube::call_notify_event(const TNotifyEvent& event) {
  if (event && events_allowed()) event(this);
}

void TZervaCube::do_action_wait(TObject* sender, TWaitActionType type, bool start) {
  if (start) {
    // A start that fails leaves the waits below open.
    auto top = std::make_unique<CubeActionWorking>(sender, OnActionWait, type);
    top->below = std::move(waits_);
    waits_ = std::move(top);
  } else if (waits_) {
    // The handler told of the end may free this cube; its error passes on,
    // and the operation's ending is taken by the code around the wait.
    CubeActionWorking* top = waits_.release();
    waits_ = std::move(top->below);
    delete top;
  }
}

void TZervaCube::ensure_dataset() const {
  if (!data_source_ || !data_source_->DataSet()) throw EOLAPStateError(ERR_C_NO_DATASOURCE);
}

TZervaCursor* TZervaCube::GetCursor() {
  return new TZervaDataCursor(this);
}

void TZervaCube::activate() {
  if (!data_path_.empty()) {
    LoadCube(data_path_, 0);
    return;
  }
  // The open and wait handlers, the stopwatch's observer and the listeners
  // may free this cube: the opening then ends there.
  TServedOperation op;
  op.serve(this, ERR_C_INACTIVE);
  const TGoingFlag self(this);
  try {
    call_notify_event(BeforeOpen);
    // Events are off while loading or designing; so is the wait.
    const cube_wait wait(this, wat_Open, events_allowed());
    ensure_dataset();
    std::unique_ptr<TZervaCursor> cursor(GetCursor());
    cursor->open_dataset(data_source_->DataSet(), nullptr);
    // The data set's handlers may have freed this cube.
    if (self.going()) EndOperation(self);
    OpenCursor(cursor.get());
    cursor.reset();
    op.done();
    call_notify_event(AfterOpen);
  } catch (const OLAPException&) {
    if (!self.going()) set_active(false);
    throw;
  } catch (const Exception&) {
    if (!self.going()) set_active(false);
    throw;
  } catch (const std::exception& e) {
    if (!self.going()) set_active(false);
    RaiseEngineException(e);
  }
}

void TZervaCube::OpenCursor(TZervaCursor* cursor) {
  if (!cursor) RaiseNullArgument();
  // The close handlers and listeners may free this cube: the opening then
  // ends there.
  TServedOperation op;
  op.serve(this, ERR_C_INACTIVE);
  set_active(false);
  open_data(cursor);
}

void TZervaCube::open_data(TZervaCursor* cursor) {
  auto* internal = dynamic_cast<TInternalCursor*>(cursor);
  if (!internal) BadArgument("cursor");
  PTDirectSmartPtr<KVOLAP::Dataset> records = internal->get_dataset();
  const ovt::STypeRep& layout = *records->source_type().get();
  std::vector<std::string> fact_names;
  for (int i = 0; i < base_facts_->Count(); ++i) {
    const AnsiString source = base_facts_->Items(i)->get_sourcename();
    const ovt::SFieldRep* field = layout.find_field(source);
    fact_names.push_back(field && field->desc().scalar_id() != ovt::id_null
                             ? std::string(source)
                             : std::string("$reccount"));
  }
  fact_names.emplace_back();
  // The stopwatch's observer may free this cube: the opening ends there.
  TServedOperation op;
  op.serve(this, ERR_C_INACTIVE);
  const TGoingFlag self(this);
  PTDirectSmartPtr<KVOLAP::HyperCube> built;
  try {
    TStopwatchGuard watch(swe_BuildCube, this);
    built = new KVOLAP::DataCube(*records, fact_names.data(), nullptr, true);
    watch.stop();
  } catch (const OLAPException&) {
    throw;
  } catch (const std::exception& e) {
    RaiseEngineException(e);
  }
  TOLAPFields::Updating dims_bracket(dims_.get());
  fix_dimtypes(cursor);
  chain().BeginUpdate();
  // A cube freed by a listener took its chain along.
  struct chain_end {
    notify_chain_t& chain;
    const TGoingFlag& self;
    ~chain_end() noexcept(false) {
      if (!self.going()) chain.EndUpdate();
    }
  } end_chain{chain(), self};
  CubePtr holder;
  holder.set_cube(built.get());
  built = nullptr;
  set_datacube(holder, false);
  dims_->set_pending_bits(fcc_Bracket);
  // The listeners are told as the brackets close, once the cube is open.
  op.done();
  StateChanged(fcc_All);
}

void TZervaCube::fix_dimtypes(TZervaCursor* cursor) {
  for (int i = dims_->Count() - 1; i >= 0; --i) {
    TCubeDim* dim = dims_->Items(i);
    if (!dim->IsBase()) continue;
    const int index = cursor->get_field_index(dim->get_sourcename());
    if (index >= 0) dim->set_field_type(cursor->get_field_type(index));
  }
}

void TZervaCube::set_datacube(CubePtr& source, bool check) {
  check_active_state(false, true);
  engine_.set_cube(source.cube.get());
  source.set_cube(nullptr);
  if (check) check_base_dims(*engine_.cube->record_type.get(), false);
  update_dim_numbers(false);
  if (check) {
    check_virtual_dims();
    update_dim_numbers(true);
  } else {
    update_virtual_dims();
  }
  update_fact_numbers();
  StateChanged(fcc_All);
}

AnsiString TZervaCube::engine_field_name(const TCubeDim* dim) {
  return dim->IsBase() ? dim->get_sourcename() : dim->FieldName();
}

void TZervaCube::update_dim_numbers(bool all) {
  const KVOLAP::HyperCube* cube = engine_.cube.get();
  for (int i = dims_->Count() - 1; i >= 0; --i) {
    TCubeDim* dim = dims_->Items(i);
    int no = -1;
    if (cube && (dim->IsBase() || all)) {
      const ovt::SFieldRep* field = cube->record_type->find_field(engine_field_name(dim));
      if (field && field->desc().scalar_id() != ovt::id_null) no = field->index;
    }
    dim->set_no(no);
  }
}

void TZervaCube::update_fact_numbers() {
  const KVOLAP::HyperCube* cube = engine_.cube.get();
  for (int i = base_facts_->Count() - 1; i >= 0; --i) {
    TCubeBaseFact* fact = base_facts_->Items(i);
    int no = cube->find_fact(fact->get_sourcename().c_str());
    if (no < 0 && fact->get_source_aggregator() == dsa_COUNT) no = cube->find_fact("$reccount");
    if (no < 0) {
      const TVarRec args[] = {fact->FieldName()};
      throw EOLAPFieldError(ERR_C_BASE_FACT_NOT_FOUND, args, 0);
    }
    fact->set_no(no);
  }
}

void TZervaCube::update_virtual_dims() {
  KVOLAP::HyperCube* cube = engine_.cube.get();
  if (!cube) return;
  for (int i = 0; i < dims_->Count(); ++i) {
    TCubeDim* dim = dims_->Items(i);
    if (dim->no() != -1 || dim->get_modifier() == mt_none) continue;
    std::unique_ptr<KVOLAP::Generator> splitter(KVOLAP::make_splitter(dim->get_modifier()));
    TCubeDim* source = dims_->Find(dim->get_sourcename(), true);
    try {
      cube->add_virtual_dim(dim->FieldName().c_str(), static_cast<unsigned>(source->no()),
                            splitter.get());
    } catch (const OLAPException&) {
      throw;
    } catch (const std::domain_error&) {
      // The splitter cannot read the source's type (a year of a text).
      const TVarRec args[] = {dim->FieldName(), source->FieldName()};
      throw EOLAPFieldError(ERR_C_DIM_SPLITTER, args, 1);
    } catch (const std::exception& e) {
      RaiseEngineException(e);
    }
    splitter.release();
  }
  update_dim_numbers(true);
}

void TZervaCube::check_base_dims(const ovt::STypeRep& layout, bool fix) {
  for (int i = dims_->Count() - 1; i >= 0; --i) {
    TCubeDim* dim = dims_->Items(i);
    if (!dim->IsBase()) continue;
    const ovt::SFieldRep* field = layout.find_field(engine_field_name(dim));
    const TVarRec args[] = {dim->FieldName()};
    if (!field) throw EOLAPFieldError(ERR_C_BASE_DIM_NOT_FOUND, args, 0);
    const TOLAPFieldType mine = OlapFieldTypeOfEngine(EngineDataType(dim->get_field_type()));
    const TOLAPFieldType stored = OlapFieldTypeOfEngine(field->desc().scalar_id());
    if (mine == stored) continue;
    if (!fix) throw EOLAPFieldError(ERR_C_BASE_DIM_INCOMPAT, args, 0);
    SetDimDataType(dim, stored);
  }
}

void TZervaCube::check_virtual_dims() {
  KVOLAP::HyperCube* cube = engine_.cube.get();
  const int base = static_cast<int>(cube->real_dim_count);
  for (int i = 0; i < dims_->Count(); ++i) {
    TCubeDim* dim = dims_->Items(i);
    if (dim->get_modifier() == mt_none) continue;
    const ovt::SFieldRep* field = cube->record_type->find_field(dim->FieldName());
    const TCubeDim* source = dims_->Find(dim->get_sourcename());
    bool ok = field && field->index >= base && source && source->no() >= 0;
    if (ok) {
      ok = false;
      for (int s : cube->source_dims(static_cast<unsigned>(field->index)))
        ok = ok || s == source->no();
    }
    if (!ok) {
      const TVarRec args[] = {dim->FieldName()};
      throw EOLAPFieldError(ERR_C_SPLITTER_INCOMPAT, args, 0);
    }
  }
}

void TZervaCube::bind(TZervaCube* other) {
  if (!other) RaiseNullArgument();
  other->check_active_state(true, true);
  CubePtr holder;
  holder.set_cube(other->engine_.cube.get());
  try {
    set_datacube(holder, true);
  } catch (...) {
    set_active(false);
    throw;
  }
  other->set_active(false);
}

void TZervaCube::deactivate() {
  // The close handler and the listeners of the slices closed on the way may
  // free this cube: the close then ends there. A cube being destroyed closes
  // in quiet, where nothing is asked.
  TServedOperation op;
  op.serve(this, ERR_C_INACTIVE);
  const TGoingFlag self(this);
  call_notify_event(BeforeClose);
  deactivate_facts();
  engine_.set_cube(nullptr);
  ResetFieldNumbers(dims_.get());
  ResetFieldNumbers(base_facts_.get());
  op.done();
  StateChanged(fcc_All);
  if (!self.going()) call_notify_event(AfterClose);
}

void TZervaCube::on_dims_change(TObject*, unsigned code, bool before) {
  code &= ~0x11u;
  if (before)
    on_basefields_changing(code);
  else
    StateChanged(code);
}

void TZervaCube::on_basefacts_change(TObject*, unsigned code, bool before) {
  code &= ~0x03u;
  if (before)
    on_basefields_changing(code);
  else
    StateChanged(code);
}

void TZervaCube::on_facts_change(TObject*, unsigned code, bool before) {
  if (!before) StateChanged(code & ~0x12u);
}

void TZervaCube::on_context_change(TObject*, unsigned code, bool before) {
  if (before && (code & fcc_Unnamed) && facts_ && facts_->get_active()) throw EOLAPStateError(ERR_C_FACTS_ACTIVE);
}

void TZervaCube::on_basefields_changing(unsigned code) {
  if ((code & 0xC0) == 0x80)
    set_active(false);
  else
    check_active_state(false, true);
}

void TZervaCube::notification(TComponent* component, TOperation operation) {
  if (operation == opRemove && component == data_source_) data_source_ = nullptr;
  TCubeSite::notification(component, operation);
}

void TZervaCube::InitBeforeReading() {
  TCubeSite::InitBeforeReading();
  facts_->Clear();
  base_facts_->Clear();
  dims_->Clear();
  calc_context_->get_constants()->Clear();
  calc_context_->get_functions()->Clear();
}

void TZervaCube::loaded() {
  if (IsComponentLoading(this)) get_loading_data();
  TCubeSite::loaded();
  StateChanged(fcc_All);
  chain().notify(0x20000);
}

void TZervaCube::ExportData(const AnsiString& path, unsigned type) {
  check_active_state(true, true);
  const unsigned form = type & 0xFFFF;
  if (form > 1) {
    const std::string value = std::to_string(form);
    RaiseInvalidArgument("ExportData", "ExportType", value.c_str());
  }
  const bool field_names = (type & 0x10000) != 0;
  sibling_file file(path);
  file.write([this, form, field_names](std::ostream& out) {
    if (form == 1) {
      // The engine writes the real dimensions in its layout order, then the
      // facts; the header names them in the same order.
      const KVOLAP::HyperCube& cube = *engine_.cube;
      std::vector<AnsiString> names;
      auto add = [&names](const AnsiString& name) {
        if (name.empty()) return;
        for (const AnsiString& n : names)
          if (n == name) return;
        names.push_back(name);
      };
      for (unsigned d = 0; d < cube.real_dim_count; ++d) {
        const AnsiString source = cube.record_type->field(static_cast<int>(d)).name;
        TCubeDim* dim = nullptr;
        for (int i = 0; i < dims_->Count() && !dim; ++i)
          if (dims_->Items(i)->IsBase() && dims_->Items(i)->get_sourcename() == source)
            dim = dims_->Items(i);
        add(field_names && dim ? dim->FieldName() : source);
      }
      for (unsigned f = 0; f < cube.fact_count(); ++f) {
        TCubeBaseFact* fact = nullptr;
        for (int i = 0; i < base_facts_->Count() && !fact; ++i)
          if (base_facts_->Items(i)->no() == static_cast<int>(f)) fact = base_facts_->Items(i);
        add(fact ? (field_names ? fact->FieldName() : fact->get_sourcename())
                 : AnsiString(cube.fact_names[f]));
      }
      for (size_t i = 0; i < names.size(); ++i)
        out << (i ? ";" : "") << cube_text::quote_field(names[i]);
      out << "\r\n";
    }
    KVOLAP::export_csv(*engine_.cube, out, cube_text::kSeparator);
  });
  file.commit();
}

void TZervaCube::ImportData(const AnsiString& path, unsigned type) {
  std::unique_ptr<TZervaCursor> cursor(GetCursor());
  cursor->open_textfile(path, type == 1 ? 1 : 0);
  // The opening may end because its handlers freed this cube: the flag
  // keeps its state readable.
  const TGoingFlag self(this);
  try {
    OpenCursor(cursor.get());
  } catch (...) {
    if (!self.going()) set_active(false);
    throw;
  }
}
