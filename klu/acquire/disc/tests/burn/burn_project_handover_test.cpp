// SPDX-License-Identifier: GPL-3.0-or-later
// The wizard with stand-ins of the helper programs, all in this test program's own folder (a
// folder of its own, so that no other test finds them): the disc burning program keeps the
// project it is given, which xmllint reads back after iconv; the disc viewer leaves its cache in
// the staging folder, which is staged once however often Next is pressed; the disc's launcher
// is taken from there too.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "kba/registry.h"
#include "klu/acquire/disc/burn_data_cd_wizard.h"
#include "klu/tests/owned_dialog_test.h"
#include "klu/utils/path_helpers.h"
#include "platform/ui/tests/dialog_items.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;
namespace null_host = kp::ui::null_host;

namespace {

class BurnProjectHandover : public OwnedDialogTest {
 protected:
  BurnProjectHandover() : OwnedDialogTest("Software\\KelvoDataDiscBurnTest", L"DataDiscBurnOwner") {}

  void SetUp() override {
    OwnedDialogTest::SetUp();
    programs_ = kp::WideToUtf8(ProgramFolderPath());
    std::ofstream(programs_ / "kdisc") << "#!/bin/sh\ncp \"${1#filelist:}\" \"$KELVO_KDISC_RECORD\"\n";
    chmod((programs_ / "kdisc").c_str(), 0755);
  }
  void TearDown() override {
    fs::remove(programs_ / "kdisc");
    OwnedDialogTest::TearDown();
  }

  // The value of the XPath expression over the recorded project.
  std::string Query(const std::string& expression) const {
    const auto value = kelvo::test::RunProgram("/usr/bin/xmllint", {"--xpath", expression, utf8_.string()});
    EXPECT_EQ(0, value.exit_code) << expression << ": " << value.err;
    std::string text = value.out;
    if (!text.empty() && text.back() == '\n') text.pop_back();  // xmllint ends its answer with a line
    return text;
  }

  fs::path programs_;
  const fs::path folder_ = kelvo::test::MakeTempDir("disc-burn");
  const fs::path record_ = folder_ / "project.xml", utf8_ = folder_ / "project-utf8.xml";
};

TEST_F(BurnProjectHandover, TheBurnHandsTheDiscListToTheBurningProgram) {
  fs::create_directories(folder_ / "Trip");
  kelvo::test::WriteFileBytes(folder_ / "Trip" / "a&b.jpg", "photo");
  CDataDiscList list;
  AddDataDiscEntry(nullptr, list, kp::Utf8ToWide((folder_ / "Trip").string()).c_str(),
                   kp::Utf8ToWide(folder_.string()).c_str());
  ASSERT_EQ(2u, list.Count());
  setenv("KELVO_KDISC_RECORD", record_.c_str(), 1);
  KbaSaveRegIntW(CBurnDataCDCDViewer::kSettingsKey, L"addViewer", 0, 0);  // the disc alone, viewer or not
  CBurnDataCDWizard wizard(30131, list, kp::Utf8ToWide(folder_.string()).c_str(), L"Trip \"24\"", &ownerWnd_, 0, 0);
  ASSERT_TRUE(wizard.Create(&ownerWnd_));
  ASSERT_TRUE(wizard.PressButton(PSBTN_NEXT));
  null_host::PumpMessages();
  // A burn that fails says so in a message box: it is answered and its text kept, so that the
  // test fails with it instead of waiting in the box's loop.
  std::wstring message;
  null_host::WhenIdle([&message] {
    if (const HWND box = ActiveMessageBox()) {
      message = ItemText(box, 0xFFFF);
      Press(box, IDOK);
    }
  });
  SendMessageW(wizard.GetActivePage()->m_hWnd, WM_COMMAND, MAKEWPARAM(CBurnDataCDSummary::kBurnId, BN_CLICKED), 0);
  ASSERT_EQ(L"", message);
  for (int i = 0; i < 200 && !fs::exists(record_); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_TRUE(fs::exists(record_)) << "the burning program did not get its project";
  EXPECT_TRUE(IsWindow(wizard.m_hWnd)) << "the wizard stays open";
  wizard.DestroyWindow();

  const auto converted = kelvo::test::RunProgram("/usr/bin/iconv", {"-f", "UTF-16LE", "-t", "UTF-8", record_.string()});
  ASSERT_EQ(0, converted.exit_code) << converted.err;
  kelvo::test::WriteFileBytes(utf8_, converted.out);
  EXPECT_EQ("data", Query("string(/kdisc/@mode)"));
  EXPECT_EQ("0", Query("string(/kdisc/params/@save_iso)"));
  EXPECT_EQ("Trip \"24\"", Query("string(/kdisc/params/@volume_label)"));
  EXPECT_EQ("2", Query("string(/kdisc/files/@count)"));
  EXPECT_EQ("2", Query("count(/kdisc/files/file)"));
  EXPECT_EQ("*", Query("string(/kdisc/files/file[1]/@path)"));
  EXPECT_EQ("/Trip", Query("string(/kdisc/files/file[1]/@name)"));
  EXPECT_EQ((folder_ / "Trip" / "a&b.jpg").string(), Query("string(/kdisc/files/file[2]/@path)"));
  EXPECT_EQ("/Trip/a&b.jpg", Query("string(/kdisc/files/file[2]/@name)"));
}

TEST_F(BurnProjectHandover, AnInstalledViewerIsOfferedAndStagedOnce) {
  std::ofstream(programs_ / "KCDViewer.exe")
      << "#!/bin/sh\n[ \"$1\" = /cache ] && mkdir -p \"$2CDKLUCache.dat\" && printf cache > \"$2CDKLUCache.dat/"
      << kp::WideToUtf8(kViewerCacheFile) << "\"\n";
  chmod((programs_ / "KCDViewer.exe").c_str(), 0755);
  kelvo::test::WriteFileBytes(programs_ / "start", "launcher");
  kelvo::test::WriteFileBytes(folder_ / "a.jpg", "photo");
  CDataDiscList list;
  AddDataDiscEntry(nullptr, list, kp::Utf8ToWide((folder_ / "a.jpg").string()).c_str(), kp::Utf8ToWide(folder_.string()).c_str());
  CBurnDataCDWizard wizard(30131, list, kp::Utf8ToWide(folder_.string()).c_str(), L"Trip", &ownerWnd_, 0, 0);
  ASSERT_TRUE(wizard.Create(&ownerWnd_));
  const HWND viewer = wizard.GetActivePage()->m_hWnd;
  EXPECT_EQ(BST_CHECKED, IsDlgButtonChecked(viewer, CBurnDataCDCDViewer::kAddViewerId));
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(viewer, CBurnDataCDCDViewer::kThumbnailsId)));
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(viewer, CBurnDataCDCDViewer::kStartFolderId))) << "the disc has no folder";
  ASSERT_TRUE(wizard.PressButton(PSBTN_NEXT));
  null_host::PumpMessages();
  const std::wstring staging = wizard.StagingFolder();
  ASSERT_FALSE(staging.empty());
  const fs::path cache = fs::path(kp::WideToUtf8(staging)) / "CDKLUCache.dat" / kp::WideToUtf8(kViewerCacheFile);
  EXPECT_EQ("cache", kelvo::test::ReadFileBytes(cache)) << "the viewer's cache run waited for";
  const std::deque<SCDFile>& files = wizard.ViewerFiles().Entries();
  ASSERT_GE(files.size(), 8u);
  // The disc's launcher is the program's own "start".
  const auto launcher = std::find_if(files.begin(), files.end(),
                                     [](const SCDFile& file) { return std::wstring(file.name) == L"/start.exe"; });
  ASSERT_NE(launcher, files.end());
  EXPECT_EQ(kp::Utf8ToWide((programs_ / "start").string()), launcher->source);
  EXPECT_EQ(8u, launcher->size);
  EXPECT_EQ(5u, files[7].size) << "the cache file's entry";
  EXPECT_EQ(list.Count() + files.size(), wizard.OutputList().size());
  ASSERT_TRUE(wizard.PressButton(PSBTN_BACK));
  null_host::PumpMessages();
  ASSERT_TRUE(wizard.PressButton(PSBTN_NEXT));
  null_host::PumpMessages();
  EXPECT_EQ(staging, wizard.StagingFolder()) << "staged once";
  wizard.DestroyWindow();
  fs::remove(programs_ / "KCDViewer.exe");
  fs::remove(programs_ / "start");
}

}  // namespace
