// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/dialogs/assign/assign_run.h"

#include <algorithm>

#include "kba/media_context.h"
#include "klu/publish/progress/publish_progress.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/app_media_context.h"
#include "klu/utils/wait_cursor.h"
#include "platform/ui/afx/afxprogress.h"
#include "platform/ui/dialog.h"
#include "platform/ui/user.h"

namespace {

// The progress bar's range is a 16-bit upper bound (PBM_SETRANGE).
constexpr int kLargestRange = 65535;

// Tells the coordinator of the batch and holds the media context's folder rescans while it
// lives, so that every way out of the run lifts both.
class BatchScope {
 public:
  // The batch is announced before the rescans are held, and the destructor undoes the two in
  // reverse order. Either pointer may be null, and its half is then skipped.
  BatchScope() : coordinator_(GetCoordinator()), context_(GetAppMediaContext()) {
    if (coordinator_ != nullptr) coordinator_->NotifyBatchOperation(true);
    if (context_ != nullptr) KdaContextFolderRescan(context_, 0);
  }
  ~BatchScope() {
    if (context_ != nullptr) KdaContextFolderRescan(context_, 1);
    if (coordinator_ != nullptr) coordinator_->NotifyBatchOperation(false);
  }
  // A copy would lift the batch and the rescan hold a second time when it is destroyed.
  BatchScope(const BatchScope&) = delete;
  BatchScope& operator=(const BatchScope&) = delete;

 private:
  CKluCoordinator* coordinator_;
  tagKdaContext* context_;
};

}  // namespace

BOOL AssignToItem(IKdaItem* item, const AssignItemChanges& changes) {
  if (item == nullptr) return FALSE;
  // The commit is tried only when every change could be made pending; a failure of either step
  // falls through to the discard.
  if (changes(item) && SUCCEEDED(item->CommitChanges())) return TRUE;
  item->DiscardChanges();
  return FALSE;
}

int AssignRun::AskFailure(IKdaItem* item) const {
  // The zeroed buffer leaves the name empty when there is no item.
  wchar_t name[MAX_PATH + 1] = {};
  if (item != nullptr) item->GetDisplayName(name, MAX_PATH);
  if (askFailure) return askFailure(name);
  const std::wstring text = LoadTextFilled(kFailedText, {name});
  return AppMessageBox(owner != nullptr ? owner->GetSafeHwnd() : nullptr, text.c_str(),
                       MB_ABORTRETRYIGNORE | MB_ICONERROR, caption.c_str());
}

BOOL AssignRun::Run(IKdaItem* const* items, int count, std::vector<int>& done, const AssignItemChanges& changes) const {
  // The flags only grow, and existing ones keep their values, which lets a second run with the
  // same vector resume.
  if (static_cast<int>(done.size()) < count) done.resize(count, 0);
  WaitCursor wait;
  CPublishProgress progress;
  const BOOL shown = CreateProgressWindow(&progress, owner, caption.c_str());
  progress.SetProgressText(0, count, kProgressText);
  ::SendMessageW(progress.Bar(), PBM_SETRANGE, 0, MAKELPARAM(0, std::min(count, kLargestRange)));
  ::SendMessageW(progress.Bar(), PBM_SETSTEP, 1, 0);
  BOOL reachedEnd = TRUE;
  {
    BatchScope batch;
    for (int i = 0; i < count && reachedEnd; ++i) {
      ::SendMessageW(progress.Bar(), PBM_SETPOS, i, 0);
      progress.SetProgressText(i + 1, count, kProgressText);
      // The loop holds the thread, so a click on Cancel is only seen if messages are pumped before
      // IsCancelled is asked.
      PumpMessages(nullptr, 0, 0);
      if (progress.IsCancelled()) {
        reachedEnd = FALSE;
        break;
      }
      // Retry repeats this loop, Ignore leaves it with the flag still 0, and Abort also ends the
      // outer loop. With flags {1, 0, 0}, skipping photo 0, ignoring photo 1 and writing photo 2
      // gives {1, 0, 1} and a TRUE result, so TRUE does not mean that every photo was written.
      while (!done[i]) {
        if (AssignToItem(items[i], changes)) {
          done[i] = 1;
          break;
        }
        const int answer = AskFailure(items[i]);
        if (answer == IDABORT) reachedEnd = FALSE;
        if (answer != IDRETRY) break;
      }
    }
  }
  // The batch scope has closed by now, so the rescans are allowed again before the progress window
  // goes.
  if (shown) progress.DestroyWindow();
  return reachedEnd;
}
