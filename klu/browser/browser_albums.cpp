// SPDX-License-Identifier: GPL-3.0-or-later
// New albums, disc albums and web sites: each is made in the options' folder of its kind, which
// the Manager then shows (in the other browser unless Shift is held) with the new one named in
// place, while the navigator turns to the kind's view.
#include "klu/browser/browser_frame.h"
#include "klu/browser/browser_module_host.h"
#include "klu/browser/navigator_window.h"
#include "klu/browser/operations/item_operations.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "platform/ui/user.h"

namespace {

struct AlbumKind {
  int kind;
  const wchar_t* (CKluCoordinator::*folder)(bool check);
  int navigatorView;
};

constexpr AlbumKind kAlbumKinds[] = {
    {kNewAlbum, &CKluCoordinator::GetAlbumsFolder, 2},
    {kNewDiscAlbum, &CKluCoordinator::GetCDBurnFolder, 4},
    {kNewWebSiteAlbum, &CKluCoordinator::GetHtmlSitesFolder, 7},
};

const AlbumKind* FindAlbumKind(int kind) {
  for (const AlbumKind& entry : kAlbumKinds) {
    if (entry.kind == kind) return &entry;
  }
  return nullptr;
}

std::wstring WithoutSlash(std::wstring path) {
  while (path.size() > 1 && path.back() == L'/') path.pop_back();
  return path;
}

}  // namespace

bool CKluBrowser::IsAlbumKind(int kind) { return FindAlbumKind(kind) != nullptr; }

CKluBrowser* CKluBrowser::BrowserForAlbumFolder() {
  IBrowserModuleHost* host = GetBrowserModuleHost();
  if ((::GetKeyState(VK_SHIFT) & 0x8000) || host == nullptr || m_hWnd == nullptr) return this;
  return host->GetOrCreateBrowser();
}

BOOL CKluBrowser::CreateNewAlbum(BOOL test, int kind) {
  const AlbumKind* album = FindAlbumKind(kind);
  CKluCoordinator* coordinator = GetCoordinator();
  // A folder that went missing is made again (or the default taken) first.
  const wchar_t* folder = album != nullptr && coordinator != nullptr ? (coordinator->*album->folder)(true) : nullptr;
  if (folder == nullptr || *folder == L'\0') return FALSE;
  if (test) return TRUE;
  const std::wstring root = WithoutSlash(folder);
  const std::wstring name = MakeNewFolder(root, kind);
  if (name.empty()) return FALSE;
  CKluBrowser* shows = this;
  if (WithoutSlash(m_folder.GetFolderText()) != root) {
    shows = BrowserForAlbumFolder();
    if (shows == nullptr) return TRUE;
    if (!shows->m_folder.OpenPathText(0, root.c_str(), name.c_str())) return FALSE;
    shows->SetFocus();
  }
  if (auto* navigator = dynamic_cast<CKluNavigator*>(coordinator->GetNavigator())) {
    navigator->SetMode(album->navigatorView, 1);
  }
  FocusNewFolder(shows->m_folder, name.c_str());
  shows->NameNewFolder(root + L"/" + name);
  return TRUE;
}
