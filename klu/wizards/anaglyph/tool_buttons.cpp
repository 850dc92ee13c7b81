// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/wizards/anaglyph/tool_buttons.h"

#include "platform/ui/keys.h"

// Turns a page's dialog controls into icon buttons and arrow keys into signed steps; buttons and
// icons are paired by index, so both arrays need at least count entries.
void SetToolIcons(CWnd* page, CKBitmapButton* buttons, const ToolIcon* icons, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    buttons[i].SubclassDlgItem(icons[i].id, page);
    buttons[i].SetStockIcon(icons[i].icon, TRUE);
  }
}

// Both outputs are cleared first, so an axis without movement reads 0.
bool ArrowKeyStep(WPARAM key, float horizontalStep, float verticalStep, float* dx, float* dy) {
  *dx = *dy = 0;
  switch (key) {
    case VK_LEFT: *dx = -horizontalStep; return true;
    case VK_RIGHT: *dx = horizontalStep; return true;
    case VK_UP: *dy = -verticalStep; return true;
    case VK_DOWN: *dy = verticalStep; return true;
    default: return false;
  }
}
