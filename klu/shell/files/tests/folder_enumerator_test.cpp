// SPDX-License-Identifier: GPL-3.0-or-later
// Stepping through a real folder of the folder model: order, files that cannot be opened, an
// owner that will not leave its file, and a file that appears meanwhile.
#include "klu/shell/files/folder_enumerator.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "kba/archive.h"
#include "kba/folder_api.h"
#include "kba/media_events.h"
#include "klu/browser/archive/medium_request_dialog.h"
#include "klu/browser/archive/tests/away_medium.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/utils/language_loader.h"
#include "platform/ui/message_log.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/tests/dialog_items.h"
#include "platform/ui/user.h"
#include "klu/shell/files/folder_object.h"
#include "klu/shell/files/tests/started_media.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

// Opens what it is asked to, except the names it refuses; one refused name also stops the step.
class Stepper : public CFolderEnumerator {
 public:
  HWND GetOwnerWindow() override { return owner; }
  // Turns no item away, so only OpenFile decides which files are passed over. The folder is kept
  // as a bare pointer without a reference of its own, so it is to be used only while the
  // enumerator is still open.
  BOOL AcceptItem(IUnknown* folder, KDAITEM) override {
    seenFolder = folder;
    return TRUE;
  }
  BOOL OpenFile(const wchar_t* path, BOOL* stop) override {
    const std::string name = fs::path(kp::WideToUtf8(path)).filename().string();
    // Recorded before the refusal, so the list also shows the files a step tried and passed over.
    tried.push_back(name);
    if (refused.count(name)) {
      *stop = name == stopAt;
      return FALSE;
    }
    shown = name;
    return TRUE;
  }
  // Asks the enumerator for its own position, while `shown` is the last file OpenFile accepted.
  // Comparing both shows whether a failed step moved the position.
  std::string Current() {
    wchar_t path[MAX_PATH] = {};
    GetCurrentPath(path, MAX_PATH);
    return fs::path(kp::WideToUtf8(path)).filename().string();
  }

  HWND owner = nullptr;
  IUnknown* seenFolder = nullptr;  // the folder the last step walked
  std::set<std::string> refused;
  std::string stopAt;
  std::string shown;
  std::vector<std::string> tried;
};

class FolderEnumeratorTest : public StartedMediaTest {
 protected:
  void SetUp() override {
    StartedMediaTest::SetUp();
    folder_ = kelvo::test::MakeTempDir("steps");
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) kelvo::test::WriteFileBytes(folder_ / name, "x");
  }
  void TearDown() override {
    // The enumerator is closed before the base class shuts down the media services. The member's
    // destructor would run only after TearDown.
    stepper_.Close();
    StartedMediaTest::TearDown();
  }
  std::wstring Path(const char* name) const { return kp::Utf8ToWide((folder_ / name).string()); }

  fs::path folder_;
  Stepper stepper_;
};

TEST_F(FolderEnumeratorTest, StepsGoInTheFoldersOrderAndStopAtItsEnds) {
  EXPECT_FALSE(stepper_.Open(context_, L"", nullptr, 0xFFFFFFFF));
  EXPECT_FALSE(stepper_.HasNext());
  ASSERT_TRUE(stepper_.Open(context_, Path("b.jpg").c_str(), nullptr, 0xFFFFFFFF));
  // Nothing is listed before the first step: both ways look open.
  EXPECT_TRUE(stepper_.HasNext());
  EXPECT_TRUE(stepper_.HasPrevious());
  EXPECT_EQ(stepper_.Current(), "b.jpg");
  ASSERT_TRUE(stepper_.Next());
  EXPECT_EQ(stepper_.shown, "c.jpg");
  EXPECT_FALSE(stepper_.HasNext());
  // A step past the end fails and must leave the position on c.jpg, or the Previous below would
  // not arrive at b.jpg.
  EXPECT_FALSE(stepper_.Next());
  EXPECT_FALSE(stepper_.HasNext());
  ASSERT_TRUE(stepper_.Previous());
  EXPECT_EQ(stepper_.shown, "b.jpg");
  ASSERT_TRUE(stepper_.First());
  EXPECT_EQ(stepper_.shown, "a.jpg");
  EXPECT_FALSE(stepper_.HasPrevious());
  EXPECT_TRUE(stepper_.HasNext());
  ASSERT_TRUE(stepper_.Last());
  EXPECT_EQ(stepper_.shown, "c.jpg");
  EXPECT_EQ(stepper_.Current(), "c.jpg");
  EXPECT_FALSE(stepper_.HasNext());
}

TEST_F(FolderEnumeratorTest, AFolderOpenedFromAFilesPathIsInTheStepMode) {
  ASSERT_TRUE(stepper_.Open(context_, Path("a.jpg").c_str(), nullptr, 0xFFFFFFFF));
  ASSERT_TRUE(stepper_.Next());
  const kp::ComPtr<IKdaFolder> opened = FolderObject(stepper_.seenFolder);
  ASSERT_TRUE(opened);
  // The mode was set when the folder was opened: setting it again changes nothing.
  EXPECT_EQ(opened->SetEnumerationMode(2), S_FALSE);
  // A real change answers S_OK, which shows that the S_FALSE above meant mode 2 was already set.
  EXPECT_EQ(opened->SetEnumerationMode(0), S_OK);
}

TEST_F(FolderEnumeratorTest, AFileThatCannotBeOpenedIsPassedUnlessTheOwnerStops) {
  ASSERT_TRUE(stepper_.Open(context_, Path("a.jpg").c_str(), nullptr, 0xFFFFFFFF));
  stepper_.refused = {"b.jpg"};
  // From a.jpg the step tries b.jpg, is refused without a stop, and goes on to c.jpg within the
  // same call.
  ASSERT_TRUE(stepper_.Next());
  EXPECT_EQ(stepper_.shown, "c.jpg");
  EXPECT_EQ(stepper_.tried, (std::vector<std::string>{"b.jpg", "c.jpg"}));
  // The owner will not leave its file: nothing changes.
  stepper_.stopAt = "b.jpg";
  // Here the refusal of b.jpg also sets the stop flag, so a.jpg is not tried and the position
  // stays on c.jpg.
  EXPECT_FALSE(stepper_.Previous());
  EXPECT_EQ(stepper_.Current(), "c.jpg");
  EXPECT_TRUE(stepper_.HasPrevious());
}

TEST_F(FolderEnumeratorTest, AFileAddedWhileTheLastIsShownCanBeReached) {
  ASSERT_TRUE(stepper_.Open(context_, Path("c.jpg").c_str(), nullptr, 0xFFFFFFFF));
  // This step makes the enumerator list the folder. Before it HasNext answers TRUE regardless, and
  // the waiting loop below would end before the new file was noticed.
  EXPECT_FALSE(stepper_.Next());
  EXPECT_FALSE(stepper_.HasNext());
  kelvo::test::WriteFileBytes(folder_ / "d.jpg", "x");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  // The new file becomes known only through folder events, so the loop keeps handling them. The
  // deadline turns a lost event into a failed assertion instead of a hang.
  while (!stepper_.HasNext() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    KdaCheckForEvents(0);
  }
  ASSERT_TRUE(stepper_.HasNext());
  ASSERT_TRUE(stepper_.Next());
  EXPECT_EQ(stepper_.shown, "d.jpg");
}

TEST_F(FolderEnumeratorTest, ARequestForAnArchivedMediumAsksTheUserOverTheOwner) {
  ASSERT_TRUE(kp::ui::RegisterStandardControlClasses());
  theThemeManager.Initialize(0, 0, 100, 0);
  HMODULE module = nullptr;
  // The request dialog takes its resources from this module, so it is loaded and set before the
  // event is raised.
  ASSERT_EQ(S_OK, LoadLanguageResourceDll("KLURes", &module));
  AfxSetResourceHandle(module);
  kp::ui::null_host::MessageLog log{L"EditorView"};
  stepper_.owner = CreateWindowExW(0, log.ClassName().c_str(), nullptr, WS_POPUP | WS_VISIBLE, 0, 0, 300, 200,
                                   nullptr, nullptr, nullptr, nullptr);
  // The serial number is shown as two groups of four hexadecimal digits: 0x12345678 becomes
  // 1234-5678.
  AwayMedium card(L"Summer card", 0x12345678);
  std::wstring name, serial;
  HWND owner = nullptr;
  // Registered before the event, because OnFolderEvent returns only after the dialog has closed.
  // The callback reads the fields while the dialog is open, then cancels it so that the call can
  // finish.
  kp::ui::null_host::WhenIdle([&] {
    const HWND dialog = GetActiveWindow();
    name = ItemText(dialog, CMediumRequestDialog::kNameId);
    serial = ItemText(dialog, CMediumRequestDialog::kSerialId);
    owner = GetWindow(dialog, GW_OWNER);
    Press(dialog, IDCANCEL);
  });
  EXPECT_EQ(stepper_.OnFolderEvent(KDA_EVENT_ARCHIVE_MEDIUM_WANTED, &card), S_OK);
  EXPECT_EQ(name, L"Summer card");
  EXPECT_EQ(serial, L"1234-5678");
  EXPECT_EQ(owner, stepper_.owner);
  DestroyWindow(stepper_.owner);
  // The handle is reset before the module is freed, so no resource lookup is left pointing at an
  // unloaded library.
  AfxSetResourceHandle(nullptr);
  FreeLanguageResourceDll(module);
  theThemeManager.Release();
}

}  // namespace
