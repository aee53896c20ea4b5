/*
 * Unpacks a language pack through a stack of streams: the base64 bytes feed a gzip reader, which
 * feeds the stream that the header and entries are read from. The header is checked before a
 * buffer is sized from it, and the object is returned only once the compressed data has been read
 * to its end.
 */
#include "components/foundation/localized_messages.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "components/foundation/zerva_exceptions.h"
#include "components/foundation/zerva_message_ids.h"
#include "support/pvarn/base64.h"
#include "support/pvarn/raw_basic_stream.h"
#include "support/pvarn/raw_zstream.h"
#include "support/pvarn/zstreambuf.h"

namespace {

constexpr uint32_t kMaxCount = 65535;
constexpr uint32_t kMaxSize = 16777215;

// Built byte by byte, so the host's byte order does not matter: bytes 01 02 00 00 give 1 + 2 * 256
// = 513. The top byte is cast first because shifting 128 or more left by 24 overflows an int.
uint32_t read_u32(pvarn::raw_istream& in) {
  unsigned char bytes[4];
  in.read(bytes, 4);
  return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

}  // namespace

std::unique_ptr<LocalizedMessages> LocalizedMessages::decode(const char* packed) {
  std::size_t length = 0;
  unsigned char* bytes = pvarn::base64_decode(packed, std::strlen(packed), &length);
  std::istringstream source(std::string(reinterpret_cast<char*>(bytes), length));
  std::free(bytes);

  pvarn::raw_basic_istream<char> compressed(&source, false);
  zlib::basic_streamwrap gzip(new zlib::irawstream_zstreambuf(compressed, true), "r");
  pvarn::raw_basic_zstream<pvarn::raw_istream> in(&gzip, false);
  in.exceptions(pvarn::raw_ios::badbit | pvarn::raw_ios::eofbit | pvarn::raw_ios::failbit);

  char magic[4];
  in.read(magic, 4);
  if (std::memcmp(magic, "ML\r\n", 4) != 0) throw EOLAPLocalizationError(ERR_LOC_NOMSGSTREAM);

  std::unique_ptr<LocalizedMessages> messages(new LocalizedMessages());
  in.read(messages->language_, 4);
  read_u32(in);  // reserved
  const uint32_t count = read_u32(in);
  const uint32_t size = read_u32(in);
  if (count > kMaxCount || size > kMaxSize) {
    const TVarRec args[] = {"Improbable number of messages or/end their size"};
    throw EOLAPLocalizationError(ERR_LOC_STREAMCORRUPT, args, 0);
  }
  messages->data_.reset(new char[size + 3]);
  if (size > 0) in.read(messages->data_.get(), size);
  // Reading on to the gzip trailer, whose CRC check finds damage anywhere in
  // the data; bytes after the entries are ignored. Damage sets the bad bit,
  // which the stream then raises as its error.
  in.exceptions(pvarn::raw_ios::goodbit);
  char rest[256];
  while (in.read(rest, sizeof rest).last_count() == sizeof rest) {
  }
  // The short read that ends the loop can set the end and fail bits in the normal course, so only
  // the bad bit raises here.
  in.exceptions(pvarn::raw_ios::badbit);
  // A key cut off by the data's end is closed by the first zero and takes an empty text from the
  // second.
  std::memset(messages->data_.get() + size, 0, 3);
  messages->size_ = size;
  return messages;
}

AnsiString LocalizedMessages::language() const {
  // A four-letter code fills the array without a terminator, hence the bounded length.
  return AnsiString(language_, strnlen(language_, sizeof language_));
}
