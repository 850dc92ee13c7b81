// SPDX-License-Identifier: GPL-3.0-or-later
// The print dialog on the desktop: shown, typed into through the X server, photographed.
#include <gtest/gtest.h>

#include <string>

#include "platform/print/printers.h"
#include "platform/ui/edit.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/host_qt/tests/desktop_test_support.h"
#include "platform/ui/print_dialog.h"
#include "platform/ui/user.h"
#include "platform/win/global_memory.h"

namespace {

using desktop_test::DesktopWindowOf;

kp::print::Destination Printer(const char* name, bool is_default) {
  kp::print::Destination printer;
  printer.name = name;
  printer.is_default = is_default;
  printer.info = "Photo paper in the second tray";
  printer.location = "Studio";
  printer.make_and_model = "Generic PDF";
  printer.media = {{"iso_a4_210x297mm", 21000, 29700, 300, 500, 300, 500}};
  return printer;
}

struct Drive {
  int stage = 0;
  bool photographed = false;
  std::string path;
};
Drive drive;

// Run by the dialog's hook on its timer: once the dialog is on the screen the copies are typed
// through the X server, the dialog is photographed and Return confirms it.
UINT_PTR DriveDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) {
    SetTimer(dialog, 1, 50, nullptr);
    return TRUE;
  }
  if (message != WM_TIMER || wParam != 1) return 0;
  HWND copies = GetDlgItem(dialog, kPrintCopiesId);
  if (drive.stage == 0) {
    QWindow* shown = DesktopWindowOf(dialog);
    if (shown == nullptr || !shown->isExposed() || GetForegroundWindow() != dialog) return TRUE;
    SetFocus(copies);
    SendMessageW(copies, EM_SETSEL, 0, -1);
    kp::ui::qt_host::FakeKey('3');
    drive.stage = 1;
  } else if (drive.stage == 1) {
    wchar_t text[8] = {};
    GetWindowTextW(copies, text, 8);
    if (std::wstring(text) != L"3") return TRUE;
    drive.photographed = kp::ui::qt_host::GrabScreenPng(drive.path);
    KillTimer(dialog, 1);
    kp::ui::qt_host::FakeKey(0xff0d);  // Return: the default button
    drive.stage = 2;
  }
  return TRUE;
}

TEST(DesktopPrintDialog, TheDialogIsShownTypedIntoAndPhotographed) {
  kp::ui::qt_host::Scope host;
  kp::print::UseFakeDestinations({Printer("Office", false), Printer("Photo", true)});
  drive = Drive{0, false, desktop_test::ScreenshotPath("print-dialog")};
  PRINTDLGW request{};
  request.lStructSize = sizeof request;
  request.Flags = PD_ENABLEPRINTHOOK | PD_USEDEVMODECOPIESANDCOLLATE | PD_NOSELECTION;
  request.nMinPage = 1;
  request.nMaxPage = 4;
  request.nFromPage = 1;
  request.nToPage = 4;
  request.lpfnPrintHook = DriveDialog;
  ASSERT_TRUE(PrintDlgW(&request)) << CommDlgExtendedError();
  EXPECT_TRUE(drive.photographed);
  const auto* devmode = static_cast<const DEVMODEW*>(GlobalLock(request.hDevMode));
  ASSERT_NE(devmode, nullptr);
  EXPECT_STREQ(devmode->dmDeviceName, L"Photo");
  EXPECT_EQ(devmode->dmCopies, 3);
  GlobalUnlock(request.hDevMode);
  GlobalFree(request.hDevMode);
  GlobalFree(request.hDevNames);
  kp::print::UseCupsDestinations();
}

}  // namespace
