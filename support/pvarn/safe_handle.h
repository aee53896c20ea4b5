// Single owner of a handle that is closed rather than deleted.
//
// PTSafeHandle<Traits> closes its handle with Traits::close when reset or
// destroyed; it is movable, not copyable. GZFileHandle is the traits of zlib's
// gzip file streams (gzFile, closed by gzclose). Closing a writer finishes its
// data, so reset answers the close result for callers that must check it.
#pragma once

#include <zlib.h>

#include <utility>

struct GZFileHandle {
  using handle_type = gzFile;
  static constexpr handle_type null() { return nullptr; }
  static int close(handle_type h) { return gzclose(h); }
};

template <class Traits>
class PTSafeHandle {
 public:
  using handle_type = typename Traits::handle_type;

  explicit PTSafeHandle(handle_type h = Traits::null()) : h_(h) {}
  PTSafeHandle(PTSafeHandle&& other) noexcept : h_(other.release()) {}
  PTSafeHandle& operator=(PTSafeHandle&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  PTSafeHandle(const PTSafeHandle&) = delete;
  PTSafeHandle& operator=(const PTSafeHandle&) = delete;
  ~PTSafeHandle() { reset(); }

  // Closes the held handle (if any) and holds h; answers the close result, 0
  // when nothing was held.
  int reset(handle_type h = Traits::null()) {
    handle_type old = std::exchange(h_, h);
    return old == Traits::null() ? 0 : Traits::close(old);
  }
  handle_type release() { return std::exchange(h_, Traits::null()); }
  handle_type get() const { return h_; }
  explicit operator bool() const { return h_ != Traits::null(); }

 private:
  handle_type h_;
};
