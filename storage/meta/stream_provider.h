// TStreamProvider: a stream that forwards Read, Write and Seek to an inner
// stream, which it may own. The metadata reader reads through one, so that
// it can read either the caller's stream itself or a converted copy.
#pragma once

#include <memory>

#include "platform/classes/stream.h"

namespace Zervautils {

class TStreamProvider : public TStream {
 public:
  // EOLAPValueError 27 ("Bad argument source.") for a null inner stream.
  TStreamProvider(TStream* inner, bool owns);
  explicit TStreamProvider(std::unique_ptr<TStream> inner);
  ~TStreamProvider() override;

  int32_t Read(void* buffer, int32_t count) override { return inner_->Read(buffer, count); }
  int32_t Write(const void* buffer, int32_t count) override { return inner_->Write(buffer, count); }
  int64_t Seek(int64_t offset, TSeekOrigin origin) override { return inner_->Seek(offset, origin); }
  using TStream::Seek;

  TStream* inner() const { return inner_; }

 private:
  TStream* inner_;
  bool owns_;
};

}  // namespace Zervautils
