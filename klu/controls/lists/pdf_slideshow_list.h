// SPDX-License-Identifier: GPL-3.0-or-later
// The page list of the PDF slide show: one thumbnail row per image file, each with the
// transition and display time of its page written beside its thumbnail.
#pragma once

#include <string>
#include <vector>

#include "klu/controls/lists/ext_list_ctrl.h"

// What the slide show writes for one page; the user data of each item.
struct SPdfSlidePage {
  int transition = 0;  // 0 none, 1 to 23 the writer's transitions
  float duration = 0.0f;  // seconds
};

class CPDFSlideshowList : public CExtListCtrl {
 public:
  CPDFSlideshowList();
  ~CPDFSlideshowList() override;

  // Appends one item per file, in order, each with a page {0, 0}.
  void AddFiles(const std::vector<std::wstring>& paths);
  // The selected items in multiple selection, else the current one (none without one).
  void SetTransition(int type);
  void SetDuration(float seconds);
  // Every item gets the duration and, unless `type` is -1, the transition.
  void SetAll(int type, float seconds, BOOL redraw);
  void SetItemSettings(int index, int type, float seconds);
  // The item's page and, into `path` (room for 260 characters) when given, its file.
  void GetItemInfo(int index, int* type, float* seconds, wchar_t* path) const;

  // The row, then beside the thumbnail cell three lines: the file's name, its transition and
  // its display time; the thumbnail last.
  void PaintItem(HDC dc, int index, BOOL selected, BOOL erase) override;
  // The thumbnail cell at the row's left, so that the lines beside it stay clear.
  RECT GetImageRect(int index) const override;

 private:
  SPdfSlidePage* PageOf(int index) const;
  template <typename Change>
  void ChangeChosen(Change change);
};
