// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/dialogs/favorites/favorite_add_dialog.h"

#include "klu/shell/favorite_folders.h"
#include "platform/ui/dialog.h"

CFavAddDlg::CFavAddDlg(CWnd* /*parent*/, IKluPath* location) : m_location(location) {}

int CFavAddDlg::DoModal() {
  kp::ComPtr<IKdaItem> item;
  wchar_t name[MAX_PATH] = {};
  if (!m_location || FAILED(m_location->CreateItem(nullptr, item.Put(), 0, nullptr)) || !item ||
      FAILED(item->GetDisplayName(name, MAX_PATH))) {
    return IDCANCEL;
  }
  CFavoriteFolders favorites;
  favorites.Load();
  favorites.Add(SFavoriteFolder{name, m_location});
  return favorites.Save() ? IDOK : IDCANCEL;
}
