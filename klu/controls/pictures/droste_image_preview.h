// SPDX-License-Identifier: GPL-3.0-or-later
// The bordered preview of the Droste effect tool: the newest preview image fitted into the
// client area on the window colour (the face colour while disabled). The tool keeps the image
// alive while it is shown; the window never deletes it.
#pragma once

#include "kba/kim.h"
#include "platform/ui/afx/afxwnd.h"

class CDrosteImagePreview : public CWnd {
 public:
  CDrosteImagePreview() = default;
  ~CDrosteImagePreview() override;

  // Creates the shown child window over rect; nothing happens when its class cannot be registered.
  void Create(CWnd* owner, const RECT& rect);
  void SetImage(HIMAGE image);
  HIMAGE GetImage() const { return image; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void Paint(HDC dc);

  HIMAGE image = 0;
};
