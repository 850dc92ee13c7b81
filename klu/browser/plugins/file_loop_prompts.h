// SPDX-License-Identifier: GPL-3.0-or-later
// The per-file loop's windows in the browser: the warning before shortcuts' targets change,
// the progress window over the owner, the read-only question with its apply-to-all box and
// the abort, retry or ignore question, and the question about a file that cannot be read.
#pragma once

#include <string>

#include "klu/browser/plugins/per_file_loop.h"
#include "klu/dialogs/progress/browse_progress.h"

class CBrowserFileLoopPrompts : public IPerFileLoopPrompts {
 public:
  // The progress window takes the caption text; the shortcut warning the heading text.
  CBrowserFileLoopPrompts(CWnd* owner, UINT captionId, UINT shortcutHeadingId);

  bool ConfirmShortcuts() override;
  void BeginProgress(size_t steps) override;
  bool StepProgress() override;
  void EndProgress() override;
  int AskReadOnly(const std::wstring& path, bool canApplyToAll, bool* applyToAll) override;
  int AskAbortRetryIgnore(const std::wstring& path) override;
  int AskFileAccess(const std::wstring& path) override;

  // The progress window while the loop runs.
  CBrowseProgress& Progress() { return progress_; }

 private:
  CWnd* owner_;
  UINT captionId_, shortcutHeadingId_;
  CBrowseProgress progress_;
};

// The same windows without a progress window.
class CQuietFileLoopPrompts : public CBrowserFileLoopPrompts {
 public:
  using CBrowserFileLoopPrompts::CBrowserFileLoopPrompts;
  void BeginProgress(size_t) override {}
  bool StepProgress() override { return true; }
  void EndProgress() override {}
};
