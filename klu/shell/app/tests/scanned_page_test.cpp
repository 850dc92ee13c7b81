// SPDX-License-Identifier: GPL-3.0-or-later
// A page the scanner bridge hands to the main frame as a file handle, on the headless host: it
// opens in a new editor tab when the scan sets no target, goes into the scan's files when it
// does, and its temporary file is gone either way.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "klu/shell/app/klu_app.h"
#include "klu/shell/frame/main_frame.h"
#include "klu/shell/frame/module_tab_set.h"
#include "klu/utils/twain_helper.h"
#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/host_null.h"
#include "platform/ui/user.h"
#include "platform/ui/tests/dialog_items.h"
#include "platform/win/file_handles.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
namespace host = kp::ui::null_host;

class ScannedPage : public testing::Test {
 protected:
  void SetUp() override {
    runtime_ = kelvo::test::MakeTempDir("scanned-page-run");
    ::setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
    root_ = kelvo::test::MakeTempDir("scanned-page");
    ASSERT_TRUE(app_.InitInstance());
  }
  void TearDown() override {
    if (app_.GetFrame() != nullptr) ::SendMessageW(app_.GetFrame()->GetSafeHwnd(), WM_CLOSE, 0, 0);
    app_.ExitInstance();
    fs::remove_all(root_);
    fs::remove_all(runtime_);
  }
  // Hands the frame a new page file as the bridge does; the page file's path.
  fs::path HandOver(const char* name) {
    const fs::path page = root_ / name;
    EXPECT_EQ(kelvo::test::RunProgram("/usr/bin/convert", {"-size", "64x48", "xc:teal", page.string()}).exit_code, 0);
    const HANDLE file = ::CreateFileW(page.wstring().c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_EQ(::SendMessageW(app_.GetFrame()->GetSafeHwnd(), CTwainHelper::kImageFile,
                             reinterpret_cast<WPARAM>(file), 0),
              0);
    return page;
  }

  // Answers the next message box with No, looking at up to `tries` idle moments for it.
  static void AnswerNo(int tries) {
    host::WhenIdle([tries] {
      const HWND box = ActiveMessageBox();
      if (box) {
        ::SendDlgItemMessageW(box, IDNO, BM_CLICK, 0, 0);
      } else if (tries > 1) {
        AnswerNo(tries - 1);
      }
    });
  }

  fs::path runtime_, root_;
  host::Scope host_;
  CKluApp app_;
};

TEST_F(ScannedPage, WithoutATargetThePageOpensInANewEditorTab) {
  const int editors = theModuleTabSet.CountTabsOfKind(ModuleTab::kEditor);
  const fs::path page = HandOver("twain1.png");
  EXPECT_EQ(theModuleTabSet.CountTabsOfKind(ModuleTab::kEditor), editors + 1);
  EXPECT_FALSE(fs::exists(page));
  // The new image is unsaved: closing the application asks about it, answered No.
  AnswerNo(100);
}

TEST_F(ScannedPage, WithFilesAsTargetThePageIsSavedThere) {
  auto target = std::make_unique<ScanToFileTarget>();
  target->folder = root_.wstring() + L"/";
  target->nameTemplate = L"Scan{C}";
  target->extension = L".png";
  target->format = tagKbaFormatInfo{100, 0, 0, 0, 0, 0, 0};
  target->digits = 2;
  app_.GetFrame()->ScanPages().files = std::move(target);
  const int editors = theModuleTabSet.CountTabsOfKind(ModuleTab::kEditor);
  const fs::path page = HandOver("twain2.png");
  EXPECT_EQ(kelvo::test::RunProgram("/usr/bin/identify", {"-format", "%wx%h", (root_ / "Scan01.png").string()}).out,
            "64x48");
  EXPECT_EQ(theModuleTabSet.CountTabsOfKind(ModuleTab::kEditor), editors);
  EXPECT_FALSE(fs::exists(page));
}

}  // namespace
