// SPDX-License-Identifier: GPL-3.0-or-later
// A static control that shows one image stretched over its whole client area, or the face
// colour while it has none. As the content of a popup it can close its parent on any key or
// mouse press.
#pragma once

#include "kba/kim.h"
#include "platform/ui/afx/afxctl.h"

class CImage : public CStatic {
 public:
  // With imageNotOwned the control never deletes an image it shows.
  explicit CImage(BOOL imageNotOwned);
  ~CImage() override;

  // Deletes the current image unless it is not owned, then shows the new one.
  void SetImage(HIMAGE image);
  // Shows the new image and leaves the previous one to the caller.
  void ReplaceImage(HIMAGE image);
  HIMAGE GetImage() const { return image; }

  // Combines the image with the background (AND) instead of copying it.
  BOOL drawWithAnd = FALSE;
  BOOL closeParentOnInput = FALSE;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void Paint(HDC dc);

  HIMAGE image = 0;
  BOOL imageNotOwned;
};
