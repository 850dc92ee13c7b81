// SPDX-License-Identifier: GPL-3.0-or-later
#include "kmo/app/pan_zoom_motions.h"

#include <algorithm>

// Gives each selected picture the same mode in turn; StoreCustomPanZoom reads the editor's two
// rectangles once and copies them into each picture.
void ApplyPanZoomMode(int mode, const std::vector<SKmoImageFile*>& selected, int frameWidth, int frameHeight) {
  for (SKmoImageFile* image : selected) {
    // The preset call receives only the frame size, so the mode has to be in the record before it.
    image->ePanAndZoomMode = mode;
    image->ApplyPanAndZoomPreset(frameWidth, frameHeight);
  }
}

void StoreCustomPanZoom(const CKmoCustomPanAndZoomEditor& editor, const std::vector<SKmoImageFile*>& selected) {
  double begin[4], end[4];
  editor.GetBeginRect(begin);
  editor.GetEndRect(end);
  for (SKmoImageFile* image : selected) {
    image->ePanAndZoomMode = kKmoCustomPanAndZoom;
    std::copy(begin, begin + 4, image->drcBegin);
    std::copy(end, end + 4, image->drcEnd);
  }
}
