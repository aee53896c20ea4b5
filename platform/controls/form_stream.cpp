/*
 * Reads a stored layout into an existing component; text is first converted to binary in memory,
 * so TReader meets a single format.
 */
#include "platform/controls/form_stream.h"

#include "platform/classes/memory_stream.h"
#include "platform/classes/object_text.h"
#include "platform/classes/reader.h"
#include "platform/controls/control_classes.h"

void ReadFormStream(TComponent* instance, TStream* stream) {
  // Done before reading, so the control classes a layout names are known.
  RegisterControlClasses();
  if (TestStreamFormat(stream) == sofText) {
    TMemoryStream binary;
    ObjectTextToBinary(stream, &binary);
    // Writing left the position at the end; reading must start at the beginning.
    binary.SetPosition(0);
    TReader reader(&binary, 4096);
    reader.ReadRootComponent(instance);
    return;
  }
  TReader reader(stream, 4096);
  reader.ReadRootComponent(instance);
}

void ReadFormText(TComponent* instance, const AnsiString& text) {
  TMemoryStream stream;
  stream.Write(text.data(), static_cast<int32_t>(text.size()));
  stream.SetPosition(0);
  ReadFormStream(instance, &stream);
}
