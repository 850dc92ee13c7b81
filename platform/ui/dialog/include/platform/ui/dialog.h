// SPDX-License-Identifier: GPL-3.0-or-later
// Dialog boxes: the dialog class "#32770" and its default procedure, dialogs made from
// templates in the Windows binary layout, the modal loop, the dialog keyboard interface, the
// dialog item helpers and message boxes.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/gdi/text.h"
#include "platform/ui/user.h"
#include "platform/win/export.h"
#include "platform/win/types.h"

// Dialog template styles.
constexpr DWORD DS_ABSALIGN = 0x0001;
constexpr DWORD DS_SYSMODAL = 0x0002;
constexpr DWORD DS_3DLOOK = 0x0004;
constexpr DWORD DS_FIXEDSYS = 0x0008;
constexpr DWORD DS_NOFAILCREATE = 0x0010;
constexpr DWORD DS_LOCALEDIT = 0x0020;
constexpr DWORD DS_SETFONT = 0x0040;
constexpr DWORD DS_MODALFRAME = 0x0080;
constexpr DWORD DS_NOIDLEMSG = 0x0100;
constexpr DWORD DS_SETFOREGROUND = 0x0200;
constexpr DWORD DS_CONTROL = 0x0400;
constexpr DWORD DS_CENTER = 0x0800;
constexpr DWORD DS_CENTERMOUSE = 0x1000;
constexpr DWORD DS_CONTEXTHELP = 0x2000;
constexpr DWORD DS_SHELLFONT = DS_SETFONT | DS_FIXEDSYS;

// Dialog messages and the "has a default id" mark of DM_GETDEFID's answer.
constexpr UINT DM_GETDEFID = WM_USER + 0;
constexpr UINT DM_SETDEFID = WM_USER + 1;
constexpr UINT DM_REPOSITION = WM_USER + 2;
constexpr WORD DC_HASDEFID = 0x534B;

// WM_GETDLGCODE answers.
constexpr UINT DLGC_WANTARROWS = 0x0001;
constexpr UINT DLGC_WANTTAB = 0x0002;
constexpr UINT DLGC_WANTALLKEYS = 0x0004;
constexpr UINT DLGC_WANTMESSAGE = 0x0004;
constexpr UINT DLGC_HASSETSEL = 0x0008;
constexpr UINT DLGC_DEFPUSHBUTTON = 0x0010;
constexpr UINT DLGC_UNDEFPUSHBUTTON = 0x0020;
constexpr UINT DLGC_RADIOBUTTON = 0x0040;
constexpr UINT DLGC_WANTCHARS = 0x0080;
constexpr UINT DLGC_STATIC = 0x0100;
constexpr UINT DLGC_BUTTON = 0x2000;

// The dialog's window bytes: the message result, the dialog procedure and the user's value.
constexpr int DWLP_MSGRESULT = 0;
constexpr int DWLP_DLGPROC = DWLP_MSGRESULT + static_cast<int>(sizeof(LRESULT));
constexpr int DWLP_USER = DWLP_DLGPROC + static_cast<int>(sizeof(void*));
constexpr int DLGWINDOWEXTRA = 30;

// The class name of dialogs.
inline constexpr const wchar_t* WC_DIALOG = L"#32770";

// Message box buttons, icons and default buttons.
constexpr UINT MB_OK = 0x00000000;
constexpr UINT MB_OKCANCEL = 0x00000001;
constexpr UINT MB_ABORTRETRYIGNORE = 0x00000002;
constexpr UINT MB_YESNOCANCEL = 0x00000003;
constexpr UINT MB_YESNO = 0x00000004;
constexpr UINT MB_RETRYCANCEL = 0x00000005;
constexpr UINT MB_CANCELTRYCONTINUE = 0x00000006;
constexpr UINT MB_TYPEMASK = 0x0000000F;
constexpr UINT MB_ICONHAND = 0x00000010;
constexpr UINT MB_ICONERROR = MB_ICONHAND;
constexpr UINT MB_ICONSTOP = MB_ICONHAND;
constexpr UINT MB_ICONQUESTION = 0x00000020;
constexpr UINT MB_ICONEXCLAMATION = 0x00000030;
constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr UINT MB_ICONASTERISK = 0x00000040;
constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr UINT MB_USERICON = 0x00000080;
constexpr UINT MB_ICONMASK = 0x000000F0;
constexpr UINT MB_DEFBUTTON1 = 0x00000000;
constexpr UINT MB_DEFBUTTON2 = 0x00000100;
constexpr UINT MB_DEFBUTTON3 = 0x00000200;
constexpr UINT MB_DEFBUTTON4 = 0x00000300;
constexpr UINT MB_DEFMASK = 0x00000F00;
constexpr UINT MB_APPLMODAL = 0x00000000;
constexpr UINT MB_SYSTEMMODAL = 0x00001000;
constexpr UINT MB_TASKMODAL = 0x00002000;
constexpr UINT MB_HELP = 0x00004000;
constexpr UINT MB_SETFOREGROUND = 0x00010000;
constexpr UINT MB_TOPMOST = 0x00040000;

// Dialog and message box answers.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;
constexpr int IDCLOSE = 8;
constexpr int IDHELP = 9;
constexpr int IDTRYAGAIN = 10;
constexpr int IDCONTINUE = 11;

using DLGPROC = INT_PTR (*)(HWND, UINT, WPARAM, LPARAM);
using MSGBOXCALLBACK = void (*)(HELPINFO*);

// The template pointer is the start of a DLGTEMPLATE or DLGTEMPLATEEX in the Windows layout.
struct DLGTEMPLATE;
using LPCDLGTEMPLATEW = const DLGTEMPLATE*;

struct MSGBOXPARAMSW {
  UINT cbSize;
  HWND hwndOwner;
  HINSTANCE hInstance;
  LPCWSTR lpszText;
  LPCWSTR lpszCaption;
  DWORD dwStyle;
  LPCWSTR lpszIcon;
  DWORD_PTR dwContextHelpId;
  MSGBOXCALLBACK lpfnMsgBoxCallback;
  DWORD dwLanguageId;
};

namespace kp::ui {

// The content of a dialog template, as DialogTemplateBytes writes it and the dialog functions
// read it. Positions and sizes are dialog units.
struct DialogItemSpec {
  DWORD help_id = 0;
  DWORD ex_style = 0;
  DWORD style = 0;
  SHORT x = 0, y = 0, cx = 0, cy = 0;
  DWORD id = 0;
  std::wstring class_name;
  std::wstring title;
  // Non-zero: the title is this resource ordinal instead of text.
  WORD title_ordinal = 0;
  // Passed to the control as lpCreateParams (null when empty).
  std::vector<std::byte> creation_data;
};

struct DialogSpec {
  DWORD help_id = 0;
  DWORD ex_style = 0;
  // DS_SETFONT here makes the font fields part of the template.
  DWORD style = 0;
  SHORT x = 0, y = 0, cx = 0, cy = 0;
  // Empty: the dialog class.
  std::wstring class_name;
  std::wstring title;
  WORD point_size = 8;
  WORD weight = FW_NORMAL;
  BYTE italic = 0;
  BYTE charset = DEFAULT_CHARSET;
  std::wstring face = L"MS Shell Dlg 2";
  std::vector<DialogItemSpec> items;
};

// A visible child control of a template: WS_CHILD and WS_VISIBLE are added to the style.
KPLATFORM_API DialogItemSpec DialogItem(const wchar_t* class_name, const std::wstring& title, DWORD id, DWORD style,
                                        SHORT x, SHORT y, SHORT cx, SHORT cy, DWORD ex_style = 0);

// A DLGTEMPLATEEX in the Windows layout (16-bit words, UTF-16 strings, items on 4-byte
// boundaries); its data() is what the Indirect dialog functions take.
KPLATFORM_API std::vector<std::byte> DialogTemplateBytes(const DialogSpec& spec);

// The content of a dialog template: from a resource module by integer name
// (MAKEINTRESOURCE), or from memory. Nothing when it cannot be read; the last error says why
// when the resource is missing.
KPLATFORM_API std::optional<DialogSpec> ReadDialogTemplate(HINSTANCE instance, LPCWSTR name);
KPLATFORM_API std::optional<DialogSpec> ReadDialogTemplate(LPCDLGTEMPLATEW dialog_template);

// Dialog units into pixels by the base units of a font (the system font when null), as
// MapDialogRect maps them for a dialog with that font.
KPLATFORM_API SIZE MapFontDialogUnits(HFONT font, SIZE units);

}  // namespace kp::ui

// Dialogs from templates. The ...ParamW forms take the template from a resource module by
// integer id (MAKEINTRESOURCE); the Indirect forms from memory. The template's font (DS_SETFONT)
// sets the dialog units and goes to every control with WM_SETFONT; WM_INITDIALOG gets the first
// tab stop, which takes the focus when the answer is TRUE. A modal dialog disables its owner
// (the top-level window of hWndParent), shows itself the first time its queue runs empty, sends
// the owner WM_ENTERIDLE (MSGF_DIALOGBOX) whenever the queue is empty unless DS_NOIDLEMSG, and
// answers EndDialog's result once the message being handled is done (-1 when the dialog could
// not be made; 0 when a WM_QUIT ended it, which is posted again for the outer loop).
// EndDialog enables the owner again before it hides the dialog.
extern "C" KPLATFORM_API HWND CreateDialogIndirectParamW(HINSTANCE hInstance, LPCDLGTEMPLATEW lpTemplate,
                                                         HWND hWndParent, DLGPROC lpDialogFunc, LPARAM dwInitParam);
extern "C" KPLATFORM_API HWND CreateDialogParamW(HINSTANCE hInstance, LPCWSTR lpTemplateName, HWND hWndParent,
                                                 DLGPROC lpDialogFunc, LPARAM dwInitParam);
extern "C" KPLATFORM_API INT_PTR DialogBoxIndirectParamW(HINSTANCE hInstance, LPCDLGTEMPLATEW hDialogTemplate,
                                                         HWND hWndParent, DLGPROC lpDialogFunc, LPARAM dwInitParam);
extern "C" KPLATFORM_API INT_PTR DialogBoxParamW(HINSTANCE hInstance, LPCWSTR lpTemplateName, HWND hWndParent,
                                                 DLGPROC lpDialogFunc, LPARAM dwInitParam);
extern "C" KPLATFORM_API BOOL EndDialog(HWND hDlg, INT_PTR nResult);
extern "C" KPLATFORM_API LRESULT DefDlgProcW(HWND hDlg, UINT Msg, WPARAM wParam, LPARAM lParam);

// The dialog keyboard interface: Tab and Shift+Tab over the tab stops, arrows within a group
// (an auto radio button is clicked on arrival), Enter for the focused push button or else the
// default id (IDOK without one), Escape for IDCANCEL, characters (with Alt always) for "&"
// mnemonics of buttons and of labels, which pass the focus to the control after them. What a
// control answers to WM_GETDLGCODE keeps the keys it wants. TRUE when the message was for the
// dialog: it has then been handled or translated and dispatched.
extern "C" KPLATFORM_API BOOL IsDialogMessageW(HWND hDlg, LPMSG lpMsg);

// Dialog units: LOWORD the average character width, HIWORD the height of the system font.
extern "C" KPLATFORM_API LONG GetDialogBaseUnits();
// Dialog units of the dialog's own font into pixels.
extern "C" KPLATFORM_API BOOL MapDialogRect(HWND hDlg, LPRECT lpRect);

// The next (previous) control with WS_TABSTOP, WS_VISIBLE and not WS_DISABLED in z-order,
// wrapping round; the controls of a child with WS_EX_CONTROLPARENT (a DS_CONTROL panel) take
// its place. A group runs from a control with WS_GROUP to the next one. hCtl itself when there
// is no other.
extern "C" KPLATFORM_API HWND GetNextDlgTabItem(HWND hDlg, HWND hCtl, BOOL bPrevious);
extern "C" KPLATFORM_API HWND GetNextDlgGroupItem(HWND hDlg, HWND hCtl, BOOL bPrevious);

// Dialog item helpers.
extern "C" KPLATFORM_API BOOL SetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPCWSTR lpString);
extern "C" KPLATFORM_API UINT GetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPWSTR lpString, int cchMax);
extern "C" KPLATFORM_API BOOL SetDlgItemInt(HWND hDlg, int nIDDlgItem, UINT uValue, BOOL bSigned);
extern "C" KPLATFORM_API UINT GetDlgItemInt(HWND hDlg, int nIDDlgItem, BOOL* lpTranslated, BOOL bSigned);
extern "C" KPLATFORM_API BOOL CheckDlgButton(HWND hDlg, int nIDButton, UINT uCheck);
extern "C" KPLATFORM_API UINT IsDlgButtonChecked(HWND hDlg, int nIDButton);
extern "C" KPLATFORM_API BOOL CheckRadioButton(HWND hDlg, int nIDFirstButton, int nIDLastButton, int nIDCheckButton);
extern "C" KPLATFORM_API LRESULT SendDlgItemMessageW(HWND hDlg, int nIDDlgItem, UINT Msg, WPARAM wParam,
                                                     LPARAM lParam);

// Message boxes. The box's line "caption: text" (a null caption is "Error") is always written
// to stderr first, so that fatal errors reported before any window exists are seen. Where a
// window host is set (kp::ui::CurrentWindowHost, window_host.h) the box is then shown as a
// modal dialog of its own (icon, wrapped text, the MB_ buttons with MB_DEFBUTTONn as the
// default) and answers the button chosen; Escape and the close box answer IDCANCEL where the
// box has Cancel, IDOK for a plain OK box, and nothing otherwise. Without a host nobody can
// answer, and the box answers as declined: IDOK for MB_OK, IDCANCEL where the box has Cancel,
// IDNO for MB_YESNO, IDABORT for MB_ABORTRETRYIGNORE. MB_HELP, MB_USERICON and the modality
// flags are not shown. 0 on failure.
extern "C" KPLATFORM_API int MessageBoxW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType);
extern "C" KPLATFORM_API int MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType);
extern "C" KPLATFORM_API int MessageBoxIndirectW(const MSGBOXPARAMSW* lpmbp);
