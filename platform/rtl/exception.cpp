/*
 * Builds messages through Format and turns Windows error codes into EOSError; Win32Check and the
 * parameterless RaiseLastOSError both end in the overload that takes a code.
 */
#include "platform/rtl/exception.h"

#include "platform/rtl/format.h"
#include "platform/rtl/sys_const.h"
#include "platform/rtl/win32.h"

Exception::Exception(const AnsiString& format, const TVarRec* args, int high) : Message(Format(format, args, high)) {}

Exception::Exception(const AnsiString& format, std::initializer_list<TVarRec> args) : Message(Format(format, args)) {}

// The code is fetched before any message is built, as later system calls may change it.
void RaiseLastOSError() { RaiseLastOSError(GetLastError()); }

void RaiseLastOSError(uint32_t error_code) {
  if (error_code == 0) throw EOSError(SUnkOSError, 0);
  throw EOSError(Format(SOSError, {error_code, SysErrorMessage(error_code)}), error_code);
}

bool Win32Check(bool ok) {
  if (!ok) RaiseLastOSError();
  return ok;
}
