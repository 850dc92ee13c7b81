// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/plugins/file_loop_prompts.h"

#include "klu/browser/plugins/file_loop_questions.h"
#include "klu/dialogs/file_operations/overwrite_read_only_dialog.h"
#include "klu/shell/files/file_access.h"
#include "klu/shell/once_only_warnings.h"
#include "klu/shell/shell_helpers.h"

namespace {

// Puts real windows behind the per-file loop's questions and progress, all using one owner that is
// kept as a plain pointer and must outlive this object. BeginProgress creates the progress window,
// StepProgress advances it and reads the cancel state, and EndProgress destroys it, so they are
// called in that order.
enum : UINT { IDS_FILE_COUNTER = 30084, IDS_READ_ONLY_QUESTION = 31353 };

}  // namespace

CBrowserFileLoopPrompts::CBrowserFileLoopPrompts(CWnd* owner, UINT captionId, UINT shortcutHeadingId)
    : owner_(owner), captionId_(captionId), shortcutHeadingId_(shortcutHeadingId) {}

bool CBrowserFileLoopPrompts::ConfirmShortcuts() { return ConfirmApplyOnShortcuts(owner_, shortcutHeadingId_) != FALSE; }

void CBrowserFileLoopPrompts::BeginProgress(size_t steps) {
  // If the window cannot be created, the loop still runs without one, which is why EndProgress
  // checks the handle first.
  if (!progress_.CreateWithTitle(owner_, IDS_FILE_COUNTER)) return;
  progress_.SetTextId(captionId_);
  progress_.SetRange(static_cast<int>(steps));
  ShowWindowNormal(&progress_);
}

bool CBrowserFileLoopPrompts::StepProgress() {
  progress_.Step();
  return !progress_.IsCancelled();
}

void CBrowserFileLoopPrompts::EndProgress() {
  if (progress_.m_hWnd) progress_.DestroyWindow();
}

int CBrowserFileLoopPrompts::AskReadOnly(const std::wstring& path, bool canApplyToAll, bool* applyToAll) {
  // The box counts on No too: No for all leaves every further read-only file alone.
  COverwriteReadonlyFileDlg question(owner_, TRUE, !canApplyToAll);
  question.m_strMessage = LoadTextFilled(IDS_READ_ONLY_QUESTION, {path});
  const int answer = static_cast<int>(question.DoModal());
  if (applyToAll) *applyToAll = question.m_bApplyToAll != FALSE;
  // Anything but an explicit Yes becomes IDNO, so a box dismissed with IDCANCEL leaves the file
  // alone.
  return answer == IDYES ? IDYES : IDNO;
}

int CBrowserFileLoopPrompts::AskAbortRetryIgnore(const std::wstring& path) {
  // The leading :: is required, because the member of the same name hides the free function inside
  // the class.
  return ::AskAbortRetryIgnore(owner_ ? owner_->m_hWnd : nullptr, path);
}

int CBrowserFileLoopPrompts::AskFileAccess(const std::wstring& path) {
  return AskFileAccessError(owner_ ? owner_->m_hWnd : nullptr, path.c_str());
}
