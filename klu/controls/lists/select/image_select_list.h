// SPDX-License-Identifier: GPL-3.0-or-later
// The thumbnail grid in which the user picks the images a task works on: square cells with a
// check box, a framed thumbnail and a caption band, a one-pixel frame, and a strip along the
// bottom with a label and two buttons that make the cells larger or smaller.
#pragma once

#include "klu/controls/bars/ext_tool_bar.h"
#include "klu/controls/lists/ext_list_ctrl.h"
#include "klu/controls/theme/theme_manager.h"

constexpr int kImageSelectLarger = 10352;
constexpr int kImageSelectSmaller = 10354;
constexpr int kImageSelectLabel = 22613;

class CImageSelectListCtrl : public CExtListCtrl {
 public:
  CImageSelectListCtrl();
  ~CImageSelectListCtrl() override;

  // The next cell size one zoom step up or down from size, or size itself at the limits.
  static int ZoomedSize(int size, bool larger);
  CExtToolBarCtrl& ToolBar() { return toolBar; }

  void OnCreateBottomBar() override;
  void DrawBackground(HDC dc) override;
  void DrawItem(HDC dc, int index, BOOL selected, BOOL erase) override;
  RECT GetCheckBoxRect(int index) const override;
  RECT GetTextRect(int index) const override;
  RECT GetImageRect(int index) const override;
  void OnKeyExpand() override;
  void OnKeyCollapse() override;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void Zoom(bool larger);
  void PaintFrame();
  void PlaceToolBar();
  const ColorScheme* Scheme() const;

  CExtToolBarCtrl toolBar;
  int captionHeight = 0;
};
