/*
 * Saves a cube's component tree as metadata, loads one back and copies a loaded tree onto another
 * cube. Loading runs in phases: InitBeforeReading notes what the container already owns, the
 * reader creates components, and loaded() keeps the difference as the list to free later. Bind
 * leaves one pattern letter per destination node, which ActivatePending uses up. The stored
 * children come from reference lists that stored_child_count and stored_child rebuild when
 * references_stale_ is set; notifications from the watched objects set it again.
 */
#include "storage/meta/zerva_micro_cube.h"

#include <algorithm>
#include <new>
#include <unordered_set>

#include "components/cube/source_cache.h"
#include "components/export/safe_file_stream.h"
#include "components/foundation/served_operation.h"
#include "components/foundation/storage_helper.h"
#include "components/foundation/zerva_exceptions.h"
#include "components/foundation/zerva_message_ids.h"
#include "components/foundation/zerva_raise.h"
#include "components/views/builtin_styles.h"
#include "components/views/style_holder.h"
#include "components/views/view_facts.h"
#include "components/views/zerva_slice.h"
#include "components/views/zerva_stylesheet.h"
#include "components/views/zerva_view.h"
#include "platform/classes/filer.h"
#include "platform/rtl/sys_const.h"
#include "storage/meta/meta_reader.h"
#include "storage/meta/meta_writer.h"
#include "storage/meta/node_bind.h"

ZERVA_PUBLISHED(TZervaMicroCube)

using Zervautils::TZervaMetaObject;

namespace {

bool node_active(TNodeComponent* node) {
  if (auto* cube = dynamic_cast<TZervaCube*>(node)) return cube->get_active();
  if (auto* slice = dynamic_cast<TZervaSlice*>(node)) return slice->get_active();
  if (auto* view = dynamic_cast<TZervaView*>(node)) return view->get_active();
  return false;
}

// Whether node, or a node below it, is named in text (names enclosed in
// ";", so that Slice1 is not found in ;Slice10;).
bool named_in(TNodeComponent* node, const AnsiString& text) {
  if (text.find(";" + node->Name() + ";") != AnsiString::npos) return true;
  // Only the deepest active nodes are written by name, so an active slice with an active view is
  // recognised here through that view.
  for (int i = node->get_children()->Count() - 1; i >= 0; --i)
    if (named_in(node->get_child_node(i), text)) return true;
  return false;
}

// Names of the deepest active nodes below node, each followed by ";".
void collect_active(TNodeComponent* node, AnsiString& text, int& counter) {
  if (!node_active(node)) return;
  const int before = counter;
  for (int i = 0; i < node->get_children()->Count(); ++i) collect_active(node->get_child_node(i), text, counter);
  // An active node below has already been counted, and its name implies this one. With Slice1
  // active over an active View1, and Slice2 active without active views, the text becomes
  // "View1;Slice2;".
  if (counter != before) return;
  ++counter;
  if (!dynamic_cast<TZervaCube*>(node)) text += TZervaMetaObject::GetObjectName(node) + ";";
}

// An empty text stays empty and so matches no node, unlike ActivateAll. Enclosing twice does no
// harm: ";View1;" becomes ";;View1;;", in which ";View1;" is still found.
AnsiString enclosed(const AnsiString& names) {
  if (names.empty() || names == TZervaMicroCube::ActivateAll) return names;
  return ";" + names + ";";
}

}  // namespace

TZervaMicroCube::TZervaMicroCube(TComponent* owner) : TZervaComponent(owner) {}

TZervaMicroCube::TZervaMicroCube(TComponent* owner, TZervaCube* cube) : TZervaMicroCube(owner) {
  set_cube(cube);
}

// Deleted without Free(), the container goes as Free() takes it, while it
// still has its full type: its watchers hear of it first, then the
// components it owns go together, last first, without each telling those
// that go too.
TZervaMicroCube::~TZervaMicroCube() {
  BeforeDestruction();
  free_loaded();
  pending_nodes_.reset();
  clear_reference();
}

// ---- the cube and the loaded components ----

void TZervaMicroCube::set_cube(TZervaCube* cube) {
  if (cube == cube_.peek()) return;
  cube_ = cube;
  clear_children();
}

TZervaCube* TZervaMicroCube::ensure_cube() const {
  TZervaCube* cube = cube_.peek();
  if (!cube) throw EOLAPCubeStorage(ERR_METADATA_CUBE);
  return cube;
}

void TZervaMicroCube::clear_children() {
  clear_reference();
  free_loaded();
}

void TZervaMicroCube::free_loaded() {
  // The list leaves loaded_ in every case, so a repeated call finds nothing to free. A list of the
  // components owned before reading (loaded_owns_ false) is just dropped and its components stay.
  std::unique_ptr<std::vector<TComponent*>> list = std::move(loaded_);
  if (!list || !loaded_owns_ || ComponentCount() == 0) return;
  // Freeing one component may free others (their free notifications reach
  // removing, which no longer sees the list): walk what the container still
  // owns, last first, and after each free go on below what remains.
  std::unordered_set<TComponent*> going(list->begin(), list->end());
  list.reset();
  if (owns_only(going)) {
    // All the container owns goes: together, last first, as when the
    // container is freed, without each telling those that go too.
    clear_reference();
    for (int i = 0; i < ComponentCount(); ++i) Components(i)->Destroying();
    DestroyComponents();
    return;
  }
  for (int i = ComponentCount(); i-- > 0;) {
    TComponent* component = Components(i);
    // Components that were not created by loading are passed over; they stay with the container.
    if (going.erase(component) == 0) continue;
    component->Free();
    // With five components, freeing index 4 may take two more along: two remain, i becomes 2 and
    // the loop goes on at index 1 instead of reading past the end.
    i = std::min(i, ComponentCount());
  }
}

bool TZervaMicroCube::owns_only(const std::unordered_set<TComponent*>& components) const {
  // Equal counts together with the membership test below make the two sets equal, since a
  // component is owned only once.
  if (static_cast<size_t>(ComponentCount()) != components.size()) return false;
  for (int i = 0; i < ComponentCount(); ++i)
    if (!components.contains(Components(i))) return false;
  return true;
}

std::vector<TComponent*> TZervaMicroCube::created_components() const {
  std::vector<TComponent*> created;
  for (int i = 0; i < ComponentCount(); ++i) {
    TComponent* component = Components(i);
    // While a load is running, loaded_ is the list of components owned before it, so what is
    // missing from it is new. Without a list, everything owned counts as created.
    if (!loaded_ || std::find(loaded_->begin(), loaded_->end(), component) == loaded_->end())
      created.push_back(component);
  }
  return created;
}

TObject* TZervaMicroCube::get_child(int index) const {
  if (!loaded_) throw ERangeError("List index %d is out of range.", {index});
  if (index < 0 || index >= static_cast<int>(loaded_->size()))
    throw EListError(SListIndexError, {index});
  return (*loaded_)[static_cast<size_t>(index)];
}

void TZervaMicroCube::InitBeforeReading() {
  TZervaComponent::InitBeforeReading();
  free_loaded();
  loaded_ = std::make_unique<std::vector<TComponent*>>();
  // This snapshot is what created_components subtracts later. loaded_owns_ stays false until the
  // load ends, which is also how LoadMetaData recognises a reading that broke off halfway.
  for (int i = ComponentCount() - 1; i >= 0; --i) loaded_->push_back(Components(i));
  loaded_owns_ = false;
  active_nodes_ = ActivateAll;
}

void TZervaMicroCube::loaded() {
  TZervaComponent::loaded();
  // The difference must be taken before loaded_ is replaced, because created_components reads the
  // old list.
  auto created = std::make_unique<std::vector<TComponent*>>(created_components());
  loaded_ = std::move(created);
  loaded_owns_ = true;
}

void TZervaMicroCube::notification(TComponent* component, TOperation operation) {
  TZervaComponent::notification(component, operation);
  if (operation == opRemove) removing(component);
}

void TZervaMicroCube::removing(TComponent* component) {
  // Keeps freed components out of the list, so that neither get_child nor a later free_loaded
  // meets a dangling pointer. The holders are compared only while the reference lists are current;
  // stale lists are already empty.
  if (loaded_) std::erase(*loaded_, component);
  if (!references_stale_ && std::find(holders_.begin(), holders_.end(), component) != holders_.end())
    clear_reference();
}

// ---- metadata ----

void TZervaMicroCube::DefineProperties(TFiler* filer) {
  TZervaComponent::DefineProperties(filer);
  TZervaCube* cube = cube_.peek();
  // Written only for an active cube. When the property is absent, active_nodes_ keeps the
  // ActivateAll that InitBeforeReading set, and WasNodeActive then answers from the cube's own
  // state.
  filer->DefineProperty(
      "ActiveNodes",
      [this](TReader* reader) { active_nodes_ = enclosed(Trim(TStorageHelper::ReadStringValue(reader))); },
      [this](TWriter* writer) { writer->WriteString(written_active_nodes()); }, cube && cube->get_active());
}

AnsiString TZervaMicroCube::written_active_nodes() {
  AnsiString text;
  int counter = 0;
  TZervaCube* cube = ensure_cube();
  for (int i = 0; i < cube->get_children()->Count(); ++i) collect_active(cube->get_child_node(i), text, counter);
  return text;
}

void TZervaMicroCube::SaveMetaData(TStream* stream) {
  if (!stream) BadArgument("stream");
  ensure_cube();
  Zervautils::TZervaMetaWriter writer;
  writer.WriteObject(this);
  writer.WriteOut(stream);
}

void TZervaMicroCube::LoadMetaData(TStream* stream) {
  set_cube(nullptr);
  try {
    // The inner try turns bad_alloc into a library exception while still inside the outer one, so
    // the clean-up below runs for that error as well.
    try {
      Zervautils::TZervaMetaReader reader(stream, this);
      reader.skip_unknown_objects = true;
      reader.ignore_unknown_properties = ignore_unknown_properties;
      reader.ReadObject(this);
    } catch (const std::bad_alloc& e) {
      RaiseEngineException(e);
    }
  } catch (...) {
    // The components read so far stay, owned by the container until the
    // next load frees them.
    if (loaded_ && !loaded_owns_) {
      loaded_ = std::make_unique<std::vector<TComponent*>>(created_components());
      loaded_owns_ = true;
    }
    throw;
  }
}

void TZervaMicroCube::SaveMetaData(const AnsiString& path) {
  TSafeFileStream file(path);
  SaveMetaData(&file);
  file.Commit();
}

// A local path or an http(s) URL, through the loader.
void TZervaMicroCube::LoadMetaData(const AnsiString& path) {
  TFileDataCache cache(nullptr, path);
  cache.Load(1);
  LoadMetaData(cache.get_source());
}

// ---- stored children ----

int TZervaMicroCube::stored_child_count() {
  if (references_stale_) refresh_reference();
  return static_cast<int>(holders_.size() + stored_sheets_.size()) + 1;
}

TComponent* TZervaMicroCube::stored_child(int index) {
  if (references_stale_) refresh_reference();
  const int holders = static_cast<int>(holders_.size());
  const int sheets = static_cast<int>(stored_sheets_.size());
  // The index one past the sheets is valid and means the cube. With 2 holders and 3 sheets the
  // count is 6: indexes 0 and 1 are holders, 2 to 4 sheets, 5 the cube.
  if (index < 0 || index > holders + sheets) throw EListError(SListIndexError, {index});
  if (index < holders) return holders_[static_cast<size_t>(index)];
  if (index < holders + sheets) return stored_sheets_[static_cast<size_t>(index - holders)];
  return cube_.peek();
}

// Collects from the persistable views of persistable slices: the view's stylesheet, or the
// built-in one when it has none, the effective stylesheets of its facts, and the view itself for
// watching. The flag is cleared last, so a rebuild that ends in an exception is repeated at the
// next request.
void TZervaMicroCube::refresh_reference() {
  clear_reference();
  if (TZervaCube* cube = cube_.peek()) {
    for (int s = cube->get_children()->Count() - 1; s >= 0; --s) {
      auto* slice = dynamic_cast<TZervaSlice*>(cube->get_child_node(s));
      if (!slice || !slice->microcube_persistable()) continue;
      for (int v = slice->get_children()->Count() - 1; v >= 0; --v) {
        auto* view = dynamic_cast<TZervaView*>(slice->get_child_node(v));
        if (!view || !view->microcube_persistable()) continue;
        add(view->get_stylesheet() ? view->get_stylesheet() : TZervaBuiltinStyles::Self()->stylesheet());
        TViewFacts* facts = view->get_facts();
        for (int f = facts->Count() - 1; f >= 0; --f) add(facts->Items(f)->get_effective_stylesheet());
        add_view(view);
      }
    }
  }
  // A stylesheet whose base is listed is written as that one's child.
  for (TZervaStylesheet* sheet : stylesheets_)
    if (std::find(stylesheets_.begin(), stylesheets_.end(), sheet->get_base_stylesheet()) == stylesheets_.end())
      stored_sheets_.push_back(sheet);
  references_stale_ = false;
}

// Dropping the notify client together with the lists ends the watch on the old stylesheets and
// views; the next refresh creates a new client and registers it again.
void TZervaMicroCube::clear_reference() {
  references_stale_ = true;
  holders_.clear();
  stylesheets_.clear();
  stored_sheets_.clear();
  views_.clear();
  notify_client_.reset();
}

void TZervaMicroCube::add(TZervaStylesheet* stylesheet) {
  if (!stylesheet || stylesheet == TZervaBuiltinStyles::Self()->stylesheet()) return;
  if (std::find(stylesheets_.begin(), stylesheets_.end(), stylesheet) != stylesheets_.end()) return;
  // A subcomponent is not listed itself, but the steps below still run for it: its changes are
  // watched, and its holders and base are stored. A listed stylesheet is entered before the
  // recursion into its base, so meeting it again returns at once.
  if (!stylesheet->ComponentStyle().Contains(csSubComponent)) stylesheets_.push_back(stylesheet);
  stylesheet->chain().add(notify_client());
  add(stylesheet->get_styleholder());
  const std::vector<TZervaStyleHolder*>& holders = TZervaBuiltinStyles::Self()->holders().list();
  TStyleRulesCollection& rules = stylesheet->get_rules();
  for (int i = 0; i < rules.Count(); ++i) {
    TZervaStyle* style = rules.get_item(i)->get_style();
    if (!style) continue;
    // A rule may use a style from a holder other than the stylesheet's own; that holder has to be
    // stored too, so the owner of each style is looked up among the registered holders.
    for (TZervaStyleHolder* holder : holders)
      if (holder->owns(style)) add(holder);
  }
  add(stylesheet->get_base_stylesheet());
}

void TZervaMicroCube::add(TZervaStyleHolder* holder) {
  if (!holder || std::find(holders_.begin(), holders_.end(), holder) != holders_.end()) return;
  holders_.push_back(holder);
  // Holders are watched by free notification, not through the notify client: their removal arrives
  // in notification, and removing then clears the lists.
  holder->FreeNotification(this);
}

notify_client_t& TZervaMicroCube::notify_client() {
  if (!notify_client_)
    notify_client_ = std::make_unique<notify_client_t>(notify_client_t::TChangeEvent(this, &TZervaMicroCube::on_change),
                                                       notify_client_t::TDestroyEvent(this, &TZervaMicroCube::on_destroy));
  return *notify_client_;
}

void TZervaMicroCube::add_view(TZervaView* view) {
  view->chain().add(notify_client());
  views_.push_back(view);
}

void TZervaMicroCube::on_change(TObject*, unsigned) {
  clear_reference();
}

void TZervaMicroCube::on_destroy(TObject*) {
  clear_reference();
}

// ---- binding and activation ----

bool TZervaMicroCube::Bind(TZervaCube* DestCube, bool activate) {
  if (!DestCube) BadArgument("DestCube");
  TZervaCube* cube = ensure_cube();
  if (DestCube == cube) return false;
  // An empty text means that no node was active, so there is nothing to activate, and the callback
  // below marks every node "I".
  activate = activate && !active_nodes_.empty();
  DestCube->check_active_state(false, true);
  // The listeners of either cube may free it or this container: the
  // binding then ends there.
  TServedOperation op;
  op.serve(this, ERR_METADATA_CUBE);
  op.serve(cube, ERR_METADATA_CUBE);
  op.serve(DestCube, ERR_C_INACTIVE);

  auto pending = std::make_unique<std::vector<WRefPassive::TWeakRefBase<TNodeComponent>>>();
  AnsiString pattern;
  const AnsiString active_names = enclosed(active_nodes_);
  auto* list = pending.get();
  pending_nodes_ = std::move(pending);
  // Appends one weak reference and one letter per call, so that position i in the list and in the
  // pattern belong to the same destination node. The activity is judged by the source node, whose
  // name is the one in the stored text.
  Zervautils::TZervaNodeBind binding([&](TNodeComponent* dest, TNodeComponent* source) {
    list->emplace_back(dest);
    pattern += active_names == ActivateAll || named_in(source, active_names) ? "A" : "I";
  });
  const bool bound = binding.Bind(DestCube, cube, Zervautils::bt_Tree);
  pending_pattern_ = pattern;
  DestCube->bind(cube);
  op.done();
  // Activation comes after DestCube has taken over the engine cube, and uses up the list and
  // pattern stored above.
  if (activate) ActivatePending(false);
  return bound;
}

bool TZervaMicroCube::Bind(TNodeComponent* DestNode, TNodeComponent* SrcNode) {
  if (!DestNode) BadArgument("DestNode");
  if (!SrcNode) BadArgument("SrcNode");
  if (DestNode == SrcNode) return false;
  Zervautils::TZervaNodeBind binding;
  return binding.Bind(DestNode, SrcNode, Zervautils::bt_Tree);
}

bool TZervaMicroCube::ActivatePending(bool all) {
  // List and pattern are moved into locals before any node is activated, so a nested or second
  // call finds nothing pending. With all, a pattern "AIA" becomes "AAA". Nodes freed in the
  // meantime are skipped and do not count towards the result.
  auto pending = std::move(pending_nodes_);
  if (pending_pattern_.empty()) return false;
  AnsiString pattern = std::exchange(pending_pattern_, AnsiString());
  if (all) pattern.assign(pattern.size(), 'A');
  int count = 0;
  if (pending) {
    for (size_t i = 0; i < pending->size() && i < pattern.size(); ++i) {
      if (pattern[i] != 'A') continue;
      if (TNodeComponent* node = (*pending)[i].peek()) {
        activate_node(node);
        ++count;
      }
    }
  }
  return count != 0;
}

void TZervaMicroCube::activate_node(TNodeComponent* node) {
  if (auto* slice = dynamic_cast<TZervaSlice*>(node))
    slice->set_active(true);
  else if (auto* view = dynamic_cast<TZervaView*>(node))
    view->set_active(true);
}

bool TZervaMicroCube::WasNodeActive(TNodeComponent* node) const {
  if (!node) RaiseNullArgument();
  // With a stored name list the answer comes from the text alone, and a node also counts as active
  // when one below it is named.
  if (active_nodes_ != ActivateAll) return named_in(node, active_nodes_);
  TZervaCube* cube = cube_.peek();
  return cube && cube->get_active();
}
