// SPDX-License-Identifier: GPL-3.0-or-later
// The owner-drawn button of the image properties dialog that shows the current photo's
// thumbnail, fitted into the button on black. The picture is drawn once into a bitmap of the
// button's size (made at the first paint) and copied to the button at every paint.
#pragma once

#include "kba/kim.h"
#include "platform/ui/afx/afxctl.h"

class CBmpButton : public CButton {
 public:
  CBmpButton() = default;
  ~CBmpButton() override;
  CBmpButton(const CBmpButton&) = delete;
  CBmpButton& operator=(const CBmpButton&) = delete;

  // Replaces the picture by the image (0: none); the button keeps its own reference or, for an
  // image with transparency, its own copy composed over white.
  void SetImage(HIMAGE image);
  HIMAGE GetPicture() const { return picture; }

  void DrawItem(LPDRAWITEMSTRUCT draw) override;

  // Draw nothing while there is no picture.
  BOOL bHideWhenEmpty = FALSE;

 private:
  void Render();

  HIMAGE picture = 0;
  HDC memoryDC = nullptr;
  HBITMAP memoryBitmap = nullptr;
  HGDIOBJ previousBitmap = nullptr;
  int width = 0;
  int height = 0;
  BOOL firstPaint = TRUE;
};
