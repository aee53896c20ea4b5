/*
 * Frames cube metadata as a magic, a version and two named blocks, and takes that frame apart
 * again. On save, each block is first built in a temporary writer over memory, because its size
 * has to be written before its bytes. On load, the whole input goes into memory, blocks are
 * delimited by position, and the "cube object" content reaches the load callback, converted first
 * when the version is old. Writers and readers are buffered, so sizes and positions hold only
 * after a flush or when asked of the reader itself.
 */
#include "storage/meta/meta_block.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "components/foundation/storage_helper.h"
#include "components/foundation/zerva_exceptions.h"
#include "components/foundation/zerva_message_ids.h"
#include "components/foundation/zerva_raise.h"
#include "components/foundation/zerva_raw_stream.h"
#include "platform/classes/filer_const.h"
#include "platform/rtl/exception.h"
#include "storage/meta/old_meta_converter.h"

namespace Zervacube {

namespace {

constexpr int kBufferSize = 4096;
constexpr char kMagic[4] = {'Z', 'C', 'M', 'D'};
// Blocks of this version and below hold the old binary metadata.
constexpr int kLastOldVersion = 1001;
// The most metadata a block may hold: far more than any component tree
// writes, far less than an inflating stream could be made to deliver.
constexpr uint64_t kMaxBlockSize = uint64_t{256} << 20;

}  // namespace

// ---- writer_t ----

writer_t::writer_t(TStream* stream) : stream_(stream), writer_(std::make_unique<TWriter>(stream, kBufferSize)) {}

// Relies on the declaration order owned_, stream_, writer_: the stream exists before the writer is
// made over it, and destruction in reverse order lets the writer flush into a stream that is still
// alive.
writer_t::writer_t(std::unique_ptr<TStream> owned)
    : owned_(std::move(owned)), stream_(owned_.get()), writer_(std::make_unique<TWriter>(stream_, kBufferSize)) {}

writer_t::~writer_t() = default;

void writer_t::write_block(const AnsiString& name, tmp_writer_t& content) {
  writer_->WriteString(name);
  // Without this flush, bytes still in the content writer's buffer would be missing from both the
  // size and the data; a content of a few bytes would be measured as 0.
  content.writer().FlushBuffer();
  const int64_t size = content.memory().Size();
  // read_block_header takes the size back as an int32_t and refuses negative values, so a larger
  // size could not be read again.
  if (size > INT32_MAX) throw EOLAPCubeWrite(ERR_MICRO_METAWRITE);
  writer_->WriteInteger(size);
  writer_->Write(content.data(), size);
}

tmp_writer_t::tmp_writer_t() : writer_t(std::make_unique<TMemoryStream>()) {}

// ---- reader_t ----

reader_t::reader_t(TStream* stream) : stream_(stream), reader_(std::make_unique<TReader>(stream, kBufferSize)) {}

reader_t::reader_t(std::unique_ptr<TStream> owned)
    : owned_(std::move(owned)), stream_(owned_.get()), reader_(std::make_unique<TReader>(stream_, kBufferSize)) {}

reader_t::~reader_t() = default;

int32_t reader_t::read_block_header(const AnsiString& expected) {
  const AnsiString name = reader_->ReadString();
  if (!expected.empty() && name != expected) {
    const TVarRec args[] = {name};
    throw EOLAPCubeRead(ERR_MICRO_METACHUNK, args, 0);
  }
  const int32_t size = reader_->ReadInteger();
  if (size < 0) throw EOLAPCubeRead(ERR_MICRO_METAREAD);
  return size;
}

void reader_t::read_block(tmp_reader_t& content, int32_t size) {
  TMemoryStream& memory = content.memory();
  memory.SetPosition(0);
  if (size > 0) {
    // Checked before anything is allocated: the size comes from the file.
    if (size > stream_->Size() - reader_->Position()) throw EReadError(SReadError);
    memory.SetSize(size);
    reader_->Read(memory.Memory(), size);
  }
  memory.SetPosition(0);
}

void reader_t::skip(uint32_t n) {
  char buffer[1024];
  // Goes through the reader, not the stream, so that its buffer and position stay in step. For n =
  // 2500 it reads 1024 twice, then the remaining 452.
  while (n > sizeof buffer) {
    reader_->Read(buffer, sizeof buffer);
    n -= sizeof buffer;
  }
  if (n > 0) reader_->Read(buffer, n);
}

tmp_reader_t::tmp_reader_t() : reader_t(std::make_unique<TMemoryStream>()) {}

// ---- CMetaWriter ----

void CMetaWriter::write(pvarn::raw_ostream& out) {
  Zervautils::TRawOStream raw(&out);
  writer_t main(&raw);
  main.writer().Write(kMagic, sizeof kMagic);
  main.writer().WriteInteger(TStorageHelper::GetCurrentResourceVersion());
  {
    tmp_writer_t info;
    info.writer().WriteBoolean(false);
    main.write_block("info", info);
  }
  {
    tmp_writer_t content;
    // The callback writes to the stream directly, past the content's own writer. That works
    // because nothing has been written through that writer, so the flush in write_block adds no
    // bytes out of order.
    save_(content.stream());
    main.write_block("cube object", content);
  }
  main.writer().FlushBuffer();
}

// ---- CMetaReader ----

void CMetaReader::read(pvarn::raw_istream& in, std::uint32_t length) {
  // The block is taken into memory first (at most length bytes, read in
  // pieces): the input may be an inflating stream, which cannot seek back,
  // and block ends are checked by position.
  if (length > kMaxBlockSize) throw EOLAPCubeRead(ERR_MICRO_METAREAD);
  TMemoryStream block;
  std::vector<char> buffer(1 << 16);
  // Memory grows with the bytes delivered, not with the length claimed. A length of 150000 is read
  // as 65536, 65536 and 18928; a short read ends the loop without an error, and missing data shows
  // up when the blocks are parsed.
  for (uint64_t left = length; left > 0;) {
    const size_t want = static_cast<size_t>(std::min<uint64_t>(left, buffer.size()));
    in.read(buffer.data(), want);
    const size_t got = in.last_count();
    if (got == 0) break;
    block.WriteBuffer(buffer.data(), static_cast<int64_t>(got));
    left -= got;
    if (got < want) break;
  }
  block.SetPosition(0);
  char magic[sizeof kMagic] = {};
  if (block.Read(magic, sizeof magic) != sizeof magic || std::memcmp(magic, kMagic, sizeof magic) != 0)
    throw EOLAPCubeWrite(ERR_MICRO_METASTORAGE);
  // ReadBlocks finds its input through current_, which points to a local stream here; it is put
  // back on both ways out so that it never outlives block.
  TStream* previous = current_;
  current_ = &block;
  try {
    ReadBlocks();
  } catch (...) {
    current_ = previous;
    throw;
  }
  current_ = previous;
}

// version_ is private, so an override has to call this one to set it; ReadBlocks needs it to
// choose the conversion.
void CMetaReader::ReadVersion(reader_t& reader) { version_ = reader.reader().ReadInteger(); }

void CMetaReader::ReadBlocks() {
  if (!current_) RaiseNullArgument();
  reader_t reader(current_);
  // Brings the reader to the block's end whatever was consumed: with start 40 and size 10, a
  // position of 46 skips 4 bytes and 52 raises. The sum is made in 64 bits so that it cannot
  // overflow.
  auto end_block = [&reader](int64_t start, int32_t size) {
    const int64_t end = start + size;
    const int64_t at = reader.reader().Position();
    if (at > end) throw EOLAPCubeRead(ERR_MICRO_METAREAD);
    if (at < end) reader.skip(static_cast<uint32_t>(end - at));
  };
  ReadVersion(reader);
  int32_t size = reader.read_block_header("info");
  end_block(reader.reader().Position(), size);
  size = reader.read_block_header("cube object");
  const int64_t start = reader.reader().Position();
  if (size == 0) return;
  auto copy = std::make_unique<tmp_reader_t>();
  reader.read_block(*copy, size);
  if (version_ <= kLastOldVersion) {
    TMetaDataConverter converter;
    converter.convert(&copy->memory(), version_);
    // The copy is freed before loading, so the converter's output must not depend on it. The
    // converter itself lives until load_ returns.
    copy.reset();
    load_(converter.output());
  } else {
    load_(&copy->memory());
  }
  end_block(start, size);
}

}  // namespace Zervacube
