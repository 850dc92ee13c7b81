// SPDX-License-Identifier: GPL-3.0-or-later
// A small bordered child window that shows one picture shrunk to fit and centred on the
// window colour (the face colour while disabled). It owns its picture; files dropped on it are
// handed to its parent.
#pragma once

#include "kba/kim.h"
#include "platform/ui/afx/afxwnd.h"

class CExtImagePreview : public CWnd {
 public:
  CExtImagePreview() = default;
  ~CExtImagePreview() override;

  BOOL Create(CWnd* parent, const RECT& rect);
  // With copy a full copy is kept and the caller keeps its image; otherwise the window takes
  // the image (0 clears the picture). With composeTransparency a picture that carries
  // transparency is shown laid over the background colour.
  void SetImage(HIMAGE image, BOOL copy, BOOL composeTransparency);
  HIMAGE GetImage() const { return image; }
  // Where a picture of that size is drawn in the client rectangle: at its size and centred
  // when it fits, else shrunk with its shape; right and bottom one pixel in.
  static RECT PictureRect(const RECT& client, int width, int height);

  BOOL useThemeColours = FALSE;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void Paint(HDC dc);

  HIMAGE image = 0;
  BOOL composeTransparency = FALSE;
};
