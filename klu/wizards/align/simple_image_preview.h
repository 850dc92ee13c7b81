// SPDX-License-Identifier: GPL-3.0-or-later
// The fixed thumbnail of the multi-image wizards' pages: an image (never owned) fitted into the
// window without being enlarged, centred on the button face.
#pragma once

#include "kba/kim.h"
#include "platform/ui/afx/afxwnd.h"

class CSimpleImagePreviewControl : public CWnd {
 public:
  // A visible child without extra edge over the placeholder's rectangle.
  BOOL CreateFromPlaceholder(CWnd* parent, HWND placeholder);
  void SetImage(HIMAGE image);
  HIMAGE GetImage() const { return m_image; }

  int m_shownWidth = 0, m_shownHeight = 0;

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  void UpdateShownSize();
  void Paint(HDC dc);

  HIMAGE m_image = 0;
  CWnd* m_parent = nullptr;
  int m_clientWidth = 0, m_clientHeight = 0;
  int m_imageWidth = 0, m_imageHeight = 0;
};
