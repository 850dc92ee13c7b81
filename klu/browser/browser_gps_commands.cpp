// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's GPS commands over the photos concerned: the GPS position removed from the
// selected photos' files after two questions, each failing file asked about.
#include <string>
#include <vector>

#include "klu/browser/browser_frame.h"
#include "klu/browser/plugins/file_loop_prompts.h"
#include "klu/browser/plugins/item_paths.h"
#include "klu/browser/plugins/per_file_loop.h"
#include "klu/gps/gps_metadata.h"
#include "klu/shell/once_only_warnings.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/wait_cursor.h"
#include "platform/win/file_ops.h"

namespace {

constexpr UINT kRemoveGpsCommand = 10433;
constexpr UINT kRemoveGpsQuestion = 30910, kRemoveGpsCaption = 30911;

// The photos whose format can carry a position; the others are passed over without a word.
std::vector<std::wstring> PhotosTakingGps(const std::vector<std::wstring>& photos) {
  std::vector<std::wstring> kept;
  for (const std::wstring& photo : photos) {
    if (CanRemoveGpsFromFile(photo.c_str())) kept.push_back(photo);
  }
  return kept;
}

}  // namespace

BOOL CKluBrowser::OnGpsCommand(UINT id) {
  if (id != kRemoveGpsCommand) return FALSE;
  OnRemoveGps();
  return TRUE;
}

void CKluBrowser::OnRemoveGps() {
  if (!ConfirmChangeOriginal(this)) return;
  if (AppMessageBoxId(m_hWnd, kRemoveGpsQuestion, MB_YESNO | MB_ICONQUESTION, static_cast<int>(kRemoveGpsCaption)) !=
      IDYES) {
    return;
  }
  ItemPathCriteria criteria;
  criteria.needSelection = criteria.images = criteria.targetPaths = true;
  std::vector<std::wstring> photos;
  CollectItemPaths(photos, false, criteria);
  photos = PhotosTakingGps(photos);
  if (photos.empty()) return;
  const WaitCursor wait;
  CBrowserFileLoopPrompts prompts(this, 0, 0);
  // A file whose position could not be removed is asked about, so that no failure passes as done.
  RunPerFileLoop(photos, {.askReadOnly = true, .askOnFailure = true}, prompts, [](const std::wstring& photo) {
    // The user has allowed a read-only file to be changed.
    if (IsReadOnlyFile(photo)) SetFileAttributesW(photo.c_str(), FILE_ATTRIBUTE_NORMAL);
    return RemoveGpsFromFile(photo.c_str()) != FALSE;
  });
}
