// SPDX-License-Identifier: GPL-3.0-or-later
// Accelerator tables: keys that stand for commands. TranslateAcceleratorW turns a key message
// that matches an entry into WM_COMMAND (wParam MAKEWPARAM(command, 1), lParam 0), sent to
// the window the caller names.
#pragma once

#include "platform/ui/messages.h"
#include "platform/win/export.h"
#include "platform/win/types.h"

struct HACCEL__ {
  int unused;
};
using HACCEL = HACCEL__*;

constexpr DWORD ERROR_INVALID_ACCEL_HANDLE = 1403;

// ACCEL.fVirt: key is a virtual key (else a character) and the modifiers that must be down.
constexpr BYTE FVIRTKEY = 0x01;
constexpr BYTE FNOINVERT = 0x02;
constexpr BYTE FSHIFT = 0x04;
constexpr BYTE FCONTROL = 0x08;
constexpr BYTE FALT = 0x10;

struct ACCEL {
  BYTE fVirt;
  WORD key;
  WORD cmd;
};
using LPACCEL = ACCEL*;

// A table from an accelerator resource: 8-byte entries (WORD flags, WORD key, WORD command,
// WORD padding), the last one flagged 0x80. Each call makes a new table; destroying it is
// allowed and, unlike in Windows, frees it.
extern "C" KPLATFORM_API HACCEL LoadAcceleratorsW(HINSTANCE hInstance, LPCWSTR lpTableName);
// A table of `cAccel` (at least 1) entries; null with ERROR_INVALID_PARAMETER otherwise.
extern "C" KPLATFORM_API HACCEL CreateAcceleratorTableW(LPACCEL paccel, int cAccel);
// With a null destination, the table's entry count; else copies at most cAccelEntries entries
// and returns the number copied.
extern "C" KPLATFORM_API int CopyAcceleratorTableW(HACCEL hAccelSrc, LPACCEL lpAccelDst, int cAccelEntries);
extern "C" KPLATFORM_API BOOL DestroyAcceleratorTable(HACCEL hAccel);

// WM_KEYDOWN and WM_SYSKEYDOWN match FVIRTKEY entries whose Shift, Ctrl and Alt flags equal the
// keys held down (GetKeyState; Alt also from the message's context bit); WM_CHAR matches
// character entries without FALT and WM_SYSCHAR those with it. The first matching entry wins.
// Non-zero when a command was sent; 0 otherwise (with ERROR_INVALID_ACCEL_HANDLE,
// ERROR_INVALID_WINDOW_HANDLE or ERROR_INVALID_PARAMETER for a bad table, window or message).
extern "C" KPLATFORM_API int TranslateAcceleratorW(HWND hWnd, HACCEL hAccTable, LPMSG lpMsg);
