// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/publish/publisher/drag_list.h"

#include "platform/ui/list_view.h"
#include "platform/ui/user.h"

namespace {

// Turns a press on a thumbnail into a drag once the pointer leaves it. WindowProc notes the
// pressed item and captures the mouse, OnMouseMove compares the item under the pointer with it,
// and ForgetPress ends the press on release or when the drag is handed over. An m_pressedItem of
// -1 means that no press is being followed.
POINT PointOf(LPARAM lParam) { return POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))}; }

}  // namespace

int CPlaceImageListCtrl::ItemAt(POINT point) {
  LVHITTESTINFO hit{};
  hit.pt = point;
  return static_cast<int>(::SendMessageW(m_hWnd, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
}

// The index is cleared before the capture goes, because ReleaseCapture sends WM_CAPTURECHANGED to
// this window at once.
void CPlaceImageListCtrl::ForgetPress() {
  m_pressedItem = -1;
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
}

LRESULT CPlaceImageListCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_LBUTTONDOWN: {
      m_pressPoint = PointOf(lParam);
      m_pressedItem = ItemAt(m_pressPoint);
      const LRESULT result = CImageListCtrl::WindowProc(message, wParam, lParam);
      if (m_pressedItem >= 0) ::SetCapture(m_hWnd);
      return result;
    }
    case WM_MOUSEMOVE:
      if (m_pressedItem >= 0) OnMouseMove(PointOf(lParam));
      break;
    case WM_LBUTTONUP:
      if (m_pressedItem >= 0) ForgetPress();
      break;
    default: break;
  }
  return CImageListCtrl::WindowProc(message, wParam, lParam);
}

// Back at the very point of the press the press is forgotten; once the pointer has left the
// pressed thumbnail the drag target takes the photo.
void CPlaceImageListCtrl::OnMouseMove(POINT point) {
  if (point.x == m_pressPoint.x && point.y == m_pressPoint.y) {
    ForgetPress();
    return;
  }
  if (ItemAt(point) == m_pressedItem) return;
  // Kept aside because ForgetPress resets the index. The capture is released before the target is
  // called, so the target can take it for its own drag.
  const int pressed = m_pressedItem;
  ForgetPress();
  const SImageListItem* record = GetItemRecord(pressed);
  if (m_dragTarget && record) m_dragTarget->StartImageDrag(pressed, record->path);
}
