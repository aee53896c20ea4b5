// TZervaMicroCube: the container that holds one cube component together with
// everything that hangs on it (its slices and views, the stylesheets and
// style holders they use, the grids that show the views) and saves and
// loads that component model as a metadata stream (meta_writer.h,
// meta_reader.h).
//
// The cube is held by weak reference and not owned; components created by
// loading are owned by the container (and freed by the next load, by
// set_cube and by the container's destruction). After loading, Bind copies
// the loaded tree onto an existing cube component and ActivatePending
// activates the slices and views that were active when the stream was
// written ("ActiveNodes"; see the .cpp). The reference lists (style
// holders, stylesheets, views) are rebuilt lazily, after a change of a
// watched stylesheet or view, a style holder's destruction or set_cube.
// Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <unordered_set>
#include <vector>

#include "components/cube/zerva_cube.h"
#include "components/foundation/notify_chain.h"
#include "components/foundation/weak_reference.h"
#include "components/foundation/zerva_component.h"
#include "storage/file/micro_attr.h"

class TZervaStyleHolder;
class TZervaStylesheet;
class TZervaView;

class TZervaMicroCube : public TZervaComponent {
  ZERVA_CLASS(TZervaMicroCube, TZervaComponent)

  // The text of "ActiveNodes" that activates every node.
  static constexpr const char* ActivateAll = "ACTIVATE_ALL";

  explicit TZervaMicroCube(TComponent* owner);
  TZervaMicroCube(TComponent* owner, TZervaCube* cube);
  ~TZervaMicroCube() override;

  TZervaCube* cube() const { return cube_.peek(); }
  // Holds cube; a different cube drops the references and frees the
  // components a previous load created.
  void set_cube(TZervaCube* cube);
  // The cube; EOLAPCubeStorage 165 when there is none.
  TZervaCube* ensure_cube() const;
  // Sets the cube reference only (the loaded cube joining its container).
  void attach_cube(TZervaCube* cube) { cube_ = cube; }

  // Writes the container, its cube (active or not) and their tree.
  // BadArgument "stream" for null; 165 without a cube.
  void SaveMetaData(TStream* stream);
  // Frees the previous load's components, then reads the stream (text or
  // binary) into this container: the components are created, owned by the
  // container, and the cube read becomes the container's cube. Errors of
  // the stream pass through, and metadata larger than memory end with the
  // library's out-of-memory error; the components read before an error are
  // kept until the next load.
  void LoadMetaData(TStream* stream);
  // The same over a file: saving replaces it only when the metadata was
  // written whole; loading reads a local file or an http(s) URL through
  // the loader (its errors pass through).
  void SaveMetaData(const AnsiString& path);
  void LoadMetaData(const AnsiString& path);

  // ---- micro cubes: the cube storage with the metadata in its metadata block ----
  // Writes the cube's engine data and the metadata (gzip) into stream.
  // BadArgument "stream" for null; 165 without a cube; EOLAPStateError 64
  // when the cube is inactive. Errors of the storage writer become library
  // exceptions (EOLAPCubeStorage and its kin).
  void SaveCube(TStream* stream);
  // The same into a new file that replaces path only when complete (links
  // followed as pvarn::replacement_file says).
  void SaveCube(const AnsiString& path);
  // SaveCube leaving out, for its duration, the slices that are inactive
  // and the inactive views of active slices (with their subtrees); the
  // engine data are written whole. The nodes are stored again afterwards,
  // also when the save fails.
  void SaveActiveSubset(TStream* stream);
  void SaveActiveSubset(const AnsiString& path);
  // Reads a micro cube from the stream's position: the components are
  // created (slices and views inactive; WasNodeActive tells which were
  // active) and the cube becomes active on the stored data. EOLAPCubeStorage
  // 164 when the metadata hold no cube; the cube's base dimensions must
  // match the stored ones (66, 91; streams of releases before 2.0 take the
  // stored types). Engine errors become library exceptions.
  void LoadCube(TStream* stream);
  // The same from a local path or an http(s) URL, fetched by the loader.
  // EOLAPValueError 151 for an empty path; the loader's errors pass.
  void LoadCube(const AnsiString& path);

  // Copies the loaded tree onto DestCube and its tree (bt_Tree), hands the
  // container's engine cube over to it and remembers the destination nodes
  // as pending, with the activity they had when written; activate then
  // activates them. False (nothing done) when DestCube is the container's
  // own cube. BadArgument "DestCube" for null, 165 without a cube,
  // EOLAPStateError 65 when DestCube is active, 64 when the container's cube
  // is not. Whether any node was bound.
  bool Bind(TZervaCube* DestCube, bool activate);
  // Binds SrcNode's tree onto DestNode's (bt_Tree); false for the same node.
  // BadArgument "DestNode" / "SrcNode" for null.
  static bool Bind(TNodeComponent* DestNode, TNodeComponent* SrcNode);
  // Activates the pending slices and views marked active (all of them with
  // all) and forgets them; whether any was marked.
  bool ActivatePending(bool all);
  // Whether node was active when the metadata was written (without
  // "ActiveNodes": whether the container's cube is active). EOLAPValueError
  // 21 for null.
  bool WasNodeActive(TNodeComponent* node) const;
  // Activates a slice or a view; other nodes are left as they are.
  static void activate_node(TNodeComponent* node);

  // The children written with the container: the style holders, the
  // stylesheets stored on their own (those whose base is listed travel as
  // its children), then the cube (null when gone).
  int stored_child_count();
  TComponent* stored_child(int index);
  // The component that loading created at index; ERangeError without any.
  TObject* get_child(int index) const;

  // "ActiveNodes" as held: ActivateAll, or the names enclosed in ";".
  const AnsiString& active_nodes() const { return active_nodes_; }
  // The pending pattern: "A" (to activate) or "I" per pending node.
  const AnsiString& pending_pattern() const { return pending_pattern_; }

  // Handed to the metadata reader.
  bool ignore_unknown_properties = false;

  void InitBeforeReading() override;

 protected:
  void DefineProperties(TFiler* filer) override;
  void notification(TComponent* component, TOperation operation) override;
  void loaded() override;

 private:
  void refresh_reference();
  void clear_reference();
  void clear_children();
  // Lists a stylesheet (not the built-in one, not a view fact's own), its
  // holder, the holders of its rules' styles and its base.
  void add(TZervaStylesheet* stylesheet);
  void add(TZervaStyleHolder* holder);
  void add_view(TZervaView* view);
  void removing(TComponent* component);
  void on_change(TObject* sender, unsigned bits);
  void on_destroy(TObject* sender);
  notify_client_t& notify_client();
  // Frees the components of the loaded list when it owns them.
  void free_loaded();
  // Whether the container owns these components and no others.
  bool owns_only(const std::unordered_set<TComponent*>& components) const;
  // The components the container owns that the before-list lacks.
  std::vector<TComponent*> created_components() const;
  AnsiString written_active_nodes();
  // The checks of SaveCube, then save within the stopwatch.
  void save_cube(const std::function<void(KVOLAP::HyperCube& cube, KVOLAP::MicroAttrWriter* meta)>& save);
  // Runs save with the inactive slices and views left out.
  void save_active_subset(const std::function<void()>& save);

  WRefPassive::TWeakRefBase<TZervaCube> cube_;
  std::unique_ptr<notify_client_t> notify_client_;
  std::vector<TZervaStyleHolder*> holders_;
  std::vector<TZervaStylesheet*> stylesheets_;
  // The listed stylesheets whose base is not listed.
  std::vector<TZervaStylesheet*> stored_sheets_;
  std::vector<TZervaView*> views_;
  // Null, the components owned before reading (not owned), or the
  // components the reading created (owned).
  std::unique_ptr<std::vector<TComponent*>> loaded_;
  bool loaded_owns_ = false;
  AnsiString active_nodes_;
  AnsiString pending_pattern_;
  // Weak: a pending node may be freed before it is activated.
  std::unique_ptr<std::vector<WRefPassive::TWeakRefBase<TNodeComponent>>> pending_nodes_;
  bool references_stale_ = true;
};
