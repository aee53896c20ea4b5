// The run-time library's exception tree.
//
// Exception carries a Message the handler may rewrite (callers append to it
// and raise again) and a HelpContext. Subclasses add nothing but their type,
// except EOSError, which keeps the operating-system error code.
#pragma once

#include <cstdint>
#include <exception>
#include <initializer_list>

#include "platform/rtl/ansi_string.h"
#include "platform/rtl/var_rec.h"

class Exception : public std::exception {
 public:
  explicit Exception(const AnsiString& message) : Message(message) {}
  // Message = Format(format, args[0..high]).
  Exception(const AnsiString& format, const TVarRec* args, int high);
  Exception(const AnsiString& format, std::initializer_list<TVarRec> args);

  const char* what() const noexcept override { return Message.c_str(); }

  AnsiString Message;
  int HelpContext = 0;
};

#define ZERVA_EXCEPTION_CLASS(name, base) \
  class name : public base {              \
   public:                                \
    using base::base;                     \
  }

ZERVA_EXCEPTION_CLASS(EAbort, Exception);
ZERVA_EXCEPTION_CLASS(EConvertError, Exception);
ZERVA_EXCEPTION_CLASS(EAssertionFailed, Exception);
ZERVA_EXCEPTION_CLASS(EOutOfMemory, Exception);
ZERVA_EXCEPTION_CLASS(EIntError, Exception);
ZERVA_EXCEPTION_CLASS(ERangeError, EIntError);
ZERVA_EXCEPTION_CLASS(EInvalidOperation, Exception);
ZERVA_EXCEPTION_CLASS(EComponentError, Exception);
ZERVA_EXCEPTION_CLASS(EListError, Exception);
ZERVA_EXCEPTION_CLASS(EStringListError, Exception);
ZERVA_EXCEPTION_CLASS(EPropertyError, Exception);
ZERVA_EXCEPTION_CLASS(EThread, Exception);
ZERVA_EXCEPTION_CLASS(EStreamError, Exception);
ZERVA_EXCEPTION_CLASS(EFCreateError, EStreamError);
ZERVA_EXCEPTION_CLASS(EFOpenError, EStreamError);
ZERVA_EXCEPTION_CLASS(EFilerError, EStreamError);
ZERVA_EXCEPTION_CLASS(EReadError, EFilerError);
ZERVA_EXCEPTION_CLASS(EWriteError, EFilerError);
ZERVA_EXCEPTION_CLASS(EClassNotFound, EFilerError);
ZERVA_EXCEPTION_CLASS(EVariantError, Exception);
ZERVA_EXCEPTION_CLASS(EVariantTypeCastError, EVariantError);
ZERVA_EXCEPTION_CLASS(EVariantOverflowError, EVariantError);

#undef ZERVA_EXCEPTION_CLASS

class EOSError : public Exception {
 public:
  EOSError(const AnsiString& message, uint32_t error_code) : Exception(message), ErrorCode(error_code) {}
  uint32_t ErrorCode;
};

// Raises EOSError for GetLastError() (or the given code) with the system's text.
[[noreturn]] void RaiseLastOSError();
[[noreturn]] void RaiseLastOSError(uint32_t error_code);
// Raises EOSError when ok is false; returns ok otherwise.
bool Win32Check(bool ok);
