// Reporters: objects that receive the export model of a grid (exp_data_t)
// and write it somewhere.
//
// TZervaOLAPReporter is the interface the grid's export calls once per
// export; TZervaStreamReport writes into a stream that it owns or borrows.
// A reporter owns nothing of the model. Main thread only.
#pragma once

#include <memory>

#include "components/export/export_table.h"
#include "platform/classes/stream.h"
#include "platform/rtl/ansi_string.h"

class TZervaOLAPReporter {
 public:
  TZervaOLAPReporter() = default;
  TZervaOLAPReporter(const TZervaOLAPReporter&) = delete;
  TZervaOLAPReporter& operator=(const TZervaOLAPReporter&) = delete;
  virtual ~TZervaOLAPReporter() = default;

  // Writes the model; true when the output was written. Errors of the model
  // and of the output are raised.
  virtual bool export_data(const exp_data_t& data) = 0;

  // The grid's title, set by the export before export_data.
  AnsiString title;
};

class TZervaStreamReport : public TZervaOLAPReporter {
 public:
  // The stream written to; null until one is set.
  TStream* stream() const { return stream_; }
  bool owns_stream() const { return owned_stream_ != nullptr; }
  // Writes into stream from now on; the reporter owns it. An owned stream
  // set before is deleted.
  void set_stream(std::unique_ptr<TStream> stream) {
    owned_stream_ = std::move(stream);
    stream_ = owned_stream_.get();
  }
  // Writes into a stream that stays the caller's (null for none).
  void set_stream(TStream* stream) {
    owned_stream_.reset();
    stream_ = stream;
  }

 protected:
  // The stream to write data to. EOLAPValueError ERR_ARG_NULL when no stream
  // is set or the model lacks its table or styles.
  TStream& checked_stream(const exp_data_t& data) const;

 private:
  TStream* stream_ = nullptr;
  std::unique_ptr<TStream> owned_stream_;
};
