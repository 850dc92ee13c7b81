// SPDX-License-Identifier: GPL-3.0-or-later
// The print dialog of the common dialogs (PrintDlgW): the printer, its properties, copies,
// collation, print to file and the page range, or with PD_PRINTSETUP the paper and its turn.
// The printer's settings come back as two movable global blocks: hDevMode holds a DEVMODEW,
// hDevNames a DEVNAMES followed by its strings. An application template (PD_ENABLEPRINTTEMPLATE,
// a dialog of hInstance) replaces the dialog's own layout; it holds the standard controls
// under their usual ids, which the dialog keeps working, and its other controls are the
// application's. A hook (PD_ENABLEPRINTHOOK) sees every message first and WM_INITDIALOG
// with the PRINTDLGW in lParam; answering nonzero keeps the dialog's own handling away.
// Errors are read with CommDlgExtendedError (color_dialog.h).
#pragma once

#include "platform/print/printers.h"
#include "platform/ui/color_dialog.h"
#include "platform/win/export.h"
#include "platform/win/types.h"

using LPPRINTHOOKPROC = UINT_PTR (*)(HWND, UINT, WPARAM, LPARAM);
using LPSETUPHOOKPROC = UINT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

struct PRINTDLGW {
  DWORD lStructSize;
  HWND hwndOwner;
  HGLOBAL hDevMode;   // in: the settings to start from (or null); out: the chosen ones
  HGLOBAL hDevNames;  // in: the printer to start on (or null); out: the chosen one
  HDC hDC;            // out with PD_RETURNDC / PD_RETURNIC
  DWORD Flags;
  WORD nFromPage;
  WORD nToPage;
  WORD nMinPage;
  WORD nMaxPage;
  WORD nCopies;         // without PD_USEDEVMODECOPIESANDCOLLATE; with it the copies are in the DEVMODEW
  HINSTANCE hInstance;  // the resource module of the templates
  LPARAM lCustData;
  LPPRINTHOOKPROC lpfnPrintHook;
  LPSETUPHOOKPROC lpfnSetupHook;
  LPCWSTR lpPrintTemplateName;
  LPCWSTR lpSetupTemplateName;
  HGLOBAL hPrintTemplate;
  HGLOBAL hSetupTemplate;
};
using LPPRINTDLGW = PRINTDLGW*;

// Offsets in characters from the start of the block; the strings follow the record.
struct DEVNAMES {
  WORD wDriverOffset;
  WORD wDeviceOffset;
  WORD wOutputOffset;
  WORD wDefault;  // DN_DEFAULTPRN when the printer is the default one
};
constexpr WORD DN_DEFAULTPRN = 0x0001;

constexpr DWORD PD_ALLPAGES = 0x00000000;
constexpr DWORD PD_SELECTION = 0x00000001;
constexpr DWORD PD_PAGENUMS = 0x00000002;
constexpr DWORD PD_NOSELECTION = 0x00000004;
constexpr DWORD PD_NOPAGENUMS = 0x00000008;
constexpr DWORD PD_COLLATE = 0x00000010;
constexpr DWORD PD_PRINTTOFILE = 0x00000020;
constexpr DWORD PD_PRINTSETUP = 0x00000040;
constexpr DWORD PD_NOWARNING = 0x00000080;
constexpr DWORD PD_RETURNDC = 0x00000100;
constexpr DWORD PD_RETURNIC = 0x00000200;
constexpr DWORD PD_RETURNDEFAULT = 0x00000400;
constexpr DWORD PD_SHOWHELP = 0x00000800;
constexpr DWORD PD_ENABLEPRINTHOOK = 0x00001000;
constexpr DWORD PD_ENABLESETUPHOOK = 0x00002000;
constexpr DWORD PD_ENABLEPRINTTEMPLATE = 0x00004000;
constexpr DWORD PD_ENABLESETUPTEMPLATE = 0x00008000;
constexpr DWORD PD_ENABLEPRINTTEMPLATEHANDLE = 0x00010000;
constexpr DWORD PD_ENABLESETUPTEMPLATEHANDLE = 0x00020000;
constexpr DWORD PD_USEDEVMODECOPIES = 0x00040000;
constexpr DWORD PD_USEDEVMODECOPIESANDCOLLATE = 0x00040000;
constexpr DWORD PD_DISABLEPRINTTOFILE = 0x00080000;
constexpr DWORD PD_HIDEPRINTTOFILE = 0x00100000;
constexpr DWORD PD_NONETWORKBUTTON = 0x00200000;

// CommDlgExtendedError codes of the print dialog.
constexpr DWORD PDERR_SETUPFAILURE = 0x1001;
constexpr DWORD PDERR_RETDEFFAILURE = 0x1003;
constexpr DWORD PDERR_GETDEVMODEFAIL = 0x1005;
constexpr DWORD PDERR_INITFAILURE = 0x1006;
constexpr DWORD PDERR_NODEVICES = 0x1007;  // no printer at all
constexpr DWORD PDERR_NODEFAULTPRN = 0x1008;
constexpr DWORD PDERR_CREATEICFAILURE = 0x100A;
constexpr DWORD PDERR_PRINTERNOTFOUND = 0x100B;

// TRUE on OK (or at once with PD_RETURNDEFAULT, which shows nothing and needs both blocks
// null): hDevMode, hDevNames, the flags (PD_COLLATE, PD_PRINTTOFILE, the range), the pages, the
// copies and, with PD_RETURNDC/PD_RETURNIC, hDC are set; blocks given are freed and replaced.
// FALSE on Cancel (CommDlgExtendedError 0, the record unchanged) or on an error (its code).
extern "C" KPLATFORM_API BOOL PrintDlgW(LPPRINTDLGW lppd);

// Control ids of the print dialog, which an application template keeps.
constexpr int kPrintPrinterComboId = 1139;  // the printers
constexpr int kPrintPropertiesId = 1025;    // the printer's properties dialog
constexpr int kPrintCopiesId = 1154;        // edit: the number of copies
constexpr int kPrintCollateId = 1041;       // check box
constexpr int kPrintToFileId = 1040;        // check box
constexpr int kPrintAllPagesId = 1056;      // radio buttons of the range
constexpr int kPrintSelectionId = 1057;
constexpr int kPrintPageNumsId = 1058;
constexpr int kPrintFromPageId = 1152;  // edits of the range
constexpr int kPrintToPageId = 1153;
constexpr int kPrintStatusId = 1099;  // statics that describe the printer
constexpr int kPrintTypeId = 1098;
constexpr int kPrintWhereId = 1100;
constexpr int kPrintCommentId = 1101;
// The print setup dialog and the properties dialog.
constexpr int kPrintPaperComboId = 1137;  // the printer's papers
constexpr int kPrintPortraitId = 1056;    // radio buttons of the paper's turn
constexpr int kPrintLandscapeId = 1057;
constexpr int kPrintColorComboId = 1138;  // colour or black and white
