// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/dialogs/favorites/favorite_organizer_dialog.h"

#include "klu/dialogs/favorites/favorite_add_dialog.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/app_media_context.h"
#include "platform/ui/dialog.h"
#include "platform/ui/user.h"

namespace {

// The organiser keeps two parallel sequences, the favourites in m_favorites and the rows in
// m_list, and row i stands for favourite i. Button clicks and list notices end in handlers that
// change the favourites, bring the rows into line and save. The path text and the buttons are then
// worked out again from the current row and the count.
constexpr int32_t kItemWithState = 5;

// The folder of a location, or, for one without a folder on disk, its item's description.
std::wstring LocationText(IKluPath* location) {
  if (!location) return {};
  wchar_t text[MAX_PATH] = {};
  if (SUCCEEDED(KluGetPathStringFromShellPathObjHack(location, text, MAX_PATH)) && text[0]) return text;
  kp::ComPtr<IKdaItem> item;
  if (FAILED(location->CreateItem(GetAppMediaContext(), item.Put(), kItemWithState, nullptr)) || !item) return {};
  // The buffer is cleared because the path attempt above may have written to it.
  text[0] = L'\0';
  if (FAILED(item->GetRuntimeText(text, MAX_PATH))) return {};
  return text;
}

}  // namespace

CFavOrgDlg::CFavOrgDlg(CWnd* parent) : CDialog(kTemplate, parent) {}

void OrganizeFavorites() {
  CFavOrgDlg dialog(nullptr);
  dialog.DoModal();
}

void CFavOrgDlg::AddRow(const SFavoriteFolder& entry) {
  ExtListItem* row = NewExtListItem(entry.name.c_str());
  // The row holds a plain pointer, while the reference belongs to the entry in m_favorites. OnEdit
  // therefore sets it again after the entry's location may have changed.
  row->data = entry.path.Get();
  row->icon = kRowIcon;
  row->thumbnailWanted = 0;
  m_list.AddItem(row, FALSE, FALSE);
  // The list draws a row's file string as its label.
  m_list.SetItemFile(m_list.GetItemCount() - 1, entry.name.c_str());
}

BOOL CFavOrgDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_favorites.Load();
  m_list.EnableDrag(TRUE);
  m_list.EnableKeyboardFocus(TRUE);
  m_list.CreateFromPlaceholder(this, kListId, TRUE);
  // The index stays below the count, so GetAt has an entry to return. Adding in list order is what
  // makes row and favourite indexes agree.
  for (int i = 0; i < m_favorites.GetCount(); ++i) AddRow(*m_favorites.GetAt(i, nullptr));
  m_list.RecalcLayout();
  BOOL defaultFocus = TRUE;
  if (m_favorites.GetCount() > 0) {
    ::SetFocus(m_list.m_hWnd);
    m_list.SetCurrent(0, FALSE, TRUE, TRUE);
    defaultFocus = FALSE;
  }
  UpdateButtons();
  UpdatePathText();
  // FALSE after the list took the focus; with no favourites, TRUE leaves the focus to the dialog
  // manager.
  return defaultFocus;
}

BOOL CFavOrgDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == BN_CLICKED) {
    switch (LOWORD(wParam)) {
      case kDeleteId: OnDelete(); return TRUE;
      case kDeleteAllId: OnDeleteAll(); return TRUE;
      case kEditId: OnEdit(); return TRUE;
      default: break;
    }
  }
  return CDialog::OnCommand(wParam, lParam);
}

LRESULT CFavOrgDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The low word of wParam is the list's control id, the high word the notice code.
  if (message == WM_EXTLIST_NOTIFY && LOWORD(wParam) == kListId) return OnListNotify(HIWORD(wParam), lParam);
  return CDialog::WindowProc(message, wParam, lParam);
}

LRESULT CFavOrgDlg::OnListNotify(int code, LPARAM lParam) {
  switch (code) {
    case kExtListCurrentChanged: UpdatePathText(); break;
    case kExtListDeleteKey: OnDelete(); break;
    case kExtListQueryMoveItem:
      // The low word of lParam is the dragged row, the high word the row it goes before. With (2,
      // 0), the third favourite moves before the first. A high word of 0xFFFF is past the end, so
      // GetAt finds no entry and the favourite goes last.
      m_favorites.MoveBefore(m_favorites.GetAt(HIWORD(lParam), nullptr), m_favorites.GetAt(LOWORD(lParam), nullptr));
      m_favorites.Save();
      break;
    default: break;
  }
  return 0;
}

void CFavOrgDlg::OnDelete() {
  const int current = m_list.GetCurSel();
  const SFavoriteFolder* entry = m_favorites.GetAt(current, nullptr);
  if (!entry) return;
  // The entry pointer comes from m_favorites and must not be used after this call. The row index
  // was taken beforehand for the same removal in the list.
  m_favorites.Remove(entry);
  m_list.DeleteItem(current, TRUE, TRUE, TRUE);
  UpdateButtons();
  UpdatePathText();
  m_favorites.Save();
}

void CFavOrgDlg::OnDeleteAll() {
  if (AppMessageBoxId(m_hWnd, kDeleteAllText, MB_YESNO, -1) != IDYES) return;
  m_favorites.RemoveAll();
  m_list.DeleteAllItems();
  UpdateButtons();
  UpdatePathText();
  m_favorites.Save();
}

void CFavOrgDlg::OnEdit() {
  const int current = m_list.GetCurSel();
  if (!m_favorites.GetAt(current, nullptr)) return;
  CFavEditDlg edit(this, m_favorites, current);
  if (edit.DoModal() != IDOK) return;
  // The entry is fetched again because the edit dialog wrote to this index through the shared
  // list.
  const SFavoriteFolder* entry = m_favorites.GetAt(current, nullptr);
  if (ExtListItem* row = m_list.GetItem(current)) {
    // Copies at most one character less than the buffer holds and zero-fills after a shorter name;
    // the last element is not written and has to be zero already.
    wcsncpy(row->text, entry->name.c_str(), std::size(row->text) - 1);
    row->data = entry->path.Get();
    m_list.SetItemFile(current, entry->name.c_str());
  }
  m_list.Invalidate();
  UpdateButtons();
  UpdatePathText();
  m_favorites.Save();
}

void CFavOrgDlg::UpdateButtons() {
  // All three buttons switch together. They can be enabled with no current row, which is why
  // OnDelete and OnEdit check the entry themselves.
  const BOOL enabled = m_favorites.GetCount() > 0 || m_list.GetCurSel() != -1;
  for (const int id : {kDeleteId, kDeleteAllId, kEditId}) ::EnableWindow(::GetDlgItem(m_hWnd, id), enabled);
}

void CFavOrgDlg::UpdatePathText() {
  // Without a current row GetAt gives null, and the text is cleared.
  const SFavoriteFolder* entry = m_favorites.GetAt(m_list.GetCurSel(), nullptr);
  ::SetDlgItemTextW(m_hWnd, kPathTextId, entry ? LocationText(entry->path.Get()).c_str() : L"");
}
