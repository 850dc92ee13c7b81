// SPDX-License-Identifier: GPL-3.0-or-later
// The slide show window, as far as its thumbnail strip reaches it: going to a photo and closing the
// show.
#pragma once

#include "platform/ui/afx/afxwnd.h"

class CKluSlideShow : public CWnd {
 public:
  // Shows the photo at the zero-based position; the strip is told only with selectInStrip.
  virtual void GoTo(int index, BOOL selectInStrip) = 0;
  // Closes the viewer, as Escape in the strip asks.
  virtual void CloseFromStrip() = 0;
};
