// SPDX-License-Identifier: GPL-3.0-or-later
// The progress window of a camera transfer. It runs its own modal loop on a thread of its own,
// so that it repaints and takes a Cancel while the calling thread waits inside camera calls.
// The threads share the texts and position (under a lock; the window thread is told to show
// them by a posted message) and the cancel count; no window of one thread is touched by the other.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

#include "platform/win/types.h"

class CProgressDlg {
 public:
  static constexpr UINT kTemplate = 3264;
  static constexpr int kBarId = 3265, kTextId = 22679;
  static constexpr UINT kCaptionTemplate = 30257, kWaitText = 31661;

  // Opens the window centred over the owner and returns once it shows (dispatching this
  // thread's messages meanwhile). Without its thread or window every call does nothing.
  explicit CProgressDlg(HWND owner);
  // Ends the window and waits for its thread.
  ~CProgressDlg();
  CProgressDlg(const CProgressDlg&) = delete;
  CProgressDlg& operator=(const CProgressDlg&) = delete;

  void SetTitle(const wchar_t* text);
  // Range n, position 0.
  void SetRange(int range);
  // One step more, up to the range, shown with "position/range" and the item's name; then this
  // thread's waiting messages are dispatched.
  void Step(const wchar_t* name);
  // Non-zero once Cancel was pressed.
  int IsCancelled() const { return cancelled_.load(); }
  HWND GetSafeHwnd() const { return window_.load(); }

 private:
  static INT_PTR ProgressDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void Run();
  void Show(HWND window);
  void Refresh();

  std::atomic<HWND> window_{nullptr};
  std::atomic<bool> ready_{false};
  std::atomic<int> cancelled_{0};
  RECT ownerRect_{};
  std::wstring captionTemplate_, waitText_;
  std::mutex lock_;  // guards what follows
  std::wstring title_, text_;
  int range_ = 1, position_ = 0;
  std::thread thread_;
};
