// SPDX-License-Identifier: GPL-3.0-or-later
// What the browser's folder asks of the window around it beyond the view: its one-shot timers
// and posted rename, the prefetching option, the hand-over of its location to the main frame,
// the request for an archived medium, and the notifications of the address combo and the
// information input panel.
#include "klu/browser/browser_frame.h"

#include "klu/browser/archive/medium_request_dialog.h"
#include "klu/controls/drive_combo/drive_combo_box.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/pane_paths.h"
#include "klu/shell/shell_helpers.h"

void CKluBrowser::StartTimer(uint32_t id, uint32_t milliseconds) {
  if (GetSafeHwnd() != nullptr && !m_bDestroying) SetTimer(id, milliseconds, nullptr);
}

void CKluBrowser::StopTimer(uint32_t id) {
  if (GetSafeHwnd() != nullptr) KillTimer(id);
}

void CKluBrowser::PostDeferredRename(uint32_t ticket) {
  if (GetSafeHwnd() != nullptr) ::PostMessageW(GetSafeHwnd(), kDeferredRenameMessage, ticket, 0);
}

bool CKluBrowser::PrefetchingOn() {
  const CKluCoordinator* coordinator = GetCoordinator();
  return coordinator != nullptr && coordinator->GetPrefetching(FALSE) != FALSE;
}

void CKluBrowser::RememberPath(IKluPath* location) {
  IPanePathCarrier* carrier = GetPanePathCarrier();
  if (carrier != nullptr && carrier->IsCollectingPanePaths() && location != nullptr) carrier->AddPanePath(location);
}

void CKluBrowser::RequestMedium(void* request) {
  if (request != nullptr) ::RequestMedium(GetSafeHwnd(), static_cast<IKdaMountMedium*>(request));
}

void CKluBrowser::OnFocusTimer() {
  KillTimer(kFocusTimer);
  m_folder.TellCoordinatorFocus();
  UpdateStatusText();
}

BOOL CKluBrowser::OnWiringNotify(const NMHDR* header, LRESULT* result) {
  if (header == nullptr) return FALSE;
  if (header->idFrom == static_cast<UINT_PTR>(kAddressComboId)) {
    auto* notice = reinterpret_cast<NMDRIVECOMBO*>(const_cast<NMHDR*>(header));
    *result = m_folder.OnAddressComboNotify(static_cast<int>(header->code), &notice->path);
    // A location opened from the address combo takes the keyboard to the thumbnails.
    if (header->code == kAddressOpen && *result != 0) SetFocus();
    return TRUE;
  }
  if (header->idFrom == static_cast<UINT_PTR>(kInfoInputPanelId)) {
    *result = m_folder.OnInfoInputNotify(static_cast<int>(header->code));
    return TRUE;
  }
  return FALSE;
}
