// Raw binary streams: byte sources and sinks with state bits.
//
// raw_ios holds the state (bad 1, end of file 2, failure 4; -1 closed) and the
// exception mask that decides which newly set bits throw. raw_istream and
// raw_ostream add read and write over a pure byte source or sink; the raw
// layer copies and buffers nothing. raw_stream_wrapper<S, Base> wraps another
// stream object S and deletes it on close when it owns it. A raw stream is
// used by one thread at a time.
#pragma once

#include <cstddef>
#include <ios>
#include <string>

namespace pvarn {

// std::ios_base::failure whose what() is exactly the raw stream's text.
class raw_stream_failure : public std::ios_base::failure {
 public:
  explicit raw_stream_failure(const char* text) : std::ios_base::failure(text), text_(text) {}
  const char* what() const noexcept override { return text_.c_str(); }

 private:
  std::string text_;
};

class raw_ios {
 public:
  enum : int { goodbit = 0, badbit = 1, eofbit = 2, failbit = 4, closed = -1 };

  virtual ~raw_ios() = default;
  raw_ios(const raw_ios&) = delete;
  raw_ios& operator=(const raw_ios&) = delete;

  // Sets the state; throws raw_stream_failure when a bit of s is in the
  // exception mask and raising is enabled.
  virtual void clear(int s = goodbit);
  // New position, or -1 when the stream cannot seek. whence: 0 begin, 1 current, 2 end.
  virtual long seek(long offset, int whence);

  // Sets the mask; throws at once when the state already has a masked bit.
  void exceptions(int mask);
  int exceptions() const { return exception_mask_; }
  int state() const { return state_; }
  bool is_open() const { return state_ != closed; }
  // Closes once. A failed close leaves the state bad (raised as the mask
  // says) instead of closed; calling close again then finishes it.
  void close();

  // Disables raising while a transfer runs; restores it when destroyed.
  class sentry {
   public:
    explicit sentry(raw_ios& ios) : ios_(ios), saved_(ios.enable_mask_) { ios.enable_mask_ = 0; }
    ~sentry() { ios_.enable_mask_ = saved_; }
    sentry(const sentry&) = delete;
    sentry& operator=(const sentry&) = delete;

   private:
    raw_ios& ios_;
    int saved_;
  };

 protected:
  raw_ios() = default;
  // For wrappers built over no stream: closed from the start.
  void mark_closed() { state_ = closed; }
  // Releases what the stream holds; false when that failed (data may be lost).
  virtual bool do_close() { return true; }

  // Marks the bad bit after an exception from the byte source or sink and
  // tells whether the mask asks to throw it on.
  bool set_bad_after_exception();

 private:
  void raise_if_masked() const;

  int state_ = goodbit;
  int exception_mask_ = 0;
  int enable_mask_ = -1;
};

class raw_istream : public virtual raw_ios {
 public:
  // Reads up to n bytes; a short read sets end of file and failure.
  raw_istream& read(void* buffer, std::size_t n);
  std::size_t last_count() const { return last_count_; }

 protected:
  raw_istream() = default;
  // The byte source: bytes actually delivered.
  virtual std::size_t read_data(void* buffer, std::size_t n) = 0;

 private:
  std::size_t last_count_ = 0;
};

class raw_ostream : public virtual raw_ios {
 public:
  // Writes n bytes unless the state has any bit set; a short write sets failure.
  raw_ostream& write(const void* buffer, std::size_t n);
  std::size_t last_count() const { return last_count_; }

 protected:
  raw_ostream() = default;
  // The byte sink: bytes actually taken.
  virtual std::size_t write_data(const void* buffer, std::size_t n) = 0;

 private:
  std::size_t last_count_ = 0;
};

// A raw stream over another stream object; deletes it on close when it owns it.
template <class S, class Base>
class raw_stream_wrapper : public Base {
 public:
  ~raw_stream_wrapper() override {
    try {
      this->close();
    } catch (...) {  // a destructor reports nothing; callers who care close first
    }
  }

 protected:
  raw_stream_wrapper(S* stream, bool owns) : stream_(stream), owns_(owns) {
    if (!stream) this->mark_closed();
  }

  bool do_close() override {
    S* s = stream_;
    stream_ = nullptr;
    if (owns_) delete s;
    return true;
  }

  S* stream_;
  bool owns_;
};

}  // namespace pvarn
