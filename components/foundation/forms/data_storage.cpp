/*
 * Keeps stored data findable by name: constructing a storage lists it with the loader, destroying
 * it takes it off, and stream-backed data is opened only when asked for.
 */
#include "components/foundation/forms/data_storage.h"

#include <cstring>

#include "components/foundation/forms/data_loader.h"

namespace Zervautils {

data_storage_t::data_storage_t(uint8_t encoding) : encoding_(encoding) {
  // Only the address is recorded here; the derived part is not constructed yet, so its virtual
  // methods, the name included, must not be called.
  data_loader_t::add(this);
}

data_storage_t::~data_storage_t() {
  data_loader_t::remove(this);
}

void data_storage_t::_start_pos() {
  if (TStream* stream = _stream()) stream->SetPosition(0);
}

data_mem_storage_t::data_mem_storage_t(const char* text, const char* name)
    : data_mem_storage_t(text, text ? static_cast<int32_t>(std::strlen(text)) : 0, name, 1) {}

data_mem_storage_t::data_mem_storage_t(const void* data, int32_t size, const char* name,
                                       uint8_t encoding)
    : data_storage_t(encoding), data_(data), size_(data ? size : 0), name_(name) {}

data_stream_storage_t::~data_stream_storage_t() = default;

// After _free_data has closed the stream, the next request opens a new one, so one storage can be
// read repeatedly.
TStream* data_stream_storage_t::_stream() {
  if (!stream_) stream_ = _open_stream();
  return stream_.get();
}

data_res_storage_t::data_res_storage_t(HINSTANCE module, const AnsiString& resource_name,
                                       uint8_t encoding)
    : data_stream_storage_t(encoding), module_(module), resource_name_(resource_name) {}

std::unique_ptr<TStream> data_res_storage_t::_open_stream() {
  return std::make_unique<TResourceStream>(module_, resource_name_, _resource_type());
}

}  // namespace Zervautils
