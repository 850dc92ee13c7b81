// SPDX-License-Identifier: GPL-3.0-or-later
// The owner-drawn button of the wizards and publishing dialogs: the look object's push button
// with a 16-pixel image (or a strip icon) and a centred caption. The dialog gives it the
// owner-draw style; it tracks the pointer for its hot face.
#pragma once

#include "platform/ui/afx/afxctl.h"
#include "platform/ui/image_list.h"

class CTipButton : public CButton {
  DECLARE_DYNCREATE(CTipButton)

 public:
  CTipButton() = default;
  ~CTipButton() override;

  // Shows icon `icon` of the shared strips: 16 pixels in a button up to 30 pixels high, 24 above.
  void SetIcon(int icon);
  // Shows image `imageIndex` of a bitmap resource of 16 by 16 images.
  void SetBitmap(WORD bitmapId, COLORREF mask, int imageIndex);
  void DrawItem(LPDRAWITEMSTRUCT item) override;
  // The push-button state for the owner-draw state: 1 normal, 2 hot, 3 pressed, 4 disabled.
  int StateFor(UINT itemState) const;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void DrawCaption(HDC dc, const RECT& item, int shift, bool disabled, bool hasImage);
  void Repaint();

  HIMAGELIST images = nullptr;
  int imageIndex = 0;
  int hot = 0;
  int useStockIcon = 0;
  int stockIcon = -1;
};
