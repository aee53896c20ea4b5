// data_loader_t: the process-wide registry of stored form and bitmap data,
// and the reader that puts stored forms into components.
//
// Stored-data objects (data_storage.h) add and remove themselves; the
// registry only points at them and lists them in registration order. A form
// or frame is first constructed, then read_comp reads the stored form of
// every class of its class chain below the stop class (TForm, TFrame) into
// it, base classes first, each stream adding to and overriding what the
// earlier ones set. On the way every string property is translated to the
// current language (text_translator.h).
//
// Stored form data may be the binary form ("TPF0"), the same with a resource
// header before it, or the text form, each raw (encoding 0) or base64
// (encoding 1). It is untrusted: a damaged stream raises the reader's errors
// and leaves the registry, the global-loading bracket and the name-space
// lock as they were. Main thread only.
#pragma once

#include <vector>

#include "components/foundation/forms/data_storage.h"
#include "platform/classes/component.h"

class TBitmap;

namespace Zervautils {

class data_loader_t {
 public:
  data_loader_t() = default;
  data_loader_t(const data_loader_t&) = delete;
  data_loader_t& operator=(const data_loader_t&) = delete;

  // Lists storage unless it is listed already; its index.
  static int add(const data_storage_t* storage);
  // Unlists storage; nothing when it is not listed or the registry is gone.
  static void remove(const data_storage_t* storage);

  int count() const { return static_cast<int>(list_.size()); }
  data_storage_t* storage(int index) const { return list_.at(static_cast<size_t>(index)); }
  // The first storage whose name equals name without regard to case, or null.
  data_storage_t* get_storage(const AnsiString& name) const;

  // Reads the stored forms of instance's class chain below stop into it and
  // returns it. Exception "Error loading component '%s'." names a class of
  // the chain with neither stored data nor a resource; a class whose name
  // ends in "%" is skipped.
  TComponent* read_comp(TComponent* instance, TMetaClass* stop);
  bool init_comp(TComponent* instance, TMetaClass* cls, TMetaClass* stop);
  // One class's stored form (registered, else a resource); false when none.
  bool read_data(TMetaClass* cls, TComponent* instance);
  bool read_res_data(TMetaClass* cls, TComponent* instance);
  // Streams one storage into instance.
  bool read_data(data_storage_t& storage, TComponent* instance);
  // Loads the bitmap registered under name; Exception "Bitmap resource '%s'
  // not found." when there is none.
  void read_bitmap(TBitmap* bitmap, const AnsiString& name);

 private:
  std::vector<data_storage_t*> list_;
};

// The registry, created on the first call.
data_loader_t* data_loader();
// Destroys the registry at library shut-down; later removals do nothing and
// a later data_loader() starts an empty one.
void data_loader_shutdown();

}  // namespace Zervautils
