// SPDX-License-Identifier: GPL-3.0-or-later
// What the owner of a zoom-enabled preview control does with the mouse messages the control
// forwards to it, as the slide show does: each one goes to the control's active tool with the
// point back in the control's client coordinates, and the wheel zooms in (forward) or out.
#pragma once

#include <optional>

#include "klu/viewer/preview_ctrl.h"
#include "klu/viewer/preview_tools.h"
#include "platform/ui/keys.h"
#include "platform/ui/user.h"

inline std::optional<LRESULT> RouteToPreviewTool(CKluPreviewCtrl& ctrl, HWND owner, UINT message, WPARAM wParam,
                                                 LPARAM lParam) {
  if (message == WM_MOUSEWHEEL) {
    if (GET_WHEEL_DELTA_WPARAM(wParam) > 0) {
      ctrl.ZoomIn();
    } else {
      ctrl.ZoomOut();
    }
    return 1;
  }
  CKluPreviewTool* tool = ctrl.GetActiveTool();
  if (!tool || message < WM_MOUSEMOVE || message > WM_MBUTTONUP) return std::nullopt;
  POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  ::MapWindowPoints(owner, ctrl.m_hWnd, &pt, 1);
  return tool->OnMouseMessage(message, static_cast<UINT>(wParam), &pt) ? std::optional<LRESULT>(0) : std::nullopt;
}
