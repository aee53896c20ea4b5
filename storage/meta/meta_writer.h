// TZervaMetaWriter: the metadata stream's writer as meta objects see it. A
// meta object writes its object's properties through it; the writer of the
// metadata stream implements it.
#pragma once

#include "platform/classes/persistent.h"

namespace Zervautils {

class TZervaMetaWriter {
 public:
  virtual ~TZervaMetaWriter() = default;
  // Writes the stored properties of object named in names (a stored-property
  // list; null: every stored property), then its defined properties.
  virtual void WriteObjectProperties(TPersistent* object, const AnsiString* names) = 0;
};

}  // namespace Zervautils
