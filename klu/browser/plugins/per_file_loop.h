// SPDX-License-Identifier: GPL-3.0-or-later
// The loop of the commands that change files one by one: a progress window with a cancel
// button, a question before a read-only file is changed, and an abort, retry or ignore
// question when an operation fails.
#pragma once

#include <functional>
#include <string>
#include <vector>

// What the loop shows and asks; the browser gives its windows, tests give scripts.
class IPerFileLoopPrompts {
 public:
  virtual ~IPerFileLoopPrompts() = default;
  // The warning before commands change the targets of shortcuts; false ends the command.
  virtual bool ConfirmShortcuts() = 0;
  virtual void BeginProgress(size_t steps) = 0;
  // Advances one step; false when the user has cancelled.
  virtual bool StepProgress() = 0;
  virtual void EndProgress() = 0;
  // IDYES or IDNO for a read-only file; `applyToAll` is offered only when `canApplyToAll`.
  virtual int AskReadOnly(const std::wstring& path, bool canApplyToAll, bool* applyToAll) = 0;
  // IDABORT, IDRETRY or IDIGNORE after the operation failed on the file.
  virtual int AskAbortRetryIgnore(const std::wstring& path) = 0;
  // When a file to be changed cannot be read (gone, locked, no access): abort (1), skip it
  // (2), try again (4) or skip it and every later one (8), the file access question's answers.
  virtual int AskFileAccess(const std::wstring& path) = 0;
};

struct PerFileLoopOptions {
  bool shortcuts = false;      // the collector found shortcuts among the items
  bool askReadOnly = false;    // ask before a read-only file is changed
  bool askOnFailure = false;   // ask abort, retry or ignore when the operation fails
};

enum class PerFileLoopEnd { kDone, kRefused, kCancelled, kAborted };

// Runs the operation on every path in order (it answers whether it succeeded).
PerFileLoopEnd RunPerFileLoop(const std::vector<std::wstring>& paths, const PerFileLoopOptions& options,
                              IPerFileLoopPrompts& prompts, const std::function<bool(const std::wstring&)>& operation);

// Whether the file exists and carries the read-only attribute.
bool IsReadOnlyFile(const std::wstring& path);

// Makes the attempt until it succeeds or the question asked after each failure answers
// anything but IDRETRY; 0 when the attempt succeeded, else that answer (IDABORT, IDIGNORE...).
int RetryWhileAsked(const std::function<bool()>& attempt, const std::function<int()>& askAfterFailure);

// The read-only question of one command: once the user ticked the box that applies the
// answer to every file, the answer holds for the rest of the command.
class ReadOnlyAnswers {
 public:
  // Whether the read-only file may be changed; sets *applyToAll when the box was ticked.
  using Ask = std::function<bool(const std::wstring& path, bool* applyToAll)>;
  // onYesToAll: called when the user allowed every file at once.
  explicit ReadOnlyAnswers(Ask ask, std::function<void()> onYesToAll = {});
  // True for a file that is not read-only, else the remembered or the asked answer.
  bool MayChange(const std::wstring& path);

 private:
  enum class Remembered { kAsk, kYes, kNo };
  Ask ask_;
  std::function<void()> onYesToAll_;
  Remembered remembered_ = Remembered::kAsk;
};
