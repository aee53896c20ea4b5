// The micro-cube files of TZervaMicroCube (SaveCube, SaveActiveSubset,
// LoadCube) and the stored-cube reader and writer that TZervaCube uses.
#include <utility>
#include <vector>

#include "components/cube/source_cache.h"
#include "components/foundation/served_operation.h"
#include "components/foundation/stopwatch.h"
#include "components/foundation/storage_helper.h"
#include "components/foundation/zerva_exceptions.h"
#include "components/foundation/zerva_message_ids.h"
#include "components/foundation/zerva_raise.h"
#include "components/foundation/zerva_raw_stream.h"
#include "components/views/zerva_slice.h"
#include "components/views/zerva_view.h"
#include "storage/file/micro_cube.h"
#include "storage/file/micro_storage.h"
#include "storage/file/micro_writer.h"
#include "storage/file/storage_file.h"
#include "storage/meta/meta_block.h"
#include "storage/meta/stored_cubes.h"
#include "storage/meta/zerva_micro_cube.h"

namespace {

// Metadata compressed with gzip.
constexpr std::uint32_t kSaveMode = 0x10000000;

// Any program that uses the container can also load and save cube
// components from stored cubes.
const bool stored_cubes_registered = (RegisterStoredCubes(), true);

}  // namespace

void TZervaMicroCube::save_cube(
    const std::function<void(KVOLAP::HyperCube& cube, KVOLAP::MicroAttrWriter* meta)>& save) {
  TZervaCube* cube = ensure_cube();
  cube->check_active_state(true, true);
  // The stopwatch's observer may free this container or its cube, or close
  // the cube: the save then ends there. A cube reopened is saved as it is.
  TServedOperation op;
  op.serve(this, ERR_METADATA_CUBE);
  op.serve(cube, ERR_C_INACTIVE);
  Zervacube::CMetaWriter meta([this](TStream* stream) { SaveMetaData(stream); });
  TStopwatchGuard guard(swe_SaveCube, this);
  cube->check_active_state(true, true);
  try {
    save(*cube->engine_cube(), &meta);
  } catch (Exception&) {
    throw;
  } catch (std::exception& e) {
    // The engine's storage errors reach callers as library exceptions, as
    // when loading.
    RaiseEngineException(e);
  }
  op.done();
  guard.stop();
}

void TZervaMicroCube::SaveCube(TStream* stream) {
  if (!stream) BadArgument("stream");
  save_cube([stream](KVOLAP::HyperCube& cube, KVOLAP::MicroAttrWriter* meta) {
    Zervautils::raw_vclostream out(stream);
    KVOLAP::MicroWriter writer(cube, kSaveMode);
    writer.save(out, meta);
  });
}

void TZervaMicroCube::SaveCube(const AnsiString& path) {
  save_cube([&path](KVOLAP::HyperCube& cube, KVOLAP::MicroAttrWriter* meta) {
    KVOLAP::save_storage_file(path, cube, kSaveMode, meta);
  });
}

void TZervaMicroCube::save_active_subset(const std::function<void()>& save) {
  TZervaCube* cube = ensure_cube();
  cube->check_active_state(true, true);
  // The save's called code may free a node left out: its flag goes back
  // only on the nodes still there.
  std::vector<std::pair<TNodeComponent*, TGoingFlag>> excluded;
  auto exclude = [&excluded](TNodeComponent* node) {
    node->set_microcube_persistable(false);
    excluded.emplace_back(node, TGoingFlag(node));
  };
  auto restore = [&excluded] {
    for (auto it = excluded.rbegin(); it != excluded.rend(); ++it)
      if (!it->second.going()) it->first->set_microcube_persistable(true);
  };
  try {
    for (int s = cube->get_children()->Count() - 1; s >= 0; --s) {
      auto* slice = dynamic_cast<TZervaSlice*>(cube->get_child_node(s));
      if (!slice || !slice->microcube_persistable()) continue;
      if (!slice->get_active()) {
        exclude(slice);
        continue;
      }
      for (int v = slice->get_children()->Count() - 1; v >= 0; --v) {
        auto* view = dynamic_cast<TZervaView*>(slice->get_child_node(v));
        if (view && view->microcube_persistable() && !view->get_active()) exclude(view);
      }
    }
    save();
  } catch (...) {
    restore();
    throw;
  }
  restore();
}

void TZervaMicroCube::SaveActiveSubset(TStream* stream) {
  if (!stream) BadArgument("stream");
  save_active_subset([this, stream] { SaveCube(stream); });
}

void TZervaMicroCube::SaveActiveSubset(const AnsiString& path) {
  save_active_subset([this, &path] { SaveCube(path); });
}

void TZervaMicroCube::LoadCube(TStream* stream) {
  // The stopwatch's observer and the listeners of the components read may
  // free this container or the cube read: the load then ends there.
  TServedOperation op;
  op.serve(this, ERR_METADATA_CUBE_LOAD);
  set_cube(nullptr);
  try {
    Zervautils::raw_vclistream in(stream);
    // Reading starts where the stream is; one that cannot tell fails.
    if (!stream || stream->Position() < 0) in.clear(in.state() | pvarn::raw_ios::failbit);
    Zervacube::CMetaReader meta([this](TStream* s) { LoadMetaData(s); });
    PTDirectSmartPtr<KVOLAP::MicroStorage> storage(new KVOLAP::MicroStorage(in, &meta));
    TZervaCube* loaded_cube = cube();
    if (!loaded_cube) throw EOLAPCubeStorage(ERR_METADATA_CUBE_LOAD);
    op.serve(loaded_cube, ERR_C_INACTIVE);
    const bool older = loaded_cube->resource_version() < TStorageHelper::convert("2.0.0.0");
    loaded_cube->check_base_dims(*storage->info().cube->record_type.get(), older);
    TZervaCube::CubePtr holder;
    {
      TStopwatchGuard guard(swe_LoadCube, this);
      holder.set_cube(new KVOLAP::MicroCube(*storage));
      guard.stop();
    }
    loaded_cube->set_datacube(holder, false);
  } catch (Exception&) {
    throw;
  } catch (std::exception& e) {
    RaiseEngineException(e);
  }
}

void TZervaMicroCube::LoadCube(const AnsiString& path) {
  if (Trim(path).empty()) throw EOLAPValueError(ERR_MICRO_EMPTY_PATH);
  TFileDataCache loader(TNotifyEvent(), path);
  loader.Load(1);
  LoadCube(loader.get_source());
}

// ---- the cube component's stored cubes ----

namespace {

void read_stored_cube(TZervaCube* cube, TStream* stream, const TStoredCubeBound& bound) {
  TZervaMicroCube micro(nullptr);
  micro.LoadCube(stream);
  micro.Bind(cube, false);
  if (bound) bound();
  micro.ActivatePending(false);
}

void write_stored_cube(TZervaCube* cube, TStream* stream) {
  TZervaMicroCube micro(nullptr, cube);
  micro.SaveCube(stream);
}

}  // namespace

void RegisterStoredCubes() {
  SetStoredCubeReader(&read_stored_cube);
  SetStoredCubeWriter(&write_stored_cube);
}
