// SPDX-License-Identifier: GPL-3.0-or-later
// The header of a report list that tells the list when the user has finished dragging a
// column's divider: it posts the list a resize with its present client size, so that a list
// fitting a column to its width fits it again.
#pragma once

#include "platform/ui/afx/afxheader.h"

class CAdvHeaderCtrl : public CHeaderCtrl {
 public:
  // Takes over the header window of the list (nothing when it has none or is taken already).
  void AttachToList(HWND list);

 protected:
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

 private:
  void PostListResize() const;
};
