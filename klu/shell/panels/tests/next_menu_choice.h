// SPDX-License-Identifier: GPL-3.0-or-later
// For tests on the headless host: the suite's menu that opens next is read (each item's text and
// whether it is checked) and the item at the index is chosen.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "klu/controls/menus/ext_menu.h"
#include "platform/ui/host_null.h"

using ListedMenuItems = std::vector<std::pair<std::wstring, bool>>;

inline void ChooseInNextMenu(int index, ListedMenuItems& listed) {
  kp::ui::null_host::WhenIdle([index, &listed] {
    CExtMenuMaster* menu = CExtMenuMaster::ModalMaster();
    if (menu == nullptr || menu->OpenLevel() == nullptr) return;
    CExtMenuPopup& level = *menu->OpenLevel();
    for (int item = 0; item < level.ItemCount(); ++item) {
      listed.emplace_back(level.Item(item).pszText, level.Item(item).bChecked != 0);
    }
    level.ActivateItem(index);
  });
}
