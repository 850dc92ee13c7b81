// SPDX-License-Identifier: GPL-3.0-or-later
// The clipboard of this process: one set of data handles by format, opened by one thread at a
// time. A host may connect it to the desktop's clipboard through a ClipboardBridge: what the
// process puts there is published when the clipboard is closed, and what another program put
// on the desktop's clipboard replaces the process's contents when the clipboard is next
// opened. Without a bridge what one program puts there is what it reads back.
//
// Data handed to SetClipboardData belongs to the clipboard: global blocks (every format but
// CF_BITMAP and CF_PALETTE) are freed with GlobalFree, bitmaps and palettes with DeleteObject,
// when they are replaced or the clipboard is emptied. Each format is answered as it was set;
// a few are also made from another one on first request, then kept with the rest until that
// one is set again: a CF_BITMAP is also answered as CF_DIB (a 32-bit BI_RGB bottom-up packed
// DIB), CF_UNICODETEXT (wide characters) as CF_TEXT (UTF-8, the narrow code page) and CF_TEXT
// as CF_UNICODETEXT, each terminated. A text block is read up to its first terminator and
// never past its size.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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

constexpr UINT WM_DRAWCLIPBOARD = 0x0308;
constexpr UINT WM_CHANGECBCHAIN = 0x030D;

// Opens the clipboard for the calling thread; FALSE (ERROR_ACCESS_DENIED) while another
// thread has it open. The window becomes the owner at EmptyClipboard. Contents that another
// program put on the desktop's clipboard replace the process's (with no owner window).
extern "C" KPLATFORM_API BOOL OpenClipboard(HWND owner);
// FALSE (ERROR_CLIPBOARD_NOT_OPEN) when the calling thread has not opened it. When the
// clipboard was emptied while it was open, its contents are published to the desktop.
extern "C" KPLATFORM_API BOOL CloseClipboard();
// Frees all data and makes the opening window the owner.
extern "C" KPLATFORM_API BOOL EmptyClipboard();
// Stores the handle for the format (replacing and freeing what was there) and answers it;
// null when the clipboard is not open by this thread or the handle is null.
extern "C" KPLATFORM_API HANDLE SetClipboardData(UINT format, HANDLE data);
// The handle stored for the format; it stays the clipboard's. Null when the clipboard is not
// open by this thread or holds nothing of the format.
extern "C" KPLATFORM_API HANDLE GetClipboardData(UINT format);
// Whether the format is there (also when it can be made from one that is) and how many
// formats are, those that can be made included.
// When nobody has the clipboard open they first take in what another program put on the
// desktop's clipboard, so that a paste command can tell whether there is anything to paste.
extern "C" KPLATFORM_API BOOL IsClipboardFormatAvailable(UINT format);
extern "C" KPLATFORM_API int CountClipboardFormats();
extern "C" KPLATFORM_API HWND GetClipboardOwner();
// The format stored after `format` (0: the first), in rising order; 0 at the end or when the
// clipboard is not open by this thread. Formats that would be made on request are not listed.
extern "C" KPLATFORM_API UINT EnumClipboardFormats(UINT format);
// A number that changes whenever the contents change (emptied, a format set, or the desktop's
// contents taken in).
extern "C" KPLATFORM_API DWORD GetClipboardSequenceNumber();
// The number of a named format (0xC000 to 0xFFFF), the same for names that differ only in
// case; 0 (ERROR_INVALID_PARAMETER) for a null or empty name.
extern "C" KPLATFORM_API UINT RegisterClipboardFormatW(LPCWSTR name);
// The name of a registered format (cut to length - 1 characters) and its length; 0 for a
// format that is not registered.
extern "C" KPLATFORM_API int GetClipboardFormatNameW(UINT format, LPWSTR name, int length);

// The clipboard viewer chain: windows told of every change of the clipboard's contents. Each
// viewer keeps the next one (the answer of SetClipboardViewer) and passes WM_DRAWCLIPBOARD and
// WM_CHANGECBCHAIN on to it. The change notice is posted to the first viewer, never sent, so
// that no window procedure runs inside the clipboard's calls or inside a desktop host's
// handler: when the process closes the clipboard after emptying it, when a host reports that
// another program put something on the desktop's clipboard, and once to a viewer that joins.
//
// Makes the window the first viewer and answers the previous first one (null when none).
extern "C" KPLATFORM_API HWND SetClipboardViewer(HWND viewer);
// Takes `remove` out of the chain, `next` being the viewer it kept. When it is the first viewer
// `next` becomes the first; otherwise the first viewer is sent WM_CHANGECBCHAIN (wParam remove,
// lParam next) to pass along the chain. Answers TRUE; FALSE for a null window.
extern "C" KPLATFORM_API BOOL ChangeClipboardChain(HWND remove, HWND next);
// The first viewer, or null.
extern "C" KPLATFORM_API HWND GetClipboardViewer();

namespace kp::ui {

// Posts WM_DRAWCLIPBOARD to the first viewer (when there is one): the contents changed.
KPLATFORM_API void NotifyClipboardViewers();

// One format of the clipboard's contents as bytes: the global block's bytes (CF_BITMAP is
// handed over as CF_DIB); `name` is the registered name of a format 0xC000-0xFFFF, else empty.
struct ClipboardItem {
  UINT format = 0;
  std::wstring name;
  std::vector<uint8_t> bytes;
};

// Connects the process's clipboard to the desktop's. The core calls it from any thread that
// opens or closes the clipboard, never while it holds its own lock; a bridge that can reach
// the desktop from one thread only answers the other threads as if the desktop held nothing
// new and publishes nothing for them.
class ClipboardBridge {
 public:
  virtual ~ClipboardBridge() = default;
  // The process emptied and filled the clipboard: `items` is a copy of its contents, in
  // format order.
  virtual void Publish(std::vector<ClipboardItem> items) = 0;
  // True when the desktop holds contents that another program put there since the last
  // Publish or Import.
  virtual bool HasForeignContents() = 0;
  // The desktop's contents as formats of this process (registered formats by `name`; the
  // core gives them their numbers).
  virtual std::vector<ClipboardItem> Import() = 0;
};

// Sets the process's bridge (null: none) and answers the previous one. The bridge must
// outlive its use: clear it before destroying it.
KPLATFORM_API ClipboardBridge* SetClipboardBridge(ClipboardBridge* bridge);

}  // namespace kp::ui
