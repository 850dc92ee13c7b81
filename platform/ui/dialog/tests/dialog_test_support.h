// SPDX-License-Identifier: GPL-3.0-or-later
// Shared pieces of the dialog tests: templates, stand-in controls that answer WM_GETDLGCODE
// as the standard ones do and record what the dialog manager sends them, an owner window and
// a dialog procedure that hands messages to the running test.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/edit.h"
#include "platform/ui/host_null.h"

namespace dialog_test {

// Classes of the stand-in controls.
inline constexpr const wchar_t* kButton = L"DialogTestButton";
inline constexpr const wchar_t* kEdit = L"DialogTestEdit";
inline constexpr const wchar_t* kStatic = L"DialogTestStatic";
inline constexpr const wchar_t* kOwner = L"DialogTestOwner";

void RegisterTestClasses();

// One message a stand-in control or the owner received.
struct Received {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

// Everything the stand-ins and the owner received since the last Clear.
std::vector<Received>& Log();
// The received messages of one kind, in order.
std::vector<Received> LogOf(UINT message);

// The dialog procedure of the tests: the ids of clicks (WM_COMMAND with BN_CLICKED) go to
// Commands(); every message goes to
// Handler() when set (its answer is the procedure's), else WM_INITDIALOG answers TRUE.
INT_PTR TestDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
std::function<INT_PTR(HWND, UINT, WPARAM, LPARAM)>& Handler();
std::vector<int>& Commands();

// The owner's WM_ENTERIDLE calls this with the dialog (lParam).
std::function<void(HWND dialog)>& OnIdle();

// Resets the log, the commands and the handlers.
void Clear();

kp::ui::DialogItemSpec Item(const wchar_t* class_name, const wchar_t* title, DWORD id, DWORD style, SHORT x, SHORT y,
                            SHORT cx = 50, SHORT cy = 14);

// A visible popup dialog spec with the shell font.
kp::ui::DialogSpec Spec(std::vector<kp::ui::DialogItemSpec> items, DWORD extra_style = 0);

LPCDLGTEMPLATEW AsTemplate(const std::vector<std::byte>& bytes);

// Makes a modeless dialog from `spec` with TestDialogProc.
HWND CreateTestDialog(const kp::ui::DialogSpec& spec, HWND parent = nullptr, LPARAM param = 0);

HWND CreateOwner();

// A key press as the dialog's loop would see it: WM_KEYDOWN to the focus window.
BOOL PressKey(HWND dialog, int vk);
// A character to the focus window, as WM_CHAR or (with Alt) WM_SYSCHAR.
BOOL TypeChar(HWND dialog, wchar_t ch, bool alt = false);

int ButtonType(HWND button);
std::wstring TextOf(HWND hwnd);

// The dialog's own loop (IsDialogMessageW first) run until the queue is empty.
void PumpDialog(HWND dialog);

// A key pressed or released on the headless host, then the dialog's own loop (IsDialogMessageW
// first) run until the queue is empty.
void InjectKey(HWND dialog, UINT vk, bool down);
// The left mouse button pressed or released over the middle of `item`, then the dialog's
// loop as above.
void InjectLeftButton(HWND dialog, HWND item, bool down);

// A message box answered while a control is clicked: the button to click in it, and what
// the box said and how many boxes were answered.
struct BoxAnswer {
  int button = 0;
  std::wstring text;
  int shown = 0;
};
// Clicks the control (BM_CLICK); a box shown meanwhile is answered from a thread timer that
// fires inside the box's own loop.
void ClickAnswering(HWND dialog, int id, BoxAnswer& answer);

// A test on the headless host with a clean log that destroys the dialog it made.
class DialogTest : public testing::Test {
 protected:
  void SetUp() override { Clear(); }
  void TearDown() override {
    if (dialog_ != nullptr) DestroyWindow(dialog_);
    Clear();
  }
  kp::ui::null_host::Scope host_;
  HWND dialog_ = nullptr;
};

// A test on the headless host with an owner window for modal dialogs.
class OwnerTest : public testing::Test {
 protected:
  void SetUp() override {
    Clear();
    owner_ = CreateOwner();
  }
  void TearDown() override {
    DestroyWindow(owner_);
    Clear();
  }
  kp::ui::null_host::Scope host_;
  HWND owner_ = nullptr;
};

}  // namespace dialog_test
