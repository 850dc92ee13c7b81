// SPDX-License-Identifier: GPL-3.0-or-later
// The progress window of a background copy or move: what is being done, a bar for the file
// being copied and one for the whole operation, the files done of all and their size, the speed, the elapsed and the remaining time; a button
// that pauses, resumes or queues the operation, one that minimises the window, and Cancel,
// which asks first. Its taskbar button shows the overall percent, and whether the operation
// runs or is held. The window belongs to the operation's thread, which refreshes it between
// pieces of work; it shows itself only once the work has lasted a second.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "klu/utils/taskbar_progress.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/afx/afxprogress.h"

// What the window shows and drives of the operation.
class IFileOperationControl {
 public:
  // What the pause button does now: 0 runs the operation at once, 1 pauses it, 2 queues it
  // behind the running one, 3 nothing (it has finished).
  virtual int ButtonAction() const = 0;
  // 0 running, 1 paused, 2 waiting for another one, 3 finished.
  virtual int State() const = 0;
  virtual void PressPauseButton() = 0;
  virtual void Cancel() = 0;
  virtual bool Cancelled() const = 0;
  virtual uint64_t BytesDone() const = 0;
  virtual uint64_t BytesTotal() const = 0;
  // The bytes done of the file being copied now, and its size.
  virtual uint64_t FileBytesDone() const = 0;
  virtual uint64_t FileBytesSize() const = 0;
  // The files done (skipped ones included) and the files in all.
  virtual uint64_t FilesDone() const = 0;
  virtual uint64_t FilesTotal() const = 0;

 protected:
  ~IFileOperationControl() = default;
};

class CFileOperationExDlg : public CDialog {
 public:
  static constexpr UINT kTemplate = 3093;
  static constexpr int kOverallBarId = 20797, kFileBarId = 20796, kMainTextId = 20798, kCountId = 20799, kSpeedId = 20800,
                       kElapsedId = 20801, kRemainingId = 20802, kMinimiseId = 20794, kPauseId = 20795;

  using Clock = std::chrono::steady_clock;
  // Where the window reads the time: the steady clock, or a test's own.
  using ClockReader = std::function<Clock::time_point()>;

  // A move or a copy of the listed sources (as the user reads them) into the target; the
  // operation starts now by the clock.
  CFileOperationExDlg(IFileOperationControl* control, bool move, std::wstring sources, std::wstring target,
                      ClockReader now = Clock::now);

  // Makes the window hidden, centred on the screen, owned by the owner window when there is
  // one; false when it cannot be made.
  bool CreateHidden(HWND owner = nullptr);
  // Brings the texts, the bar, the caption and the pause button up to date, and shows the
  // window once the operation has run for a second (or at once when asked).
  void Refresh(bool showNow = false);
  // While the sources are measured: the folder being examined, shown at most every 50 ms; the
  // window shows itself once the measuring has lasted a second.
  void ShowExamined(const std::wstring& folder);

  BOOL OnInitDialog() override;

 protected:
  // The window of an operation in the background has a minimise box and a taskbar button of
  // its own.
  void PreSubclassWindow() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnCancel() override;

 private:
  // Shows the window once the operation has run for a second, or at once with showNow.
  void ShowWhenDue(Clock::time_point now, bool showNow);
  void SampleSpeed(uint64_t done, Clock::time_point now);
  void SetItemText(int id, const std::wstring& text);

  IFileOperationControl* control_;
  ClockReader now_;
  bool move_;
  std::wstring sources_, target_;
  CProgressCtrl bar_, fileBar_;
  CTaskbarProgress taskbar_;
  bool comInitialised_ = false;  // COM was initialised on the window's thread for its lifetime
  bool hidden_ = true;
  Clock::time_point start_, windowStart_, examinedShown_;
  bool examining_ = false;
  uint64_t windowBytes_ = 0, lastDone_ = 0, shownSpeed_ = 0;
  uint64_t samples_[5] = {};
  int sample_ = 0;
};

// Asks over the owner whether to copy although the target has less room (available bytes)
// than the files need: true for Yes.
bool AskCopyDespiteLittleRoom(HWND owner, uint64_t needed, uint64_t available);
// Asks over the window whether to try again a file of that many bytes whose target's disk is
// full: true for Yes.
bool AskRetryOnFullDisk(HWND owner, uint64_t bytes, const std::wstring& target);
// Asks over the window what to do with a target that cannot be written: IDABORT, IDRETRY or
// IDIGNORE.
int AskAfterWriteFailure(HWND owner, const std::wstring& target);
// Asks over the window what to do with a source that another program still writes: IDABORT,
// IDRETRY or IDIGNORE.
int AskWhileInUse(HWND owner, const std::wstring& source);
// Asks over the window what to do with the source of a move that arrived but cannot be deleted:
// IDABORT, IDRETRY or IDIGNORE.
int AskWhileUndeletable(HWND owner, const std::wstring& source);
// Asks over the window whether to try again to make a folder that cannot be made: true for
// Retry.
bool AskRetryFolder(HWND owner, const std::wstring& folder);
