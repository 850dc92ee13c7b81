// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's task wizard and publishing commands on the headless host: every row hands its
// wizard's runner the row's registry key, flag word and arguments, read back from what each
// runner was given; without an open folder the folder arguments are empty; a command whose
// wizard has no runner is left unanswered.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "klu/browser/frame/tests/photo_folder.h"
#include "klu/browser/task_wizard_launch.h"
#include "klu/browser/tests/browser_window_test.h"
#include "platform/win/text.h"

namespace fs = std::filesystem;

namespace {

// Sends each wizard command to the browser window as WM_COMMAND and checks the launch record its
// runner receives. The fixture registers a recording runner for every row's command, so a launch
// lands in a list instead of opening a dialog. The tests then compare that record with the row.
// The enum names the one folder field a row expects to be filled: the interface pointer, the
// handle or the text.
enum class Folder { kInterface, kHandle, kText };

// A value of -1 in the last two fields means the launch carries no such number. A row whose
// publish type is 0 or more expects the launch to report command 10073 instead of its own.
const struct Row {
  UINT command;
  const wchar_t* key;
  UINT flags;
  bool hasFlags;
  Folder folder;
  int leadingNumber;
  int publishType;
} kRows[] = {
    {10068, L"Dialogs\\Panorama", 7, true, Folder::kInterface, -1, -1},
    {10060, L"Dialogs\\AlignImage", 7, true, Folder::kInterface, -1, -1},
    {10061, L"Dialogs\\MultiexposureDenoise", 7, true, Folder::kInterface, -1, -1},
    {10062, L"Dialogs\\RemoveMovement", 7, true, Folder::kInterface, -1, -1},
    {10015, L"Dialogs\\Anaglyph", 7, true, Folder::kInterface, -1, -1},
    {10056, L"Dialogs\\RQD", 7, true, Folder::kInterface, 100, -1},
    {10051, L"Dialogs\\HDR", 7, true, Folder::kInterface, -1, -1},
    {10103, L"Dialogs\\SortWizard", 0, false, Folder::kText, -1, -1},
    {10052, L"Dialogs\\HTMLPublish", 3, true, Folder::kHandle, -1, -1},
    {10073, L"Dialogs\\Publish", 19, true, Folder::kHandle, -1, -1},
    {10074, L"Dialogs\\Publish", 19, true, Folder::kHandle, -1, 0},
    {10075, L"Dialogs\\Publish", 19, true, Folder::kHandle, -1, 1},
    {10076, L"Dialogs\\Publish", 19, true, Folder::kHandle, -1, 2},
    {10077, L"Dialogs\\Publish", 19, true, Folder::kHandle, -1, 3},
};
// The page-publishing wizard's runner serves all its commands.
constexpr UINT kPublishCommand = 10073;

class TaskWizardsTest : public BrowserWindowTest {
 protected:
  TaskWizardsTest() : BrowserWindowTest("Software\\KelvoTaskWizardsTest", L"TaskWizardsTestMain", "wizards") {}
  void SetUp() override {
    BrowserWindowTest::SetUp();
    for (const Row& row : kRows) {
      // The runner captures the fixture, so it must not stay registered once the test object is
      // gone; TearDown replaces each one with an empty function.
      SetTaskWizardRunner(row.command, [this](const TaskWizardLaunch& launch) {
        runs_.push_back(launch);
        return static_cast<INT_PTR>(IDCANCEL);
      });
    }
  }
  void TearDown() override {
    for (const Row& row : kRows) SetTaskWizardRunner(row.command, {});
    BrowserWindowTest::TearDown();
  }
  // What the command's wizard was given; fails when it was not run once.
  TaskWizardLaunch Launch(UINT command) {
    // Drops the records of earlier commands, so that the count checked below belongs to this
    // command alone.
    runs_.clear();
    ::SendMessageW(browser_.GetSafeHwnd(), WM_COMMAND, command, 0);
    EXPECT_EQ(runs_.size(), 1u) << command;
    // EXPECT_EQ does not stop the test, so an empty list is answered with a default record instead
    // of calling front() on it.
    return runs_.empty() ? TaskWizardLaunch{} : runs_.front();
  }
  std::vector<TaskWizardLaunch> runs_;
};

}  // namespace

TEST_F(TaskWizardsTest, EveryRowGivesItsWizardTheTableKeyFlagsAndArguments) {
  fs::create_directories(root_ / "photos");
  for (const char* name : {"a.jpg", "b.jpg"}) browser_test::MakePhoto(root_ / "photos" / name, "64x48");
  const std::wstring folder = kp::Utf8ToWide((root_ / "photos").string());
  browser_.BrowseToPath(folder.c_str());
  ASSERT_TRUE(browser_test::WaitUntil([&] { return browser_.Folder().GetCounts().items == 2; }, true));
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.command);
    const TaskWizardLaunch launch = Launch(row.command);
    // For example, 10075 has publish type 1 and must arrive as command 10073 with publish type 1,
    // while 10068 arrives as itself.
    EXPECT_EQ(launch.command, row.publishType >= 0 ? kPublishCommand : row.command);
    EXPECT_EQ(launch.parent, browser_.GetSafeHwnd());
    EXPECT_EQ(launch.registryKey, row.key);
    EXPECT_EQ(launch.hasFlags, row.hasFlags);
    EXPECT_EQ(launch.flags, row.flags);
    EXPECT_EQ(launch.leadingNumber, row.leadingNumber);
    EXPECT_EQ(launch.publishType, row.publishType);
    EXPECT_EQ(launch.context, row.folder == Folder::kText ? nullptr : context_);
    EXPECT_EQ(launch.folder, row.folder == Folder::kInterface ? browser_.Folder().GetFolder() : nullptr);
    EXPECT_EQ(launch.folderHandle, row.folder == Folder::kHandle ? browser_.Folder().GetFolderHandle() : nullptr);
    // Both sides are bool, so "not equal" means the text is filled exactly for the kText rows:
    // 10103 needs a text, every other row an empty one.
    EXPECT_NE(launch.folderText.empty(), row.folder == Folder::kText);
  }
}

TEST_F(TaskWizardsTest, WithoutAnOpenFolderTheWizardsStillRunWithNoFolderAndACommandWithoutRunnerDoesNothing) {
  ASSERT_EQ(browser_.Folder().GetFolder(), nullptr);
  // One command for each way of passing the folder: 10068 the interface, 10103 the text and 10074
  // the handle.
  for (const UINT command : {10068u, 10103u, 10074u}) {
    SCOPED_TRACE(command);
    const TaskWizardLaunch launch = Launch(command);
    EXPECT_EQ(launch.folder, nullptr);
    EXPECT_EQ(launch.folderHandle, nullptr);
    EXPECT_EQ(launch.folderText, L"");
  }
  SetTaskWizardRunner(10068, {});
  runs_.clear();
  ::SendMessageW(browser_.GetSafeHwnd(), WM_COMMAND, 10068, 0);
  EXPECT_TRUE(runs_.empty());
}
