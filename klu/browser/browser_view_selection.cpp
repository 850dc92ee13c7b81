// SPDX-License-Identifier: GPL-3.0-or-later
// The calls through which the thumbnail control changes the selection, each going to the
// browser's folder, and the view modes the wheel steps through with Ctrl held.
#include "klu/browser/browser_frame.h"
#include "klu/browser/frame/selection_flags.h"
#include "klu/browser/thumbs/view_modes.h"

namespace sf = selection_flags;

// No selection state is kept here: m_folder owns it, and the BOOLs are turned into bool for it on
// the way.
void CKluBrowser::ClickItem(KDAITEM item, BOOL shift, BOOL control, BOOL commit) {
  m_folder.SelectByMouse(item, shift != FALSE, control != FALSE, commit != FALSE);
}

void CKluBrowser::SelectItem(KDAITEM item) { m_folder.SetFocusItem(item, sf::kFocus | sf::kNotify); }

void CKluBrowser::ClearSelection() { m_folder.DeselectAll(); }

// Does nothing without a folder or an item. It calls the folder interface directly, so it passes
// none of the focus and notify flags that SelectItem uses.
void CKluBrowser::AddToSelection(KDAITEM item) {
  if (IKdaFolder* folder = m_folder.GetFolder(); folder != nullptr && item != nullptr) folder->SelectItem(item);
}

void CKluBrowser::CancelPendingOpen() { m_folder.CancelPendingFocus(); }

int CKluBrowser::ViewModeForWheelUp(int mode, bool extraLarge) {
  switch (mode) {
    case kViewLargeIcons:
      return extraLarge ? kViewThumbnails : kViewExtraLargeIcons;
    case kViewSmallIcons:
    case kViewList:
    case kViewDetails:
    case kViewThumbnails:
      // Stepping by subtraction relies on the numbering of the view modes, so renumbering them
      // changes the wheel order.
      return mode - 1;
    case kViewExtraLargeIcons:
      return kViewTiles;
    default:
      return kViewThumbnails;
  }
}

// Changes nothing itself and only returns the mode to use. From tiles, extraLarge decides whether
// extra large icons come next or are skipped for large icons. The details view takes the default
// branch to thumbnails.
int CKluBrowser::ViewModeForWheelDown(int mode, bool extraLarge) {
  switch (mode) {
    case kViewLargeIcons:
    case kViewSmallIcons:
    case kViewList:
      return mode + 1;
    case kViewThumbnails:
      return kViewTiles;
    case kViewExtraLargeIcons:
      return kViewLargeIcons;
    case kViewTiles:
      return extraLarge ? kViewExtraLargeIcons : kViewLargeIcons;
    default:
      return kViewThumbnails;
  }
}
