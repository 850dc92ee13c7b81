// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's EXIF backup commands on the headless host over real photos: backing up the
// selection after its question writes a backup beside each photo that has metadata (none for a
// photo without), restoring after its question gives back the blocks the reference tool listed,
// and deleting after its question removes the backups; a question answered No changes nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "klu/browser/frame/tests/photo_folder.h"
#include "klu/browser/tests/browser_window_test.h"
#include "klu/dialogs/assign/tests/dialog_steps.h"
#include "platform/ui/host_null.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;
using kelvo::test::RunProgram;

namespace {

constexpr UINT kBackUp = 10035, kDelete = 10038, kRestoreAll = 10039;

std::string Blocks(const fs::path& photo) {
  return RunProgram("/usr/bin/exiftool", {"-a", "-G1", "-s", "-sort", "-x", "System:all", "-x", "File:all", "-x",
                                          "Composite:all", "-x", "ExifTool:all", photo.string()})
      .out;
}

class BrowserExifBackupTest : public BrowserWindowTest {
 protected:
  BrowserExifBackupTest()
      : BrowserWindowTest("Software\\KelvoBrowserExifBackupTest", L"BrowserExifBackupTestMain", "exif_backup") {}
  void SetUp() override {
    BrowserWindowTest::SetUp();
    photo_ = root_ / "photos" / "tagged.jpg";
    backup_ = root_ / "photos" / "tagged.jpg.exifbak";
    fs::create_directories(root_ / "photos");
    browser_test::MakePhoto(photo_, "64x48");
    browser_test::MakePhoto(root_ / "photos" / "plain.jpg", "64x48");
    const auto tagged = RunProgram("/usr/bin/exiftool", {"-q", "-overwrite_original", "-Make=Kelvo", "-Model=Kelvo Test", "-ExposureTime=1/100",
                                                         "-IPTC:Keywords=harbour", photo_.string()});
    ASSERT_EQ(tagged.exit_code, 0) << tagged.err;
    browser_.SetWindowPos(nullptr, 0, 0, 800, 600, SWP_NOZORDER);
    browser_.BrowseToPath(kp::Utf8ToWide((root_ / "photos").string()).c_str());
    ASSERT_TRUE(browser_test::WaitUntil([&] { return browser_.Folder().GetCounts().items == 2; }, true));
    Select({"tagged.jpg", "plain.jpg"});
  }
  // Runs the command, answering its question; the question's caption.
  std::wstring Run(UINT command, int answer) {
    std::wstring caption;
    Steps({[&] {
      caption = ActiveCaption();
      ClickInActive(answer);
    }});
    ::SendMessageW(browser_.GetSafeHwnd(), WM_COMMAND, command, 0);
    kp::ui::null_host::PumpMessages();
    return caption;
  }

  fs::path photo_, backup_;
};

}  // namespace

TEST_F(BrowserExifBackupTest, BackUpRestoreAndDeleteAfterTheirQuestions) {
  const std::string before = Blocks(photo_);
  EXPECT_EQ(Run(kBackUp, IDNO), L"Back up EXIF data");
  EXPECT_FALSE(fs::exists(backup_));
  Run(kBackUp, IDYES);
  EXPECT_TRUE(fs::exists(backup_));
  EXPECT_FALSE(fs::exists(root_ / "photos" / "plain.jpg.exifbak")) << "a photo without metadata has no backup";

  ASSERT_EQ(RunProgram("/usr/bin/exiftool", {"-q", "-overwrite_original", "-all=", photo_.string()}).exit_code, 0);
  ASSERT_NE(Blocks(photo_), before);
  EXPECT_EQ(Run(kRestoreAll, IDNO), L"Restore EXIF backups");
  EXPECT_NE(Blocks(photo_), before);
  Run(kRestoreAll, IDYES);
  EXPECT_EQ(Blocks(photo_), before);

  EXPECT_EQ(Run(kDelete, IDNO), L"Delete EXIF backups");
  EXPECT_TRUE(fs::exists(backup_));
  Run(kDelete, IDYES);
  EXPECT_FALSE(fs::exists(backup_));
}
