// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/plugins/per_file_loop.h"

#include <utility>

#include "platform/ui/dialog.h"
#include "platform/win/files.h"

// Changes files one at a time: RunPerFileLoop takes each path in turn, and RetryWhileAsked repeats
// its attempt until it succeeds or the answer is not retry. ReadOnlyAnswers is consulted inside
// the attempt and keeps an apply-to-all answer for the run. A path whose attributes cannot be read
// counts as not read-only here, so it goes on to the operation.
bool IsReadOnlyFile(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
}

int RetryWhileAsked(const std::function<bool()>& attempt, const std::function<int()>& askAfterFailure) {
  for (;;) {
    if (attempt()) return 0;
    if (const int answer = askAfterFailure(); answer != IDRETRY) return answer;
  }
}

ReadOnlyAnswers::ReadOnlyAnswers(Ask ask, std::function<void()> onYesToAll)
    : ask_(std::move(ask)), onYesToAll_(std::move(onYesToAll)) {}

bool ReadOnlyAnswers::MayChange(const std::wstring& path) {
  if (!IsReadOnlyFile(path)) return true;
  if (remembered_ != Remembered::kAsk) return remembered_ == Remembered::kYes;
  bool applyToAll = false;
  const bool yes = ask_(path, &applyToAll);
  if (applyToAll) {
    remembered_ = yes ? Remembered::kYes : Remembered::kNo;
    // Runs at most once, since the remembered answer keeps later files from reaching this point.
    if (yes && onYesToAll_) onYesToAll_();
  }
  return yes;
}

PerFileLoopEnd RunPerFileLoop(const std::vector<std::wstring>& paths, const PerFileLoopOptions& options,
                              IPerFileLoopPrompts& prompts, const std::function<bool(const std::wstring&)>& operation) {
  if (options.shortcuts && !prompts.ConfirmShortcuts()) return PerFileLoopEnd::kRefused;
  const bool canApplyToAll = paths.size() >= 2;
  ReadOnlyAnswers readOnly([&](const std::wstring& path, bool* applyToAll) {
    const bool yes = prompts.AskReadOnly(path, canApplyToAll, applyToAll) == IDYES;
    *applyToAll = *applyToAll && canApplyToAll;
    return yes;
  });
  PerFileLoopEnd end = PerFileLoopEnd::kDone;
  prompts.BeginProgress(paths.size());
  for (const std::wstring& path : paths) {
    // Checked before the file is started, so a cancel takes effect between files and never halfway
    // through one.
    if (!prompts.StepProgress()) {
      end = PerFileLoopEnd::kCancelled;
      break;
    }
    // A file the user declines to change counts as success, so no failure question follows. A
    // retry goes through MayChange again, and without askOnFailure a failed file is passed over.
    const int answer = RetryWhileAsked(
        [&] { return (options.askReadOnly && !readOnly.MayChange(path)) || operation(path); },
        [&] { return options.askOnFailure ? prompts.AskAbortRetryIgnore(path) : IDIGNORE; });
    if (answer == IDABORT) {
      end = PerFileLoopEnd::kAborted;
      break;
    }
  }
  // Cancel and abort leave the loop by break, so they also reach this call and the progress is
  // closed.
  prompts.EndProgress();
  return end;
}
