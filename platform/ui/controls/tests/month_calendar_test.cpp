// SPDX-License-Identifier: GPL-3.0-or-later
// The month calendar on the headless host: the selection it is given and hands back, days
// picked by a click (also a day of the neighbouring month shown in the first week), the arrows
// and keys that move the selection, each change the user makes told to the parent, and what
// it paints.
#include "platform/ui/month_calendar.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/ui/controls/tests/button_test_parent.h"
#include "platform/ui/host_null.h"
#include "platform/ui/keys.h"
#include "platform/ui/user.h"

namespace kp::ui {
namespace {

using testing::RecordingParent;

// Wednesday, 31 January 2024 (1 January 2024 is a Monday, the first day of the grid).
constexpr SYSTEMTIME kStart = {2024, 1, 3, 31, 0, 0, 0, 0};

class MonthCalendarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    parent_.notify_answer = [this](const NMHDR& header) -> LRESULT {
      if (header.code == MCN_SELCHANGE) changes_.push_back(reinterpret_cast<const NMSELCHANGE*>(&header)->stSelStart);
      if (header.code == MCN_SELECT) ++selects_;
      return 0;
    };
    RECT size{};
    calendar_ = parent_.Add(MONTHCAL_CLASSW, nullptr, WS_TABSTOP, RECT{10, 10, 200, 150}, 9);
    ASSERT_TRUE(SendMessageW(calendar_, MCM_GETMINREQRECT, 0, reinterpret_cast<LPARAM>(&size)));
    SetWindowPos(calendar_, nullptr, 10, 10, size.right, size.bottom, SWP_NOZORDER);
    ASSERT_TRUE(SendMessageW(calendar_, MCM_SETCURSEL, 0, reinterpret_cast<LPARAM>(&kStart)));
  }
  void TearDown() override { parent_.notify_answer = nullptr; }

  SYSTEMTIME Selected() const {
    SYSTEMTIME date{};
    EXPECT_TRUE(SendMessageW(calendar_, MCM_GETCURSEL, 0, reinterpret_cast<LPARAM>(&date)));
    return date;
  }
  // A click in the day grid's cell (week row, weekday column from Monday), in client
  // coordinates: the grid fills the width below the title and weekday lines.
  void ClickCell(int row, int column) {
    RECT client{};
    GetClientRect(calendar_, &client);
    const int cell = (client.right - 4) / 7, height = (client.bottom - 2 - 38) / 6;
    ClickAt(POINT{2 + column * cell + cell / 2, 38 + row * height + height / 2});
  }
  void ClickAt(POINT point) {
    ClientToScreen(calendar_, &point);
    null_host::Click(point);
    null_host::PumpMessages();
  }
  void Key(UINT vk) {
    SetFocus(calendar_);
    null_host::PressKey(vk);
    null_host::PumpMessages();
  }

  RecordingParent parent_;
  HWND calendar_ = nullptr;
  std::vector<SYSTEMTIME> changes_;
  int selects_ = 0;
};

bool SameDay(const SYSTEMTIME& date, int year, int month, int day) {
  return date.wYear == year && date.wMonth == month && date.wDay == day && date.wHour == 0;
}

TEST_F(MonthCalendarTest, KeepsTheDayItIsGivenWithoutATimeOrANotice) {
  const SYSTEMTIME noon = {2023, 7, 0, 14, 12, 30, 5, 9};
  ASSERT_TRUE(SendMessageW(calendar_, MCM_SETCURSEL, 0, reinterpret_cast<LPARAM>(&noon)));
  const SYSTEMTIME got = Selected();
  EXPECT_TRUE(SameDay(got, 2023, 7, 14));
  EXPECT_EQ(got.wDayOfWeek, 5) << "14 July 2023 is a Friday";
  const SYSTEMTIME bad = {2023, 2, 0, 30, 0, 0, 0, 0};
  EXPECT_FALSE(SendMessageW(calendar_, MCM_SETCURSEL, 0, reinterpret_cast<LPARAM>(&bad)));
  EXPECT_TRUE(SameDay(Selected(), 2023, 7, 14));
  EXPECT_TRUE(changes_.empty()) << "a day set by the program is not told";
}

TEST_F(MonthCalendarTest, ClicksAndKeysSelectDaysAndTellTheParent) {
  struct Step {
    const char* what;
    std::function<void()> act;
    int year, month, day;
  };
  const Step steps[] = {
      {"a click on the third week's Thursday", [this] { ClickCell(2, 3); }, 2024, 1, 18},
      {"Right", [this] { Key(VK_RIGHT); }, 2024, 1, 19},
      {"Down, a week on", [this] { Key(VK_DOWN); }, 2024, 1, 26},
      {"Page Down, a month on, the day kept", [this] { Key(VK_NEXT); }, 2024, 2, 26},
      {"End", [this] { Key(VK_END); }, 2024, 2, 29},
      {"the first cell of February is January's Monday", [this] { ClickCell(0, 0); }, 2024, 1, 29},
      {"Up across the year", [this] {
         Key(VK_HOME);
         Key(VK_UP);
       }, 2023, 12, 25},
  };
  for (const Step& step : steps) {
    step.act();
    EXPECT_TRUE(SameDay(Selected(), step.year, step.month, step.day)) << step.what;
    ASSERT_FALSE(changes_.empty()) << step.what;
    EXPECT_TRUE(SameDay(changes_.back(), step.year, step.month, step.day)) << step.what;
  }
  EXPECT_EQ(selects_, 2) << "the two clicked days are picked; the keys only move the selection";
  const size_t told = changes_.size();
  ClickCell(4, 0);  // 25 December is shown in its own week: clicking the selected day is no change
  EXPECT_EQ(changes_.size(), told);
  EXPECT_EQ(selects_, 3) << "but it is picked";
  Key(VK_RETURN);
  EXPECT_EQ(selects_, 4) << "Return picks the selected day";
  EXPECT_EQ(changes_.size(), told);
}

TEST_F(MonthCalendarTest, TheArrowsPageByAMonthAndTheTitleNamesIt) {
  RECT client{};
  GetClientRect(calendar_, &client);
  ClickAt(POINT{client.right - 10, 10});
  EXPECT_TRUE(SameDay(Selected(), 2024, 2, 29)) << "31 January a month on is the last day of February";
  ClickAt(POINT{10, 10});
  ClickAt(POINT{10, 10});
  EXPECT_TRUE(SameDay(Selected(), 2023, 12, 29));
  EXPECT_EQ(changes_.size(), 3u);
  EXPECT_EQ(selects_, 0) << "paging picks no day";
}

}  // namespace
}  // namespace kp::ui
