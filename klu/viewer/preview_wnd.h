// SPDX-License-Identifier: GPL-3.0-or-later
// The preview windows' base as the bars under the picture need it so far: a bar that changes
// its height asks its owner to lay out again, and the media bar plays the preview control the
// window holds. The window itself and the layout of its bars follow with the preview windows.
#pragma once

#include "klu/viewer/preview_ctrl.h"
#include "platform/ui/afx/afxwnd.h"

class CKluPreviewRenderingBase : public CWnd {
 public:
  // Places the picture and the bars under it again; with `redraw` repaints them.
  virtual void RecalcLayout(BOOL redraw) = 0;

  // The control that shows the picture; the media bar drives its playing.
  CKluPreviewCtrl previewCtrl;
};
