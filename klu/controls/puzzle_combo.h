// SPDX-License-Identifier: GPL-3.0-or-later
// An owner-drawn combo box whose items are the piece shapes of the puzzle effect, each shown
// as a small sample; one random piece layout per combo keeps the samples steady.
#pragma once

#include "kba/kim_puzzle.h"
#include "platform/ui/afx/afxcombo.h"

// The page adds one item per shape (the item index is the shape) to a combo created with
// CBS_OWNERDRAWFIXED; the combo only draws them.
class CPuzzleComboBox : public CComboBox {
 public:
  CPuzzleComboBox() = default;
  ~CPuzzleComboBox() override;
  CPuzzleComboBox(const CPuzzleComboBox&) = delete;
  CPuzzleComboBox& operator=(const CPuzzleComboBox&) = delete;

  void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

 private:
  // The sample of `shape` of the given size in `text` on `back`; 0 when it can't be made.
  HIMAGE MakeSample(int shape, int width, int height, COLORREF text, COLORREF back);

  puzzleRandCell* cells = nullptr;
};
