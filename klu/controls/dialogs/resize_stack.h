// SPDX-License-Identifier: GPL-3.0-or-later
// Child windows anchored to the edges (or the centre) of their parent, moved and sized in one
// deferred batch when the parent's client area changes size.
#pragma once

#include <memory>
#include <vector>

#include "platform/ui/afx/afxwnd.h"
#include "platform/win/types.h"

enum { RS_LEFT = 0, RS_TOP = 1, RS_RIGHT = 2, RS_BOTTOM = 3, RS_CENTER = 4 };
constexpr DWORD RSF_INVALIDATE = 0x1;
constexpr DWORD RSF_ERASE = 0x2;

struct SResizeItem {
  HWND hwnd;
  int left, top, right, bottom;                          // anchor codes
  int offsetLeft, offsetTop, offsetRight, offsetBottom;  // measured at registration
  DWORD flags;
};

class CResizeStack {
 public:
  CResizeStack() = default;
  virtual ~CResizeStack() = default;
  CResizeStack(const CResizeStack&) = delete;
  CResizeStack& operator=(const CResizeStack&) = delete;

  BOOL AddWindow(HWND hwnd, int left, int top, int right, int bottom, DWORD flags = 0);
  BOOL AddWindow(CWnd* window, int left, int top, int right, int bottom, DWORD flags = 0);
  BOOL AddDlgItem(HWND dialog, int id, int left, int top, int right, int bottom, DWORD flags = 0);
  BOOL RemoveWindow(CWnd* window);
  BOOL RemoveAll();
  BOOL RemoveDeadWindows();
  BOOL Resize(CWnd* parent);
  size_t Count() const { return items_.size(); }

 private:
  std::vector<std::unique_ptr<SResizeItem>> items_;
};
