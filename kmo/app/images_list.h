// SPDX-License-Identifier: GPL-3.0-or-later
// The picture list of the pictures page: a thumbnail row per picture of the bound slideshow,
// with the transition into the picture, its fit mode and its file name with its length beside
// the thumbnail. Several rows may be selected, rows are dragged into a new order and files
// dropped on it reach the page. Each row's item data is the slideshow's entry of its picture,
// and a move keeps the slideshow's list in the order of the rows.
#pragma once

#include <list>

#include "klu/controls/lists/ext_list_ctrl.h"
#include "kmo/engine/project_record.h"

class CKmoImagesList : public CExtListCtrl {
 public:
  CKmoImagesList();

  void Bind(std::list<SKmoImageFile>* images) { m_images = images; }
  // The row's picture; none without a bound list, outside the rows or for a row without data.
  SKmoImageFile* GetImageFile(int row) const;
  // Moves the picture of row `from` in the bound list before the picture of row `before` (to
  // the end for -1 or a row without data); the row keeps its picture. 0 for a row onto itself
  // or a row without data, else 1.
  int MoveImage(int from, int before);
  void PaintItem(HDC dc, int row, BOOL selected, BOOL erase) override;
  // The thumbnail cell at the row's left, so that the lines beside it stay clear.
  RECT GetImageRect(int row) const override;

  // The three lines beside the thumbnail: transition (with its duration when there is one),
  // fit mode, and the file's name with its extension and the picture's length.
  static CString TransitionLine(const SKmoImageFile& image);
  static CString FitLine(const SKmoImageFile& image);
  static CString NameLine(const SKmoImageFile& image);

 private:
  std::list<SKmoImageFile>::iterator Node(const SKmoImageFile* image);

  std::list<SKmoImageFile>* m_images = nullptr;
};
