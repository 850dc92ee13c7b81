// SPDX-License-Identifier: GPL-3.0-or-later
// The bridge to the scanner helper program. No scanner helper exists for this system, so the
// helper never starts: Start fails (the callers then show their "cannot start" message) and
// every other operation gives its answer for a missing helper window.
#pragma once

#include "platform/win/types.h"

class CTwainHelper {
 public:
  // Messages of the helper's protocol (to the helper, and back to the notify window).
  static constexpr UINT kHello = 0x829A;
  static constexpr UINT kSourcesAvailable = 0x829C;
  static constexpr UINT kSourceList = 0x829D;
  static constexpr UINT kAcquire = 0x829E;
  static constexpr UINT kClose = 0x82A0;
  static constexpr UINT kActivate = 0x82A1;
  static constexpr UINT kReady = 0x82A2;
  static constexpr UINT kImageFile = 0x69A;
  static constexpr UINT kBitmapFile = 0x69B;
  static constexpr size_t kSourceListSize = 2177;

  // FALSE: there is no helper program to start.
  BOOL Start(HWND notifyWindow);
  BOOL IsRunning() const { return FALSE; }
  BOOL IsHelperWindowPresent() const { return FALSE; }
  // 0: no helper window is known.
  int QuerySourcesAvailable() { return 0; }
  // The source list buffer, unchanged without a helper window.
  const char* GetSourceNames() const { return m_sourceList; }
  // -1: no helper window is known.
  int Acquire(int, BOOL, BOOL) { return -1; }
  void Close() {}
  void Activate(BOOL) {}
  int IsReady() { return 0; }

 private:
  HWND m_hNotifyWnd = nullptr;
  char m_sourceList[kSourceListSize] = {};
};
