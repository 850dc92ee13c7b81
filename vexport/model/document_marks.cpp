// SPDX-License-Identifier: GPL-3.0-or-later
// What the document draws over itself for its views: the grid points and the handles of the
// object being created or edited, both in XOR so that drawing them again takes them away.
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "vexport/model/document.h"
#include "vexport/view/mapper.h"

namespace vexport {
int32_t GridLineStart(int32_t from, int32_t origin, int32_t step) { return from - (from - origin) % step - step; }

void CKWDoc::DrawGrid(HDC dc, const view::CMapper* mapper, const RECT& area, int32_t step_x, int32_t step_y) {
  const auto* screen = dynamic_cast<const view::CScrMapper*>(mapper);
  if (dc == nullptr || screen == nullptr || step_x <= 0 || step_y <= 0) return;
  if (screen->absDBtoVWx(step_x) < 4 || screen->absDBtoVWy(step_y) < 4) return;
  POINT origin{};
  screen->GetOrigin(&origin);
  HPEN grey = CreatePen(PS_SOLID, 1, RGB(192, 192, 192));
  const HGDIOBJ previous_pen = ::SelectObject(dc, grey);
  const int previous_mode = SetROP2(dc, R2_XORPEN);
  for (int32_t y = GridLineStart(area.top, origin.y, step_y); y < area.bottom + step_y; y += step_y) {
    const int32_t py = screen->DBtoVWy(y);
    for (int32_t x = GridLineStart(area.left, origin.x, step_x); x < area.right + step_x; x += step_x) {
      const int32_t px = screen->DBtoVWx(x);
      MoveToEx(dc, px, py, nullptr);
      LineTo(dc, px + 1, py);
    }
  }
  SetROP2(dc, previous_mode);
  ::SelectObject(dc, previous_pen);
  ::DeleteObject(grey);
}

void CKWDoc::DrawEditCursor(HDC dc, const view::CMapper* mapper, CNode* page) {
  if (edit_object_ != nullptr && page != nullptr && page == edit_page_) edit_object_->DrawHandles(dc, mapper, 0);
}

}  // namespace vexport
