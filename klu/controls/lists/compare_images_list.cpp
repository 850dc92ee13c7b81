// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/controls/lists/compare_images_list.h"

#include "klu/utils/app_media_context.h"

// Builds a gapless strip of 92 by 69 cells and appends paths to an extended list, laying it out
// after each one while its window exists.
CCompareImagesList::CCompareImagesList() {
  hGap = vGap = 0;
  SetItemSize(92, 69);
  EnableKeyboardFocus(TRUE);
}

void AddFilePaths(CExtListCtrl* list, const std::vector<std::wstring>& paths) {
  if (list == nullptr) return;
  for (const std::wstring& path : paths) list->AddItem(NewExtListItem(path.c_str()), FALSE, TRUE);
  list->EnableMediaNotifications(GetAppMediaContext(), TRUE);
}
