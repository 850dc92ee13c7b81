// SPDX-License-Identifier: GPL-3.0-or-later
// The exported printer functions over the destination list.
#include "platform/print/printers.h"
#include "platform/win/errors.h"

extern "C" KPLATFORM_API BOOL EnumPrintersW(DWORD, LPWSTR, DWORD, BYTE*, DWORD, DWORD* pcbNeeded, DWORD* pcReturned) {
  if (pcbNeeded) *pcbNeeded = 0;
  if (pcReturned) *pcReturned = 0;
  SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
  return FALSE;
}

extern "C" KPLATFORM_API BOOL GetDefaultPrinterW(LPWSTR, DWORD*) {
  SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
  return FALSE;
}

extern "C" KPLATFORM_API BOOL OpenPrinterW(LPWSTR, HANDLE* phPrinter, PRINTER_DEFAULTSW*) {
  if (phPrinter) *phPrinter = nullptr;
  SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
  return FALSE;
}

extern "C" KPLATFORM_API BOOL ClosePrinter(HANDLE) {
  SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
  return FALSE;
}

extern "C" KPLATFORM_API LONG DocumentPropertiesW(HWND, HANDLE, LPWSTR, DEVMODEW*, DEVMODEW*, DWORD) {
  SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
  return -1;
}

namespace kp::print {

void UseFakeDestinations(std::vector<Destination>) {}
void UseCupsDestinations() {}
std::vector<FakeJob> TakeFakeJobs() { return {}; }
std::vector<Destination> ListDestinations() { return {}; }
bool FindDestination(const std::string&, Destination*) { return false; }

}  // namespace kp::print
