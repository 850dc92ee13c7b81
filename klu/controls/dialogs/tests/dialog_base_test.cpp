// SPDX-License-Identifier: GPL-3.0-or-later
// The dialog base and what it stands on: the resize stack, the initial entries of a
// template's lists, the remembered size and the minimum tracking size.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kba/registry.h"
#include "klu/controls/dialogs/dialog_init.h"
#include "klu/controls/dialogs/ext_dialog.h"
#include "klu/controls/dialogs/resize_stack.h"
#include "klu/controls/theme/theme_manager.h"
#include "platform/ui/afx/afxctl.h"
#include "platform/ui/dialog.h"
#include "platform/ui/host_null.h"
#include "platform/ui/message_log.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/user.h"
#include "platform/win/module.h"
#include "platform/win/text.h"

namespace {

namespace null_host = kp::ui::null_host;
constexpr int kList = 10, kCombo = 11, kButton = 12, kCustom = 13;

RECT WindowRectIn(HWND child) {
  RECT r{};
  GetWindowRect(child, &r);
  MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

class Dialogs : public testing::Test {
 protected:
  void SetUp() override {
    KbaSetRegRoot("Software\\KelvoTest");
    kp::ui::RegisterStandardControlClasses();
    theThemeManager.Initialize(3, 0, 100, 0);
  }
  void TearDown() override { theThemeManager.Release(); }

  // A plain top-level parent of the given client size with one child.
  HWND Parent(int cx, int cy) {
    parent_ = CreateWindowExW(0, log_.ClassName().c_str(), nullptr, WS_POPUP | WS_VISIBLE, 0, 0, cx, cy, nullptr,
                              nullptr, nullptr, nullptr);
    return parent_;
  }
  HWND Child(int x, int y, int cx, int cy, int id = 1) {
    return CreateWindowExW(0, L"Static", nullptr, WS_CHILD | WS_VISIBLE, x, y, cx, cy, parent_,
                           reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
  }

  null_host::Scope host_;
  null_host::MessageLog log_{L"DialogsParent"};
  HWND parent_ = nullptr;
};

TEST_F(Dialogs, TheResizeStackKeepsMarginsCentresAndOrder) {
  Parent(300, 200);
  const HWND stretch = Child(10, 10, 280, 180, 1);
  const HWND centred = Child(130, 90, 40, 20, 2);
  CResizeStack stack;
  ASSERT_TRUE(stack.AddWindow(stretch, RS_LEFT, RS_TOP, RS_RIGHT, RS_BOTTOM));
  ASSERT_TRUE(stack.AddWindow(centred, RS_CENTER, RS_CENTER, RS_CENTER, RS_CENTER));
  EXPECT_FALSE(stack.AddDlgItem(parent_, 99, RS_LEFT, RS_TOP, RS_LEFT, RS_TOP));
  EXPECT_FALSE(stack.AddWindow(static_cast<HWND>(nullptr), RS_LEFT, RS_TOP, RS_LEFT, RS_TOP));
  SetWindowPos(parent_, nullptr, 0, 0, 500, 400, SWP_NOMOVE | SWP_NOZORDER);
  CWnd parent;
  parent.Attach(parent_);
  ASSERT_TRUE(stack.Resize(&parent));
  RECT r = WindowRectIn(stretch);
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.right - r.left, 480);
  EXPECT_EQ(r.bottom - r.top, 380);
  r = WindowRectIn(centred);
  EXPECT_EQ(r.left, 230);
  EXPECT_EQ(r.top, 190);
  EXPECT_EQ(r.right - r.left, 40);
  // A width of 101 has its centre at 51: a centred control moves by half a pixel rounded up.
  SetWindowPos(parent_, nullptr, 0, 0, 101, 400, SWP_NOMOVE | SWP_NOZORDER);
  stack.Resize(&parent);
  EXPECT_EQ(WindowRectIn(centred).left, 51 - 20);
  // A dead window is skipped until removed.
  DestroyWindow(centred);
  EXPECT_TRUE(stack.Resize(&parent));
  stack.RemoveDeadWindows();
  EXPECT_EQ(stack.Count(), 1u);
  parent.Detach();
  DestroyWindow(parent_);
}

// DLGINIT records: id, message, length, data.
void Record(std::vector<BYTE>& out, int id, int message, const std::string& data) {
  const auto put16 = [&](int v) {
    out.push_back(static_cast<BYTE>(v));
    out.push_back(static_cast<BYTE>(v >> 8));
  };
  put16(id);
  put16(message);
  put16(static_cast<int>(data.size()));
  put16(static_cast<int>(data.size() >> 16));
  out.insert(out.end(), data.begin(), data.end());
}

std::string Utf16(const std::wstring& text) {
  return kp::WideToUtf16LEBytes(text, true);
}

TEST_F(Dialogs, InitialEntriesArriveAsWideTextAndBadRecordsEndTheWalk) {
  Parent(300, 200);
  const HWND list = CreateWindowExW(0, L"ListBox", nullptr, WS_CHILD, 0, 0, 100, 100, parent_,
                                    reinterpret_cast<HMENU>(kList), nullptr, nullptr);
  const HWND combo = CreateWindowExW(0, L"ComboBox", nullptr, WS_CHILD | CBS_DROPDOWNLIST, 0, 0, 100, 100, parent_,
                                     reinterpret_cast<HMENU>(kCombo), nullptr, nullptr);
  null_host::MessageLog custom_log(L"WideEntries");
  std::wstring wide_entry;
  custom_log.SetHandler([&](HWND, UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
    if (message != 0x040B) return std::nullopt;
    // The item record of an extended combo box: mask, item index, text, ...
    struct Item {
      UINT mask;
      intptr_t item;
      LPWSTR text;
    };
    wide_entry = reinterpret_cast<const Item*>(lParam)->text;
    return 0;
  });
  CreateWindowExW(0, custom_log.ClassName().c_str(), nullptr, WS_CHILD, 0, 0, 10, 10, parent_,
                  reinterpret_cast<HMENU>(kCustom), nullptr, nullptr);
  std::vector<BYTE> data;
  Record(data, kList, 0x0180, "\xC4\x8C" "e\xC5\xA1tina" + std::string(1, '\0'));  // UTF-8 "Čeština"
  Record(data, kList, 0x0401, std::string("Old", 4));
  Record(data, kCombo, 0x0143, std::string("Combo", 6));
  Record(data, kCustom, 0x1234, Utf16(L"Wide \u00e9"));
  Record(data, kList, 0x9999, "skipped");
  data.insert(data.end(), {0, 0});
  CWnd dialog;
  dialog.Attach(parent_);
  ASSERT_TRUE(ExecuteDlgInitData(&dialog, data.data(), static_cast<DWORD>(data.size()), nullptr));
  EXPECT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), 2);
  wchar_t text[32]{};
  SendMessageW(list, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(text));
  EXPECT_EQ(std::wstring(text), L"\u010ce\u0161tina");
  EXPECT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), 1);
  EXPECT_EQ(wide_entry, L"Wide \u00e9");

  // A record that runs past the data, or a text without its terminator, ends the walk.
  struct Bad {
    std::vector<BYTE> bytes;
    const char* why;
  };
  std::vector<BYTE> past;
  Record(past, kList, 0x0180, std::string("abc", 4));
  past[4] = 40;  // the length claims 40 bytes
  std::vector<BYTE> unterminated;
  Record(unterminated, kList, 0x0180, "abc");
  unterminated.insert(unterminated.end(), {0, 0});
  std::vector<BYTE> wide_unterminated;
  Record(wide_unterminated, kCustom, 0x040B, std::string("a\0b", 3));
  for (const Bad& bad : {Bad{past, "past the end"}, Bad{unterminated, "no terminator"},
                         Bad{wide_unterminated, "odd wide text"}}) {
    const LRESULT before = SendMessageW(list, LB_GETCOUNT, 0, 0);
    EXPECT_FALSE(ExecuteDlgInitData(&dialog, bad.bytes.data(), static_cast<DWORD>(bad.bytes.size()), nullptr)) << bad.why;
    EXPECT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), before) << bad.why;
  }
  EXPECT_TRUE(ExecuteDlgInitData(&dialog, nullptr, 0, nullptr)) << "no data is no failure";
  dialog.Detach();
  DestroyWindow(parent_);
}

std::vector<std::byte> ResizableTemplate() {
  kp::ui::DialogSpec spec;
  spec.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE | DS_SETFONT;
  spec.cx = 200;
  spec.cy = 100;
  spec.title = L"Resizable";
  kp::ui::DialogItemSpec button;
  button.class_name = L"Button";
  button.title = L"OK";
  button.id = kButton;
  button.style = WS_CHILD | WS_VISIBLE;
  button.x = 140;
  button.y = 80;
  button.cx = 50;
  button.cy = 14;
  spec.items = {button};
  return kp::ui::DialogTemplateBytes(spec);
}

class RememberingDialog : public CExtDialog {
 public:
  RememberingDialog() : CExtDialog(0) { strRegistryKey = L"Dialogs\\Remembering"; }
  BOOL OnInitDialog() override {
    CExtDialog::OnInitDialog();
    resizeStack.AddDlgItem(m_hWnd, kButton, RS_RIGHT, RS_BOTTOM, RS_RIGHT, RS_BOTTOM);
    RestoreWindowPlacement();
    return TRUE;
  }
};

TEST_F(Dialogs, TheDialogRemembersItsSizeAndKeepsItsMinimum) {
  const std::vector<std::byte> bytes = ResizableTemplate();
  RECT first_client{}, first_window{};
  {
    RememberingDialog dialog;
    ASSERT_TRUE(dialog.CreateIndirect(reinterpret_cast<LPCDLGTEMPLATEW>(bytes.data())));
    EXPECT_TRUE(GetWindowLongPtrW(dialog.m_hWnd, GWL_STYLE) & WS_THICKFRAME);
    GetClientRect(dialog.m_hWnd, &first_client);
    GetWindowRect(dialog.m_hWnd, &first_window);
    // Smaller than it started is refused; larger is kept and the button follows the corner.
    SetWindowPos(dialog.m_hWnd, nullptr, 0, 0, 50, 50, SWP_NOMOVE | SWP_NOZORDER);
    RECT window{};
    GetWindowRect(dialog.m_hWnd, &window);
    EXPECT_EQ(window.right - window.left, first_window.right - first_window.left);
    const RECT button_before = WindowRectIn(GetDlgItem(dialog.m_hWnd, kButton));
    SetWindowPos(dialog.m_hWnd, nullptr, 0, 0, window.right - window.left + 100, window.bottom - window.top + 60,
                 SWP_NOMOVE | SWP_NOZORDER);
    const RECT button_after = WindowRectIn(GetDlgItem(dialog.m_hWnd, kButton));
    EXPECT_EQ(button_after.left - button_before.left, 100);
    EXPECT_EQ(button_after.top - button_before.top, 60);
    // The corner is a sizing handle once the grip is painted.
    UpdateWindow(dialog.m_hWnd);
    RECT client{};
    GetClientRect(dialog.m_hWnd, &client);
    POINT corner{client.right - 2, client.bottom - 2};
    ClientToScreen(dialog.m_hWnd, &corner);
    EXPECT_EQ(SendMessageW(dialog.m_hWnd, WM_NCHITTEST, 0, MAKELPARAM(corner.x, corner.y)), HTBOTTOMRIGHT);
    dialog.DestroyWindow();
  }
  EXPECT_EQ(KbaLoadRegIntW(L"Dialogs\\Remembering", L"cx", 0, INT32_MIN, INT32_MAX, 0), first_client.right + 100);
  RememberingDialog again;
  ASSERT_TRUE(again.CreateIndirect(reinterpret_cast<LPCDLGTEMPLATEW>(bytes.data())));
  RECT client{};
  GetClientRect(again.m_hWnd, &client);
  EXPECT_EQ(client.right, first_client.right + 100) << "the stored size comes back";
  EXPECT_EQ(client.bottom, first_client.bottom + 60);
  again.DestroyWindow();
}

TEST_F(Dialogs, TheDialogShowsTheApplicationIconOfTheResourceModule) {
  const HMODULE module = LoadLibraryW(L"KLURes.res");
  ASSERT_NE(module, nullptr);
  AfxSetResourceHandle(module);
  const std::vector<std::byte> bytes = ResizableTemplate();
  RememberingDialog dialog;
  ASSERT_TRUE(dialog.CreateIndirect(reinterpret_cast<LPCDLGTEMPLATEW>(bytes.data())));
  const auto icon = reinterpret_cast<HICON>(dialog.SendMessage(WM_GETICON, ICON_BIG, 0));
  ASSERT_NE(icon, nullptr);
  ICONINFO info{};
  ASSERT_TRUE(GetIconInfo(icon, &info));
  BITMAP bitmap{};
  GetObjectW(info.hbmColor, sizeof bitmap, &bitmap);
  EXPECT_EQ(bitmap.bmWidth, GetSystemMetrics(SM_CXICON));
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  EXPECT_EQ(dialog.SendMessage(WM_GETICON, ICON_SMALL2, 0), reinterpret_cast<LRESULT>(icon));
  dialog.DestroyWindow();
  AfxSetResourceHandle(nullptr);
  FreeLibrary(module);
}

}  // namespace
