// SPDX-License-Identifier: GPL-3.0-or-later
// Print jobs in a printer's image-matching mode, switched on through the printer driver's own
// extension library. The library is a Windows driver file that this system cannot load, and the
// platform layer has no printer spooler, so no printer can be prepared: a job never opens.
#pragma once

#include "kba/export.h"
#include "platform/win/types.h"

struct DEVMODEW;  // a printer's device mode; never filled here

struct EpsonPrintInfo {
  void* job = nullptr;  // the job object, owned by the library; null when no job is open
  HDC deviceContext = nullptr;
  DEVMODEW* deviceMode = nullptr;  // owned by the job
};

// Opens a print job in the image-matching mode: 0 with `info` filled; 1 when the printer does not
// offer the mode; -2 when the printer or its extension library cannot be prepared (always, here,
// after the trace line "Failed in calling OpenPrinter()" on standard output); -3, -4 and -5 for
// the later steps. On every answer but 0 the fields of `info` are cleared.
extern "C" KBA_API int PIMPrintBegin(wchar_t* printerName, wchar_t* documentName, DEVMODEW** devMode,
                                     EpsonPrintInfo* info);
// 1 after closing the job; 0 for a null record or one without job.
extern "C" KBA_API int PIMPrintEnd(EpsonPrintInfo* info);
