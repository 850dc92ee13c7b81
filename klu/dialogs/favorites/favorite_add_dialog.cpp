// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/dialogs/favorites/favorite_add_dialog.h"

#include "klu/shell/shell_helpers.h"
#include "klu/utils/app_media_context.h"
#include "platform/shell/idlist.h"
#include "platform/shell/namespace.h"
#include "platform/ui/afx/afxdd.h"
#include "platform/ui/dialog.h"
#include "platform/ui/edit.h"
#include "platform/ui/user.h"

namespace {

// Two modal dialogs share a base class that carries a name and a path text between members and
// controls. Each derived dialog puts its name and location into the members before the base
// OnInitDialog runs, because that call fills the controls from them. Browsing replaces the
// location while the dialog is open, and OK writes an entry into the favourites list and saves it.
constexpr UINT kBrowseBitmap = 4019;
constexpr COLORREF kBitmapMask = RGB(192, 192, 192);
constexpr int32_t kItemWithState = 5;

}  // namespace

CFavLocationDlg::CFavLocationDlg(UINT templateId, CWnd* parent, int nameId, int pathId, int browseId)
    : CDialog(templateId, parent), m_nameId(nameId), m_pathId(pathId), m_browseId(browseId) {}

// A null location, or one whose path comes back empty, counts as having no folder: the flag turns
// FALSE and the path text is cleared, so nothing of an earlier location stays behind.
void CFavLocationDlg::SetLocation(IKluPath* location) {
  m_location = kp::ComPtr<IKluPath>(location);
  wchar_t path[MAX_PATH] = {};
  m_bFileSystemPath = location && SUCCEEDED(KluGetPathStringFromShellPathObjHack(location, path, MAX_PATH)) && path[0];
  m_strPath = m_bFileSystemPath ? path : L"";
}

BOOL CFavLocationDlg::OnInitDialog() {
  m_browse.SubclassDlgItem(m_browseId, this);
  m_browse.SetBitmaps(kBrowseBitmap, kBitmapMask, FALSE, FALSE);
  // This fills the controls through DoDataExchange, so it has to come before the name is selected
  // below.
  CDialog::OnInitDialog();
  ::EnableWindow(::GetDlgItem(m_hWnd, m_pathId), m_bFileSystemPath);
  const HWND name = ::GetDlgItem(m_hWnd, m_nameId);
  ::SendMessageW(name, EM_SETSEL, 0, -1);
  ::SendMessageW(name, EM_SCROLLCARET, 0, 0);
  ::SetFocus(name);
  // FALSE tells the dialog manager that the focus is already set; TRUE would let it move the focus
  // to its default control.
  return FALSE;
}

void CFavLocationDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Text(pDX, m_nameId, m_strName);
  DDX_Text(pDX, m_pathId, m_strPath);
}

BOOL CFavLocationDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (static_cast<int>(LOWORD(wParam)) == m_browseId && HIWORD(wParam) == BN_CLICKED) {
    OnBrowse();
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

void CFavLocationDlg::OnBrowse() {
  // Reading the controls first lets the browser start at a path typed by hand, and keeps a typed
  // name from being overwritten by the UpdateData(FALSE) at the end.
  UpdateData(TRUE);
  LPITEMIDLIST picked = BrowseForFolderFrom(m_hWnd, kBrowseTitleText, m_strPath.GetString());
  if (!picked) return;
  wchar_t path[MAX_PATH] = {};
  if (SHGetPathFromIDListW(picked, path)) m_strPath = path;
  kp::ComPtr<IKluPath> location;
  if (SUCCEEDED(KluCreateShellPathFromPidl(picked, TRUE, location.Put())) && location) m_location = location;
  // The picked item list is owned here and is freed after both conversions have read it.
  ILFree(picked);
  m_bFileSystemPath = TRUE;
  ::EnableWindow(::GetDlgItem(m_hWnd, m_pathId), TRUE);
  UpdateData(FALSE);
}

CFavAddDlg::CFavAddDlg(CWnd* parent, IKluPath* location) : CFavLocationDlg(kTemplate, parent, kNameId, kPathId, kBrowseId) {
  SetLocation(location);
}

BOOL CFavAddDlg::OnInitDialog() {
  kp::ComPtr<IKdaItem> item;
  wchar_t name[MAX_PATH] = {};
  if (m_location && SUCCEEDED(m_location->CreateItem(GetAppMediaContext(), item.Put(), kItemWithState, nullptr)) &&
      item && SUCCEEDED(item->GetDisplayName(name, MAX_PATH))) {
    m_strName = name;
  }
  return CFavLocationDlg::OnInitDialog();
}

void CFavAddDlg::OnOK() {
  if (!UpdateData(TRUE)) return;
  CFavoriteFolders favorites;
  // The list is loaded at OK, not at opening, so the new entry joins whatever is stored by then.
  favorites.Load();
  favorites.Add(SFavoriteFolder{m_strName.GetString(), m_location});
  favorites.Save();
  EndDialog(IDOK);
}

CFavEditDlg::CFavEditDlg(CWnd* parent, CFavoriteFolders& favorites, int index)
    : CFavLocationDlg(kTemplate, parent, kNameId, kPathId, kBrowseId), m_favorites(favorites), m_index(index) {}

BOOL CFavEditDlg::OnInitDialog() {
  SFavoriteFolder entry;
  // An index outside the list leaves both texts empty and the path text disabled.
  if (m_favorites.GetAt(m_index, &entry)) {
    m_strName = entry.name.c_str();
    SetLocation(entry.path.Get());
  }
  return CFavLocationDlg::OnInitDialog();
}

void CFavEditDlg::OnOK() {
  if (!UpdateData(TRUE)) return;
  if (m_bFileSystemPath) {
    kp::ComPtr<IKluPath> typed;
    // A typed path that yields no location leaves the previous one in place.
    if (SUCCEEDED(KluCreateShellPathFromPath(m_strPath.GetString(), typed.Put())) && typed) m_location = typed;
  }
  m_favorites.SetAt(m_index, SFavoriteFolder{m_strName.GetString(), m_location});
  m_favorites.Save();
  EndDialog(IDOK);
}
