// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's answers to changed options, to the cursor question and to its folder becoming
// ready.

#include "kba/media_formats.h"
#include "klu/browser/browser_frame.h"
#include "klu/browser/fileops/file_operation_owner.h"
#include "klu/browser/thumbs/view_modes.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "platform/ui/cursor.h"

namespace {

// What changed in the options, as the coordinator marks it.
constexpr uint32_t kFolderPreviewsChanged = 0x400;
constexpr uint32_t kThumbnailSizeChanged = 0x40000;
constexpr uint32_t kFoldersChanged = 0x80 | 0x100;
constexpr uint32_t kFormatsChanged = 0x4;
constexpr uint32_t kStatusTemplateChanged = 0x2000;
constexpr uint32_t kFileIconChanged = 0x4000;
// The type filter's image types: every kind, or every kind but folders.
constexpr uint32_t kAllKinds = 63;
constexpr uint32_t kKindsWithoutFolders = 62;

// The extensions the formats options show when they limit the shown files to them; null when
// every file shows. The caller frees the list.
KdaExtFilter* ShownFormatExtensions(const CKluCoordinator& coordinator) {
  if (coordinator.GetDisplayAllFiles() != 1) return nullptr;
  KdaExtFilter* list = KdaFormatCreateExtFilter();
  for (int index = 0; list != nullptr; ++index) {
    const wchar_t* extension = KdaFormatGetInfoW(index, nullptr);
    if (extension == nullptr) break;
    // Before the format list is built (-1) every format shows.
    if (coordinator.GetFormatEnabled(extension) == 0) continue;
    if (KdaExtFilter* longer = KdaFormatAddExtensionW(list, extension)) list = longer;
  }
  return list;
}

}  // namespace

LRESULT CKluBrowser::OnOptionsChanged(WPARAM wParam, LPARAM lParam) {
  const CKluCoordinator* coordinator = GetCoordinator();
  const uint32_t mask = coordinator != nullptr ? coordinator->ChangeMask : 0;
  if (mask & (kFolderPreviewsChanged | kThumbnailSizeChanged)) {
    // The variable modes take the new thumbnail size; every item makes its thumbnail again.
    if (m_nListMode == kViewSizedIcons || m_nListMode == kViewTiles) SetListMode(m_nListMode);
    if (m_folder.HasFolder()) m_folder.GetFolder()->RefreshAllThumbnails();
  }
  if (mask & kFoldersChanged) m_folder.UpdateAddressBar();
  // A new data folder moves the keyword storage with it.
  if (mask & OC_DATA_FOLDER) RefreshKeywordStorage();
  if (mask & kFormatsChanged) {
    KdaExtFilter* extensions = ShownFormatExtensions(*coordinator);
    SetTypeFilter(coordinator->GetDisplayFolders() ? kAllKinds : kKindsWithoutFolders, extensions);
    KdaFormatDeleteExtFilter(extensions);
  }
  if (mask & kStatusTemplateChanged) UpdateStatusText();
  if ((mask & kFileIconChanged) && m_nListMode == kViewThumbnails) m_wndThumbs.Invalidate(FALSE);
  PassOptionsToNoticeBars(wParam, lParam);
  PassOptionsToAlbumBars(wParam, lParam);
  if (m_wndInfoInputPanel.GetSafeHwnd() != nullptr) {
    m_wndInfoInputPanel.SendMessage(WM_KLU_OPTIONSCHANGED, wParam, lParam);
  }
  m_wndThumbs.NotifyOptionsChanged(mask);
  return 0;
}

BOOL CKluBrowser::OnSetCursor() {
  if (!m_folder.HasFolder() || m_folder.GetFolder()->IsComplete()) return FALSE;
  ::SetCursor(::LoadCursorW(nullptr, IDC_APPSTARTING));
  return TRUE;
}

void CKluBrowser::OnFolderReady() {
  KillTimer(kReadyTimer);
  int32_t visible = 0;
  if (m_folder.HasFolder() && SUCCEEDED(m_folder.GetFolder()->GetItemCount(&visible, 0)) && visible == 0) {
    // An empty folder shows its background (and the empty-folder text) once it is known empty.
    m_wndThumbs.Relayout();
    m_wndThumbs.Redraw(TRUE);
  }
}

BOOL CKluBrowser::ActivateRunningFileOperation() {
  const HWND owner = FindFileOperationOwner();
  if (owner == nullptr) return TRUE;
  ::SetForegroundWindow(owner);
  BringFileOperationForward(owner);
  return FALSE;
}
