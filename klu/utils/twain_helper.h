// SPDX-License-Identifier: GPL-3.0-or-later
// The client of the scanner bridge program (scanbox, beside the running program): it starts the
// program, finds its window and talks to it with messages between the two processes. The
// bridge hands every page to the notify window as the name of a private file (see
// helpers/scanbox/bridge_protocol.h), and the source names to a window of this client while
// it asks for them.
#pragma once

#include "helpers/scanbox/bridge_protocol.h"
#include "platform/win/process.h"
#include "platform/win/types.h"

class CTwainHelper {
 public:
  // Messages of the helper's protocol (to the helper, and back to the notify window).
  static constexpr UINT kHello = scanbox::kHello;
  static constexpr UINT kSourcesAvailable = scanbox::kSourcesAvailable;
  static constexpr UINT kSourceList = scanbox::kSourceList;
  static constexpr UINT kAcquire = scanbox::kAcquire;
  static constexpr UINT kClose = scanbox::kClose;
  static constexpr UINT kActivate = scanbox::kActivate;
  static constexpr UINT kReady = scanbox::kReady;
  static constexpr UINT kImageFile = scanbox::kImageFile;
  static constexpr UINT kBitmapFile = scanbox::kBitmapFile;
  static constexpr size_t kSourceListSize = 2177;
  // How long the started helper may take to show its window.
  static constexpr DWORD kStartTimeoutMs = 12000;

  CTwainHelper() = default;
  // Closes the handles of the helper's process; a running helper goes on.
  ~CTwainHelper();
  CTwainHelper(const CTwainHelper&) = delete;
  CTwainHelper& operator=(const CTwainHelper&) = delete;

  // Starts the helper and greets it with the notify window; TRUE when it is ready. A helper
  // that was started but never became ready is ended.
  BOOL Start(HWND notifyWindow);
  BOOL IsRunning() const;
  // Whether a window of the helper's class exists, whoever started it.
  static BOOL IsHelperWindowPresent();
  // The helper's count of sources, asked up to 15 times 200 ms apart while it answers -1 (still
  // listing); -1 when it never became ready, 0 when no helper window is known.
  int QuerySourcesAvailable();
  // The source names as a text list; unchanged (empty) without a helper window.
  const char* GetSourceNames();
  // -1: no helper window is known.
  int Acquire(int sourceIndex, BOOL fromEditor, BOOL nativeMode);
  void Close();
  void Activate(BOOL activated);
  int IsReady();
  // The helper process this client started; 0 before Start.
  DWORD ProcessId() const { return m_process.dwProcessId; }

 private:
  static LRESULT ListWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  void TakeSourceNames();
  void EndStartedProcess();

  PROCESS_INFORMATION m_process{};
  HWND m_hHelperWnd = nullptr;
  HWND m_hNotifyWnd = nullptr;
  char m_sourceList[kSourceListSize] = {};
};
