/*
 * Each function tests the filer at run time with a dynamic_cast across to the separate interface,
 * and calls the filer's ordinary method when that gives null.
 */
#include "components/foundation/nested_streaming.h"

void WritePersistentProperties(TWriter* writer, TPersistent* object) {
  if (auto* own = dynamic_cast<TPersistentPropertyWriter*>(writer))
    own->WritePersistentProperties(object);
  else
    writer->WriteProperties(object);
}

TComponent* ReadNestedComponent(TReader* reader, TComponent* component,
                                const TReader::TClassCheck& check) {
  if (auto* own = dynamic_cast<TNestedComponentReader*>(reader))
    return own->ReadNestedComponent(component, check);
  return reader->ReadComponent(component, check);
}
