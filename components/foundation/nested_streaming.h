// How nested objects are streamed by whatever writer or reader is in use.
//
// The component streaming helper writes an object's properties and reads the
// components of a component collection through these two functions. A filer
// that streams such objects its own way (the metadata stream's writer and
// reader) implements the matching interface; any other filer gets the
// object model's own writing and reading.
#pragma once

#include "platform/classes/reader.h"
#include "platform/classes/writer.h"

class TPersistentPropertyWriter {
 public:
  virtual ~TPersistentPropertyWriter() = default;
  // Writes every stored property of object, then its defined properties,
  // with the current property path as prefix.
  virtual void WritePersistentProperties(TPersistent* object) = 0;
};

class TNestedComponentReader {
 public:
  virtual ~TNestedComponentReader() = default;
  // Reads the next component of the stream under the reader's owner and
  // parent; check vets its class before it is created. Null when the
  // component is skipped.
  virtual TComponent* ReadNestedComponent(TComponent* component,
                                          const TReader::TClassCheck& check) = 0;
};

void WritePersistentProperties(TWriter* writer, TPersistent* object);
TComponent* ReadNestedComponent(TReader* reader, TComponent* component,
                                const TReader::TClassCheck& check = nullptr);
