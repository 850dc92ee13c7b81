// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's data disc command: the selected items (or all of the folder) with the folder's
// user sort order, or in a disc album the whole album named after it, handed to the data disc
// wizard with their names on the disc counted from the album root or the folder.
#include <algorithm>
#include <string>
#include <vector>

#include "kba/album.h"
#include "klu/acquire/disc/burn_data_cd_wizard.h"
#include "klu/acquire/disc/data_disc_list.h"
#include "klu/browser/browser_frame.h"
#include "klu/browser/plugins/item_paths.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/path_helpers.h"
#include "klu/utils/wait_cursor.h"

namespace {

constexpr UINT kBurnDataDiscCommand = 10017;
constexpr UINT kNothingText = 30109, kEmptyAlbumText = 30110, kDefaultLabelText = 30128, kCaptionText = 30131;
constexpr wchar_t kSortFileName[] = L"_@KdaSortData.kda";
constexpr size_t kLabelLength = 15;

// The album root at or above the folder; empty when there is none.
std::wstring AlbumRoot(const std::wstring& folder) {
  wchar_t root[MAX_PATH] = {};
  if (folder.empty() || folder.size() >= MAX_PATH) return {};
  folder.copy(root, MAX_PATH - 1);
  return KdaAlbumIsolateRootW(root) ? std::wstring(root) : std::wstring();
}

bool IsDiscAlbum(const std::wstring& root) {
  tagKdaAlbumAttr attributes{};
  attributes.mask = KDA_ALBUM_CD_BURN;
  return !root.empty() && KdaAlbumGetAlbumAttrW(root.c_str(), &attributes) && attributes.cdBurnAlbum != 0;
}

std::wstring WithoutTrailingSlash(std::wstring path) {
  if (path.size() > 1 && (path.back() == L'/' || path.back() == L'\\')) path.pop_back();
  return path;
}

// The last component of the folder, at most the label's length; the label when there is none.
std::wstring AlbumLabel(const std::wstring& folder, const std::wstring& label) {
  const size_t slash = folder.find_last_of(L"/\\");
  if (slash == std::wstring::npos) return label;
  return folder.substr(slash + 1, kLabelLength);
}

}  // namespace

BOOL CKluBrowser::OnDiscCommand(UINT id) {
  if (id != kBurnDataDiscCommand) return FALSE;
  OnBurnDataDisc();
  return TRUE;
}

void CKluBrowser::OnBurnDataDisc() {
  const WaitCursor wait;
  std::wstring label = LoadText(kDefaultLabelText);
  wchar_t current[MAX_PATH] = {};
  const std::wstring folder = GetCurrentFolderText(current, MAX_PATH) ? current : L"";
  const std::wstring root = AlbumRoot(folder);
  const bool discAlbum = IsDiscAlbum(root);
  std::vector<std::wstring> paths;
  std::wstring base;
  if (discAlbum) {
    paths.push_back(root);
    base = root;
  } else {
    ItemPathCriteria criteria;
    criteria.images = criteria.vectorDocuments = criteria.anyFile = criteria.selectedFolders = true;
    CollectItemPaths(paths, true, criteria);
    base = root.empty() ? folder : root;
    // The folder's user sort order goes along, so that the disc keeps it; once, when the folder
    // shows the file among its items.
    const std::wstring sortFile = WithoutTrailingSlash(base) + L"/" + kSortFileName;
    if (!folder.empty() && FileExists(sortFile.c_str()) && std::find(paths.begin(), paths.end(), sortFile) == paths.end()) {
      paths.push_back(sortFile);
    }
  }
  base = WithoutTrailingSlash(base);
  CDataDiscList list;
  for (const std::wstring& path : paths) AddDataDiscEntry(m_hWnd, list, path.c_str(), base.c_str());
  if (discAlbum) {
    // The album's content lands in the disc's root.
    list.RemoveFirst();
    label = AlbumLabel(base, label);
  }
  if (list.IsEmpty()) {
    AppMessageBoxId(m_hWnd, discAlbum ? kEmptyAlbumText : kNothingText, MB_OK, -1);
    return;
  }
  CBurnDataCDWizard wizard(kCaptionText, list, base.c_str(), label.c_str(), this, 0, GetSortOrder());
  wizard.DoModal();
}
