// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's film strip files: photos added from a chosen folder, and the open photo
// deleted to the trash with its side files.
#include <algorithm>
#include <filesystem>

#include "kba/change_journal.h"
#include "kba/kim_formats.h"
#include "kba/kim_settings.h"
#include "kba/registry.h"
#include "kdrk/app/kdrk_dlg.h"
#include "kdrk/develop/develop_requests.h"
#include "kdrk/panels/base_panel_group.h"
#include "klu/utils/path_helpers.h"
#include "platform/shell/idlist.h"
#include "platform/shell/namespace.h"
#include "platform/shell/recycle_bin.h"
#include "platform/ui/dialog.h"
#include "platform/ui/folder_browser.h"
#include "platform/ui/messages.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace kdrk {

namespace {

// Keeps the film strip in step with the disk and the develop queue. New folder files are filtered,
// sorted and handed to AddPhotos. Deletion runs in a fixed order: the photo is closed, its files
// go to the trash, the journal is told, and then the strip row goes and a neighbour opens.
// Queueing hands over the current settings and moves on to the next photo; progress comes back by
// slot and is matched to the strip by source path.
constexpr UINT kCannotDeleteText = 30486, kDeleteCaption = 30487, kDevelopFailedText = 30330, kConverterCaption = 31749;
constexpr wchar_t kKey[] = L"Dialogs\\Kdrk";

}  // namespace

void CKdrkDlg::BrowseForMore() {
  wchar_t* stored = KbaLoadRegStringW(kKey, L"BrowsePath", L"", 0);
  std::wstring folder = stored ? stored : L"";
  KbaFreeLoadedStringW(stored);
  if (!BrowseForFolder(m_hWnd, 0, folder)) return;
  KbaSaveRegStringW(kKey, L"BrowsePath", folder.c_str(), 0);
  AddFolder(folder);
}

// A folder that cannot be read gives an iterator already at its end, so nothing is added. Paths
// the strip already lists are skipped, so choosing the same folder twice adds no duplicates.
void CKdrkDlg::AddFolder(const std::wstring& folder) {
  std::error_code error;
  std::vector<std::wstring> found;
  for (const auto& entry : std::filesystem::directory_iterator(kp::WideToUtf8(folder), error)) {
    if (entry.is_directory(error)) continue;
    const std::wstring path = kp::Utf8ToWide(entry.path().string());
    if (!IsDigitalCameraRaw(KIMGetFormatFileNDAW(path.c_str()))) continue;
    if (strip_.FindItemByPath(path.c_str()) < 0) found.push_back(path);
  }
  // Directory order is no order: the new photos come by name.
  std::sort(found.begin(), found.end());
  AddPhotos(found);
  // The first photo is selected just when nothing is, so adding a folder leaves an existing
  // selection alone.
  if (PhotoCount() > 0 && strip_.GetSelectedCount() == 0) Select(0);
}

// busy_ follows the controls, and StartForegroundDevelop returns at once while it is set.
void CKdrkDlg::EnableWhileDeleting(BOOL enable) {
  ::EnableWindow(::GetDlgItem(m_hWnd, kFilmStrip), enable);
  if (preview_.m_hWnd) preview_.EnableWindow(enable);
  ::EnableWindow(::GetDlgItem(m_hWnd, kHistogram), enable);
  busy_ = !enable;
}

// OpenCurrentPhoto ignores a path equal to open_path_, so the path is emptied first to let the
// same photo open again.
void CKdrkDlg::Reopen(int index) {
  open_path_.clear();
  SelectAndOpen(index);
}

void CKdrkDlg::DeleteOpenPhoto() {
  if (open_path_.empty()) return;
  // ClosePhoto empties open_path_, so the path is copied before the call.
  const std::wstring path = open_path_;
  ClosePhoto();
  // The photo first, then each of its side files.
  std::vector<std::wstring> files{path};
  CompanionFileList sides;
  FindCompanionFiles(path.c_str(), &sides, nullptr);
  for (const KdaSideFileEntry& side : sides.entries) files.push_back(side.path);
  EnableWhileDeleting(FALSE);
  KimFileSyncWriteStart();
  preview_.SetProgressPos(0);
  std::wstring removed;
  bool failed = false;
  // A file that cannot be moved does not stop the rest, and just the moved ones are reported to
  // the journal.
  for (const std::wstring& file : files) {
    if (kp::shell::MoveToTrash(file) != kp::shell::TrashResult::kTrashed) {
      failed = true;
      continue;
    }
    removed += file;
    // Each path ends in its own null and c_str() adds one more, so the list closes with two nulls.
    removed += L'\0';
  }
  KimFileSyncAccessEnd();
  EnableWhileDeleting(TRUE);
  if (!removed.empty()) KluJournalNotifyRemoveFileOrFolder(removed.c_str(), 1, nullptr);
  const int index = strip_.FindItemByPath(path.c_str());
  if (failed) {
    if (index >= 0) Reopen(index);
    std::wstring text = LoadText(kCannotDeleteText);
    if (const size_t at = text.find(L"%s"); at != std::wstring::npos) text.replace(at, 2, path);
    ::MessageBoxW(m_hWnd, text.c_str(), LoadText(kDeleteCaption).c_str(), MB_OK | MB_ICONERROR);
    return;
  }
  if (index < 0) return;
  strip_.RemovePhoto(index);
  strip_.SetCurrent(-1, FALSE, FALSE, FALSE);
  // The photo after the deleted one now has its index; at the end the last one left is taken. Of 5
  // photos, deleting index 4 opens min(4, 3) = 3, while deleting index 2 opens index 2.
  if (PhotoCount() > 0) Reopen(std::min(index, PhotoCount() - 1));
  strip_.UpdateWindow();
}

void CKdrkDlg::QueueOpenPhoto() {
  if (open_path_.empty()) return;
  params_.SetString(kParamSrcPath, open_path_.c_str(), 0);
  params_.SetString(kParamForcedName, L"", 0);
  const int job = architect_.QueueDevelop(open_path_.c_str(), nullptr, &params_, 0);
  // A negative job number means nothing was queued, and the selection then stays where it is.
  if (job >= 0) {
    const int current = strip_.GetCurSel();
    strip_.SetJob(current, job);
    if (!architect_.IsQueuePaused()) architect_.RunQueue(TRUE);
    if (current + 1 < PhotoCount()) Select(current + 1);
  }
  UpdateQueueCount();
}

// A failed develop pauses the queue and says so; the jobs left wait until it runs again.
void CKdrkDlg::OnQueueProgress(int slot, int percent) {
  const std::wstring path = architect_.GetSourcePath(slot);
  if (path.empty()) return;
  strip_.SetProgress(path.c_str(), percent);
  if (percent == kOutputSucceeded || percent == kOutputFailed) UpdateQueueCount();
  if (percent == kOutputFailed) {
    // The queue is stopped before the box opens, because MessageBoxW keeps handling messages until
    // it is answered.
    architect_.RunQueue(FALSE);
    ::MessageBoxW(m_hWnd, LoadText(kDevelopFailedText).c_str(), LoadText(kConverterCaption).c_str(), MB_OK | MB_ICONERROR);
  }
}

}  // namespace kdrk
