// SPDX-License-Identifier: GPL-3.0-or-later
// What a test of the browser window on the headless host needs: started media services, the
// standard controls, a registry root of its own (emptied before and after), the theme manager
// when asked, the application's texts, the coordinator and media context as the shell's
// objects, a scratch folder (removed afterwards) and the browser made inside a visible
// 800 x 600 main window whose messages are logged. The browser goes before the media services
// stop, so that the thumbnails it holds are released while the image library still runs.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "kba/registry.h"
#include "klu/browser/browser_frame.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/shell/files/tests/started_media.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/app_media_context.h"
#include "klu/utils/language_loader.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/message_log.h"
#include "platform/ui/standard_controls.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

class BrowserWindowTest : public StartedMediaTest {
 protected:
  // registryRoot: the test's own root; mainClass: the main window's class name; folderStem:
  // the name the scratch folder begins with; themed: the theme manager is set up around it.
  BrowserWindowTest(const char* registryRoot, const wchar_t* mainClass, const char* folderStem, bool themed = false)
      : registryRoot_(registryRoot), folderStem_(folderStem), themed_(themed), log_(mainClass) {}

  void SetUp() override {
    StartedMediaTest::SetUp();
    ASSERT_TRUE(kp::ui::RegisterStandardControlClasses());
    KbaSetRegRoot(registryRoot_);
    KbaDeleteRegKeyW(nullptr, nullptr);
    if (themed_) theThemeManager.Initialize(0, 0, 100, 0);
    ASSERT_EQ(S_OK, LoadLanguageResourceDll("KLURes", &module_));
    AfxSetResourceHandle(module_);
    SetShellObjects({.coordinator = &coordinator_, .mediaContext = context_});
    SetAppMediaContext(context_);
    root_ = kelvo::test::MakeTempDir(folderStem_);
    main_ = CreateWindowExW(0, log_.ClassName().c_str(), L"Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 800, 600,
                            nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(browser_.CreateIn(CWnd::FromHandle(main_), 1));
  }
  void TearDown() override {
    browser_.DestroyWindow();
    browserObject_.reset();
    DestroyWindow(main_);
    SetAppMediaContext(nullptr);
    SetShellObjects({});
    KbaDeleteRegKeyW(nullptr, nullptr);
    AfxSetResourceHandle(nullptr);
    FreeLanguageResourceDll(module_);
    if (themed_) theThemeManager.Release();
    StartedMediaTest::TearDown();
    std::filesystem::remove_all(root_);
  }

  // Selects the items of those file names alone, as Ctrl+clicks do.
  void Select(const std::vector<std::string>& names) {
    browser_.Folder().DeselectAll();
    for (const std::string& name : names) {
      const KDAITEM item = browser_.Folder().FindItemByFileName(kp::Utf8ToWide(name).c_str());
      ASSERT_NE(item, nullptr) << name;
      browser_.ClickItem(item, FALSE, TRUE, TRUE);
    }
  }

  // Whether the browser's update request enables the command.
  bool Enabled(UINT command) {
    struct Request : CCmdUI {
      void Enable(BOOL on) override { enabled = on; }
      BOOL enabled = -1;
    } request;
    request.m_nID = command;
    return browser_.OnCmdMsg(command, CN_UPDATE_COMMAND_UI, &request, nullptr) && request.enabled == TRUE;
  }

  const char* registryRoot_;
  const char* folderStem_;
  const bool themed_;
  kp::ui::null_host::MessageLog log_;
  HINSTANCE module_ = nullptr;
  CKluCoordinator coordinator_;
  std::filesystem::path root_;
  HWND main_ = nullptr;

 private:
  std::optional<CKluBrowser> browserObject_;

 protected:
  // Valid until TearDown.
  CKluBrowser& browser_ = browserObject_.emplace();
};
