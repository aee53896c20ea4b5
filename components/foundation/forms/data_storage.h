// Stored data of the library's forms, frames and bitmaps, and the objects
// that hold it.
//
// A data_storage_t registers itself with the process-wide data_loader_t
// (data_loader.h) when it is constructed and unregisters when it is
// destroyed; the registry holds only pointers. The units that own forms keep
// one static data_mem_storage_t per form (its class name) or bitmap (its
// name) over static bytes that they also own. Encoding 0: the bytes are used
// as stored; 1: they are base64 text that decodes to the data.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/classes/resource_stream.h"
#include "platform/classes/stream.h"
#include "platform/rtl/ansi_string.h"

namespace Zervautils {

class data_storage_t {
 public:
  explicit data_storage_t(uint8_t encoding);
  data_storage_t(const data_storage_t&) = delete;
  data_storage_t& operator=(const data_storage_t&) = delete;
  virtual ~data_storage_t();

  uint8_t encoding() const { return encoding_; }
  AnsiString resource_name() const { return _resource_name(); }

  // 0: a block in memory (_get_data, _data_size); 1: read from _stream().
  virtual int _storing_type() const = 0;
  virtual const void* _get_data() const { return nullptr; }
  virtual int64_t _data_size() const { return 0; }
  virtual TStream* _stream() { return nullptr; }
  // Rewinds _stream().
  virtual void _start_pos();
  // Releases what reading needed.
  virtual void _free_data() {}
  virtual AnsiString _resource_name() const = 0;

 private:
  uint8_t encoding_;
};

// A block of static bytes; neither the bytes nor the name are owned.
class data_mem_storage_t : public data_storage_t {
 public:
  // Text registration (encoding 1): size is the text's length.
  data_mem_storage_t(const char* text, const char* name);
  data_mem_storage_t(const void* data, int32_t size, const char* name, uint8_t encoding);

  int _storing_type() const override { return 0; }
  const void* _get_data() const override { return data_; }
  int64_t _data_size() const override { return size_; }
  AnsiString _resource_name() const override { return name_ ? AnsiString(name_) : AnsiString(); }

 private:
  const void* data_;
  int32_t size_;
  const char* name_;
};

// Data read through a stream that is opened on first request and owned.
class data_stream_storage_t : public data_storage_t {
 public:
  using data_storage_t::data_storage_t;
  ~data_stream_storage_t() override;

  int _storing_type() const override { return 1; }
  TStream* _stream() override;
  void _free_data() override { _close_stream(); }

 protected:
  virtual std::unique_ptr<TStream> _open_stream() = 0;
  void _close_stream() { stream_.reset(); }

 private:
  std::unique_ptr<TStream> stream_;
};

// An RT_RCDATA resource of a module.
class data_res_storage_t : public data_stream_storage_t {
 public:
  data_res_storage_t(HINSTANCE module, const AnsiString& resource_name, uint8_t encoding = 0);

  AnsiString _resource_name() const override { return resource_name_; }

 protected:
  std::unique_ptr<TStream> _open_stream() override;
  virtual const char* _resource_type() const { return RT_RCDATA; }

 private:
  HINSTANCE module_;
  AnsiString resource_name_;
};

}  // namespace Zervautils
