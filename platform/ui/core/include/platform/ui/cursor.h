// SPDX-License-Identifier: GPL-3.0-or-later
// Cursors and icons: the shared system cursors (IDC_*), cursors and icons made from bitmaps,
// the cursor shown now, its visibility count, position and clipping rectangle.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/ui/user.h"
#include "platform/win/export.h"
#include "platform/win/types.h"

// The system cursors, as LoadCursorW(nullptr, IDC_...) takes them.
#define IDC_ARROW MAKEINTRESOURCEW(32512)
#define IDC_IBEAM MAKEINTRESOURCEW(32513)
#define IDC_WAIT MAKEINTRESOURCEW(32514)
#define IDC_CROSS MAKEINTRESOURCEW(32515)
#define IDC_UPARROW MAKEINTRESOURCEW(32516)
#define IDC_SIZE MAKEINTRESOURCEW(32640)
#define IDC_ICON MAKEINTRESOURCEW(32641)
#define IDC_SIZENWSE MAKEINTRESOURCEW(32642)
#define IDC_SIZENESW MAKEINTRESOURCEW(32643)
#define IDC_SIZEWE MAKEINTRESOURCEW(32644)
#define IDC_SIZENS MAKEINTRESOURCEW(32645)
#define IDC_SIZEALL MAKEINTRESOURCEW(32646)
#define IDC_NO MAKEINTRESOURCEW(32648)
#define IDC_HAND MAKEINTRESOURCEW(32649)
#define IDC_APPSTARTING MAKEINTRESOURCEW(32650)
#define IDC_HELP MAKEINTRESOURCEW(32651)

// System icon ids. This desktop has no system icons: LoadImageW and LoadIconW with a null
// module answer null for them.
#define IDI_QUESTION MAKEINTRESOURCEW(32514)
#define IDI_WARNING MAKEINTRESOURCEW(32515)
#define IDI_EXCLAMATION IDI_WARNING
#define IDI_SHIELD MAKEINTRESOURCEW(32518)

constexpr DWORD ERROR_INVALID_ICON_HANDLE = 1414;

struct ICONINFO {
  BOOL fIcon;
  DWORD xHotspot;
  DWORD yHotspot;
  HBITMAP hbmMask;
  HBITMAP hbmColor;
};
using PICONINFO = ICONINFO*;
static_assert(sizeof(ICONINFO) == 32);

// A system cursor for hInstance null and an IDC_ id (the same handle every time; it is never
// destroyed); else the cursor group of the module, as LoadImageW loads it.
extern "C" KPLATFORM_API HCURSOR LoadCursorW(HINSTANCE hInstance, LPCWSTR lpCursorName);

// Image kinds of LoadImageW (and of BM_SETIMAGE, STM_SETIMAGE).
constexpr UINT IMAGE_BITMAP = 0;
constexpr UINT IMAGE_ICON = 1;
constexpr UINT IMAGE_CURSOR = 2;
constexpr UINT LR_DEFAULTSIZE = 0x0040;
constexpr UINT LR_LOADFROMFILE = 0x0010;
// A bitmap (a DIB section), icon or cursor resource of the module, named as FindResourceW
// takes names, or with LR_LOADFROMFILE the .bmp, .ico or .cur file, or for an icon a PNG
// picture, at the path `name` (the module is not used; ERROR_FILE_NOT_FOUND when it cannot be read, ERROR_INVALID_DATA when it
// is not a file of that kind). Of an icon or cursor group or file the image whose width is
// nearest cx (0: the system size) is taken, not stretched; an image may be a PNG picture (up to
// 1024 pixels wide and high). With hInst null only the system cursors exist. The caller deletes what
// it gets (DeleteObject, DestroyIcon). Errors as FindResourceW's.
extern "C" KPLATFORM_API HANDLE LoadImageW(HINSTANCE hInst, LPCWSTR name, UINT type, int cx, int cy, UINT fuLoad);
extern "C" KPLATFORM_API HICON LoadIconW(HINSTANCE hInstance, LPCWSTR lpIconName);
extern "C" KPLATFORM_API HBITMAP LoadBitmapW(HINSTANCE hInstance, LPCWSTR lpBitmapName);
// A cursor or icon from bitmaps, which are copied (the caller keeps and deletes its own).
// With hbmColor: a colour image (32-bit bitmaps keep their alpha; other depths are opaque
// where the mask is 0) and a mask of the same size. Without it: hbmMask is twice as high,
// the AND mask above the XOR mask. Icons have their hot spot in the middle.
extern "C" KPLATFORM_API HICON CreateIconIndirect(PICONINFO piconinfo);
// New copies of the bitmaps (the caller deletes them) and the hot spot.
extern "C" KPLATFORM_API BOOL GetIconInfo(HICON hIcon, PICONINFO piconinfo);
// Destroy a cursor or icon made by CreateIconIndirect; system cursors stay (TRUE).
extern "C" KPLATFORM_API BOOL DestroyIcon(HICON hIcon);
extern "C" KPLATFORM_API BOOL DestroyCursor(HCURSOR hCursor);
// DrawIconEx's parts: the mask, the colours, both (the icon over what is there).
constexpr UINT DI_MASK = 0x0001;
constexpr UINT DI_IMAGE = 0x0002;
constexpr UINT DI_NORMAL = 0x0003;
constexpr UINT DI_COMPAT = 0x0004;
constexpr UINT DI_DEFAULTSIZE = 0x0008;
constexpr UINT DI_NOMIRROR = 0x0010;
// Draws an icon or cursor at (xLeft, yTop), stretched to cxWidth x cyWidth (0: the icon's
// own size, or SM_CXICON x SM_CYICON with DI_DEFAULTSIZE). DI_NORMAL blends the colours over
// the DC by their alpha; DI_MASK alone ANDs the mask in (black where the icon is opaque),
// DI_IMAGE alone copies the colours. With hbrFlickerFreeDraw the icon is first drawn over
// that brush off screen and the whole rectangle copied. istepIfAniCur is ignored (one frame).
extern "C" KPLATFORM_API BOOL DrawIconEx(HDC hdc, int xLeft, int yTop, HICON hIcon, int cxWidth, int cyWidth,
                                         UINT istepIfAniCur, HBRUSH hbrFlickerFreeDraw, UINT diFlags);
extern "C" KPLATFORM_API BOOL DrawIcon(HDC hDC, int X, int Y, HICON hIcon);
// Sets the cursor shown for the process and answers the previous one; null hides it.
extern "C" KPLATFORM_API HCURSOR SetCursor(HCURSOR hCursor);
extern "C" KPLATFORM_API HCURSOR GetCursor();
// The display count (starting at 0) goes up or down by one and is answered; the cursor shows
// while it is 0 or more.
extern "C" KPLATFORM_API int ShowCursor(BOOL bShow);
extern "C" KPLATFORM_API BOOL GetCursorPos(POINT* lpPoint);
// Moves the pointer, kept inside the clipping rectangle; the window under it gets the mouse
// move as from the mouse.
extern "C" KPLATFORM_API BOOL SetCursorPos(int X, int Y);
// Confines the pointer to a screen rectangle (null: frees it) and moves it inside.
extern "C" KPLATFORM_API BOOL ClipCursor(const RECT* lpRect);
// The confining rectangle, or the virtual screen when the pointer is free.
extern "C" KPLATFORM_API BOOL GetClipCursor(LPRECT lpRect);

namespace kp::ui {

// What a host needs to show a cursor.
struct CursorImage {
  UINT system_id = 0;  // the IDC_ number of a system cursor, else 0
  int width = 0;
  int height = 0;
  POINT hotspot{};
  std::vector<uint32_t> pixels;  // 0xAARRGGBB, top-down rows; empty for system cursors
};

// The image of a cursor or icon; false for a handle that names none.
KPLATFORM_API bool GetCursorImage(HCURSOR cursor, CursorImage* image);

}  // namespace kp::ui
