// SPDX-License-Identifier: GPL-3.0-or-later
// The anaglyph page's preview: a scrollable, zoomable window that rebuilds a preview anaglyph
// from the views' working copies whenever a setting changes, aligns the right view to the left
// one from the matched points, and builds the full-size anaglyph with progress when the page is
// left forward. A message line can stand in for the picture.
#pragma once

#include "klu/wizards/anaglyph/anaglyph_composition.h"
#include "klu/wizards/anaglyph/stereo_pair.h"
#include "klu/wizards/panorama/point_matcher.h"
#include "platform/ui/afx/afxwnd.h"

// What the window shows.
constexpr int kAnaglyphShowPicture = 1;
constexpr int kAnaglyphShowMessage = 2;

class CCreateAnaglyph : public CWnd {
 public:
  CCreateAnaglyph() = default;
  ~CCreateAnaglyph() override;
  CCreateAnaglyph(const CCreateAnaglyph&) = delete;
  CCreateAnaglyph& operator=(const CCreateAnaglyph&) = delete;

  // A visible child with a client edge over the placeholder's rectangle. FALSE when it cannot be
  // made.
  BOOL Create(CWnd* ownerWindow, HWND placeholder);

  // The right view's shift and turn from the matched points; zero and FALSE with fewer than two
  // pairs.
  BOOL EstimateAlignment();
  // Takes the alignment into the working copies' pixels, turning the right view when asked.
  void LoadAlignment(BOOL rebuild);
  void RotateRightImage();
  void ComposePreview();
  // After a setting changed: alignment, preview, then the fitted zoom or the scroll bars.
  void Refresh(BOOL rebuild);
  void SwapAndRealign();
  // The full-size anaglyph into the record's result; FALSE when a view cannot be loaded, turned
  // or composed (the earlier result then stays).
  BOOL ComputeFinalAnaglyph(AnaglyphProgress progress, void* context);

  void ZoomIn();
  void ZoomOut();
  void FitToWindow();
  void UpdateScrollBars();
  void ScrollToX(int position);
  void ScrollToY(int position);
  // Shows the text (at most 255 characters) instead of the picture.
  void SetMessage(const wchar_t* text);

  AnaglyphData* data = nullptr;
  CWnd* owner = nullptr;
  int displayMode = kAnaglyphShowPicture;
  HIMAGE composite = 0;
  HIMAGE leftSource = 0, rightSource = 0;
  HIMAGE rightRotated = 0;
  int offsetX = 0, offsetY = 0;
  float angle = 0;
  int compositeWidth = 0, compositeHeight = 0;
  float zoom = 1.0f;
  int windowWidth = 0, windowHeight = 0;
  int viewWidth = 0, viewHeight = 0;
  int margin = 8;
  int scrollX = 0, scrollY = 0;
  wchar_t message[256] = {};
  int fitMode = 1;
  CPointMatcher matcher;

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  int DisplayedWidth() const;
  int DisplayedHeight() const;
  POINT PictureCorner() const;
  void Paint(HDC dc);
  void OnScroll(int bar, int code);
  void OnSize();
  void ScrollAxis(int bar, int position, int content, int view, int* current);
  void Redisplay();
};
