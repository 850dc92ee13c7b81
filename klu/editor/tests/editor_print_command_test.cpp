// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's print command on the headless host: without any printer it says so and opens
// no dialog, and it is offered only with a photo open.
#include <gtest/gtest.h>

#include <string>

#include "klu/editor/editor_command_ids.h"
#include "klu/editor/tests/editor_view_fixture.h"
#include "klu/shell/shell_helpers.h"
#include "platform/print/printers.h"

namespace {

using editor_view_test::EditorViewFixture;
namespace null_host = kp::ui::null_host;

class EditorPrintCommandTest : public EditorViewFixture {
 protected:
  void TearDown() override {
    kp::print::UseCupsDestinations();
    EditorViewFixture::TearDown();
  }
  // Once the next message box is open: its text into `text` and every window seen then into
  // `windows`, then OK.
  static void AnswerNextBox(std::wstring* text, std::vector<HWND>* windows) {
    null_host::WhenIdle([text, windows] {
      const HWND box = GetActiveWindow();
      *windows = null_host::TopLevelWindows();
      wchar_t line[512] = {};
      GetDlgItemTextW(box, 0xFFFF, line, 512);
      *text = line;
      SendDlgItemMessageW(box, IDOK, BM_CLICK, 0, 0);
    });
  }
};

TEST_F(EditorPrintCommandTest, WithoutAnyPrinterItSaysSoAndOpensNoDialog) {
  kp::print::UseFakeDestinations({});
  Open("xc:teal", "64x48");
  EXPECT_EQ(1, view_->QueryCommandState(IDM_EDITOR_PRINT));
  std::wstring told;
  std::vector<HWND> windows;
  AnswerNextBox(&told, &windows);
  SendMessageW(view_->GetSafeHwnd(), WM_COMMAND, IDM_EDITOR_PRINT, 0);
  EXPECT_EQ(LoadText(30926), told);
  for (HWND window : windows) {
    wchar_t title[256] = {};
    GetWindowTextW(window, title, 256);
    EXPECT_NE(L"Print Photo", std::wstring(title)) << "no print dialog";
  }
}

TEST_F(EditorPrintCommandTest, IsOfferedOnlyWithAPhotoOpen) {
  EXPECT_EQ(0, view_->QueryCommandState(IDM_EDITOR_PRINT));
  Open("xc:teal", "64x48");
  EXPECT_EQ(1, view_->QueryCommandState(IDM_EDITOR_PRINT));
}

}  // namespace
