// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/devices/solid_fill.h"

#include <cstdlib>

#include "platform/gdi/blit.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"

// Paints with a temporary brush; left 2 and right 5 give 4 columns, and equal edges give 1.
void FillInclusive(HDC dc, COLORREF color, const RECT& rect) {
  const HBRUSH brush = CreateSolidBrush(color);
  if (!brush) return;
  const HGDIOBJ previous = SelectObject(dc, brush);
  PatBlt(dc, rect.left, rect.top, std::abs(rect.right - rect.left) + 1, std::abs(rect.bottom - rect.top) + 1, PATCOPY);
  // GDI does not delete a brush still selected into a device context.
  if (previous) SelectObject(dc, previous);
  DeleteObject(brush);
}
