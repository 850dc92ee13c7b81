// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/filters/small_filter_dialog.h"

#include <chrono>
#include <thread>

#include "kba/kim_transparency.h"
#include "klu/filters/filter_helpers.h"
#include "klu/filters/filter_queue.h"
#include "klu/filters/filter_registry.h"
#include "klu/shell/once_only_warnings.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/app_media_context.h"
#include "klu/utils/wait_cursor.h"
#include "platform/ui/afx/afxprogress.h"
#include "platform/ui/dialog.h"
#include "platform/ui/user.h"

namespace {

// Runs a filter chain over a list of items on a worker thread while the dialog shows the progress.
// OnInitDialog loads the chain, OnStart asks its questions once and starts RunWorker, which
// processes the first item, has it saved, removes it and goes on until the list is empty. Checks
// and saves may ask the user, so the worker sends them as messages to the dialog's thread and
// waits for the answer. That thread must therefore keep serving messages while it waits for the
// worker. The two atomics, running and cancel, carry the state between the threads.
constexpr UINT kRunEnded = 0x8093, kSaveCurrent = 0x8094, kCheckCurrent = 0x8095;
constexpr int kOverallBar = 20843, kFileBar = 20844, kCountText = 20845, kDescriptionText = 20846;
constexpr UINT_PTR kShowTimer = 17;
constexpr UINT kShowDelay = 100;
constexpr UINT kLastUsedText = 31107, kQuickFixText = 31100, kStopText = 30521, kGoOnText = 30509;
constexpr UINT kSaveFailedText = 30330, kRunFailedText = 30443;
constexpr int kPathPage = 3057;

}  // namespace

struct CSmallFilterDialog2::Impl {
  std::wstring subKey = L"LastUsed", description, title;
  std::unique_ptr<CFilterQueue> queue;
  FilterFileList files;
  int total = 0;
  // confirmed lasts for the life of the dialog, so going on after a stop does not repeat the
  // questions. While shown is FALSE, WindowProc keeps the window hidden.
  BOOL confirmed = FALSE, autoStart = FALSE, shown = TRUE, inMemory = FALSE, switchToFull = FALSE;
  std::thread worker;
  // Set by the dialog's thread before the worker starts and cleared by the worker when its loop
  // has ended.
  std::atomic<int> running{0};
  std::atomic<int> cancel{0};
  HIMAGE result = 0;

  // The queue gets a pointer to files, not a copy, so the list must stay in place until the queue
  // lets go of it.
  void EnsureQueue(HWND owner) {
    if (queue != nullptr) return;
    queue = std::make_unique<CFilterQueue>();
    queue->SetFileList(&files);
    queue->StartWorker(owner, GetAppMediaContext());
  }
  // True when the chain is a single element whose settings page is the path page.
  BOOL PathOnly() const {
    if (queue->GetCount() != 1) return FALSE;
    const sFilterRegistryEntry* row = GetFilterRegistryEntry(queue->GetElement(0)->GetRegistryIndex());
    return row != nullptr && row->pageId == kPathPage;
  }
  // Called by the worker before the item is removed, as the copy is made from the item's own
  // images. Any earlier result is deleted first, and result stays 0 when the item has no target.
  void KeepResult() {
    if (result != 0) KIMDeleteImage(result);
    result = 0;
    if (files.size() != 1) return;
    CFilterFileObject* item = files.front().get();
    const HIMAGE target = item->GetTarget(), mask = item->GetTargetMask();
    if (target == 0) return;
    if (HasPixels(mask)) {
      result = KIMCreateImageFrom(target, 0);
      if (result != 0) KIMSetImageTransparentEx(result, KIMCreateImageFrom(mask, 1));
    } else {
      result = KIMCreateImageFrom(target, 1);
    }
  }
};

CSmallFilterDialog2::CSmallFilterDialog2(CWnd* parent, const wchar_t* subKey, const wchar_t* description,
                                         BOOL autoStart)
    : CDialog(autoStart ? kAutoStartTemplate : kTemplate, parent), impl_(std::make_unique<Impl>()) {
  if (subKey != nullptr && subKey[0] != L'\0') impl_->subKey = subKey;
  if (description != nullptr) impl_->description = description;
  impl_->autoStart = autoStart;
}

CSmallFilterDialog2::~CSmallFilterDialog2() {
  // The worker uses the queue and the files, and destroying a std::thread that is still joinable
  // ends the program, so the join comes first.
  if (impl_->worker.joinable()) impl_->worker.join();
  if (impl_->queue != nullptr) {
    // The queue is silenced, then its worker stopped, then the list taken from it, so that nothing
    // points into files when they are cleared.
    impl_->queue->SetNotifyWindow(nullptr);
    impl_->queue->StopWorker();
    impl_->queue->SetFileList(nullptr);
  }
  impl_->files.clear();
  if (impl_->result != 0) KIMDeleteImage(impl_->result);
}

// To be called before the dialog opens: OnInitDialog takes the count text and the range of the
// overall bar from the list. When notes is given, it needs as many entries as names.
void CSmallFilterDialog2::AddFiles(const wchar_t* const* names, const wchar_t* const* notes, int count) {
  for (int i = 0; i < count; ++i) {
    auto item = std::make_unique<CFilterFileObject>();
    item->InitFromFile(names[i], notes != nullptr ? notes[i] : nullptr);
    impl_->files.push_back(std::move(item));
  }
}

void CSmallFilterDialog2::AddImages(const HIMAGE* images, const HIMAGE* masks, const wchar_t* const* paths,
                                    int count) {
  impl_->inMemory = TRUE;
  for (int i = 0; i < count; ++i) {
    auto item = std::make_unique<CFilterFileObject>();
    item->InitFromImage(images[i], masks != nullptr ? masks[i] : 0, paths != nullptr ? paths[i] : nullptr, 0, 0, 0);
    impl_->files.push_back(std::move(item));
  }
}

// The dialog deletes this image in its destructor, so a caller who needs it longer must copy it
// before then.
HIMAGE CSmallFilterDialog2::GetResultImage() const { return impl_->result; }

// Empty until OnInitDialog has run.
const std::wstring& CSmallFilterDialog2::GetTitle() const { return impl_->title; }

BOOL CSmallFilterDialog2::SwitchToFull() const { return impl_->switchToFull; }

BOOL CSmallFilterDialog2::OnInitDialog() {
  CDialog::OnInitDialog();
  impl_->EnsureQueue(m_hWnd);
  impl_->queue->SetFileList(&impl_->files);
  wchar_t count[16]{};
  std::swprintf(count, 16, L"%d", static_cast<int>(impl_->files.size()));
  ::SetDlgItemTextW(m_hWnd, kCountText, count);
  std::wstring chainKey = L"Dialogs\\Filter2\\" + impl_->subKey;
  impl_->title = impl_->description.empty() ? LoadText(kLastUsedText) : impl_->description;
  // A "#@" subkey names one filter: the rest must equal the UID of a registry row, whose page
  // caption becomes the title. Its settings are loaded from the subkey itself, without the
  // "Dialogs\\Filter2\\" prefix.
  if (impl_->subKey.rfind(L"#@", 0) == 0) {
    impl_->title.clear();
    for (int row = 0; row < kFilterRegistryRows; ++row) {
      const sFilterRegistryEntry* entry = GetFilterRegistryEntry(row);
      if (entry == nullptr || impl_->subKey.compare(2, std::wstring::npos, entry->uid) != 0) continue;
      wchar_t* caption = GetDialogCaption(entry->pageId);
      if (caption != nullptr) impl_->title = caption;
      // The caption is an array the caller must free; delete[] accepts null.
      delete[] caption;
    }
    impl_->description = LoadText(kQuickFixText);
    // The window stays hidden until the timer fires after about 100 ms, so a run that ends sooner
    // closes the dialog unseen.
    impl_->shown = FALSE;
    ::SetTimer(m_hWnd, kShowTimer, kShowDelay, nullptr);
    ::SetWindowTextW(m_hWnd, impl_->title.c_str());
    ::EnableWindow(::GetDlgItem(m_hWnd, kFullDialogId), FALSE);
    chainKey = impl_->subKey;
  } else if (impl_->description.empty()) {
    impl_->description = impl_->title;
  }
  impl_->queue->LoadChain(chainKey.c_str(), 0);
  ::SetDlgItemTextW(m_hWnd, kDescriptionText, impl_->description.c_str());
  // Kept apart because the list shrinks during the run.
  impl_->total = static_cast<int>(impl_->files.size());
  ::SendDlgItemMessageW(m_hWnd, kOverallBar, PBM_SETRANGE32, 0, impl_->total);
  ::SendDlgItemMessageW(m_hWnd, kOverallBar, PBM_SETSTEP, 1, 0);
  // Posted, not called, so that the run begins from the message loop after the dialog is set up.
  if (impl_->autoStart) {
    ::PostMessageW(m_hWnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  } else {
    ::SetFocus(::GetDlgItem(m_hWnd, IDOK));
  }
  return FALSE;
}

// Asks a running worker to stop after its item and waits for it, serving what it sends.
void CSmallFilterDialog2::StopRun() {
  // A thread that has ended but was not joined passes this test too; it skips the wait and is only
  // joined.
  if (!impl_->worker.joinable()) return;
  if (impl_->running != 0) {
    impl_->cancel = 1;
    WaitCursor wait;
    // The worker may be blocked in SendMessage to this window, so a bare join here would wait for
    // ever. Pumping lets its check or save finish, after which it sees cancel.
    while (impl_->running != 0) {
      PumpMessages(m_hWnd, WM_FILTER_PROGRESS, WM_FILTER_DONE);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  impl_->worker.join();
}

// Start, or Stop while a run goes on.
void CSmallFilterDialog2::OnStart() {
  ::EnableWindow(::GetDlgItem(m_hWnd, kFullDialogId), FALSE);
  if (impl_->running != 0) {
    StopRun();
    return;
  }
  // Joins a finished worker whose end message has not been handled yet; assigning to a joinable
  // std::thread below would end the program.
  StopRun();
  CFilterQueue& queue = *impl_->queue;
  if (queue.GetCount() == 0) {
    EndDialog(IDOK);
    return;
  }
  // A refused question returns with confirmed still FALSE, so the next press asks again.
  if (!impl_->confirmed) {
    if (queue.GetCurrentFile() == nullptr) queue.SelectFile(0);
    if (queue.IsPlainChain() && !ConfirmChangeOriginal(this)) return;
    if (ConfirmOutputNames(m_hWnd, &queue, 0) == 0) return;
    impl_->confirmed = TRUE;
  }
  ::SetDlgItemTextW(m_hWnd, IDOK, LoadText(kStopText).c_str());
  queue.SetNotifyWindow(m_hWnd);
  queue.CollectOverwriteMode();
  // Both are set before the thread exists. Were running set by the worker, a StopRun just after
  // the start could read 0 and go straight to the join.
  impl_->cancel = 0;
  impl_->running = 1;
  impl_->worker = std::thread([this] { RunWorker(); });
}

// The result sent at the end is 0 for a failure, 3 for a stop by a check or by the user in a
// question, and otherwise the last save's answer, or 2 if nothing was saved.
void CSmallFilterDialog2::RunWorker() {
  CFilterQueue& queue = *impl_->queue;
  const HWND window = m_hWnd;
  int result = 2;
  if (queue.GetCurrentFile() == nullptr) queue.SelectFile(0);
  while (!impl_->files.empty()) {
    if (::SendMessageW(window, kCheckCurrent, 0, 0) == 0) {
      result = 3;
      break;
    }
    // exchange uses up the request. Stopping here, between items, leaves result at the last save's
    // answer, so no error is shown.
    if (impl_->cancel.exchange(0) != 0) break;
    ::PostMessageW(::GetDlgItem(window, kOverallBar), PBM_STEPIT, 0, 0);
    // Set before processing, so that leaving on the next line counts as a failure.
    result = 0;
    if (queue.EnsureProcessed(0) == 0) break;
    result = static_cast<int>(::SendMessageW(window, kSaveCurrent, 0, 0));
    // The item stays in the list after a failure or a cancel, so going on starts with it again.
    if (result == 0 || result == 3) break;
    queue.AdvanceCounters();
    if (impl_->inMemory) impl_->KeepResult();
    queue.RemoveFile(0);
    if (!impl_->files.empty()) queue.SelectFile(0);
  }
  // Cleared before the end message, which is posted: a sent one would block the worker while the
  // dialog's thread waits in join.
  impl_->running = 0;
  ::PostMessageW(window, kRunEnded, impl_->files.size(), result);
}

// Before each item on this thread, as the checks may ask: 1 go on, 0 stop the run.
LRESULT CSmallFilterDialog2::CheckCurrent() {
  CFilterQueue& queue = *impl_->queue;
  CFilterFileObject* current = queue.GetCurrentFile();
  // Borrowed images and chains that only change the path skip the checks, before the source is
  // asked for.
  if (current == nullptr || current->IsSourceBorrowed() || impl_->PathOnly()) return 1;
  const HIMAGE source = current->GetSourceImage();
  if (source == 0) return 1;
  tagKbaFormatInfo info{};
  KbaGetFormatInfo(source, info);
  // These two warnings only inform; the question about the mode can stop the run.
  if (info.flags & 0x2000) ShowReducedResWarning(this);
  if (info.flags & 0x4000) ShowNoLayersWarning(this);
  if (info.mode > 4 && info.mode != 6) return ConfirmNonRGBWarning(this, current->GetDisplayName(), TRUE) ? 1 : 0;
  return 1;
}

void CSmallFilterDialog2::OnRunEnded(int remaining, int result) {
  if (impl_->worker.joinable()) impl_->worker.join();
  // Nothing left means success and closes the dialog. Otherwise it stays open to go on: with 5
  // items and 3 remaining, the bar is set back to 2.
  if (remaining == 0) {
    EndDialog(IDOK);
    return;
  }
  if (result == 0) {
    // A failure at the final result is reported as a failed save, any other as a failed run.
    const BOOL final = impl_->queue == nullptr || impl_->queue->IsCurrentFinal();
    AppMessageBoxId(m_hWnd, final ? kSaveFailedText : kRunFailedText, MB_OK | MB_ICONERROR, -1);
  }
  ::SendDlgItemMessageW(m_hWnd, kOverallBar, PBM_SETPOS, impl_->total - remaining, 0);
  ::SetDlgItemTextW(m_hWnd, IDOK, LoadText(kGoOnText).c_str());
}

LRESULT CSmallFilterDialog2::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        OnStart();
        return 0;
      }
      if (LOWORD(wParam) == kFullDialogId) {
        // The dialog also ends with IDOK here, so the caller must ask SwitchToFull before taking
        // it for a finished run.
        impl_->switchToFull = TRUE;
        EndDialog(IDOK);
        return 0;
      }
      if (LOWORD(wParam) == IDCANCEL) {
        ++impl_->cancel;
        // Notifications are turned off before the wait, so the queue stops reporting to a window
        // about to close.
        if (impl_->queue != nullptr) impl_->queue->SetNotifyWindow(nullptr);
        StopRun();
        EndDialog(IDCANCEL);
        return 0;
      }
      break;
    case WM_FILTER_PROGRESS:
      ::SendDlgItemMessageW(m_hWnd, kFileBar, PBM_SETRANGE32, 0, lParam);
      ::SendDlgItemMessageW(m_hWnd, kFileBar, PBM_SETPOS, wParam, 0);
      return 0;
    case WM_FILTER_RESULT:
    case WM_FILTER_NAMES:
      // lParam carries a counted object. This dialog has no use for it but must still release it.
      if (lParam != 0) reinterpret_cast<sFilterResult*>(lParam)->Release();
      return 0;
    case kRunEnded:
      OnRunEnded(static_cast<int>(wParam), static_cast<int>(lParam));
      return 0;
    case kSaveCurrent:
      return impl_->queue->SaveCurrent();
    case kCheckCurrent:
      return CheckCurrent();
    case WM_TIMER:
      if (wParam != kShowTimer) break;
      ::KillTimer(m_hWnd, kShowTimer);
      // Set before ShowWindow, or the WM_WINDOWPOSCHANGING it causes would strip the show flag
      // again.
      impl_->shown = TRUE;
      ::ShowWindow(m_hWnd, SW_SHOWNA);
      return 0;
    case WM_WINDOWPOSCHANGING:
      if (!impl_->shown) reinterpret_cast<WINDOWPOS*>(lParam)->flags &= ~SWP_SHOWWINDOW;
      break;
    case WM_DESTROY:
      ::KillTimer(m_hWnd, kShowTimer);
      break;
    default:
      break;
  }
  return CDialog::WindowProc(message, wParam, lParam);
}
