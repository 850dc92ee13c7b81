// SPDX-License-Identifier: GPL-3.0-or-later
// The organiser of the favourites: the stored list as rows that can be deleted, all deleted,
// edited and dragged into another order, with the current favourite's folder (or, for a
// location without one, its description) under the list. Every change is saved at once.
#pragma once

#include "klu/controls/lists/ext_list_ctrl.h"
#include "klu/shell/favorite_folders.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/win/types.h"

class CFavOrgDlg : public CDialog {
 public:
  static constexpr UINT kTemplate = 3090;
  static constexpr int kDeleteId = 20766;
  static constexpr int kDeleteAllId = 20767;
  static constexpr int kEditId = 20768;
  static constexpr int kPathTextId = 20769;
  static constexpr int kListId = 20770;
  // Asked before every favourite is deleted.
  static constexpr UINT kDeleteAllText = 30474;
  // The rows' icon: the organiser's own command.
  static constexpr int kRowIcon = 10365;

  explicit CFavOrgDlg(CWnd* parent);

  BOOL OnInitDialog() override;

  // The list as the organiser holds it.
  const CFavoriteFolders& GetFavorites() const { return m_favorites; }

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void AddRow(const SFavoriteFolder& entry);
  void OnDelete();
  void OnDeleteAll();
  void OnEdit();
  // Answers the list's notice: 0 lets a dragged row move.
  LRESULT OnListNotify(int code, LPARAM lParam);
  void UpdateButtons();
  void UpdatePathText();

  CFavoriteFolders m_favorites;
  CExtListCtrl m_list;
};

// The organiser as the favourites button, its menu and the favourites navigator open it: modal
// and without an owner window, so that it outlives the window it was opened from.
void OrganizeFavorites();
