// SPDX-License-Identifier: GPL-3.0-or-later
// What the list tests share: a parent window that records the list's notifications and can
// refuse the ones that ask, a fixture with the headless host and the dark scheme, and lists of
// named items.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "klu/controls/lists/ext_list_ctrl.h"
#include "klu/controls/theme/theme_manager.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/host_null.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"
#include "platform/win/module.h"

constexpr UINT kListId = 100;

struct Notice {
  int code;
  LPARAM value;
  bool operator==(const Notice&) const = default;
  friend void PrintTo(const Notice& n, std::ostream* out) { *out << "{" << n.code << ", " << n.value << "}"; }
};

// The list's parent: keeps every notification (code 4 with its text) and answers what
// `answer` says (0, allowing everything, without one).
class RecordingParent : public CWnd {
 public:
  std::vector<Notice> notices;
  std::vector<std::wstring> texts;
  std::function<LRESULT(int code, LPARAM value)> answer;

  std::vector<Notice> Take(int code) {
    std::vector<Notice> matching;
    for (const Notice& notice : notices) {
      if (notice.code == code) matching.push_back(notice);
    }
    return matching;
  }
  std::vector<int> Codes() const {
    std::vector<int> codes;
    for (const Notice& notice : notices) codes.push_back(notice.code);
    return codes;
  }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message != WM_EXTLIST_NOTIFY) return CWnd::WindowProc(message, wParam, lParam);
    const int code = HIWORD(wParam);
    notices.push_back({code, lParam});
    if (code == kExtListFileDropped) texts.emplace_back(reinterpret_cast<const wchar_t*>(lParam));
    return answer ? answer(code, lParam) : 0;
  }
};

class ListTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(kp::ui::RegisterStandardControlClasses());
    theThemeManager.Initialize(3, 0, 100, 0);
    module_ = LoadLibraryW(L"KLURes.res");
    AfxSetResourceHandle(module_);
    ASSERT_TRUE(parent_.CreateEx(0, nullptr, L"Parent", WS_POPUP | WS_VISIBLE, 100, 100, 400, 300, nullptr, nullptr));
  }
  void TearDown() override {
    parent_.DestroyWindow();
    AfxSetResourceHandle(nullptr);
    if (module_) FreeLibrary(module_);
    theThemeManager.Release();
  }
  // Creates the list at (0, 0) of the parent with `count` items named by their index.
  void Make(CExtListCtrl& list, int width, int height, int count) {
    ASSERT_TRUE(list.Create(RECT{0, 0, width, height}, &parent_, kListId, FALSE));
    for (int i = 0; i < count; ++i) list.AddItem(NewExtListItem(std::to_wstring(i).c_str()), FALSE, FALSE);
    list.RecalcLayout();
    parent_.notices.clear();
  }
  // The items' texts in row order, joined by spaces.
  static std::wstring Order(const CExtListCtrl& list) {
    std::wstring order;
    for (int i = 0; i < list.GetItemCount(); ++i) order += (i ? L" " : L"") + std::wstring(list.GetItemText(i));
    return order;
  }
  static POINT ScreenOf(const CExtListCtrl& list, POINT client) {
    ClientToScreen(list.m_hWnd, &client);
    return client;
  }
  static POINT CentreOf(const CExtListCtrl& list, int index) {
    const RECT r = list.GetItemRect(index);
    return ScreenOf(list, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  }

  kp::ui::null_host::Scope host_;
  RecordingParent parent_;
  HMODULE module_ = nullptr;
};
