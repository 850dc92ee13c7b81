// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/wizards/anaglyph/tool_buttons.h"

void SetToolIcons(CWnd* page, CKBitmapButton* buttons, const ToolIcon* icons, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    buttons[i].SubclassDlgItem(icons[i].id, page);
    buttons[i].SetStockIcon(icons[i].icon, TRUE);
  }
}
