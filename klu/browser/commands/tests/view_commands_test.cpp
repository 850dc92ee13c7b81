// SPDX-License-Identifier: GPL-3.0-or-later
// The sort commands on a real folder whose files differ in name, size and modification time
// (the folder's order read back after each command), the view-mode commands, and going back,
// forward and up through real folders.
#include "klu/browser/commands/view_commands.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "klu/browser/commands/sort_commands.h"
#include "klu/browser/commands/tests/commands_fixture.h"

namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

class ViewCommands : public commands_test::CommandsTest {
 protected:
  // Name order a, b, c; size order c, a, b; modification order b, a, c.
  void MakeFiles() {
    const auto now = fs::file_time_type::clock::now();
    Write("a.txt", 200, now - std::chrono::hours(2));
    Write("b.txt", 300, now - std::chrono::hours(5));
    Write("c.txt", 100, now - std::chrono::hours(1));
  }
  void Write(const char* name, size_t size, fs::file_time_type time) {
    std::ofstream(root_ / name) << std::string(size, 'x');
    fs::last_write_time(root_ / name, time);
  }
  // Runs the command and waits for the folder's order.
  bool SortsAs(UINT command, const Names& expected) {
    EXPECT_TRUE(RunSortCommand(folder_, command)) << command;
    return browser_test::WaitUntil([&] { return Order() == expected; });
  }
};

TEST_F(ViewCommands, SortCommandsOrderRealFilesByNameSizeAndTime) {
  MakeFiles();
  Open(root_, 3);
  struct Step {
    UINT command;
    int mode;
    Names order;
  };
  const Step steps[] = {
      {10663, 2, {"a.txt", "b.txt", "c.txt"}},   // by name
      {10660, 3, {"c.txt", "a.txt", "b.txt"}},   // by size
      {10658, -3, {"b.txt", "a.txt", "c.txt"}},  // descending
      {10662, -6, {"c.txt", "a.txt", "b.txt"}},  // by modification, newest first
      {10656, 6, {"b.txt", "a.txt", "c.txt"}},   // ascending
      {10655, 7, {}},                            // the sort button: the user order
      {10655, 2, {"a.txt", "b.txt", "c.txt"}},   // and on to the name
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.command);
    if (step.order.empty()) {
      EXPECT_TRUE(RunSortCommand(folder_, step.command));
    } else {
      EXPECT_TRUE(SortsAs(step.command, step.order)) << testing::PrintToString(Order());
    }
    EXPECT_EQ(folder_.GetSortOrder(), step.mode);
  }
  EXPECT_FALSE(RunSortCommand(folder_, 10496)) << "a view command";
  EXPECT_FALSE(RunSortCommand(folder_, 2235)) << "a separator row";
  EXPECT_EQ(folder_.GetSortOrder(), 2);
}

TEST_F(ViewCommands, ViewModeCommands) {
  const std::pair<UINT, int> commands[] = {{10496, 0}, {10498, 1}, {10497, 2}, {10494, 3},
                                           {10499, 4}, {10495, 5}, {10500, 7}, {10502, -1}, {10663, -1}};
  for (const auto& [command, mode] : commands) EXPECT_EQ(ViewModeFromCommand(command), mode) << command;
}

TEST_F(ViewCommands, BackForwardAndUpThroughRealFolders) {
  fs::create_directories(root_ / "one" / "two");
  Open(root_ / "one" / "two", 0);
  EXPECT_TRUE(RunNavigationCommand(folder_, 10364)) << "an empty back list does nothing";
  EXPECT_EQ(fs::path(folder_.GetFolderText()), root_ / "one" / "two");
  EXPECT_TRUE(RunNavigationCommand(folder_, 10367));
  EXPECT_EQ(fs::path(folder_.GetFolderText()), root_ / "one");
  EXPECT_TRUE(RunNavigationCommand(folder_, 10367));
  EXPECT_EQ(fs::path(folder_.GetFolderText()), root_);
  EXPECT_TRUE(RunNavigationCommand(folder_, 10364));
  EXPECT_EQ(fs::path(folder_.GetFolderText()), root_ / "one");
  EXPECT_TRUE(RunNavigationCommand(folder_, 10366));
  EXPECT_EQ(fs::path(folder_.GetFolderText()), root_);
  // The drop-down's second back entry.
  EXPECT_TRUE(RunHistoryChoice(folder_, true, 2));
  EXPECT_EQ(fs::path(folder_.GetFolderText()), root_ / "one" / "two");
  EXPECT_FALSE(RunHistoryChoice(folder_, true, 1)) << "nothing behind the first location";
  EXPECT_FALSE(RunHistoryChoice(folder_, false, 10));
  EXPECT_FALSE(RunNavigationCommand(folder_, 10663));
}

}  // namespace
