// SPDX-License-Identifier: GPL-3.0-or-later
// Applying the filter dialog's chain: to the current file, or to all files with a progress
// window and the question on a file that failed (retry, skip or stop).
#include <cwchar>
#include <string>

#include "kba/media_context.h"
#include "kba/media_worker.h"
#include "kba/strings.h"
#include "klu/dialogs/file_operations/fail_mass_dialog.h"
#include "klu/filters/double_preview.h"
#include "klu/filters/filter_dialog.h"
#include "klu/filters/filter_dialog_state.h"
#include "klu/filters/filter_helpers.h"
#include "klu/filters/filter_page.h"
#include "klu/filters/filter_registry.h"
#include "klu/publish/progress/publish_progress.h"
#include "klu/shell/once_only_warnings.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/app_media_context.h"
#include "klu/utils/wait_cursor.h"
#include "platform/ui/afx/afxprogress.h"
#include "platform/ui/user.h"
#include "platform/win/sync.h"

namespace {

// PrepareRun sends this to each direct child before it validates, so that an edit still open in a
// field can count for the run.
constexpr UINT kCommitInputMessage = 0x8083;
constexpr UINT kSaveFailedText = 30330, kRunFailedText = 30443;
constexpr UINT kProgressTitle = 30894, kProgressText = 30895;
constexpr DWORD kPumpInterval = 100;

// The answer of the question on a failed file of a run: retry, skip (IDIGNORE) or stop
// (IDCANCEL).
int AskFailedFile(HWND owner, const wchar_t* name) {
  CDlgFailMass question(name != nullptr ? name : L"", CWnd::FromHandle(owner));
  const INT_PTR answer = question.DoModal();
  // Every other answer becomes IDRETRY, so the caller's loop has to test just the two answers that
  // leave it.
  return answer == IDCANCEL || answer == IDIGNORE ? static_cast<int>(answer) : IDRETRY;
}

}  // namespace

std::wstring CFilterDialog2::SizeText(int64_t bytes) {
  // Zero and negative sizes give an empty text, which also keeps a negative value away from the
  // unsigned cast below.
  if (bytes <= 0) return {};
  wchar_t rounded[64]{};
  Kba::GenerateFileSizeTextW(bytes, rounded, 64, 1, Kba::FileSizeFormatMode(1), 0, nullptr);
  return std::wstring(rounded) + L" (" + ExactByteCountText(static_cast<uint64_t>(bytes)) + L")";
}

// With notify set, the queue is to lose the file too. ApplyToAll passes FALSE because it has taken
// the file out of the queue itself. Without a list window there is no row to delete, so only the
// queue is changed, and only on notify.
void CFilterDialog2::RemoveCurrentListedFile(BOOL notify) {
  CExtListCtrl& list = impl_->fileList.GetList();
  if (list.m_hWnd == nullptr) {
    if (notify) queue_.RemoveFile(CurrentIndex());
    return;
  }
  const int current = list.GetCurSel();
  if (current >= 0) list.DeleteItem(current, TRUE, notify, TRUE);
}

void CFilterDialog2::ShowListedFile(int index) {
  CExtListCtrl& list = impl_->fileList.GetList();
  if (list.m_hWnd != nullptr) list.SetCurrent(index, FALSE, TRUE, TRUE);
}

BOOL CFilterDialog2::IsPathOnlyChain() {
  // Single mode is decided by the page id alone. A chain counts as path-only when its one page is
  // the active one and is the path page.
  if (IsSingleMode()) return pageId_ == kPathPage;
  return GetPageCount() == 1 && GetActivePage() != nullptr && GetActivePage()->GetPageId() == kPathPage;
}

BOOL CFilterDialog2::ValidatePages() {
  for (auto& page : impl_->pages) {
    if (page->CanRun() == 0) return FALSE;
  }
  return TRUE;
}

void CFilterDialog2::ReloadPagesAfterRun() {
  if (queue_.AdvanceCounters() == 0) return;
  // Each page is loaded with its position in the vector, so the pages must stand in the order of
  // the chain's elements.
  for (size_t i = 0; i < impl_->pages.size(); ++i) impl_->pages[i]->LoadFromElement(&queue_, static_cast<int>(i), 0, 0);
}

BOOL CFilterDialog2::CheckImageFormat() {
  // This test comes before the source image is requested, so a path-only chain does not ask for
  // the pixels it has no use for.
  if (inMemory_ || IsPathOnlyChain()) return TRUE;
  const HIMAGE source = queue_.GetSourceImage();
  if (source == 0) return TRUE;
  tagKbaFormatInfo info{};
  KbaGetFormatInfo(source, info);
  if (info.flags & 0x2000) ShowReducedResWarning(this);
  if (info.flags & 0x4000) ShowNoLayersWarning(this);
  // The two warnings above do not affect the result; only the mode can lead to a refusal. Modes up
  // to 4 and mode 6 pass unasked, while 5, 7 and above need the user's consent.
  if (info.mode <= 4 || info.mode == 6) return TRUE;
  CFilterFileObject* current = queue_.GetCurrentFile();
  return ConfirmNonRGBWarning(this, current != nullptr ? current->GetDisplayName() : L"", TRUE);
}

BOOL CFilterDialog2::PrepareRun() {
  for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
    ::SendMessageW(child, kCommitInputMessage, 0, 0);
  }
  // The fields were committed above, so the pages are checked with their latest input. Each later
  // step may ask the user something, and a refusal at any of them ends the preparation before
  // anything is processed.
  if (!ValidatePages() || !CheckImageFormat()) return FALSE;
  WaitCursor wait;
  if (queue_.IsPlainChain() && !ConfirmChangeOriginal(this)) return FALSE;
  return ConfirmOutputNames(m_hWnd, &queue_, 1) != 0;
}

// Finds the current file by object identity, not by path, so a file listed twice still gives the
// right position. The result is -1 when the queue's current file is not in the list.
int CFilterDialog2::CurrentIndex() const {
  int index = 0;
  for (const auto& file : files_) {
    if (file.get() == const_cast<CFilterQueue&>(queue_).GetCurrentFile()) return index;
    ++index;
  }
  return -1;
}

void CFilterDialog2::WaitForCompletion() {
  if (impl_->completion != nullptr) CloseHandle(impl_->completion);
  impl_->completion = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (impl_->completion == nullptr) return;
  const HWND bar = ::GetDlgItem(m_hWnd, kProgressId);
  // The wait runs in slices of 100 ms, because the report of the run's end is a message to this
  // very thread: blocking without a pump would keep it from being handled. The dialog is pumped
  // for the filter messages and painting only, so clicks and keys are not asked for here.
  while (WaitForSingleObject(impl_->completion, kPumpInterval) != WAIT_OBJECT_0) {
    PumpMessages(m_hWnd, WM_FILTER_PROGRESS, WM_FILTER_DONE);
    if (bar != nullptr) PumpMessages(bar, 0, 0);
    PumpMessages(m_hWnd, WM_PAINT, WM_PAINT);
  }
  CloseHandle(impl_->completion);
  impl_->completion = nullptr;
}

void CFilterDialog2::ApplyToCurrent() {
  if (!PrepareRun()) return;
  // The preview gets images of its own before the run, since a file object frees the images it
  // replaces.
  if (impl_->ownPreview) impl_->preview.MakeOwnCopies(FALSE, TRUE);
  queue_.CollectOverwriteMode();
  // The report of the end waits in the queue until the wait below handles it.
  queue_.EnsureProcessed(1);
  WaitForCompletion();
  const int saved = queue_.SaveCurrent();
  if (saved == 0) {
    const UINT text = queue_.IsCurrentFinal() ? kSaveFailedText : kRunFailedText;
    AppMessageBoxId(m_hWnd, text, MB_OK | MB_ICONERROR, -1);
    return;
  }
  // A cancelled save (3) or a negative result leaves the dialog open with its file, and no message
  // is shown. The counters below advance only after this point.
  if (saved < 0 || saved == 3) return;
  ReloadPagesAfterRun();
  // Only the file list of several files loses the file: a single file or image keeps its
  // result for the caller.
  if (severalFiles_) RemoveCurrentListedFile(TRUE);
  if (severalFiles_ && !files_.empty()) {
    UpdateFileInfo();
    StartPreview();
    return;
  }
  // Reports still waiting are handled while the dialog exists, before it is closed.
  PumpMessages(m_hWnd, WM_FILTER_PROGRESS, WM_FILTER_DONE);
  End(kEndOk);
}

void CFilterDialog2::ApplyToAll() {
  if (!PrepareRun()) return;
  CKluCoordinator* coordinator = GetCoordinator();
  // From here to the loop's end, a batch state is built up: coordinator, threads, folder rescan,
  // notify window and the disabled dialog. The code after the loop undoes it, so the loop must be
  // left with break, not return.
  if (coordinator != nullptr) coordinator->NotifyBatchOperation(true);
  KdaThreadPause(TRUE, FALSE);
  tagKdaContext* context = GetAppMediaContext();
  if (context != nullptr) KdaContextFolderRescan(context, 0);
  queue_.SetNotifyWindow(nullptr);
  queue_.CollectOverwriteMode();
  ::EnableWindow(m_hWnd, FALSE);

  CPublishProgress progress;
  // Taken before the loop, because files_ shrinks with each finished file while the progress range
  // must stay the same.
  const int total = static_cast<int>(files_.size());
  const std::wstring title = LoadText(kProgressTitle);
  CreateProgressWindow(&progress, this, title.c_str());
  progress.SetProgressText(0, total, kProgressText);
  ::SendMessageW(progress.Bar(), PBM_SETRANGE32, 0, total);
  ::SendMessageW(progress.Bar(), PBM_SETSTEP, 1, 0);
  queue_.SelectFile(0);

  const BOOL pathOnly = IsPathOnlyChain();
  // The list holds finished files no longer, but skipped ones stay. With A, B and C: A is saved
  // and removed, B at index 0 is skipped, C at index 1 is saved as the last, and B remains.
  for (int k = 1; !files_.empty(); ++k) {
    ::SendMessageW(progress.Bar(), PBM_SETPOS, k, 0);
    progress.SetProgressText(k, total, kProgressText);
    PumpMessages(nullptr, 0, 0);
    if (progress.IsCancelled()) break;
    if (impl_->ownPreview) impl_->preview.MakeOwnCopies(FALSE, TRUE);
    // Reset for each file, so that a skip of the previous file is not taken for an answer about
    // this one.
    int result = 0, answer = 0;
    for (;;) {
      result = pathOnly ? queue_.SaveCurrentNameOnly() : queue_.SaveCurrent();
      if (result != 0) break;
      CFilterFileObject* current = queue_.GetCurrentFile();
      answer = AskFailedFile(progress.m_hWnd, current != nullptr ? current->GetDisplayName() : nullptr);
      if (answer == IDCANCEL || answer == IDIGNORE) break;
    }
    if (answer == IDCANCEL || result == 3) break;
    const int index = CurrentIndex();
    if (answer == IDIGNORE) {
      if (index + 1 >= static_cast<int>(files_.size())) break;
      if (impl_->ownPreview) impl_->preview.ClearImages();
      queue_.SelectFile(index + 1);
      ShowListedFile(index + 1);
    } else {
      ReloadPagesAfterRun();
      if (impl_->ownPreview) impl_->preview.ClearImages();
      // Determined before the removal, which shifts the list: afterwards the next file stands at
      // the same index.
      const bool last = index + 1 >= static_cast<int>(files_.size());
      queue_.RemoveFile(index);
      RemoveCurrentListedFile(FALSE);
      if (last) break;
      queue_.SelectFile(index);
      ShowListedFile(index);
    }
    if (!pathOnly) {
      UpdateFileInfo();
      // Refusing the question about the next file's format ends the run; that file and those after
      // it stay in the list.
      if (!CheckImageFormat()) break;
    }
  }

  ::EnableWindow(m_hWnd, TRUE);
  // The dialog is enabled again before its progress window goes, so Windows can give the
  // activation back to it.
  progress.DestroyWindow();
  if (context != nullptr) KdaContextFolderRescan(context, 1);
  KdaThreadPause(FALSE, FALSE);
  if (coordinator != nullptr) coordinator->NotifyBatchOperation(false);
  // Skipped or unreached files keep the dialog open, with its notify window restored and a new
  // preview started.
  if (files_.empty()) return End(kEndOk);
  if (pathOnly) UpdateFileInfo();
  queue_.SetNotifyWindow(m_hWnd);
  StartPreview();
}
