// SPDX-License-Identifier: GPL-3.0-or-later
// Printer device contexts and print jobs. A printer DC is a page surface of the drawing layer
// at the printer's resolution, as large as the whole sheet: GetDeviceCaps answers the
// printer's LOGPIXELSX/Y, HORZRES/VERTRES (the printable area), PHYSICALWIDTH/HEIGHT and
// PHYSICALOFFSETX/Y, and device (0, 0) is the printable area's corner, as on a printer. Each
// page ended becomes one page of a PDF made with cairo at the device resolution, streamed into
// a CUPS job with the copies, collation, orientation and paper as IPP attributes, or written
// to the output file through a temporary file renamed at EndDoc. One page surface lives at a
// time; an aborted job is cancelled and leaves no file.
#pragma once

#include "platform/gdi/escape.h"
#include "platform/print/printers.h"
#include "platform/win/export.h"
#include "platform/win/types.h"

struct DOCINFOW {
  INT cbSize;
  LPCWSTR lpszDocName;  // the job's title
  LPCWSTR lpszOutput;   // print to this file instead of the printer; null: the printer
  LPCWSTR lpszDatatype;
  DWORD fwType;
};

// A DC of the printer `device` ("WINSPOOL" or null as driver), with the printer's defaults
// changed by `init` (orientation, paper, copies, collation, colour). Null with
// ERROR_INVALID_PRINTER_NAME for an unknown printer, ERROR_INVALID_PARAMETER for a paper the
// printer lacks. DeleteDC ends it; a job still open is aborted.
extern "C" KPLATFORM_API HDC CreateDCW(LPCWSTR driver, LPCWSTR device, LPCWSTR port, const DEVMODEW* init);
// The same DC without drawing: geometry only (our DCs draw either way).
extern "C" KPLATFORM_API HDC CreateICW(LPCWSTR driver, LPCWSTR device, LPCWSTR port, const DEVMODEW* init);
// Whether the DC is a printer DC (the DEVMODEW it was made with in *devmode when given).
namespace kp::print {
KPLATFORM_API bool PrinterDevMode(HDC dc, DEVMODEW* devmode);
}

// A positive job id, or SP_ERROR: on a DC that is not a printer's or already printing
// (ERROR_INVALID_PARAMETER), when the output file's folder cannot take the temporary file,
// or when the print server refuses the job (ERROR_PRINT_CANCELLED).
extern "C" KPLATFORM_API int StartDocW(HDC dc, const DOCINFOW* info);
// StartDocW with the narrow texts read as the ANSI code page (UTF-8 here).
struct DOCINFOA {
  INT cbSize;
  LPCSTR lpszDocName;
  LPCSTR lpszOutput;
  LPCSTR lpszDatatype;
  DWORD fwType;
};
extern "C" KPLATFORM_API int StartDocA(HDC dc, const DOCINFOA* info);
// StartPage clears the page surface to white; EndPage adds it to the document.
extern "C" KPLATFORM_API int StartPage(HDC dc);
extern "C" KPLATFORM_API int EndPage(HDC dc);
// Finishes the document: the job is closed (and sent) or the output file renamed into place.
// A failure there cancels the job and leaves no file (SP_ERROR).
extern "C" KPLATFORM_API int EndDoc(HDC dc);
// Cancels the job; nothing is printed and no file is left.
extern "C" KPLATFORM_API int AbortDoc(HDC dc);
