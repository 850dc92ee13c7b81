// SPDX-License-Identifier: GPL-3.0-or-later
// The shade over the whole desktop. In picking mode it darkens the screen and leaves a clear
// hole over the window or control under the mouse, and a click captures what the hole shows;
// in flash mode it shows a capture's desktop darkened except the captured area, for a moment.
// The desktop has no per-pixel alpha windows, so the shade shows what a compositor would: a
// picture of the desktop taken as the shade appears, with the shade's pixels blended over it.
// The raster engine's brushes paint colour without alpha, so the shade writes the alpha of its
// darkened and clear areas into its bitmap itself.
#pragma once

#include <vector>

#include "kba/kim.h"
#include "platform/ui/afx/afxwnd.h"

class CScreenCaptureController;

class CKluScreenCaptureShade : public CWnd {
 public:
  static constexpr wchar_t kTitle[] = L"Kelvo Shade Screen Saver Window";
  static constexpr BYTE kShadeAlpha = 160, kHoleAlpha = 1;
  // Top-level windows are grown by their drop shadow's width on every side.
  static constexpr int kShadowWidth = 14;

  CKluScreenCaptureShade() = default;
  ~CKluScreenCaptureShade() override;

  // A hidden top-most tool window over the desktop rectangle (screen coordinates).
  BOOL CreateShade(const RECT& desktop);
  void SetMode(int mode, int includeShadow, int* timerRunning, HWND hotKeyWindow, UINT timerId,
               CScreenCaptureController* controller);
  // Captures under the client point, or under the last mouse position without one.
  void CaptureAtPoint(const POINT* point);
  // The desktop image of a capture (not owned) and the captured rectangle, for the flash.
  void SetFlashImage(HIMAGE image, const RECT& rect);
  void SetController(CScreenCaptureController* controller) { controller_ = controller; }
  // Takes the picture of the desktop again and shows the shade's bitmap over it with the
  // constant alpha.
  void UpdateLayered(BYTE alpha);
  // Shows the shade over its picture of the desktop, taken the first time, before the shade
  // covered it. Without a compositor a window that hides leaves its pixels on the screen until
  // the windows under it draw again, so the picture is taken once and kept while the shade lives.
  void Reveal();
  // A 24-bit image of the picture under the shade; 0 before the shade was first shown.
  HIMAGE CopyUnderToImage() const;
  // The highlighted area in desktop-image coordinates (right and bottom excluded).
  const RECT& Highlight() const { return highlight_; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void CreateShadeBitmap();
  void DeleteShadeObjects();
  // Gives the rectangle of the bitmap (right and bottom excluded) the alpha of black.
  void PaintShadeRect(const RECT& rect, BYTE alpha);
  // The window under the screen point, looking through the shade.
  HWND WindowBelow(POINT screen);
  RECT AreaOf(HWND window) const;
  void OnMouseMove(POINT point);
  void OnRightButtonDown(POINT point);
  void OnKeyDown();
  void PaintFlash(HDC dc);

  RECT desktop_{};
  HBITMAP shadeBitmap_ = nullptr;
  DWORD* shadeBits_ = nullptr;
  // The picture of the desktop under the shade (0x00RRGGBB rows, top-down).
  std::vector<uint32_t> under_;
  int passThrough_ = 0;
  int mode_ = 0;
  int includeShadow_ = 0;
  HIMAGE flashImage_ = 0;
  RECT highlight_{};
  POINT lastMouse_{};
  int menuOpen_ = 0;
  int* timerRunning_ = nullptr;
  HWND hotKeyWindow_ = nullptr;
  UINT timerId_ = 0;
  CScreenCaptureController* controller_ = nullptr;
};

// Whether the window is a top-level window (not WS_CHILD), whose drop shadow may be captured.
bool IsTopLevelWindow(HWND window);
