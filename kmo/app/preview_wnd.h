// SPDX-License-Identifier: GPL-3.0-or-later
// The slideshow maker's picture preview: a plain child window that shows one image scaled down
// to fit and centred over the dialog face colour, outlines one rectangle of it with a focus
// rectangle, tells whether a point of the window lies in a rectangle of the image, and hands
// its double clicks to its parent. Rectangles are in the full-size image's coordinates. The
// main photo application has a preview window of its own; this one lives in the program's
// namespace.
#pragma once

#include "kba/kim.h"
#include "platform/ui/afx/afxwnd.h"

namespace kmo {

class CPreviewWnd : public CWnd {
 public:
  CPreviewWnd() = default;
  ~CPreviewWnd() override;

  // share 1: a new reference to the image; 0: a full copy. The caller keeps its own reference.
  void SetImage(HIMAGE image, UINT share);
  void Clear();
  // Null clears the outline.
  void SetHighlight(const RECT* rect);
  // TRUE when the client point lies in the image rectangle as it is shown now.
  BOOL HitTest(const POINT* point, const RECT* rect) const;

  const RECT& ShownRect() const { return shownRect; }
  const RECT& ShownHighlight() const { return shownHighlight; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void DeleteImages();
  void Layout();
  // A rectangle of the source image in client coordinates of the shown copy.
  RECT ToClient(const RECT& rect) const;
  void Paint();
  void EraseBackground(HDC dc);

  HIMAGE source = 0;
  RECT highlight{};
  RECT layoutRect{};
  HIMAGE shown = 0;
  RECT shownRect{};
  RECT shownHighlight{};
};

}  // namespace kmo
