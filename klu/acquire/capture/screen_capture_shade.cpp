// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/acquire/capture/screen_capture_shade.h"

#include <algorithm>

#include "kba/compositing.h"
#include "klu/acquire/capture/desktop_image.h"
#include "klu/acquire/capture/plain_window_class.h"
#include "klu/acquire/capture/screen_capture_controller.h"
#include "klu/controls/menus/ext_menu.h"
#include "klu/shell/shell_helpers.h"
#include "platform/gdi/bitmap.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/menu.h"
#include "platform/ui/screen_pixels.h"
#include "platform/ui/styles.h"

namespace {

// Covers the desktop with a window that either lets the user pick a window to capture or flashes a
// finished capture. While picking, mouse moves write the alpha of the area under the pointer into
// a bitmap, UpdateLayered blends that bitmap over a kept picture of the desktop, and a click hands
// the area to the controller. In kCaptureUnderPointer mode WM_PAINT draws the flash image instead.
// Both ways share highlight_, and CreateShade must run before SetMode because the bitmap takes its
// size from desktop_.
constexpr UINT kMenuId = 2039;
constexpr UINT kDefaultItem = 4;
constexpr float kFlashDarkening = 0.627451f;  // 160/255

// A 32-bit top-down DIB section of the size whose every pixel is `pixel`; its bits in *bits.
HBITMAP CreateFilledBitmap(int width, int height, DWORD pixel, DWORD** bits) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  // A negative height puts the top row first, so pixel (x, y) is at y * width + x; 32-bit rows
  // need no padding.
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* memory = nullptr;
  const HBITMAP bitmap = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &memory, nullptr, 0);
  if (!bitmap) return nullptr;
  auto* const pixels = static_cast<DWORD*>(memory);
  std::fill(pixels, pixels + static_cast<size_t>(width) * static_cast<size_t>(height), pixel);
  if (bits) *bits = pixels;
  return bitmap;
}

void GrowRect(RECT& rect, int by) {
  rect.left -= by;
  rect.top -= by;
  rect.right += by;
  rect.bottom += by;
}

// Copies the rectangle (right and bottom included) of one 24-bit image onto another of its size.
void CopyArea(HIMAGE from, HIMAGE to, const RECT& area) {
  const int height = KIMHeight(from), stride = KIMGetScanBytes(from);
  const BYTE* source = KIMGetBits(from);
  BYTE* target = KIMGetBits(to);
  // Both edges count: left 10 and right 19 are 10 pixels, so 30 bytes.
  const size_t bytes = static_cast<size_t>(area.right - area.left + 1) * 3;
  for (int y = area.top; y <= area.bottom; ++y) {
    // The image rows run bottom-up: with height 100, y 0 is row 99 in memory.
    const size_t row = static_cast<size_t>(height - 1 - y) * static_cast<size_t>(stride) + area.left * 3;
    std::copy(source + row, source + row + bytes, target + row);
  }
}

}  // namespace

bool IsTopLevelWindow(HWND window) { return (::GetWindowLongW(window, GWL_STYLE) & WS_CHILD) == 0; }

CKluScreenCaptureShade::~CKluScreenCaptureShade() {
  // WM_DESTROY already frees the bitmap; the call after it then finds null and does nothing, but
  // still serves a shade that has a bitmap and no window.
  if (m_hWnd) DestroyWindow();
  DeleteShadeObjects();
}

BOOL CKluScreenCaptureShade::CreateShade(const RECT& desktop) {
  desktop_ = desktop;
  return CreateEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, PlainWindowClass(L"KeloScreenCaptureShade"), kTitle, WS_POPUP,
                  desktop.left, desktop.top, desktop.right - desktop.left, desktop.bottom - desktop.top, nullptr,
                  nullptr);
}

void CKluScreenCaptureShade::SetMode(int mode, int includeShadow, int* timerRunning, HWND hotKeyWindow, UINT timerId,
                                     CScreenCaptureController* controller) {
  mode_ = mode;
  includeShadow_ = includeShadow;
  timerRunning_ = timerRunning;
  hotKeyWindow_ = hotKeyWindow;
  timerId_ = timerId;
  controller_ = controller;
  if (mode_ == kCapturePicked) {
    // The old bitmap goes first, because CreateShadeBitmap overwrites the handle.
    DeleteShadeObjects();
    CreateShadeBitmap();
    highlight_ = RECT{};
    // The window is created without WS_VISIBLE, so the first call here reads the desktop before
    // the shade covers it. Showing the window is left to Reveal.
    UpdateLayered(255);
  } else {
    ShowWindow(SW_HIDE);
  }
}

void CKluScreenCaptureShade::CreateShadeBitmap() {
  shadeBitmap_ = CreateFilledBitmap(desktop_.right - desktop_.left, desktop_.bottom - desktop_.top,
                                    static_cast<DWORD>(kShadeAlpha) << 24, &shadeBits_);
}

void CKluScreenCaptureShade::DeleteShadeObjects() {
  if (shadeBitmap_) ::DeleteObject(shadeBitmap_);
  shadeBitmap_ = nullptr;
  shadeBits_ = nullptr;
}

void CKluScreenCaptureShade::UpdateLayered(BYTE alpha) {
  if (!m_hWnd || !shadeBits_) return;
  ModifyStyleEx(0, WS_EX_LAYERED);
  const int width = desktop_.right - desktop_.left, height = desktop_.bottom - desktop_.top;
  const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  // The picture is read only when its size does not match the desktop, as on the first call or
  // after WM_DESTROY. Reading it again with the shade visible would put the shade into its own
  // background.
  if (under_.size() != count) {
    under_.assign(count, 0);
    kp::ui::ReadScreenPixels(desktop_, under_.data());
  }
  // Black with premultiplied alpha over the desktop: each colour keeps (255 - alpha) / 255.
  DWORD* composed = nullptr;
  const HBITMAP shown = CreateFilledBitmap(width, height, 0, &composed);
  if (!shown) return;
  for (size_t i = 0; i < count; ++i) {
    // With alpha 255, a shaded pixel (160) keeps 95/255, so a channel of 200 becomes 74; in the
    // hole (1) it keeps 254/255 and becomes 199.
    const uint32_t keep = 255u - (shadeBits_[i] >> 24) * alpha / 255u;
    const uint32_t below = under_[i];
    composed[i] = (((below >> 16) & 0xFF) * keep / 255u) << 16 | (((below >> 8) & 0xFF) * keep / 255u) << 8 |
                  ((below & 0xFF) * keep / 255u);
  }
  const HDC window = ::GetDC(m_hWnd);
  const HDC memory = ::CreateCompatibleDC(window);
  // The previous bitmap is selected back before the clean-up, since GDI does not delete a bitmap
  // that is still selected into a DC.
  const HGDIOBJ previous = ::SelectObject(memory, shown);
  ::BitBlt(window, 0, 0, width, height, memory, 0, 0, SRCCOPY);
  ::SelectObject(memory, previous);
  ::DeleteDC(memory);
  ::ReleaseDC(m_hWnd, window);
  ::DeleteObject(shown);
}

void CKluScreenCaptureShade::Reveal() {
  // The first call takes the picture while the window is still hidden, but drawing into a hidden
  // window shows nothing, so the second call draws it again once the window is visible.
  UpdateLayered(255);
  ShowWindow(SW_SHOW);
  UpdateLayered(255);
}

HIMAGE CKluScreenCaptureShade::CopyUnderToImage() const {
  const int width = desktop_.right - desktop_.left, height = desktop_.bottom - desktop_.top;
  // under_ is empty until the first UpdateLayered and again after WM_DESTROY.
  if (under_.size() != static_cast<size_t>(width) * static_cast<size_t>(height)) return 0;
  return PixelsToImage(under_.data(), width, height);
}

void CKluScreenCaptureShade::PaintShadeRect(const RECT& rect, BYTE alpha) {
  if (!shadeBits_) return;
  const int width = desktop_.right - desktop_.left, height = desktop_.bottom - desktop_.top;
  const int left = std::max(0, static_cast<int>(rect.left)), right = std::min(width, static_cast<int>(rect.right));
  const int top = std::max(0, static_cast<int>(rect.top)), bottom = std::min(height, static_cast<int>(rect.bottom));
  for (int y = top; y < bottom; ++y) {
    DWORD* const row = shadeBits_ + static_cast<size_t>(y) * static_cast<size_t>(width);
    // The max makes the fill empty for a rectangle beside the desktop: at width 1920, a span from
    // 2000 to 2100 is clipped to left 2000 and right 1920, and nothing is written.
    std::fill(row + left, row + std::max(left, right), static_cast<DWORD>(alpha) << 24);
  }
}

HWND CKluScreenCaptureShade::WindowBelow(POINT screen) {
  // WindowFromPoint asks the shade through WM_NCHITTEST; with this flag set the answer is
  // HTTRANSPARENT and the search goes on below. It must be reset at once, or the shade would lose
  // its own mouse input.
  passThrough_ = 1;
  const HWND window = ::WindowFromPoint(screen);
  passThrough_ = 0;
  return window;
}

// Converts screen to desktop-image coordinates: with desktop_.left at -1920, a window at screen x
// 100 starts at 2020, or at 2006 with the shadow margin of 14.
RECT CKluScreenCaptureShade::AreaOf(HWND window) const {
  RECT area{};
  ::GetWindowRect(window, &area);
  ::OffsetRect(&area, -desktop_.left, -desktop_.top);
  if (includeShadow_ && IsTopLevelWindow(window)) GrowRect(area, kShadowWidth);
  return area;
}

void CKluScreenCaptureShade::SetFlashImage(HIMAGE image, const RECT& rect) {
  // WM_PAINT reads this image later, so it must stay valid for as long as the flash can be
  // painted.
  flashImage_ = image;
  highlight_ = rect;
}

void CKluScreenCaptureShade::OnMouseMove(POINT point) {
  lastMouse_ = point;
  POINT screen = point;
  ClientToScreen(&screen);
  const HWND window = WindowBelow(screen);
  if (!window) return;
  // The old hole is darkened before the new one is cleared; the other order would darken the part
  // where they overlap.
  PaintShadeRect(highlight_, kShadeAlpha);
  highlight_ = AreaOf(window);
  PaintShadeRect(highlight_, kHoleAlpha);
  UpdateLayered(255);
}

void CKluScreenCaptureShade::CaptureAtPoint(const POINT* point) {
  if (!m_hWnd) return;
  POINT screen = point ? *point : lastMouse_;
  PaintShadeRect(highlight_, kHoleAlpha);
  UpdateLayered(255);
  ClientToScreen(&screen);
  const HWND window = WindowBelow(screen);
  // Capture gets a copy, so a change to highlight_ during the call does not alter the area being
  // captured.
  const RECT area = highlight_;
  // The run's end is tested first, so after kRunStopped no member of this object is read. A window
  // destroyed during the capture also ends here.
  if (controller_->Capture(window, &area, FALSE) == CScreenCaptureController::kRunStopped || !m_hWnd) return;
  PaintShadeRect(highlight_, kHoleAlpha);
  UpdateLayered(255);
}

void CKluScreenCaptureShade::OnRightButtonDown(POINT point) {
  // Keeps mouse moves from shifting the highlight while the menu is open.
  menuOpen_ = 1;
  const HMENU menu = ::LoadMenuW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kMenuId));
  const HMENU popup = menu ? ::GetSubMenu(menu, 0) : nullptr;
  if (popup) {
    const int* states = controller_->MenuStates();
    // The first three items are set by position, so MenuStates must supply at least three values.
    for (UINT i = 0; i < 3; ++i) ::EnableMenuItem(popup, i, MF_BYPOSITION | (states[i] ? MF_ENABLED : MF_GRAYED));
    ::SetMenuDefaultItem(popup, kDefaultItem, TRUE);
    POINT screen = point;
    ClientToScreen(&screen);
    const HWND main = controller_->MainWindow();
    const UINT command = ExtTrackPopupMenu(popup, TPM_RETURNCMD | TPM_NONOTIFY, screen.x, screen.y, 0, main, nullptr,
                                           TRUE);
    // TPM_RETURNCMD makes the menu return the choice instead of sending it; 0 means nothing was
    // chosen.
    if (command != 0) ::SendMessageW(main, WM_COMMAND, command, 0);
    ::PostMessageW(main, WM_NULL, 0, 0);
  }
  // Destroying the loaded menu frees its popup too.
  if (menu) ::DestroyMenu(menu);
  menuOpen_ = 0;
}

void CKluScreenCaptureShade::OnKeyDown() {
  if (mode_ == kCapturePicked) {
    if (controller_) controller_->SetMenuStates(0, 0, 1);
    DestroyWindow();
  }
  if (timerRunning_ && *timerRunning_) {
    *timerRunning_ = 0;
    ::KillTimer(hotKeyWindow_, timerId_);
    // KillTimer leaves WM_TIMER messages that are already queued, so they are pumped here, after
    // the shared flag has become 0.
    PumpMessages(hotKeyWindow_, WM_TIMER, WM_TIMER);
    if (controller_) controller_->StopIconAnimation();
  }
}

void CKluScreenCaptureShade::PaintFlash(HDC dc) {
  // Only the copy is darkened; flashImage_ keeps the original pixels that CopyArea puts back into
  // the captured area.
  const HIMAGE copy = KimCreateImageFrom(flashImage_);
  if (!copy) return;
  const int width = KIMWidth(copy), height = KIMHeight(copy);
  Kba::InplaceAlphaCompositeColorC(copy, 0, 0, width, height, RGB(0, 0, 0), kFlashDarkening);
  RECT area = highlight_;
  area.left = std::max(area.left, LONG{0});
  area.top = std::max(area.top, LONG{0});
  // CopyArea does not clip and includes both end edges, so on a desktop 1920 wide, right may be at
  // most 1919. An area wholly outside ends with left above right and is skipped below.
  area.right = std::min(area.right, static_cast<LONG>(desktop_.right - desktop_.left - 1));
  area.bottom = std::min(area.bottom, static_cast<LONG>(desktop_.bottom - desktop_.top - 1));
  if (area.left <= area.right && area.top <= area.bottom) CopyArea(flashImage_, copy, area);
  const HDC memory = ::CreateCompatibleDC(dc);
  const HGDIOBJ previous = ::SelectObject(memory, KIMGetBitmap(copy));
  ::BitBlt(dc, 0, 0, width, height, memory, 0, 0, SRCCOPY);
  ::SelectObject(memory, previous);
  ::DeleteDC(memory);
  KIMDeleteImage(copy);
}

LRESULT CKluScreenCaptureShade::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The casts to short keep the sign: 0xFFF6 is -10, not 65526.
  const POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  switch (message) {
    case WM_MOUSEMOVE:
      if (!menuOpen_ && mode_ == kCapturePicked) OnMouseMove(point);
      break;
    case WM_LBUTTONUP: {
      // The base class handles the click before the capture starts, and the saved result is
      // returned directly so that it does not get the message twice.
      const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
      if (mode_ == kCapturePicked) CaptureAtPoint(&point);
      return result;
    }
    case WM_RBUTTONDOWN:
      // OnRightButtonDown uses the controller without a check of its own.
      if (!controller_) break;
      CWnd::WindowProc(message, wParam, lParam);
      OnRightButtonDown(point);
      return 0;
    case WM_KEYDOWN:
      OnKeyDown();
      break;
    case WM_SYSKEYDOWN:
      // An Alt combination ends the picking as any other key does, so that the menu offers to
      // show the shade again and no timed series goes on without it.
      if (controller_) OnKeyDown();
      break;
    case WM_NCHITTEST:
      // In flash mode the mouse goes to the windows below, so the flash does not block them.
      return mode_ == kCaptureUnderPointer || passThrough_ ? HTTRANSPARENT : HTCLIENT;
    case WM_ERASEBKGND:
      // Reporting the background as erased keeps the default brush from wiping the blended
      // picture.
      return 1;
    case WM_PAINT: {
      // Needed even when nothing is drawn: BeginPaint validates the window, and without it
      // WM_PAINT would keep coming. The picking picture is drawn by UpdateLayered, not here.
      PAINTSTRUCT paint{};
      const HDC dc = ::BeginPaint(m_hWnd, &paint);
      if (mode_ == kCaptureUnderPointer && flashImage_) PaintFlash(dc);
      ::EndPaint(m_hWnd, &paint);
      return 0;
    }
    case WM_DESTROY:
      DeleteShadeObjects();
      // Makes the next shade read the desktop afresh.
      under_.clear();
      break;
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}
