// SPDX-License-Identifier: GPL-3.0-or-later
// The thumbnail strip of the image comparison: an extended list of gapless thumbnail cells
// with the keyboard focus rectangle, filled from a list of file paths.
#pragma once

#include <string>
#include <vector>

#include "klu/controls/lists/ext_list_ctrl.h"

class CCompareImagesList : public CExtListCtrl {
 public:
  CCompareImagesList();
};

// Appends one item per path, in order, none becoming current (each path cut to 259
// characters), and lets the thumbnails follow the files through the application's media
// context; works on any extended list.
void AddFilePaths(CExtListCtrl* list, const std::vector<std::wstring>& paths);
