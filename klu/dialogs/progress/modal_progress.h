// SPDX-License-Identifier: GPL-3.0-or-later
// The modal progress dialog of work that runs on a worker thread: the worker reports the
// position and ends the dialog when it is done; Cancel marks the dialog and closes it, and the
// worker stops at its next look. The position shows on the main window's taskbar button too.
#pragma once

#include <atomic>
#include <functional>

#include "klu/utils/taskbar_progress.h"
#include "platform/ui/afx/afxdlg.h"

class CModalProgress : public CDialog {
 public:
  static constexpr UINT kTemplate = 3264;
  static constexpr int kBarId = 3265, kStatusId = 22679;

  // Text ids for the status line and the caption; -1 leaves either as the template has it.
  CModalProgress(CWnd* parent, int statusTextId, int captionId);

  // From the worker: the position of the total (a new total changes the bar's range), shown
  // by the dialog's thread. Does nothing once the window is gone.
  void SetPos(int pos, int total);
  // From the worker: the dialog ends with IDOK, at once or, when it has not opened yet, as
  // soon as it has.
  void Finish();
  bool IsCancelled() const { return cancelled_; }
  // From the worker: runs the question on the dialog's thread, given the dialog to ask over,
  // once the dialog has opened, and answers its answer; 0 when the dialog is cancelled or gone
  // first. The worker waits meanwhile.
  int Ask(const std::function<int(HWND)>& question);

  // The dialog until the worker finishes or the user cancels; a question asked after it has
  // ended (or when it could not open) answers 0.
  INT_PTR DoModal() override;
  BOOL OnInitDialog() override;
  void OnCancel() override;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void PostOk();
  void ShowPos(int pos, int total);

  const int statusTextId_, captionId_;
  CTaskbarProgress taskbar_;  // on the main window's button, until the dialog is gone
  std::atomic<bool> cancelled_{false}, finished_{false}, closed_{false};
  std::atomic<HWND> window_{nullptr};  // the dialog while it is open, for the worker
};
