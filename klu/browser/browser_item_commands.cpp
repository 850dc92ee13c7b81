// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's commands on its selection and its focused item: the clipboard, deleting,
// opening and new folders, handed to the item operations.
#include "klu/browser/browser_frame.h"
#include "klu/dialogs/favorites/favorite_add_dialog.h"
#include "platform/ui/keys.h"

namespace {

constexpr UINT kInvertSelectionCommand = 10089;
constexpr UINT kCutCommand = 10391;
constexpr UINT kCopyCommand = 10386;
constexpr UINT kCopyImageCommand = 10022;
constexpr UINT kPasteCommand = 10420;
constexpr UINT kPasteAsLinksCommand = 10069;
// Deletes into the trash, permanently while Shift is held; the other always permanently.
constexpr UINT kDeleteCommand = 10393;
constexpr UINT kDeletePermanentlyCommand = 10394;
constexpr UINT kOpenHereCommand = 10032;
constexpr UINT kOpenElsewhereCommand = 10023;
constexpr UINT kAddToFavoritesCommand = 10355;

// The new-folder commands and the kind of folder each makes.
constexpr struct {
  UINT command;
  int kind;
} kNewFolderCommands[] = {{10416, 0}, {10063, 1}, {10415, 3}, {10064, 5}, {10065, 6}};

}  // namespace

BOOL CKluBrowser::OnItemCommand(UINT id) {
  switch (id) {
    case kInvertSelectionCommand:
      m_folder.InvertSelection();
      m_folder.FireChanged();
      RequestStatusRefresh();
      return TRUE;
    case kCutCommand:
      CutSelection(FALSE);
      return TRUE;
    case kCopyCommand:
      CopySelection(FALSE);
      return TRUE;
    case kCopyImageCommand:
      CopyFocusedImage(FALSE);
      return TRUE;
    case kPasteCommand:
    case kPasteAsLinksCommand:
      PasteIntoFolder(id == kPasteAsLinksCommand, FALSE);
      return TRUE;
    case kDeleteCommand:
      DeleteSelection(FALSE, (::GetKeyState(VK_SHIFT) & 0x8000) != 0);
      return TRUE;
    case kDeletePermanentlyCommand:
      DeleteSelection(FALSE, TRUE);
      return TRUE;
    case kOpenHereCommand:
    case kOpenElsewhereCommand:
      OpenFocusedItem(id == kOpenHereCommand, FALSE, FALSE);
      return TRUE;
    case kAddToFavoritesCommand:
      if (const kp::ComPtr<IKluPath> location = m_folder.GetFolderPathObject()) CFavAddDlg(this, location.Get()).DoModal();
      return TRUE;
    default:
      break;
  }
  for (const auto& folder : kNewFolderCommands) {
    if (folder.command != id) continue;
    CreateNewFolder(FALSE, folder.kind);
    return TRUE;
  }
  return FALSE;
}
