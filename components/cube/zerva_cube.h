// TZervaCube: the cube component, root of every component tree of the
// library. It owns the cube's dimensions, base facts, facts and calculation
// context, reads flat records into the engine and holds the engine cube
// while it is active.
//
// Records come from the data set behind DataSource (activation), from a
// ';'-separated text file (ImportData), or from a stored cube at DataPath
// (through the loader). Activation fires BeforeOpen, opens an OnActionWait
// notification (wat_Open), builds the engine cube through a data cursor and
// fires AfterOpen; events are not fired while the cube is loading from a
// form, designed, read or destroyed. While active every base field carries
// the number of its engine field and every virtual dimension its engine
// dimension; while inactive all numbers are -1. Dimensions and base facts
// cannot be added or renamed while active; removing one deactivates the
// cube. Main thread only; a stored-cube load runs its download on the
// loader's thread and completes on the main thread.
#pragma once

#include <functional>
#include <memory>

#include "components/cube/calc_context.h"
#include "components/cube/cube_base_fact.h"
#include "components/cube/cube_dim.h"
#include "components/cube/cube_fact.h"
#include "components/cube/cube_site.h"
#include "components/foundation/action_working.h"
#include "engine/facts/facts_registry.h"
#include "engine/grouping/hyper_cube.h"
#include "support/pvarn/smart_ptr.h"

class TDataSource;
class TZervaCursor;
class TCubeFileDataCache;
class TSourceCache;
class TStream;
class TZervaCube;

// Called by the reader once the stored cube is bound to the cube component
// and before the nodes stored active are activated.
using TStoredCubeBound = std::function<void()>;
// Reads a stored cube from a stream into cube and installs its engine cube
// (set_datacube or bind). The storage layer installs it; without one,
// stored cubes cannot be read (EOLAPStateError 131).
using TStoredCubeReader = void (*)(TZervaCube* cube, TStream* stream, const TStoredCubeBound& bound);
void SetStoredCubeReader(TStoredCubeReader reader);
// Writes the active cube with its component tree as a stored cube into a
// stream. The storage layer installs it; without one, SaveCube raises
// EOLAPStateError 131.
using TStoredCubeWriter = void (*)(TZervaCube* cube, TStream* stream);
void SetStoredCubeWriter(TStoredCubeWriter writer);

using TErrorLoadingCubeEvent = TClosure<void(TObject* Sender, Exception& e, bool& _throw)>;

// The text of an empty value (UNKNOWN_VALUE, for unknown ones, is in value_mapping.h).
inline constexpr const char* EMPTYSTR_VALUE = "";

class TZervaCube : public TCubeSite {
  ZERVA_CLASS(TZervaCube, TCubeSite)

  // The engine holder: the engine cube and the facts registry over it.
  struct CubePtr {
    CubePtr() = default;
    CubePtr(const CubePtr&) = delete;
    CubePtr& operator=(const CubePtr&) = delete;
    // The registry goes first: it refers to the cube.
    ~CubePtr() { registry = nullptr; }
    // Drops the registry, then holds c.
    void set_cube(KVOLAP::HyperCube* c);
    // Whether the pointer changed.
    bool set_registry(KVOLAP::FactsRegistry* r);

    PTDirectSmartPtr<KVOLAP::HyperCube> cube;
    PTDirectSmartPtr<KVOLAP::FactsRegistry> registry;
    // Counts the engine cubes held.
    unsigned long cubes = 0;
  };

  explicit TZervaCube(TComponent* owner);
  ~TZervaCube() override;
  void RestsOn(TRestsOn& rests) const override;

  bool get_active() const override { return engine_.cube.get() != nullptr; }
  unsigned long activation() const override { return get_active() ? engine_.cubes : 0; }
  KVOLAP::HyperCube* engine_cube() const override { return engine_.cube.get(); }
  // Builds the virtual dimensions the engine cube lacks, then numbers every
  // dimension.
  void update_virtual_dims() override;
  TMetaClass* get_child_class() const override { return TNodeComponent::StaticClass(); }
  TMetaClass* get_parent_class() const override { return TNodeComponent::StaticClass(); }
  // EOLAPValueError 175: a cube is always stored.
  void set_microcube_persistable(bool value) override;

  TCubeDims* get_dims() const { return dims_.get(); }
  void set_dims(TCubeDims* dims) { dims_->Assign(dims); }
  TCubeBaseFacts* get_basefacts() const { return base_facts_.get(); }
  void set_datafacts(TCubeBaseFacts* facts) { base_facts_->Assign(facts); }
  TCubeFacts* get_facts() const { return facts_.get(); }
  void set_facts(TCubeFacts* facts) { facts_->Assign(facts); }
  TCalcContext* get_calc_context() const { return calc_context_.get(); }
  // A context is assigned into the owned one; null clears its collections.
  void set_calc_context(TCalcContext* context);
  // The engine cube and the facts registry; fact activation installs the
  // registry.
  CubePtr& engine_holder() { return engine_; }
  const CubePtr& engine_holder() const { return engine_; }
  // The converter of the facts' former properties while the cube is read
  // (EOLAPStateError 170 otherwise).
  TLoadingCubeData* cube_loading_data();
  TDataSource* get_datasource() const { return data_source_; }
  // A non-null source empties DataPath.
  void set_datasource(TDataSource* source);
  const AnsiString& get_data_path() const { return data_path_; }
  // Trimmed; a non-empty path clears DataSource.
  void set_data_path(const AnsiString& path);
  // Nothing while loading from a form; false also stops a stored-cube load.
  void set_active(bool value);
  bool get_pregrouping() const { return pregrouping_; }
  // EOLAPStateError 65 while active.
  void set_pregrouping(bool value);

  // A new data cursor over this cube; the caller owns it.
  TZervaCursor* GetCursor();
  // Deactivates, then builds the engine cube from the cursor's records.
  // EOLAPValueError 21 for null.
  void OpenCursor(TZervaCursor* cursor);
  // Asks a running stored-cube load to stop (does not wait): before the
  // worker has begun or while it downloads, the load ends terminated
  // (Wait4LoadingCube raises EOLAPLoadingTerminated); once the worker's step
  // is over (a local path checked, a download done), the load still builds
  // the cube and fires AfterOpen and OnCubeLoaded. See the README's Threads.
  void StopLoadingCube();
  // 1 with a DataPath, else 2 with a DataSource, else 0.
  int SourceType() const;
  static AnsiString version_str() { return "ZervaCube VCL 2.0.2.11"; }
  static AnsiString version_no() { return "2.0.2.11"; }
  // The engine cube's records while active, else 0.
  int get_datapoint_count() const;
  // Opens (start) or closes the innermost wait notification.
  void do_action_wait(TObject* sender, TWaitActionType type, bool start);
  // Installs the engine cube of source (which is emptied). EOLAPStateError 65
  // while active; with check, the base and virtual dimensions must match the
  // engine cube (66, 91, 90). An error leaves the cube installed; callers
  // deactivate.
  void set_datacube(CubePtr& source, bool check);
  // Takes over the engine cube of the active cube other (64 when inactive),
  // which becomes inactive.
  void bind(TZervaCube* other);
  // Checks every base dimension against the engine record layout of a
  // cube's dimensions: 66 when missing; 91 for another type, or with fix the
  // dimension takes the stored type.
  void check_base_dims(const ovt::STypeRep& layout, bool fix);
  // Every virtual dimension must be a virtual engine dimension split from
  // its source dimension: EOLAPFieldError 90 otherwise.
  void check_virtual_dims();

  // Loads a stored cube from a local path or an http(s) URL through the
  // loader: flags bit 0 asynchronous (the cube is built on the main thread
  // when the load completes), bit 1 report a failed asynchronous load to the
  // application (in a windowed application, whatever the load's handlers
  // freed, and whether or not anyone waits). EOLAPValueError 151 for an empty path; EOLAPLoadingFailed
  // 106 naming the file when it is missing or is not a regular file
  // (URLDownloadToCache). A synchronous load raises its error unless
  // OnErrorLoadingCube kept it.
  void LoadCube(const AnsiString& path, unsigned flags);
  // Loads a stored cube from the stream at once.
  void LoadCube(TStream* stream);
  // Waits for a load and raises its error.
  void Wait4LoadingCube();
  // A load is running.
  bool LoadingCube() const;
  // The loader's completion: builds the cube from the loaded data.
  void DataLoaded(TObject* sender);
  // Writes the cube, its slices and views as a stored cube into a new file
  // that replaces path only when complete: a failed save leaves the
  // previous file as it was. EFCreateError naming the file when the folder
  // takes none, the target at the end of its links is not a regular file,
  // or a link on the way is another user's in a folder shared by all
  // (pvarn::replacement_file says which links a save follows).
  void SaveCube(const AnsiString& path);
  // Writes the stored cube into stream, inside an OnActionWait notification
  // (wat_Save). EOLAPValueError 27 for a null stream, EOLAPStateError 64
  // when inactive.
  void SaveCube(TStream* stream);

  // Writes the records as a ';'-separated text file; type 0 records only,
  // 1 with a header of source names (| 0x10000: of field names).
  // EOLAPStateError 64 when inactive, EOLAPValueError 22 for another type.
  void ExportData(const AnsiString& path, unsigned type);
  // Opens the cube from a ';'-separated text file; type 1: the file has a
  // header line. An error reading the file leaves the cube as it was; an
  // error building the engine cube leaves it inactive. A file that is
  // missing or not a regular file is EOLAPRuntimeError 87 naming it; one
  // larger than memory ends with the library's out-of-memory error.
  void ImportData(const AnsiString& path, unsigned type);

  TNotifyEvent BeforeOpen;
  TNotifyEvent AfterOpen;
  TNotifyEvent BeforeClose;
  TNotifyEvent AfterClose;
  TNotifyEvent AfterBind;
  TNotifyEvent OnCubeLoaded;
  TActionWaitEvent OnActionWait;
  TErrorLoadingCubeEvent OnErrorLoadingCube;

 protected:
  void notification(TComponent* component, TOperation operation) override;
  const std::type_info* InsertionBlindClass() const override { return &typeid(TZervaCube); }
  void InitBeforeReading() override;
  void loaded() override;
  TLoadingData* CreateLoadingData() override;
  // "CalculateContext": the context's text, written when it has content.
  void DefineProperties(TFiler* filer) override;

  // Drops the facts registry and closes the slices.
  virtual void deactivate_facts() { facts_->deactivate(); }

 private:
  // A wait notification and the one below it.
  struct CubeActionWorking;

  void activate();
  void deactivate();
  // Reads a stored cube from the loader's data or from stream.
  void load_cube(TSourceCache* loader, TStream* stream);
  void open_data(TZervaCursor* cursor);
  void fix_dimtypes(TZervaCursor* cursor);
  void ensure_dataset() const;
  void update_dim_numbers(bool all);
  void update_fact_numbers();
  void call_notify_event(const TNotifyEvent& event);
  bool events_allowed() const;
  void on_dims_change(TObject* sender, unsigned code, bool before);
  void on_basefacts_change(TObject* sender, unsigned code, bool before);
  void on_basefields_changing(unsigned code);
  void on_facts_change(TObject* sender, unsigned code, bool before);
  void on_context_change(TObject* sender, unsigned code, bool before);
  // The engine's name of a dimension: its source name when it is a base one.
  static AnsiString engine_field_name(const TCubeDim* dim);

  CubePtr engine_;
  std::unique_ptr<TCalcContext> calc_context_;
  std::unique_ptr<TCubeDims> dims_;
  std::unique_ptr<TCubeBaseFacts> base_facts_;
  std::unique_ptr<TCubeFacts> facts_;
  std::unique_ptr<CubeActionWorking> waits_;
  std::unique_ptr<TCubeFileDataCache> loader_;
  TDataSource* data_source_ = nullptr;
  AnsiString data_path_;
  bool pregrouping_ = true;
};
