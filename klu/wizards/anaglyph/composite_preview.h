// SPDX-License-Identifier: GPL-3.0-or-later
// What the wizards' composite previews share: a scrollable, zoomable window that shows a
// composite picture it owns, or one centred line of text in its place, painted off screen.
#pragma once

#include "kba/kim.h"
#include "klu/wizards/anaglyph/zoom_scroll_view.h"

// What the window shows.
constexpr int kAnaglyphShowPicture = 1;
constexpr int kAnaglyphShowMessage = 2;

class CCompositePreview : public CZoomScrollView {
 public:
  ~CCompositePreview() override;

  // Shows the text (at most 255 characters) instead of the picture.
  void SetMessage(const wchar_t* text);

  int displayMode = kAnaglyphShowPicture;
  HIMAGE composite = 0;
  int compositeWidth = 0, compositeHeight = 0;
  wchar_t message[256] = {};

 protected:
  CCompositePreview(float smallestZoom, int lineFraction) : CZoomScrollView(smallestZoom, lineFraction) {}
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  int ContentWidth() const override;
  int ContentHeight() const override;

 private:
  void Paint(HDC dc);
};
