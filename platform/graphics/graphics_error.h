// Exceptions of the graphics stand-in: a picture that cannot be read, and a
// drawing request that cannot be carried out (no device, no font files).
#pragma once

#include "platform/rtl/exception.h"

class EInvalidGraphic : public Exception {
 public:
  using Exception::Exception;
};

class EInvalidGraphicOperation : public Exception {
 public:
  using Exception::Exception;
};
