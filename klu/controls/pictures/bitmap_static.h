// SPDX-License-Identifier: GPL-3.0-or-later
// A static control of a dialog that shows one bitmap resource at its top-left corner over the
// button-face colour, such as a diagram beside options. Dialogs attach it to a static of their
// template by subclassing.
#pragma once

#include "platform/ui/afx/afxctl.h"
#include "platform/ui/image_list.h"

class CBitmapStatic : public CStatic {
 public:
  CBitmapStatic() = default;
  ~CBitmapStatic() override;

  // Shows the bitmap resource with that id, its mask colour left transparent; 0 leaves the
  // control empty.
  void SetBitmap(UINT resourceId, COLORREF maskColour);

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void Paint(HDC dc);

  HIMAGELIST images = nullptr;
};
