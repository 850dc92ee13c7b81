// SPDX-License-Identifier: GPL-3.0-or-later
// Property sheets: a dialog that shows one of several pages over a tab control (OK, Cancel,
// Apply), or one page after another as a wizard (Back, Next, Finish), with the Windows
// records, flags, notifications (PSN_) and messages (PSM_).
//
// Pages are dialogs made from their own templates as children of the sheet the first time
// they become active; each created page hears PSN_APPLY when the user presses OK or Apply and
// PSN_RESET when the user cancels. A page refuses to be left by answering non-zero to
// PSN_KILLACTIVE (through DWLP_MSGRESULT in a dialog procedure); PSN_APPLY answers
// PSNRET_INVALID (the page becomes active) or PSNRET_INVALID_NOCHANGEPAGE to stop the apply;
// PSN_QUERYCANCEL and PSN_WIZFINISH refuse with non-zero; PSN_WIZBACK and PSN_WIZNEXT answer
// -1 to stay, 0 for the neighbouring page or a page's template id to go there; in a wizard,
// PSN_SETACTIVE answers -1 to be skipped in the direction of travel, or a template id.
//
// Ctrl+Tab, Ctrl+Page Down (next) and Ctrl+Shift+Tab, Ctrl+Page Up (previous) switch pages
// of a tabbed sheet. A modeless sheet (PSH_MODELESS) takes its keys through
// PSM_ISDIALOGMESSAGE in its owner's loop; once OK, Cancel or Finish ended it,
// PSM_GETCURRENTPAGEHWND answers null and its owner destroys it. A sheet made a child window
// (its PSCB_PRECREATE callback gives the template WS_CHILD) shows no button row, and leaves
// Tab and Enter to the dialog it sits in; PSM_PRESSBUTTON still presses its buttons.
#pragma once

#include "platform/ui/dialog.h"
#include "platform/ui/messages.h"
#include "platform/win/export.h"
#include "platform/win/types.h"

struct PROPSHEETPAGEW;
struct KpPropertySheetPage;
using HPROPSHEETPAGE = KpPropertySheetPage*;

// A page's callback: PSPCB_ADDREF when its handle is made, PSPCB_CREATE before its window is
// (0 refuses), PSPCB_RELEASE when its handle is destroyed; `page` is the handle's record.
using LPFNPSPCALLBACKW = UINT (*)(HWND hwnd, UINT message, PROPSHEETPAGEW* page);
// The sheet's callback: PSCB_PRECREATE with the sheet's template (DLGTEMPLATEEX, writable)
// before its window is made, PSCB_INITIALIZED once it exists with its first page.
using PFNPROPSHEETCALLBACK = int (*)(HWND hwnd, UINT message, LPARAM lParam);

// A page. A caller may make dwSize larger and put its own data after the record: the handle
// keeps a copy of dwSize bytes, and the page's WM_INITDIALOG gets that copy as lParam.
struct PROPSHEETPAGEW {
  DWORD dwSize;
  DWORD dwFlags;
  HINSTANCE hInstance;
  union {
    LPCWSTR pszTemplate;            // MAKEINTRESOURCE id in hInstance
    LPCDLGTEMPLATEW pResource;      // with PSP_DLGINDIRECT
  };
  union {
    HICON hIcon;
    LPCWSTR pszIcon;
  };
  LPCWSTR pszTitle;                 // with PSP_USETITLE: text or MAKEINTRESOURCE string id
  DLGPROC pfnDlgProc;
  LPARAM lParam;
  LPFNPSPCALLBACKW pfnCallback;     // with PSP_USECALLBACK
  UINT* pcRefParent;                // with PSP_USEREFPARENT: counts the handles alive
  LPCWSTR pszHeaderTitle;
  LPCWSTR pszHeaderSubTitle;
};
using LPPROPSHEETPAGEW = PROPSHEETPAGEW*;
using LPCPROPSHEETPAGEW = const PROPSHEETPAGEW*;
using PROPSHEETPAGE = PROPSHEETPAGEW;

struct PROPSHEETHEADERW {
  DWORD dwSize;
  DWORD dwFlags;
  HWND hwndParent;
  HINSTANCE hInstance;
  union {
    HICON hIcon;
    LPCWSTR pszIcon;
  };
  LPCWSTR pszCaption;               // text or MAKEINTRESOURCE string id
  UINT nPages;
  union {
    UINT nStartPage;
    LPCWSTR pStartPage;             // with PSH_USEPSTARTPAGE: the title of the first page
  };
  union {
    LPCPROPSHEETPAGEW ppsp;         // with PSH_PROPSHEETPAGE: records, each dwSize apart
    HPROPSHEETPAGE* phpage;
  };
  PFNPROPSHEETCALLBACK pfnCallback; // with PSH_USECALLBACK
  union {
    HBITMAP hbmWatermark;
    LPCWSTR pszbmWatermark;
  };
  HPALETTE hplWatermark;
  union {
    HBITMAP hbmHeader;
    LPCWSTR pszbmHeader;
  };
};
using LPPROPSHEETHEADERW = PROPSHEETHEADERW*;
using LPCPROPSHEETHEADERW = const PROPSHEETHEADERW*;
using PROPSHEETHEADER = PROPSHEETHEADERW;

// The notification record of PSN_ codes; lParam is TRUE in PSN_APPLY when OK closes the sheet.
struct PSHNOTIFY {
  NMHDR hdr;
  LPARAM lParam;
};
using LPPSHNOTIFY = PSHNOTIFY*;

// PROPSHEETPAGEW::dwFlags.
constexpr DWORD PSP_DEFAULT = 0x00000000;
constexpr DWORD PSP_DLGINDIRECT = 0x00000001;
constexpr DWORD PSP_USEHICON = 0x00000002;
constexpr DWORD PSP_USEICONID = 0x00000004;
constexpr DWORD PSP_USETITLE = 0x00000008;
constexpr DWORD PSP_RTLREADING = 0x00000010;
constexpr DWORD PSP_HASHELP = 0x00000020;
constexpr DWORD PSP_USEREFPARENT = 0x00000040;
constexpr DWORD PSP_USECALLBACK = 0x00000080;
constexpr DWORD PSP_PREMATURE = 0x00000400;
constexpr DWORD PSP_HIDEHEADER = 0x00000800;
constexpr DWORD PSP_USEHEADERTITLE = 0x00001000;
constexpr DWORD PSP_USEHEADERSUBTITLE = 0x00002000;

constexpr UINT PSPCB_ADDREF = 0;
constexpr UINT PSPCB_RELEASE = 1;
constexpr UINT PSPCB_CREATE = 2;

// PROPSHEETHEADERW::dwFlags.
constexpr DWORD PSH_DEFAULT = 0x00000000;
constexpr DWORD PSH_PROPTITLE = 0x00000001;
constexpr DWORD PSH_USEHICON = 0x00000002;
constexpr DWORD PSH_USEICONID = 0x00000004;
constexpr DWORD PSH_PROPSHEETPAGE = 0x00000008;
constexpr DWORD PSH_WIZARDHASFINISH = 0x00000010;
constexpr DWORD PSH_WIZARD = 0x00000020;
constexpr DWORD PSH_USEPSTARTPAGE = 0x00000040;
constexpr DWORD PSH_NOAPPLYNOW = 0x00000080;
constexpr DWORD PSH_USECALLBACK = 0x00000100;
constexpr DWORD PSH_HASHELP = 0x00000200;
constexpr DWORD PSH_MODELESS = 0x00000400;
constexpr DWORD PSH_RTLREADING = 0x00000800;
constexpr DWORD PSH_WIZARDCONTEXTHELP = 0x00001000;
constexpr DWORD PSH_WATERMARK = 0x00008000;
constexpr DWORD PSH_USEHBMWATERMARK = 0x00010000;
constexpr DWORD PSH_USEHPLWATERMARK = 0x00020000;
constexpr DWORD PSH_STRETCHWATERMARK = 0x00040000;
constexpr DWORD PSH_HEADER = 0x00080000;
constexpr DWORD PSH_USEHBMHEADER = 0x00100000;
constexpr DWORD PSH_USEPAGELANG = 0x00200000;
constexpr DWORD PSH_WIZARD97 = 0x01000000;
constexpr DWORD PSH_NOCONTEXTHELP = 0x02000000;

constexpr UINT PSCB_INITIALIZED = 1;
constexpr UINT PSCB_PRECREATE = 2;

// Notifications a page receives from its sheet (WM_NOTIFY, hdr.hwndFrom the sheet).
constexpr UINT PSN_FIRST = 0u - 200u;
constexpr UINT PSN_SETACTIVE = PSN_FIRST - 0;
constexpr UINT PSN_KILLACTIVE = PSN_FIRST - 1;
constexpr UINT PSN_APPLY = PSN_FIRST - 2;
constexpr UINT PSN_RESET = PSN_FIRST - 3;
constexpr UINT PSN_HELP = PSN_FIRST - 5;
constexpr UINT PSN_WIZBACK = PSN_FIRST - 6;
constexpr UINT PSN_WIZNEXT = PSN_FIRST - 7;
constexpr UINT PSN_WIZFINISH = PSN_FIRST - 8;
constexpr UINT PSN_QUERYCANCEL = PSN_FIRST - 9;

constexpr LRESULT PSNRET_NOERROR = 0;
constexpr LRESULT PSNRET_INVALID = 1;
constexpr LRESULT PSNRET_INVALID_NOCHANGEPAGE = 2;

// Messages to the sheet.
constexpr UINT PSM_SETCURSEL = WM_USER + 101;          // wParam: index; lParam: page handle (first)
constexpr UINT PSM_REMOVEPAGE = WM_USER + 102;         // wParam: index; lParam: page handle (first)
constexpr UINT PSM_ADDPAGE = WM_USER + 103;            // lParam: page handle
constexpr UINT PSM_CHANGED = WM_USER + 104;            // wParam: the page's window; enables Apply
constexpr UINT PSM_UNCHANGED = WM_USER + 109;          // wParam: the page's window
constexpr UINT PSM_SETWIZBUTTONS = WM_USER + 112;      // lParam: PSWIZB_ flags
constexpr UINT PSM_PRESSBUTTON = WM_USER + 113;        // wParam: PSBTN_
constexpr UINT PSM_GETTABCONTROL = WM_USER + 116;
constexpr UINT PSM_ISDIALOGMESSAGE = WM_USER + 117;    // lParam: MSG*
constexpr UINT PSM_GETCURRENTPAGEHWND = WM_USER + 118; // null once the sheet has ended
constexpr UINT PSM_SETFINISHTEXTW = WM_USER + 121;     // lParam: text; hides Back and Next
constexpr UINT PSM_SETFINISHTEXT = PSM_SETFINISHTEXTW;

constexpr DWORD PSWIZB_BACK = 0x00000001;
constexpr DWORD PSWIZB_NEXT = 0x00000002;
constexpr DWORD PSWIZB_FINISH = 0x00000004;
constexpr DWORD PSWIZB_DISABLEDFINISH = 0x00000008;

constexpr WPARAM PSBTN_BACK = 0;
constexpr WPARAM PSBTN_NEXT = 1;
constexpr WPARAM PSBTN_FINISH = 2;
constexpr WPARAM PSBTN_OK = 3;
constexpr WPARAM PSBTN_APPLYNOW = 4;
constexpr WPARAM PSBTN_CANCEL = 5;
constexpr WPARAM PSBTN_HELP = 6;

// The sheet's own controls (OK is IDOK, Cancel IDCANCEL, Help IDHELP).
constexpr int ID_PSTABCONTROL = 0x3020;
constexpr int ID_APPLY_NOW = 0x3021;
constexpr int ID_WIZBACK = 0x3023;
constexpr int ID_WIZNEXT = 0x3024;
constexpr int ID_WIZFINISH = 0x3025;
constexpr int ID_PSSEPARATOR = 0x3026;

// A page handle from its record; null with the last error set when the record is too short or
// names no template.
extern "C" KPLATFORM_API HPROPSHEETPAGE CreatePropertySheetPageW(LPCPROPSHEETPAGEW constPropSheetPagePointer);
// Frees a handle that no sheet holds (a sheet destroys the handles it was given).
extern "C" KPLATFORM_API BOOL DestroyPropertySheetPage(HPROPSHEETPAGE page);
// A modal sheet answers 1 when the user saved changes (OK, Apply or Finish), 0 when not,
// -1 when it could not be made; a modeless one (PSH_MODELESS) answers its window.
extern "C" KPLATFORM_API INT_PTR PropertySheetW(LPCPROPSHEETHEADERW header);
