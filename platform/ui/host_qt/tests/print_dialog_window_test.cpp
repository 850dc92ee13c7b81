// SPDX-License-Identifier: GPL-3.0-or-later
// The print dialog and the printer's properties on the desktop: shown, driven through the X
// server, photographed.
#include <gtest/gtest.h>

#include <string>

#include "platform/print/printers.h"
#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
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
  bool properties_photographed = false;
  std::string path;
  std::string properties_path;
};
Drive drive;

// A click through the X server at the middle of a control.
void Click(HWND dialog, int id) {
  RECT button{};
  GetWindowRect(GetDlgItem(dialog, id), &button);
  const POINT centre{(button.left + button.right) / 2, (button.top + button.bottom) / 2};
  kp::ui::qt_host::FakeMouse(centre, 1, true);
  kp::ui::qt_host::FakeMouse(centre, 1, false);
}

bool Exposed(HWND window) {
  QWindow* shown = DesktopWindowOf(window);
  return shown != nullptr && shown->isExposed() && GetForegroundWindow() == window;
}

// Run by the dialog's hook on its timer, which keeps running inside the properties dialog's
// loop: once the dialog is on the screen the copies are typed through the X server and the
// dialog is photographed; a click opens the properties, photographed, where Alt+A turns the
// paper and Return closes them; a click on OK confirms the print dialog.
UINT_PTR DriveDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) {
    SetTimer(dialog, 1, 50, nullptr);
    return TRUE;
  }
  if (message != WM_TIMER || wParam != 1) return 0;
  HWND copies = GetDlgItem(dialog, kPrintCopiesId);
  const HWND front = GetForegroundWindow();
  wchar_t text[8] = {};
  switch (drive.stage) {
    case 0:
      if (!Exposed(dialog)) break;
      SetFocus(copies);
      SendMessageW(copies, EM_SETSEL, 0, -1);
      kp::ui::qt_host::FakeKey('3');
      drive.stage = 1;
      break;
    case 1: {
      GetWindowTextW(copies, text, 8);
      if (std::wstring(text) != L"3") break;
      drive.photographed = kp::ui::qt_host::GrabScreenPng(drive.path);
      Click(dialog, kPrintPropertiesId);
      drive.stage = 2;
      break;
    }
    case 2:
      if (front == dialog || front == nullptr || !Exposed(front)) break;
      drive.properties_photographed = kp::ui::qt_host::GrabScreenPng(drive.properties_path);
      kp::ui::qt_host::FakeKey('a', 0xffe9);  // Alt+A: L&andscape
      drive.stage = 3;
      break;
    case 3:
      if (front == dialog || IsDlgButtonChecked(front, kPrintLandscapeId) != BST_CHECKED) break;
      kp::ui::qt_host::FakeKey(0xff0d);  // Return: the properties' OK
      drive.stage = 4;
      break;
    case 4:
      if (!Exposed(dialog)) break;
      KillTimer(dialog, 1);
      Click(dialog, IDOK);
      drive.stage = 5;
      break;
  }
  return TRUE;
}

TEST(DesktopPrintDialog, TheDialogAndThePropertiesAreDrivenAndPhotographed) {
  kp::ui::qt_host::Scope host;
  kp::print::UseFakeDestinations({Printer("Office", false), Printer("Photo", true)});
  drive = Drive{0, false, false, desktop_test::ScreenshotPath("print-dialog"),
                desktop_test::ScreenshotPath("printer-properties")};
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
  EXPECT_TRUE(drive.properties_photographed);
  const auto* devmode = static_cast<const DEVMODEW*>(GlobalLock(request.hDevMode));
  ASSERT_NE(devmode, nullptr);
  EXPECT_STREQ(devmode->dmDeviceName, L"Photo");
  EXPECT_EQ(devmode->dmCopies, 3);
  EXPECT_EQ(devmode->dmOrientation, DMORIENT_LANDSCAPE);
  GlobalUnlock(request.hDevMode);
  GlobalFree(request.hDevMode);
  GlobalFree(request.hDevNames);
  kp::print::UseCupsDestinations();
}

}  // namespace
