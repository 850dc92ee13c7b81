// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's commands that select by shape or by pattern, copy or move the selection into a
// chosen folder, and show the focused item in its own folder.
#include <cwchar>
#include <string>

#include "kba/folder_api.h"
#include "klu/browser/browser_frame.h"
#include "klu/dialogs/copy_move/copy_move_dialog.h"
#include "klu/dialogs/wildcard/wildcard_dialog.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/path_helpers.h"

namespace {

constexpr UINT kSelectLandscapeCommand = 10090;
constexpr UINT kSelectPortraitCommand = 10091;
constexpr UINT kCopyToFolderCommand = 10387;
constexpr UINT kMoveToFolderCommand = 10412;
constexpr UINT kGoToItemFolderCommand = 10049;
constexpr UINT kRenameCommand = 10080;
constexpr UINT kRenameFocusedCommand = 10434;
// The pattern commands and the select type each opens the dialog with.
constexpr struct {
  UINT command;
  int selectType;
} kPatternCommands[] = {{10093, 0}, {10086, 1}, {10092, 2}};

// An item that is a shortcut to another file.
constexpr uint32_t kShortcutFlag = 0x1;
// Focus the item, select it alone and make it the anchor.
constexpr uint32_t kFocusOnlyThis = 0x60000001;

// The folder's rating operator for each rating mode of the dialog: any, exactly, at most, at least.
constexpr int32_t kRatingOperators[] = {1, 4, 3, 2};

std::wstring WithoutTrailingSlash(std::wstring path) {
  while (path.size() > 1 && path.back() == L'/') path.pop_back();
  return path;
}

// The focused item's object, whether it is a shortcut, and the path it stands for (a shortcut's
// target); false when there is no focused item or no path.
bool FocusedItemPath(CBrowserFolder& folder, bool* shortcut, std::wstring& path) {
  if (!folder.HasFolder() || !folder.GetFocusItem()) return false;
  kp::ComPtr<IKdaItem> item;
  if (FAILED(folder.GetFolder()->GetItem(folder.GetFocusItem(), item.Put(), 0)) || !item) return false;
  uint32_t flags = 0;
  *shortcut = SUCCEEDED(item->TestFlags(kShortcutFlag, &flags)) && (flags & kShortcutFlag) != 0;
  wchar_t buffer[MAX_PATH] = {};
  BOOL isFile = FALSE;
  const HRESULT hr = *shortcut ? item->GetTargetPath(buffer, MAX_PATH, &isFile) : item->GetFilePath(buffer, MAX_PATH);
  path = SUCCEEDED(hr) ? buffer : L"";
  return true;
}

}  // namespace

BOOL CKluBrowser::OnSelectionCommand(UINT id) {
  switch (id) {
    case kSelectLandscapeCommand:
    case kSelectPortraitCommand:
      if (m_folder.HasFolder()) m_folder.GetFolder()->SelectByOrientation(id == kSelectPortraitCommand);
      RequestStatusRefresh();
      return TRUE;
    case kCopyToFolderCommand:
    case kMoveToFolderCommand:
      CopyOrMoveSelectionToChosenFolder(id == kCopyToFolderCommand);
      return TRUE;
    case kRenameCommand:
    case kRenameFocusedCommand:
      BeginRenameFocused(FALSE, FALSE);
      return TRUE;
    case kGoToItemFolderCommand:
      GoToFocusedItemFolder(FALSE);
      return TRUE;
    default:
      break;
  }
  for (const auto& pattern : kPatternCommands) {
    if (pattern.command != id) continue;
    SelectByWildcard(pattern.selectType);
    return TRUE;
  }
  return OnTurnCommand(id);
}

BOOL CKluBrowser::SelectByWildcard(int selectType) {
  if (!m_folder.HasFolder()) return FALSE;
  CWildcardDialog dialog(selectType, this);
  if (dialog.DoModal() != IDOK || !m_folder.HasFolder()) return FALSE;
  const int action = dialog.GetAction();
  const int mode = action >= 1 && action <= 3 ? action : 0;
  const int ratingMode = dialog.GetRatingMode();
  const int32_t ratingOperator = ratingMode >= 0 && ratingMode < 4 ? kRatingOperators[ratingMode] : 1;
  const wchar_t* pattern = dialog.GetPattern();
  m_folder.GetFolder()->SelectByPattern(mode, pattern != nullptr && *pattern != L'\0' ? pattern : L"*",
                                        dialog.GetLabels(), ratingOperator, dialog.GetRating());
  RequestStatusRefresh();
  return TRUE;
}

void CKluBrowser::CopyOrMoveSelectionToChosenFolder(bool copy) {
  wchar_t current[MAX_PATH] = {};
  GetCurrentFolderText(current, MAX_PATH);
  CCopyMoveToDlg dialog(this, copy ? 1 : 0, current);
  if (dialog.DoModal() != IDOK) return;
  const std::wstring target = dialog.GetTargetFolder();
  if (!KluPrepareCopyMoveTarget(m_hWnd, target.c_str(), FALSE)) return;
  if (copy) {
    CopySelectionTo(FALSE, target.c_str());
  } else {
    MoveSelectionTo(FALSE, target.c_str());
  }
}

BOOL CKluBrowser::GoToFocusedItemFolder(BOOL test) {
  bool shortcut = false;
  std::wstring path;
  if (!FocusedItemPath(m_folder, &shortcut, path)) return FALSE;
  const std::wstring current = WithoutTrailingSlash(m_folder.GetFolderText());
  if (test) {
    if (shortcut) return TRUE;
    if (path.empty()) return FALSE;
    // Items found in the open folder or below it are shown here already.
    return current.empty() || WithoutTrailingSlash(path).compare(0, current.size(), current) != 0;
  }
  path = WithoutTrailingSlash(path);
  const size_t slash = path.find_last_of(L'/');
  if (path.empty() || slash == std::wstring::npos) return FALSE;
  // An item right below the root has the root as its folder.
  const std::wstring folder = slash == 0 ? L"/" : path.substr(0, slash);
  const std::wstring name = path.substr(slash + 1);
  // File names differ by letter case on this system, so the folders are compared exactly.
  if (current == folder) {
    const KDAITEM item = m_folder.FindItemByFileName(name.c_str());
    if (item) m_folder.SetFocusItem(item, kFocusOnlyThis);
    return item != nullptr;
  }
  return m_folder.OpenPathText(0, folder.c_str(), name.c_str());
}
