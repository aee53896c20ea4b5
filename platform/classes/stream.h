// TStream: the abstract byte stream that forms, metadata and cube files
// travel through.
//
// A concrete stream implements Read, Write and the 64-bit Seek; everything
// else (Position, Size, the buffer helpers that raise on a short transfer,
// CopyFrom, component streaming) is built on those three. A stream owns
// nothing but its own state; the objects handed to ReadComponent and
// WriteComponent stay with the caller.
#pragma once

#include <cstdint>

#include "platform/rtl/ansi_string.h"

class TComponent;

enum TSeekOrigin { soBeginning, soCurrent, soEnd };
// The 32-bit Seek's origins.
enum : uint16_t { soFromBeginning = 0, soFromCurrent = 1, soFromEnd = 2 };

class TStream {
 public:
  TStream() = default;
  virtual ~TStream() = default;
  TStream(const TStream&) = delete;
  TStream& operator=(const TStream&) = delete;

  // Up to count bytes; the number transferred (0 at the end).
  virtual int32_t Read(void* buffer, int32_t count) = 0;
  virtual int32_t Write(const void* buffer, int32_t count) = 0;
  // The new position. EStreamError for an origin outside TSeekOrigin.
  virtual int64_t Seek(int64_t offset, TSeekOrigin origin) = 0;
  // So that Seek(0, soBeginning) picks the 64-bit form.
  int64_t Seek(int32_t offset, TSeekOrigin origin) { return Seek(int64_t{offset}, origin); }
  // The 32-bit form: origin soFromBeginning/soFromCurrent/soFromEnd; a
  // position beyond 2 GiB comes back cut to 32 bits, as callers of this
  // form expect.
  int32_t Seek(int32_t offset, uint16_t origin);

  int64_t Position() { return Seek(int64_t{0}, soCurrent); }
  void SetPosition(int64_t position) { Seek(position, soBeginning); }
  virtual int64_t Size();
  // Base: EStreamError; streams that can change their size override it.
  virtual void SetSize(int64_t size);

  // Exactly count bytes or EReadError "Stream read error".
  void ReadBuffer(void* buffer, int64_t count);
  // Exactly count bytes or EWriteError "Stream write error".
  void WriteBuffer(const void* buffer, int64_t count);
  // Copies count bytes from source's position; count 0 copies the whole of
  // source from its start. The number copied; EReadError when source ends
  // early.
  int64_t CopyFrom(TStream* source, int64_t count);

  // Reads a "TPF0" component stream into instance, or into a new component
  // of the class the stream names (owned by nobody) when instance is null.
  TComponent* ReadComponent(TComponent* instance);
  void WriteComponent(TComponent* instance);
  // Writes instance with only what differs from ancestor.
  void WriteDescendent(TComponent* instance, TComponent* ancestor);
  // Skips a resource header (0xFF, type 10, upper-case name, flags, size);
  // EReadError "Invalid stream format" when the bytes are not one.
  void ReadResHeader();
};
