// SPDX-License-Identifier: GPL-3.0-or-later
// The gallery run's progress window on the desktop host under a virtual X server: shown with
// its log as a run leaves it, photographed, and closed with a click on Close through the X
// server.
#include <gtest/gtest.h>

#include <QImage>

#include "klu/publish/html/html_progress_dlg.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/host_qt/tests/desktop_test_support.h"
#include "platform/ui/user.h"
#include "platform/win/module.h"

namespace {

TEST(ProgressWindowDesktop, ShowsStatusBarAndLogAndClosesOnAClick) {
  kp::ui::qt_host::Scope host;
  const HMODULE texts = LoadLibraryW(L"KLURes.res");
  ASSERT_NE(texts, nullptr);
  AfxSetResourceHandle(texts);
  CHtmlProgressDlg dialog;
  dialog.Begin(nullptr, nullptr, TRUE);
  ASSERT_NE(dialog.m_hWnd, nullptr);
  dialog.InitProgress(10);
  dialog.SetProgress(4);
  dialog.AddLog(L"File written: /home/user/gallery/index.html");
  dialog.AddLog(L"Warning in 'main.js' on line 12: too much arguments for calling RGBColor(), additional arguments "
                L"will be ignored\n");
  dialog.Finish();
  ASSERT_TRUE(desktop_test::PumpUntil([&] {
    QWindow* const shown = desktop_test::DesktopWindowOf(dialog.m_hWnd);
    return shown && shown->isExposed();
  }));
  const std::string path = desktop_test::ScreenshotPath("gallery_progress");
  int frames = 0;
  EXPECT_TRUE(desktop_test::PumpUntil([&] { return ++frames > 10 && kp::ui::qt_host::GrabScreenPng(path); }));
  EXPECT_FALSE(QImage(QString::fromStdString(path)).isNull());
  RECT close{};
  ::GetWindowRect(::GetDlgItem(dialog.m_hWnd, CHtmlProgressDlg::kCloseId), &close);
  ASSERT_TRUE(kp::ui::qt_host::FakeClick({(close.left + close.right) / 2, (close.top + close.bottom) / 2}));
  EXPECT_TRUE(desktop_test::PumpUntil([&] { return dialog.IsClosed() != FALSE; }));
  dialog.Close();
  AfxSetResourceHandle(nullptr);
  FreeLibrary(texts);
}

}  // namespace
