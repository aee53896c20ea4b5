#include "storage/file/storage_headers.h"

#include <algorithm>
#include <cstring>

#include "storage/file/storage_error.h"

namespace KVOLAP {
namespace {

// Header bytes are read in pieces of this size, so that a length word that
// promises more than the stream holds never allocates more than it delivers.
constexpr std::size_t kReadStep = 1 << 16;

}  // namespace

RawHeaderBase::RawHeaderBase(std::uint32_t length, std::uint32_t minimum)
    : bytes_(std::max(length, minimum), 0) {
  set_u32(0, static_cast<std::uint32_t>(bytes_.size()));
}

RawHeaderBase::RawHeaderBase(pvarn::raw_istream& in, std::uint32_t minimum, const char* type_name) {
  unsigned char word[4];
  check_input(in.read(word, 4), true);
  const std::uint32_t length = load_u32(word);
  auto illegal = [type_name] { throw_bad_header("Illegal header: %s", type_name); };
  if (length < minimum) illegal();
  bytes_.assign(word, word + 4);
  std::size_t done = 4;
  while (done < length) {
    const std::size_t step = std::min<std::size_t>(kReadStep, length - done);
    bytes_.resize(done + step);
    in.read(&bytes_[done], step);
    if (in.last_count() != step ||
        (in.state() & (pvarn::raw_ios::badbit | pvarn::raw_ios::failbit)) != 0)
      illegal();
    done += step;
  }
}

std::string RawHeaderBase::text(std::size_t at, std::size_t max) const {
  const std::size_t limit = std::min(max, bytes_.size() - at);
  const auto* begin = reinterpret_cast<const char*>(&bytes_[at]);
  return std::string(begin, strnlen(begin, limit));
}

void RawHeaderBase::set_text(std::size_t at, const std::string& text, std::size_t max) {
  std::memcpy(&bytes_[at], text.data(), std::min(max, text.size()));
}

}  // namespace KVOLAP
