/*
 * Turns stored data into component properties and bitmaps. For a component, read_comp opens the
 * loading bracket, init_comp walks the class chain, and read_data picks a registered storage or
 * falls back to a module resource. The storage then passes through storage_transformer_t, where
 * each step may replace the current stream with a converted one. The registry keeps only
 * addresses, so a storage has to stay alive while it is listed.
 */
#include "components/foundation/forms/data_loader.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "components/foundation/forms/text_translator.h"
#include "platform/classes/global_loading.h"
#include "platform/classes/memory_stream.h"
#include "platform/classes/object_text.h"
#include "platform/controls/control_classes.h"
#include "platform/graphics/bitmap.h"
#include "support/pvarn/base64.h"

namespace Zervautils {

namespace {

data_loader_t* instance = nullptr;

// Turns one storage into a readable stream; every stream it creates is gone
// when it is, and the storage's reading resources are released.
class storage_transformer_t {
 public:
  storage_transformer_t(data_storage_t& storage, bool translate)
      : storage_(storage), translate_(translate) {}
  storage_transformer_t(const storage_transformer_t&) = delete;
  storage_transformer_t& operator=(const storage_transformer_t&) = delete;
  // A borrowed stream belongs to the storage and may be closed by _free_data, so nothing returned
  // by run may be used after this.
  ~storage_transformer_t() {
    owned_.reset();
    storage_._free_data();
  }

  // Gives back a stream at position 0 that lives no longer than this object. Without translation
  // the decoded bytes are returned as they are, which is what bitmaps need.
  TStream* run() {
    open_source();
    decode();
    if (!translate_) {
      stream_->SetPosition(0);
      return stream_;
    }
    stream_->SetPosition(0);
    if (TestStreamFormat(stream_) == sofText) {
      auto binary = std::make_unique<TMemoryStream>();
      ObjectTextToBinary(stream_, binary.get());
      replace(std::move(binary));
    }
    stream_->SetPosition(0);
    char signature[4];
    stream_->ReadBuffer(signature, 4);
    stream_->SetPosition(0);
    // Binary form data starts with TPF0; other data at this point is taken to have a resource
    // header in front, which is read past.
    if (std::memcmp(signature, "TPF0", 4) != 0) stream_->ReadResHeader();
    auto localized = std::make_unique<TMemoryStream>();
    // The translator is a temporary and is gone before replace destroys the stream it reads from.
    text_translator_t(stream_, localized.get()).translate();
    replace(std::move(localized));
    stream_->SetPosition(0);
    return stream_;
  }

 private:
  // A stream storage lends its own rewound stream and owned_ stays empty; a memory block is copied
  // into a stream owned here. A missing stream or an empty block becomes an empty stream.
  void open_source() {
    if (storage_._storing_type() == 1) {
      storage_._start_pos();
      stream_ = storage_._stream();
      if (!stream_) replace(std::make_unique<TMemoryStream>());
      return;
    }
    auto copy = std::make_unique<TMemoryStream>();
    if (storage_._get_data() && storage_._data_size() > 0)
      copy->WriteBuffer(storage_._get_data(), storage_._data_size());
    copy->SetPosition(0);
    replace(std::move(copy));
  }

  void decode() {
    if (storage_.encoding() == 0) return;
    auto decoded = std::make_unique<TMemoryStream>();
    if (storage_.encoding() == 1) {
      int64_t size = stream_->Size() - stream_->Position();
      std::vector<char> text(static_cast<size_t>(std::max<int64_t>(size, 0)));
      if (!text.empty()) stream_->ReadBuffer(text.data(), static_cast<int64_t>(text.size()));
      size_t count = 0;
      // The decoder's buffer is released with free, also when writing it throws. When nothing is
      // decoded, the new stream stays empty.
      std::unique_ptr<unsigned char, decltype(&std::free)> bytes(
          pvarn::base64_decode(text.data(), text.size(), &count), &std::free);
      if (count > 0) decoded->WriteBuffer(bytes.get(), static_cast<int64_t>(count));
      decoded->SetPosition(0);
    }
    replace(std::move(decoded));
  }

  // The new stream becomes current; the old one goes unless it is borrowed.
  void replace(std::unique_ptr<TStream> next) {
    stream_ = next.get();
    owned_ = std::move(next);
  }

  data_storage_t& storage_;
  bool translate_;
  TStream* stream_ = nullptr;
  std::unique_ptr<TStream> owned_;
};

// The global-loading bracket and the name-space lock of one read_comp.
class global_loading_t {
 public:
  global_loading_t() { GlobalNameSpace()->BeginWrite(); }
  global_loading_t(const global_loading_t&) = delete;
  global_loading_t& operator=(const global_loading_t&) = delete;
  // The flag is still set here only when reading threw before the normal end, so the bracket is
  // closed exactly once on either path. The name-space lock is released in both cases.
  ~global_loading_t() {
    if (began) EndGlobalLoading();
    GlobalNameSpace()->EndWrite();
  }
  bool began = false;
};

}  // namespace

data_loader_t* data_loader() {
  if (!instance) instance = new data_loader_t;
  return instance;
}

void data_loader_shutdown() {
  delete instance;
  instance = nullptr;
}

// Goes through data_loader(), so the first static storage to be constructed creates the registry,
// whatever the order of construction among units.
int data_loader_t::add(const data_storage_t* storage) {
  auto& list = data_loader()->list_;
  auto found = std::find(list.begin(), list.end(), storage);
  if (found != list.end()) return static_cast<int>(found - list.begin());
  list.push_back(const_cast<data_storage_t*>(storage));
  return static_cast<int>(list.size() - 1);
}

void data_loader_t::remove(const data_storage_t* storage) {
  // Tests the pointer instead of calling data_loader(), which would create a new registry for a
  // storage that is destroyed after shut-down.
  if (!instance) return;
  auto& list = instance->list_;
  auto found = std::find(list.begin(), list.end(), storage);
  if (found != list.end()) list.erase(found);
}

data_storage_t* data_loader_t::get_storage(const AnsiString& name) const {
  // The first match wins, so of two storages with the same name the one registered earlier is
  // used.
  for (data_storage_t* storage : list_)
    if (AnsiCompareText(storage->resource_name(), name) == 0) return storage;
  return nullptr;
}

TComponent* data_loader_t::read_comp(TComponent* instance_, TMetaClass* stop) {
  global_loading_t loading;
  TComponentState state = instance_->ComponentState();
  // An instance that is already loading, or is inline in another, is part of an outer read; that
  // read resolves references and finishes the loading, so no bracket is opened here.
  if (!state.Contains(csLoading) && !state.Contains(csInline)) {
    BeginGlobalLoading();
    loading.began = true;
  }
  init_comp(instance_, instance_->ClassType(), stop);
  if (loading.began) {
    // Resolves references between the components read, then Loaded.
    NotifyGlobalLoading();
    // Cleared before the call, so that the destructor does not end the bracket a second time if
    // EndGlobalLoading throws.
    loading.began = false;
    EndGlobalLoading();
  }
  return instance_;
}

// Recurses to the parent before reading its own class, so a dialog derived from TfrmBaseParented
// gets that class's layout first and its own on top. The result is false only where the recursion
// ends, at the stop class, TComponent or the end of the chain.
bool data_loader_t::init_comp(TComponent* instance_, TMetaClass* cls, TMetaClass* stop) {
  if (!cls || cls == TComponent::StaticClass() || cls == stop) return false;
  init_comp(instance_, cls->ClassParent(), stop);
  const AnsiString& name = cls->ClassName();
  // Tested after the recursion, so the parents of a skipped class are still read.
  if (!name.IsEmpty() && name.back() == '%') return true;
  if (read_data(cls, instance_)) return true;
  throw Exception("Error loading component '" + name + "'.");
}

bool data_loader_t::read_data(TMetaClass* cls, TComponent* instance_) {
  data_storage_t* storage = get_storage(cls->ClassName());
  if (!storage) return read_res_data(cls, instance_);
  int64_t size = 0;
  if (storage->_storing_type() == 1) {
    // Asking for the size opens the stream, which is why the empty case below also has to release
    // the storage.
    TStream* stream = storage->_stream();
    size = stream ? stream->Size() : 0;
  } else {
    size = storage->_data_size();
  }
  // An empty registration counts as read.
  if (size != 0)
    read_data(*storage, instance_);
  else
    storage->_free_data();
  return true;
}

bool data_loader_t::read_res_data(TMetaClass* cls, TComponent* instance_) {
  HINSTANCE module = FindResourceHInstance(FindClassHInstance(cls));
  if (!module) return false;
  if (!FindResourceA(module, cls->ClassName().c_str(), RT_RCDATA)) return false;
  // A local storage lists itself in the registry while it is read and is unlisted on return.
  data_res_storage_t storage(module, cls->ClassName());
  read_data(storage, instance_);
  return true;
}

bool data_loader_t::read_data(data_storage_t& storage, TComponent* instance_) {
  // Stored forms name the standard controls.
  RegisterControlClasses();
  // Has to outlive ReadComponent, which reads from a stream that this object owns or borrows.
  storage_transformer_t transformer(storage, true);
  transformer.run()->ReadComponent(instance_);
  return true;
}

void data_loader_t::read_bitmap(TBitmap* bitmap, const AnsiString& name) {
  data_storage_t* storage = get_storage(name);
  if (!storage) throw Exception("Bitmap resource '" + name + "' not found.");
  storage_transformer_t transformer(*storage, false);
  bitmap->LoadFromStream(transformer.run());
}

}  // namespace Zervautils
