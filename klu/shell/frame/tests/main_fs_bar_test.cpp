// SPDX-License-Identifier: GPL-3.0-or-later
// The full-screen bar's auto-hide rule, place and commands.
#include "klu/shell/frame/main_fs_bar.h"

#include <gtest/gtest.h>

namespace {

// Checks the full-screen bar's decisions through plain functions, without making a window. One
// table drives DecideFSBar with cursor positions and hold flags, a second drives the command
// functions, and FSBarRect is compared between two modes. Each table row is a separate expectation
// whose message names the row, so one failing row does not hide the others.
TEST(MainFSBar, TheAutoHideRuleFollowsTheCursorAndWhatHoldsTheBar) {
  struct Case {
    const char* what;
    POINT cursor;
    BOOL shown;
    BOOL mayHide;
    BOOL mayShow;
    FSBarAction action;
  };
  // A frame at 100,50 whose bar is 60 pixels high.
  const Case cases[] = {
      {"top two pixels show", {400, 52}, FALSE, TRUE, TRUE, FSBarAction::kShow},
      {"three pixels down do not", {400, 53}, FALSE, TRUE, TRUE, FSBarAction::kNone},
      {"nothing shows while held", {400, 50}, FALSE, TRUE, FALSE, FSBarAction::kNone},
      {"above the frame", {400, 49}, TRUE, TRUE, TRUE, FSBarAction::kNone},
      {"left of the frame", {99, 200}, TRUE, TRUE, TRUE, FSBarAction::kNone},
      {"right of the frame", {900, 200}, TRUE, TRUE, TRUE, FSBarAction::kNone},
      {"nine below the bar stays", {400, 119}, TRUE, TRUE, TRUE, FSBarAction::kNone},
      {"ten below the bar hides", {400, 120}, TRUE, TRUE, TRUE, FSBarAction::kHide},
      {"an open menu keeps it", {400, 500}, TRUE, FALSE, TRUE, FSBarAction::kNone},
  };
  for (const Case& c : cases) {
    FSBarFacts facts;
    // The bar ends at 50 + 60 = 110 and hides from ten pixels further, at y 120, while showing
    // needs y between 50 and 52. The right edge, 900, already counts as outside.
    facts.rcFrame = RECT{100, 50, 900, 650};
    facts.ptCursor = c.cursor;
    facts.bShown = c.shown;
    facts.nBarHeight = 60;
    facts.bMayHide = c.mayHide;
    facts.bMayShow = c.mayShow;
    EXPECT_EQ(DecideFSBar(facts), c.action) << c.what;
  }
}

// Mode 1 ignores the rebar height and stays at 60; mode 2 adds it and one more pixel, 60 + 30 + 1
// = 91. The monitor starts at x 1920, so a bar placed from 0 would fail.
TEST(MainFSBar, TheBarSpansTheMonitorTopAndTakesTheRebarOnlyInMode2) {
  const RECT monitor{1920, 0, 3840, 1080};
  const RECT mode1 = FSBarRect(monitor, 1, 60, 30);
  const RECT mode2 = FSBarRect(monitor, 2, 60, 30);
  EXPECT_EQ(mode1.left, 1920);
  EXPECT_EQ(mode1.right, 3840);
  EXPECT_EQ(mode1.bottom - mode1.top, 60);
  EXPECT_EQ(mode2.bottom - mode2.top, 91);
}

TEST(MainFSBar, TheCommandsCheckTheirItemsByTheState) {
  struct Case {
    UINT command;
    int mode;  // the command's mode: -1 the switch, -2 none
    BOOL checkedInMode1;
  };
  const Case cases[] = {
      {kSwitchFullScreenCommand, -1, TRUE}, {kFullScreenMode0Command, 0, FALSE},
      {kFullScreenMode0Command + 1, 1, TRUE}, {kFullScreenMode2Command, 2, FALSE},
      {kFullScreenMode2Command + 1, -2, FALSE},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FullScreenCommandMode(c.command), c.mode) << c.command;
    EXPECT_EQ(IsFullScreenCommandChecked(c.command, TRUE, 1), c.checkedInMode1) << c.command;
    // With full screen off no command is checked, even the one whose mode is passed.
    EXPECT_FALSE(IsFullScreenCommandChecked(c.command, FALSE, 1)) << c.command;
  }
}

}  // namespace
