// SPDX-License-Identifier: GPL-3.0-or-later
// Resetting, loading and saving all settings through the commands, on the headless host with
// the questions and the file dialog answered as a user would.
#include "klu/shell/settings/settings_commands.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "kba/registry.h"
#include "kba/runtime.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/settings_files/file_crc32.h"
#include "klu/shell/settings_files/registry_file.h"
#include "klu/tests/owned_dialog_test.h"
#include "platform/com/hresult.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/host_null.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"
#include "platform/win/file_ops.h"
#include "platform/win/text.h"
#include "platform/win/volumes.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
namespace null_host = kp::ui::null_host;

// Drives the reset, import and export commands through their dialogs and checks the stored
// request, the texts shown and the bytes on disk. A command does not return until its windows are
// answered, so a test first queues the user's replies with Choose and Answer, in the order the
// windows will open, and then calls the command. The texts of answered boxes collect in asked_,
// whose last entry tells the outcome. Other tests call the file functions directly, and one
// carries a request through the load at the next start.
std::wstring Wide(const fs::path& path) { return kp::Utf8ToWide(path.string()); }

// The default "(none)" tells a request that was never stored from one that is stored but empty.
// The text is copied before the loaded string is freed.
std::wstring Request() {
  wchar_t* text = KbaLoadRegStringW(L"Preferences", kLoadSettingsRequest, L"(none)", 0);
  const std::wstring request = text;
  KbaFreeLoadedStringW(text);
  return request;
}

// Where a load request for the file points: the file itself on a fixed volume, else its copy in
// the temporary folder.
std::wstring RequestFor(const fs::path& file) {
  // Follows the same rule as StoreSettingsImportRequest, so the tests hold whether or not the test
  // folder lies on a fixed volume.
  wchar_t root[MAX_PATH] = {};
  if (GetVolumePathNameW(Wide(file).c_str(), root, MAX_PATH) && GetDriveTypeW(root) == DRIVE_FIXED) return Wide(file);
  wchar_t temporary[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temporary);
  return temporary + Wide(file.filename());
}

class SettingsCommandsTest : public OwnedDialogTest {
 protected:
  SettingsCommandsTest() : OwnedDialogTest("Software\\KELVO\\Kelvo Lumiva 13", L"SettingsOwner", {300, 200}) {}
  void SetUp() override {
    OwnedDialogTest::SetUp();
    folder_ = kelvo::test::MakeTempDir("settings");
  }
  // Answers the next message box with the button, keeping its text.
  void Answer(int button) {
    null_host::WhenIdle([this, button] {
      const HWND box = GetActiveWindow();
      wchar_t text[1024] = {};
      GetDlgItemTextW(box, 0xFFFF, text, 1024);
      asked_.emplace_back(text);
      // Posted, not sent, so the box handles the click after this callback has returned.
      PostMessageW(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
    });
  }
  // Chooses the path in the next file dialog.
  void Choose(const fs::path& path) {
    // The path is captured by value because the callback runs after Choose has returned.
    null_host::WhenIdle([path] {
      const HWND dialog = GetActiveWindow();
      SetDlgItemTextW(dialog, kFileNameId, Wide(path).c_str());
      SetFocus(GetDlgItem(dialog, kFileNameId));
      SendDlgItemMessageW(dialog, IDOK, BM_CLICK, 0, 0);
    });
  }

  fs::path folder_;
  std::vector<std::wstring> asked_;
};

TEST_F(SettingsCommandsTest, SavedSettingsCarryTheirChecksumAndAreAcceptedForTheNextStart) {
  KbaSaveRegIntW(L"Preferences\\General", L"UIColorTheme", 2, 0);
  KbaSaveRegStringW(L"Preferences\\Folders", L"DataFolder", L"/home/someone/data", 0);
  const fs::path file = folder_ / "mine.reg";
  // The target exists already, so this run goes through the replace question and the move over an
  // older file.
  kelvo::test::WriteFileBytes(file, "an older file");
  Choose(file);
  Answer(IDYES);  // the dialog asks before replacing a file
  Answer(IDOK);
  ExportSettings(window_);
  EXPECT_EQ(asked_.back(), Text(kExportedText));
  const std::wstring wide = Wide(file);
  EXPECT_FALSE(CFileCrc32().IsDamaged(wide.c_str()));
  uint32_t stored = 0;
  // IsDamaged also accepts a file without a checksum line, so finding the stored line is checked
  // separately.
  EXPECT_EQ(CFileCrc32().ReadStoredCrc(wide.c_str(), &stored), 1);
  EXPECT_EQ(GetRegistryFileVersion(wide.c_str()), 13);
  const std::string bytes = kelvo::test::ReadFileBytes(file);
  const std::wstring text = kp::Utf16LEBytesToWide(bytes.data(), bytes.size());
  EXPECT_NE(text.find(L"\"UIColorTheme\"=dword:00000002"), std::wstring::npos);
  // The data folder was saved above but is among what the export leaves out.
  EXPECT_EQ(text.find(L"DataFolder"), std::wstring::npos);
  // Nothing is left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1);

  // Reset, then load: the last request wins.
  Answer(IDYES);
  Answer(IDOK);
  RequestDefaultSettings(window_);
  EXPECT_EQ(Request(), kLoadDefaultSettingsRequest);
  Answer(IDYES);
  Choose(file);
  Answer(IDOK);
  ImportSettings(window_);
  EXPECT_EQ(Request(), RequestFor(file));
  EXPECT_EQ(asked_.back(), Text(kSettingsAtNextStartText));
}

TEST_F(SettingsCommandsTest, AChangedOrForeignFileIsRefusedAndChangesNothing) {
  const fs::path file = folder_ / "saved.reg";
  ASSERT_TRUE(ExportSettingsFile(Wide(file).c_str()));
  std::string bytes = kelvo::test::ReadFileBytes(file);
  // One flipped bit makes the bytes disagree with the checksum, while the rest of the file stays
  // as exported.
  bytes[bytes.size() - 50] ^= 0x01;
  const fs::path changed = folder_ / "changed.reg";
  kelvo::test::WriteFileBytes(changed, bytes);
  const fs::path foreign = folder_ / "foreign.reg";
  kelvo::test::WriteFileBytes(foreign, "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Other]\r\n");
  // Without a checksum line a file of the suite is taken.
  const fs::path unsigned_ = folder_ / "unsigned.reg";
  // The key names version 12, so settings of an earlier version are accepted too.
  kelvo::test::WriteFileBytes(unsigned_, "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\KELVO\\Kelvo Lumiva 12]\r\n");
  EXPECT_TRUE(IsImportableSettingsFile(Wide(unsigned_).c_str()));
  for (const fs::path& refused : {changed, foreign}) {
    SCOPED_TRACE(refused.string());
    Answer(IDYES);
    Choose(refused);
    Answer(IDOK);
    ImportSettings(window_);
    EXPECT_EQ(asked_.back(), Text(kNotASettingsFileText));
    // No request was stored earlier in this test, so the default shows that the refusal wrote
    // nothing.
    EXPECT_EQ(Request(), L"(none)");
  }
  // Declining the question opens no file dialog.
  Answer(IDNO);
  ImportSettings(window_);
  EXPECT_EQ(Request(), L"(none)");
}

TEST_F(SettingsCommandsTest, TheNextStartLoadsTheSavedSettingsBack) {
  KbaInit();
  KbaSaveRegIntW(L"Preferences\\General", L"UIColorTheme", 1, 0);
  KbaSaveRegStringW(L"Preferences\\General", L"KDASkin", L"kept on this computer", 0);
  const fs::path file = folder_ / "round.reg";
  ASSERT_TRUE(ExportSettingsFile(Wide(file).c_str()));
  // The values change after the export, so a load that did nothing would leave 3 where the file
  // holds 1.
  KbaSaveRegIntW(L"Preferences\\General", L"UIColorTheme", 3, 0);
  KbaSaveRegStringW(L"Preferences\\General", L"KDASkin", L"changed since", 0);
  ASSERT_TRUE(StoreSettingsImportRequest(Wide(file).c_str()));
  Answer(IDOK);  // the start tells that the settings were loaded
  CKluCoordinator options;
  // Load carries out the stored request before it reads the options, so this one call stands for
  // the next start.
  options.Load();
  EXPECT_EQ(options.GetUIColorTheme(), 1);
  EXPECT_EQ(options.strKDASkin, L"changed since");  // never saved into a file
  // Empty, not "(none)": the value is still there, but its request is used up.
  EXPECT_EQ(Request(), L"");
  KbaDone();
}

TEST_F(SettingsCommandsTest, AFileOnAVolumeThatMayGoIsLoadedFromACopy) {
  const fs::path memory = "/dev/shm";
  if (!fs::is_directory(memory)) GTEST_SKIP() << "no memory file system at /dev/shm";
  const fs::path file = memory / ("kelvo-settings-" + std::to_string(getpid()) + ".reg");
  ASSERT_TRUE(ExportSettingsFile(Wide(file).c_str()));
  ASSERT_TRUE(StoreSettingsImportRequest(Wide(file).c_str()));
  const std::wstring request = Request();
  EXPECT_EQ(request, RequestFor(file));
  // Shows that a copy was really made; RequestFor alone would also agree with the file's own path
  // on a fixed volume.
  EXPECT_NE(request, Wide(file));
  EXPECT_EQ(kelvo::test::ReadFileBytes(kp::WideToUtf8(request)), kelvo::test::ReadFileBytes(file));
  fs::remove(file);
}

TEST_F(SettingsCommandsTest, AReadOnlyTargetIsNotReplaced) {
  const fs::path file = folder_ / "locked.reg";
  kelvo::test::WriteFileBytes(file, "keep");
  // The folder stays writable, so a plain move would succeed; the refusal has to come from the
  // attribute check in ExportSettingsFile.
  chmod(file.c_str(), 0444);
  Choose(file);
  Answer(IDYES);  // the dialog asks before replacing a file
  Answer(IDOK);
  ExportSettings(window_);
  EXPECT_EQ(asked_.back(), Text(kExportFailedText));
  EXPECT_EQ(kelvo::test::ReadFileBytes(file), "keep");
  // The refusal comes before the hidden file is created, so the folder holds just the target.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1);
}

}  // namespace
