/*
 * Runs the state handling of raw streams: read and write hand the transfer to read_data or
 * write_data while a sentry keeps raising off, then pass the outcome to the virtual clear, which
 * stores the state and throws if the mask asks for it.
 */
#include "support/pvarn/raw_stream.h"

namespace pvarn {

namespace {

const char* failure_text(int bits) {
  // Isolates the lowest set bit, so eofbit with failbit (6) gives 2, the end-of-file text.
  const int lowest = bits & -bits;
  switch (lowest) {
    case raw_ios::badbit:
      return "raw stream object has badbit set";
    case raw_ios::eofbit:
      return "end-of-file condition on a raw stream object";
    case raw_ios::failbit:
      return "raw stream object has failbit set";
    default:
      return "raw stream object has illegal state bit set";
  }
}

}  // namespace

void raw_ios::raise_if_masked() const {
  const int bits = state_ & exception_mask_ & enable_mask_;
  if (bits != 0) throw raw_stream_failure(failure_text(bits));
}

void raw_ios::clear(int s) {
  // Stored before raising, so the new state stands even when this throws.
  state_ = s;
  raise_if_masked();
}

long raw_ios::seek(long, int) {
  return -1;
}

void raw_ios::exceptions(int mask) {
  exception_mask_ = mask;
  raise_if_masked();
}

void raw_ios::close() {
  if (state_ == closed) return;
  if (do_close())
    state_ = closed;
  else
    clear(state_ | badbit);
}

bool raw_ios::set_bad_after_exception() {
  // Set directly, not through clear, so that the exception under way is the one thrown on.
  if (state_ != closed) state_ |= badbit;
  return (exception_mask_ & badbit) != 0;
}

raw_istream& raw_istream::read(void* buffer, std::size_t n) {
  last_count_ = 0;
  if ((state() & (badbit | eofbit)) != 0 || n == 0) return *this;  // closed has every bit
  try {
    sentry guard(*this);
    last_count_ = read_data(buffer, n);
  } catch (...) {
    last_count_ = 0;
    if (set_bad_after_exception()) throw;
    return *this;
  }
  clear(state());  // raise what the source set while raising was off
  // Getting 4 of 10 bytes leaves last_count_ at 4 and sets bits 2 and 4.
  if (last_count_ < n && is_open()) clear(state() | eofbit | failbit);
  return *this;
}

raw_ostream& raw_ostream::write(const void* buffer, std::size_t n) {
  last_count_ = 0;
  // Any bit stops a write, whereas read goes ahead with failbit alone set.
  if (state() != goodbit || n == 0) return *this;
  try {
    sentry guard(*this);
    last_count_ = write_data(buffer, n);
  } catch (...) {
    last_count_ = 0;
    if (set_bad_after_exception()) throw;
    return *this;
  }
  clear(state());
  if (last_count_ < n && is_open()) clear(state() | failbit);
  return *this;
}

}  // namespace pvarn
