// SPDX-License-Identifier: GPL-3.0-or-later
// The arrange page's picture: the chosen photos as a grid of thumbnail cells whose order the
// user changes by dragging one onto the gap where it should go (the view scrolls by a cell every
// 200 ms while the mouse is held beyond its left or right edge), and a guess of the order and
// direction of the photos from the first three of them.
#pragma once

#include "klu/wizards/panorama_wizard/panorama_view.h"

// Directions the guess answers.
constexpr int kArrangeLeftToRight = 0;
constexpr int kArrangeRightToLeft = 1;
constexpr int kArrangeTopToBottom = 2;
constexpr int kArrangeBottomToTop = 3;
constexpr int kArrangeUndecided = -1;

class CArrange : public CPanoramaDlgObject {
 public:
  CArrange() = default;
  ~CArrange() override;

  // 1 ascending, 2 descending by file name; repaints.
  void SortByName(int order);
  // One of the directions above from fast strip matches between neighbours.
  int GuessArrangement();
  // Zooms to fit when the whole grid already fits the client area.
  void FitIfSmall();
  // The cell under the client point, widened by the gap to the left, above and below when drop
  // is set; then also imageCount after the last cell and 0 before the first; -1 for none.
  int HitTest(int x, int y, BOOL drop) const;
  // The cell's top-left corner in client coordinates.
  POINT GetCellOrigin(int index) const;

  int dragIndex = -1;
  int dropIndex = -1;
  int autoScrolling = 0;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void OnButtonDown(POINT point);
  void OnMouseMove(POINT point);
  void OnButtonUp();
  void OnTimer();
  // Scrolls one cell pitch when the point lies beyond the left or right edge with room to
  // scroll; true when it did.
  bool ScrollTowards(POINT point);
  void DrawMarker(int index, bool show);
  void DrawDragFrame(HDC dc, bool show) const;
  void MoveImage(int from, int to);
};
