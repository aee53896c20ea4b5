// TPersistent: an object that can copy another's state (Assign), has an
// owner for its name path, and can stream extra data (DefineProperties).
#pragma once

#include "platform/classes/tobject.h"

class TFiler;

class TPersistent : public TObject {
  ZERVA_CLASS(TPersistent, TObject)

  // Copies source into this object; by default asks source->AssignTo(this).
  // EConvertError "Cannot assign a <source> to a <this>" ("nil" for null)
  // when neither side knows how.
  virtual void Assign(TPersistent* source);
  // ClassName, prefixed by the owner's name path and "." when there is one.
  virtual AnsiString GetNamePath();
  virtual TPersistent* GetOwner() { return nullptr; }
  // Hook for a filer to read and write data beyond the published properties.
  virtual void DefineProperties(TFiler*) {}

 protected:
  virtual void AssignTo(TPersistent* dest);
  [[noreturn]] void AssignError(TPersistent* source);
};
