// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/plugins/per_file_loop.h"

#include "platform/ui/dialog.h"
#include "platform/win/files.h"

bool IsReadOnlyFile(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
}

namespace {

// The read-only question with the answer remembered for the run once the box was ticked.
class ReadOnlyAnswers {
 public:
  ReadOnlyAnswers(IPerFileLoopPrompts& prompts, bool canApplyToAll) : prompts_(prompts), canApplyToAll_(canApplyToAll) {}
  bool MayChange(const std::wstring& path) {
    if (!IsReadOnlyFile(path)) return true;
    if (remembered_ != 0) return remembered_ == IDYES;
    bool applyToAll = false;
    const int answer = prompts_.AskReadOnly(path, canApplyToAll_, &applyToAll);
    if (applyToAll && canApplyToAll_) remembered_ = answer;
    return answer == IDYES;
  }

 private:
  IPerFileLoopPrompts& prompts_;
  const bool canApplyToAll_;
  int remembered_ = 0;
};

}  // namespace

PerFileLoopEnd RunPerFileLoop(const std::vector<std::wstring>& paths, const PerFileLoopOptions& options,
                              IPerFileLoopPrompts& prompts, const std::function<bool(const std::wstring&)>& operation) {
  if (options.shortcuts && !prompts.ConfirmShortcuts()) return PerFileLoopEnd::kRefused;
  ReadOnlyAnswers readOnly(prompts, paths.size() >= 2);
  PerFileLoopEnd end = PerFileLoopEnd::kDone;
  prompts.BeginProgress(paths.size());
  for (const std::wstring& path : paths) {
    if (!prompts.StepProgress()) {
      end = PerFileLoopEnd::kCancelled;
      break;
    }
    int answer = IDRETRY;
    while (answer == IDRETRY) {
      if (options.askReadOnly && !readOnly.MayChange(path)) break;
      if (operation(path)) break;
      answer = options.askOnFailure ? prompts.AskAbortRetryIgnore(path) : IDIGNORE;
    }
    if (answer == IDABORT) {
      end = PerFileLoopEnd::kAborted;
      break;
    }
  }
  prompts.EndProgress();
  return end;
}
