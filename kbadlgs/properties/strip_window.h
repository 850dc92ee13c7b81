// SPDX-License-Identifier: GPL-3.0-or-later
// The image properties dialog's strip along its left edge: the photos being edited as a column
// of thumbnails (the view: folder-model items named by their display names, none current until
// the dialog selects one) and a button that drops the current photo. The owner is asked before
// the current photo changes (kBitmapViewMayChange: only 1 allows it); with the last photo gone
// the dialog ends with Cancel.
#pragma once

#include "klu/controls/batch/mass_file_wnd.h"

// The strip's view: 4 pixels between thumbnails, no item tooltips, a click selects at once,
// thumbnails in the background only on the application's thread, those with transparency
// composed over white.
inline constexpr CExtBitmapView::Variant kPhotoStripVariant{4, 1818, 4125, 1, FALSE, TRUE, FALSE, FALSE, TRUE, TRUE};

class CKbaDlgsMassFileWnd : public CMassFileWnd {
 public:
  CKbaDlgsMassFileWnd() : CMassFileWnd(Look{L"KBADLGS_WND_MASSFILE", 1753, kPhotoStripVariant}) {}
};
