// SPDX-License-Identifier: GPL-3.0-or-later
// What the anaglyph wizard's picture windows share: a picture drawn at a zoom, centred while it
// is smaller than the window and scrolled with two bars when it is larger, with a margin
// around it; zoom steps of 1.25 up to 10, a fit to the window and the handling of the scroll
// bars and of resizing.
#pragma once

#include "platform/ui/afx/afxwnd.h"

class CZoomScrollView : public CWnd {
 public:
  CZoomScrollView(const CZoomScrollView&) = delete;
  CZoomScrollView& operator=(const CZoomScrollView&) = delete;

  // Steps of 1.25 up to 10 and down to the smallest zoom; both leave fit mode.
  void ZoomIn() { ZoomStep(true); }
  void ZoomOut() { ZoomStep(false); }
  // The zoom that fits the picture into the window; sets fit mode.
  virtual void FitToWindow() = 0;
  void UpdateScrollBars();
  void ScrollToX(int position);
  void ScrollToY(int position);

  CWnd* owner = nullptr;
  float zoom = 1.0f;
  int windowWidth = 0, windowHeight = 0;  // the window less its borders
  int viewWidth = 0, viewHeight = 0;      // the client area less the shown scroll bars
  int margin = 8;
  int scrollX = 0, scrollY = 0;
  int fitMode = 1;
  // When above 0, the picture is shown at its own size while the zoom lies less than this from 1.
  float wholeWithin = 0;

 protected:
  // The smallest zoom that a step down still reduces, the part of the view a line of the scroll
  // bars moves, and whether a bar waits until the content passes the view by the margin.
  CZoomScrollView(float smallestZoom, int lineFraction, bool marginSlack = true)
      : smallestZoom_(smallestZoom), lineFraction_(lineFraction), marginSlack_(marginSlack) {}

  // The picture's size at a zoom of 1; 0 without a picture.
  virtual int ContentWidth() const = 0;
  virtual int ContentHeight() const = 0;
  // After the scroll bars were set, and after a scroll moved the view.
  virtual void OnScrollBarsSet() {}
  virtual void OnScrolled(int /*bar*/, int /*position*/) {}

  // A visible child of the owner with a client edge over the placeholder's rectangle.
  BOOL CreateOver(CWnd* ownerWindow, HWND placeholder, const wchar_t* className, DWORD style);
  int DisplayedWidth() const;
  int DisplayedHeight() const;
  // The scale at which the picture is shown: the zoom, or 1 where the picture is shown whole.
  float ShownZoom() const;
  // The picture's top-left corner in the client area.
  POINT PictureCorner() const;
  void ZoomStep(bool in);
  // Fits the picture into the window less the margins and the reserved width and height.
  void FitWithin(int reserveX, int reserveY);
  // Fits again in fit mode, else sets the scroll bars and repaints.
  void Redisplay();
  void OnScroll(int bar, int code);
  void OnSize();

 private:
  void ScrollAxis(int bar, int position, int content, int view, int* current);

  float smallestZoom_;
  int lineFraction_;
  bool marginSlack_;
};
