// SPDX-License-Identifier: GPL-3.0-or-later
// The preview windows' base as the bars under the picture need it so far: a bar that changes
// its height asks its owner to lay out again. The window itself, its preview control and the
// layout of its bars follow with the preview windows.
#pragma once

#include "platform/ui/afx/afxwnd.h"

class CKluPreviewRenderingBase : public CWnd {
 public:
  // Places the picture and the bars under it again; with `redraw` repaints them.
  virtual void RecalcLayout(BOOL redraw) = 0;
};
