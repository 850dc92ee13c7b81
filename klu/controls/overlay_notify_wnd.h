// SPDX-License-Identifier: GPL-3.0-or-later
// A small translucent popup with rounded corners at the upper right of its owner that
// confirms a rating or a colour label just given: fully visible for a second, then fading
// out. Mouse clicks pass through it.
#pragma once

#include "platform/ui/afx/afxwnd.h"
#include "platform/ui/afx/afxstr.h"

class COverlayNotifyWnd : public CWnd {
 public:
  static constexpr int kFullAlpha = 220;
  static constexpr UINT_PTR kDisplayTimer = 1;
  static constexpr UINT_PTR kFadeTimer = 2;

  COverlayNotifyWnd();
  ~COverlayNotifyWnd() override;

  BOOL Create(CWnd* owner);
  // 0 to 5; anything else is ignored.
  void ShowRating(int value);
  // -1 (no label) to 9; anything else is ignored.
  void ShowLabel(int index);
  // Follows the owner while it moves, once a picture has been shown.
  void UpdatePosition();
  static void SafeDestroyWindow(COverlayNotifyWnd* popup);

  int GetAlpha() const { return alpha; }
  // The rendered 32-bit premultiplied picture of the whole popup; null before the first show.
  HBITMAP GetPicture() const { return picture; }
  // Where the popup goes for the current mode, in screen coordinates.
  RECT Placement() const;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  SIZE MeasureSize() const;
  void Show();
  void Render(int width, int height);
  void PaintContent(HDC dc, const RECT& client) const;
  void Apply();
  void OnTimer(UINT_PTR id);

  CWnd* owner = nullptr;
  CString ratingCaption;
  CString labelCaption;
  int rating = 0;
  int label = -1;
  int mode = 1;
  int margin = 15;
  int innerX = 10, innerY = 7, gap = 5;
  int iconSize = 14, swatchSize = 14;
  int alpha = 0;
  UINT_PTR displayTimer = 0, fadeTimer = 0;
  HFONT font = nullptr;
  HBITMAP picture = nullptr;
};
