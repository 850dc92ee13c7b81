// SPDX-License-Identifier: GPL-3.0-or-later
// The clipboard of this process: one set of data handles by format, opened by one thread at a
// time. The window layer connects it to the desktop's clipboard later; until then what one
// program puts there is what it reads back.
//
// Data handed to SetClipboardData belongs to the clipboard: global blocks (every format but
// CF_BITMAP and CF_PALETTE) are freed with GlobalFree, bitmaps and palettes with DeleteObject,
// when they are replaced or the clipboard is emptied. Each format is answered as it was set:
// no form is made from another yet.
#pragma once

#include "platform/win/export.h"
#include "platform/win/types.h"

constexpr UINT CF_TEXT = 1;
constexpr UINT CF_BITMAP = 2;
constexpr UINT CF_PALETTE = 9;
constexpr UINT CF_DIB = 8;
constexpr UINT CF_UNICODETEXT = 13;
constexpr UINT CF_HDROP = 15;
constexpr UINT CF_DIBV5 = 17;

constexpr DWORD ERROR_CLIPBOARD_NOT_OPEN = 1418;

// Opens the clipboard for the calling thread; FALSE (ERROR_ACCESS_DENIED) while another
// thread has it open. The window becomes the owner at EmptyClipboard.
extern "C" KPLATFORM_API BOOL OpenClipboard(HWND owner);
// FALSE (ERROR_CLIPBOARD_NOT_OPEN) when the calling thread has not opened it.
extern "C" KPLATFORM_API BOOL CloseClipboard();
// Frees all data and makes the opening window the owner.
extern "C" KPLATFORM_API BOOL EmptyClipboard();
// Stores the handle for the format (replacing and freeing what was there) and answers it;
// null when the clipboard is not open by this thread or the handle is null.
extern "C" KPLATFORM_API HANDLE SetClipboardData(UINT format, HANDLE data);
// The handle stored for the format; it stays the clipboard's. Null when the clipboard is not
// open by this thread or holds nothing of the format.
extern "C" KPLATFORM_API HANDLE GetClipboardData(UINT format);
extern "C" KPLATFORM_API BOOL IsClipboardFormatAvailable(UINT format);
extern "C" KPLATFORM_API int CountClipboardFormats();
extern "C" KPLATFORM_API HWND GetClipboardOwner();
// The number of a named format (0xC000 to 0xFFFF), the same for names that differ only in
// case; 0 (ERROR_INVALID_PARAMETER) for a null or empty name.
extern "C" KPLATFORM_API UINT RegisterClipboardFormatW(LPCWSTR name);
