// SPDX-License-Identifier: GPL-3.0-or-later
// Printer device contexts and their jobs.
#include "platform/print/print_job.h"
#include "platform/win/errors.h"

extern "C" KPLATFORM_API HDC CreateDCW(LPCWSTR, LPCWSTR, LPCWSTR, const DEVMODEW*) {
  SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
  return nullptr;
}

extern "C" KPLATFORM_API HDC CreateICW(LPCWSTR, LPCWSTR, LPCWSTR, const DEVMODEW*) {
  SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
  return nullptr;
}

namespace kp::print {
bool PrinterDevMode(HDC, DEVMODEW*) { return false; }
}  // namespace kp::print

namespace {
int NotYet() {
  SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
  return SP_ERROR;
}
}  // namespace

extern "C" KPLATFORM_API int StartDocW(HDC, const DOCINFOW*) { return NotYet(); }
extern "C" KPLATFORM_API int StartPage(HDC) { return NotYet(); }
extern "C" KPLATFORM_API int EndPage(HDC) { return NotYet(); }
extern "C" KPLATFORM_API int EndDoc(HDC) { return NotYet(); }
extern "C" KPLATFORM_API int AbortDoc(HDC) { return NotYet(); }
