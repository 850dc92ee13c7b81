// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/dialogs/preferences/folders_page.h"

#include "kba/registry.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/window_placement.h"
#include "platform/ui/button.h"
#include "platform/win/file_ops.h"

namespace {

using namespace setup_controls;

// Carries three folder paths and the start folder's check box between the options record,
// FoldersValues and the controls. The start folder has two places: the record holds it while it is
// in use, and a registry value keeps its text when it is not. FromRecord chooses between them and
// Store writes both. Browse changes a text field only, and EnableStartFolder keeps the start
// folder's controls in step with the check box.
constexpr UINT kPicturesTitle = 30578, kDataTitle = 30585, kStartTitle = 30570;
// The order matches m_browse, which has room for three buttons; a further id needs a larger array.
constexpr int kBrowseIds[] = {CSetupFoldersPage::kPicturesBrowseId, CSetupFoldersPage::kDataBrowseId,
                              CSetupFoldersPage::kStartBrowseId};

// A std::wstring must not be built from a null pointer, so null becomes an empty text.
std::wstring Or(const wchar_t* text) { return text != nullptr ? text : L""; }

bool FolderThere(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  // INVALID_FILE_ATTRIBUTES has all its bits set, the directory bit among them, so without the
  // first test a missing path would pass as a folder.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::wstring LoadRegText(const wchar_t* key, const wchar_t* value) {
  wchar_t* stored = KbaLoadRegStringW(key, value, L"", 0);
  std::wstring text = stored != nullptr ? stored : L"";
  // The loaded string belongs to the caller; deleting null does nothing.
  delete[] stored;
  return text;
}

}  // namespace

void CSetupFoldersPage::PrepareControls() {
  for (size_t i = 0; i < std::size(kBrowseIds); ++i) {
    AttachPictureButton(m_browse[i], this, kBrowseIds[i], kBrowseBitmap);
  }
}

// A start folder that no longer exists counts as none: the remembered text shows instead.
FoldersValues CSetupFoldersPage::FromRecord() {
  CKluCoordinator& options = Options();
  FoldersValues values;
  values.data = Or(options.GetDataFolder(false));
  values.pictures = Or(options.GetMyPicturesFolder(false));
  const std::wstring start = options.GetBrowserStartupFolder();
  values.openStartFolder = !start.empty() && FolderThere(start);
  values.startFolder = values.openStartFolder ? start : LoadRegText(kGeneralKey, kStartBackupValue);
  return values;
}

FoldersValues CSetupFoldersPage::FromControls() {
  // Filled by position, so the order has to follow the members of FoldersValues: two swapped texts
  // would still compile.
  return {Text(m_hWnd, kPicturesId), Text(m_hWnd, kDataId), Text(m_hWnd, kStartId), Checked(m_hWnd, kOpenStartId)};
}

void CSetupFoldersPage::Show(const FoldersValues& values) {
  SetText(m_hWnd, kPicturesId, values.pictures);
  SetText(m_hWnd, kDataId, values.data);
  SetText(m_hWnd, kStartId, values.startFolder);
  Check(m_hWnd, kOpenStartId, values.openStartFolder);
  // Comes last because it reads the check box just set; setting a check from code sends no click
  // that would reach OnControl.
  EnableStartFolder();
}

// The default folders go into the options record at once, made where missing.
FoldersValues CSetupFoldersPage::Defaults() {
  CKluCoordinator& options = Options();
  options.EnsureDefaultFolders(true);
  FoldersValues values;
  values.pictures = Or(options.GetMyPicturesFolder(false));
  values.data = Or(options.GetDataFolder(false));
  values.openStartFolder = Checked(m_hWnd, kOpenStartId);
  return values;
}

// Uses SameText for the paths, as Store does, so both agree on what counts as a change.
bool CSetupFoldersPage::Same(const FoldersValues& a, const FoldersValues& b) {
  return SameText(a.pictures, b.pictures) && SameText(a.data, b.data) && SameText(a.startFolder, b.startFolder) &&
         a.openStartFolder == b.openStartFolder;
}

void CSetupFoldersPage::Store(const FoldersValues& now, const FoldersValues& start) {
  CKluCoordinator& options = Options();
  if (!SameText(now.data, start.data)) options.SetDataFolder(now.data.c_str());
  if (!SameText(now.pictures, start.pictures)) options.SetMyPicturesFolder(now.pictures.c_str());
  // The box and the text together decide one record value. With the box cleared and D:\Photos in
  // the field, the record gets an empty text while the backup below gets D:\Photos, which
  // FromRecord shows next time.
  if (now.openStartFolder != start.openStartFolder || !SameText(now.startFolder, start.startFolder)) {
    const bool stored = now.openStartFolder && !now.startFolder.empty();
    options.SetBrowserStartupFolder(stored ? now.startFolder.c_str() : L"");
  }
  KbaSaveRegStringW(kGeneralKey, kStartBackupValue, now.startFolder.c_str(), 0);
}

void CSetupFoldersPage::OnControl(UINT id, UINT code) {
  if (code != BN_CLICKED) return;
  switch (id) {
    case kOpenStartId: EnableStartFolder(); break;
    case kPicturesBrowseId: Browse(kPicturesId, kPicturesTitle); break;
    case kDataBrowseId: Browse(kDataId, kDataTitle); break;
    case kStartBrowseId:
      if (Checked(m_hWnd, kOpenStartId)) Browse(kStartId, kStartTitle);
      break;
    default: break;
  }
}

void CSetupFoldersPage::EnableStartFolder() {
  const BOOL on = Checked(m_hWnd, kOpenStartId) ? TRUE : FALSE;
  EnableDlgItem(m_hWnd, kStartId, on);
  EnableDlgItem(m_hWnd, kStartBrowseId, on);
}

void CSetupFoldersPage::Browse(int editId, UINT title) {
  wchar_t path[MAX_PATH] = {};
  // The copy adds no terminator; the zeroed last element serves as one.
  Text(m_hWnd, editId).copy(path, MAX_PATH - 1);
  // A cancelled dialog or an empty result leaves the field as it was.
  if (BrowseForFolder(m_hWnd, title, path) && path[0] != 0) SetText(m_hWnd, editId, path);
}
