// The metadata block of a micro cube: what the component layer puts into the
// metadata section of a cube storage file, which the engine carries without
// reading it.
//
// Layout (integers little-endian, values in the form stream's encoding):
//   "ZCMD" (4 raw bytes), the resource version as an integer value,
//   block "info" (a boolean false; readers skip whatever it holds),
//   block "cube object" (the container's metadata stream, text form).
// A named block is its name as a string value, the size N of its content as
// an integer value, then N raw bytes. Blocks of version 1001 or less hold
// metadata of the old binary layout, converted before it is loaded.
//
// CMetaWriter and CMetaReader are the storage's attribute writer and reader
// for one save or one load; they reach the container only through the two
// callbacks they are given (save the metadata into a stream, load it from
// one). The reader takes the block into memory first, so that block ends
// can be checked by position whatever the storage's stream (an inflating
// one cannot seek back). writer_t / reader_t and their temporary kinds
// write and read the named blocks. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/classes/memory_stream.h"
#include "platform/classes/reader.h"
#include "platform/classes/writer.h"
#include "storage/file/micro_attr.h"

namespace Zervacube {

class tmp_writer_t;
class tmp_reader_t;

// A form writer over a stream that it does not own; flushed when destroyed.
class writer_t {
 public:
  explicit writer_t(TStream* stream);
  virtual ~writer_t();
  writer_t(const writer_t&) = delete;
  writer_t& operator=(const writer_t&) = delete;

  TWriter& writer() { return *writer_; }
  TStream* stream() const { return stream_; }
  // The stream's bytes when they lie in memory; null here.
  virtual const void* data() { return nullptr; }
  // Writes one named block whose content is everything written so far into
  // content. EOLAPCubeWrite 140 for content beyond 2 GB.
  void write_block(const AnsiString& name, tmp_writer_t& content);

 protected:
  // Over owned, which the writer_t frees after its writer.
  explicit writer_t(std::unique_ptr<TStream> owned);

 private:
  std::unique_ptr<TStream> owned_;
  TStream* stream_;
  std::unique_ptr<TWriter> writer_;
};

// A writer over a memory stream of its own.
class tmp_writer_t : public writer_t {
 public:
  tmp_writer_t();
  const void* data() override { return memory().Memory(); }
  TMemoryStream& memory() { return static_cast<TMemoryStream&>(*stream()); }
};

// A form reader over a stream that it does not own.
class reader_t {
 public:
  explicit reader_t(TStream* stream);
  virtual ~reader_t();
  reader_t(const reader_t&) = delete;
  reader_t& operator=(const reader_t&) = delete;

  TReader& reader() { return *reader_; }
  TStream* stream() const { return stream_; }
  // Reads a block name and its size. A name other than expected (unless
  // expected is empty) raises EOLAPCubeRead 147 with the name read; a
  // negative size raises EOLAPCubeRead 138.
  int32_t read_block_header(const AnsiString& expected);
  // Copies size bytes of this stream into content's stream, which is left
  // at position 0. EReadError when the stream holds fewer.
  void read_block(tmp_reader_t& content, int32_t size);
  // Reads and drops n bytes.
  void skip(uint32_t n);

 protected:
  explicit reader_t(std::unique_ptr<TStream> owned);

 private:
  std::unique_ptr<TStream> owned_;
  TStream* stream_;
  std::unique_ptr<TReader> reader_;
};

// A reader over a memory stream of its own.
class tmp_reader_t : public reader_t {
 public:
  tmp_reader_t();
  TMemoryStream& memory() { return static_cast<TMemoryStream&>(*stream()); }
};

// Writes a stream's metadata stream into it.
using TSaveMetaData = std::function<void(TStream* stream)>;
// Loads the metadata stream a stream holds.
using TLoadMetaData = std::function<void(TStream* stream)>;

class CMetaWriter : public KVOLAP::MicroAttrWriter {
 public:
  explicit CMetaWriter(TSaveMetaData save) : save_(std::move(save)) {}
  // Writes the whole metadata block into out.
  void write(pvarn::raw_ostream& out) override;

 private:
  TSaveMetaData save_;
};

class CMetaReader : public KVOLAP::MicroAttrReader {
 public:
  explicit CMetaReader(TLoadMetaData load) : load_(std::move(load)) {}
  // Reads the block from in (at most length bytes) and loads its metadata.
  // EOLAPCubeWrite 150 when it does not begin with "ZCMD"; EOLAPCubeRead 138
  // for a block longer than 256 MB.
  void read(pvarn::raw_istream& in, std::uint32_t length) override;
  // Reads the version and the two blocks from the current input and loads
  // the metadata; a "cube object" of size 0 loads nothing. EOLAPCubeRead 147
  // for a block out of place, 138 when reading ran past a block's end.
  virtual void ReadBlocks();
  // Reads the version integer.
  virtual void ReadVersion(reader_t& reader);
  int version() const { return version_; }

 private:
  TLoadMetaData load_;
  TStream* current_ = nullptr;
  int version_ = 0;
};

}  // namespace Zervacube
