// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/datetime_picker.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/gdi/dc.h"
#include "platform/gdi/text.h"
#include "platform/ui/controls/tests/button_test_parent.h"
#include "platform/ui/host_null.h"
#include "platform/ui/keys.h"
#include "platform/ui/month_calendar.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/user.h"
#include "platform/win/locale.h"

namespace kp::ui {
namespace {

using testing::RecordingParent;

// Drives a date and time picker through window messages, simulated keys and mouse clicks, and
// checks its text, its stored time and what it tells its parent. The fixture's Make puts a picker
// holding kStart on a recording parent and has to run before anything else uses picker_. The
// parent's notify_answer hook sorts incoming WM_NOTIFY messages into changes_ and drops_, which
// tests clear when they want to count only what a later step causes. Loops over cases destroy the
// picker at the end of each round, so selection and typed digits do not carry over.
constexpr wchar_t kPicture[] = L"dd/MM/yyyy HH:mm:ss";
// Wednesday, 31 January 2024, 10:20:30.
constexpr SYSTEMTIME kStart = {2024, 1, 3, 31, 10, 20, 30, 0};

class DateTimePickerTest : public ::testing::Test {
 protected:
  // LC_ALL is fixed because the style formats follow the user's locale. The old value is copied
  // into a string first, since setenv may invalidate the pointer getenv returned.
  void SetUp() override {
    const char* lang = getenv("LC_ALL");
    saved_lang_ = lang ? std::optional<std::string>(lang) : std::nullopt;
    setenv("LC_ALL", "en_US.UTF-8", 1);
    parent_.notify_answer = [this](const NMHDR& header) -> LRESULT {
      // NMHDR is the first member of NMDATETIMECHANGE, so for this code the header's address is
      // also the whole structure's. It is copied, which lets a test read it after the notification
      // has returned.
      if (header.code == DTN_DATETIMECHANGE) changes_.push_back(*reinterpret_cast<const NMDATETIMECHANGE*>(&header));
      if (header.code == DTN_DROPDOWN || header.code == DTN_CLOSEUP) drops_.push_back(header.code);
      return 0;
    };
  }
  // parent_ is declared before changes_ and drops_ and so is destroyed after them. Dropping the
  // hook here keeps a late notification from writing into vectors that are already gone.
  void TearDown() override {
    parent_.notify_answer = nullptr;
    // An LC_ALL that was not set is removed again, which is not the same as setting it to an empty
    // string.
    if (saved_lang_) setenv("LC_ALL", saved_lang_->c_str(), 1);
    else unsetenv("LC_ALL");
  }

  // A null `picture` leaves the format to the style bits. The checks are EXPECT rather than ASSERT
  // because an ASSERT returns without a value and so works only in a void function.
  HWND Make(DWORD style = 0, const wchar_t* picture = kPicture) {
    picker_ = parent_.Add(DATETIMEPICK_CLASSW, nullptr, WS_TABSTOP | style, RECT{10, 10, 250, 34}, 7);
    if (picture != nullptr) SendMessageW(picker_, DTM_SETFORMATW, 0, reinterpret_cast<LPARAM>(picture));
    EXPECT_TRUE(SendMessageW(picker_, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&kStart)));
    return picker_;
  }
  std::wstring Text() const {
    wchar_t text[128] = {};
    GetWindowTextW(picker_, text, 128);
    return text;
  }
  // The answer tells GDT_VALID from GDT_NONE. A null `time` is passed on as it is, which is how
  // the GDT_ERROR answer is tested.
  LRESULT Get(SYSTEMTIME* time) const { return SendMessageW(picker_, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(time)); }

  RecordingParent parent_;
  HWND picker_ = nullptr;
  std::vector<NMDATETIMECHANGE> changes_;
  std::vector<UINT> drops_;  // DTN_DROPDOWN and DTN_CLOSEUP in turn
  std::optional<std::string> saved_lang_;
};

TEST_F(DateTimePickerTest, HoldsTheTimeItIsGiven) {
  Make();
  EXPECT_EQ(Text(), L"31/01/2024 10:20:30");
  // The weekday passed in is 0, a Sunday, while this date is a Thursday. The 4 read back therefore
  // has to be worked out from the date.
  const SYSTEMTIME leap = {2024, 2, 0, 29, 13, 5, 9, 0};
  ASSERT_TRUE(SendMessageW(picker_, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&leap)));
  SYSTEMTIME got{};
  EXPECT_EQ(Get(&got), GDT_VALID);
  EXPECT_EQ(got.wDay, 29);
  EXPECT_EQ(got.wDayOfWeek, 4) << "the weekday is filled in: a Thursday";
  EXPECT_EQ(Text(), L"29/02/2024 13:05:09");
  EXPECT_TRUE(changes_.empty()) << "a time set by its owner is not told back";

  // 2023 is not a leap year. The text checked at the end shows that none of the refused calls
  // disturbed the time set before.
  const SYSTEMTIME no_such_day = {2023, 2, 0, 29, 0, 0, 0, 0};
  EXPECT_FALSE(SendMessageW(picker_, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&no_such_day)));
  EXPECT_FALSE(SendMessageW(picker_, DTM_SETSYSTEMTIME, GDT_VALID, 0));
  EXPECT_FALSE(SendMessageW(picker_, DTM_SETSYSTEMTIME, GDT_NONE, 0)) << "no check box, no empty time";
  EXPECT_EQ(Get(nullptr), GDT_ERROR);
  EXPECT_EQ(Text(), L"29/02/2024 13:05:09");
}

TEST_F(DateTimePickerTest, KeysEditTheSelectedField) {
  struct Case {
    std::vector<UINT> keys;
    std::wstring typed;
    std::wstring text;
  };
  // A new picker has its first field, the day, selected, and each Right moves one field on. Typed
  // digits take effect at once: "15" passes through 1 to 15, and a single "4" already gives the
  // 4th. In the last case five Rights reach the seconds, Down makes 30 into 29, and one more Right
  // has no field to go to.
  const Case cases[] = {
      {{VK_UP}, L"", L"01/01/2024 10:20:30"},                    // the day wraps within its month
      {{VK_DOWN}, L"", L"30/01/2024 10:20:30"},
      {{VK_RIGHT, VK_UP}, L"", L"29/02/2024 10:20:30"},          // the day shrinks to the new month
      {{VK_RIGHT, VK_RIGHT, VK_DOWN}, L"", L"31/01/2023 10:20:30"},
      {{VK_LEFT, VK_UP}, L"", L"01/01/2024 10:20:30"},           // nothing left of the first field
      {{}, L"15", L"15/01/2024 10:20:30"},
      {{}, L"4", L"04/01/2024 10:20:30"},
      {{VK_RIGHT}, L"13", L"31/03/2024 10:20:30"},               // 13 is no month: the 3 starts again
      {{VK_RIGHT, VK_RIGHT}, L"1999", L"31/01/1999 10:20:30"},
      {{VK_RIGHT, VK_RIGHT, VK_RIGHT}, L"7", L"31/01/2024 07:20:30"},
      {{VK_RIGHT, VK_RIGHT, VK_RIGHT, VK_RIGHT, VK_RIGHT, VK_DOWN, VK_RIGHT}, L"", L"31/01/2024 10:20:29"},
  };
  for (const Case& c : cases) {
    Make();
    SetFocus(picker_);
    changes_.clear();
    for (UINT key : c.keys) null_host::PressKey(key);
    null_host::TypeText(c.typed);
    EXPECT_EQ(Text(), c.text);
    SYSTEMTIME got{};
    EXPECT_EQ(Get(&got), GDT_VALID);
    // An ASSERT, because back() on an empty vector is undefined.
    ASSERT_FALSE(changes_.empty()) << "told: " << ::testing::PrintToString(c.text);
    EXPECT_EQ(changes_.back().dwFlags, GDT_VALID);
    EXPECT_EQ(changes_.back().st.wYear, got.wYear);
    EXPECT_EQ(changes_.back().st.wDay, got.wDay);
    DestroyWindow(picker_);
  }
}

TEST_F(DateTimePickerTest, CheckBoxHoldsNoTime) {
  Make(DTS_SHOWNONE);
  SetFocus(picker_);
  // A blank typed into a picker with a check box clears the box instead of editing a field.
  null_host::TypeText(L" ");
  SYSTEMTIME got{};
  EXPECT_EQ(Get(&got), static_cast<LRESULT>(GDT_NONE));
  ASSERT_EQ(changes_.size(), 1u);
  EXPECT_EQ(changes_[0].dwFlags, GDT_NONE);
  // Up takes the day from 31 round to 1, which shows that the date was kept while the box was
  // clear.
  null_host::PressKey(VK_UP);
  EXPECT_EQ(Get(&got), GDT_VALID) << "editing a field checks the box again";
  EXPECT_EQ(got.wDay, 1);

  ASSERT_TRUE(SendMessageW(picker_, DTM_SETSYSTEMTIME, GDT_NONE, 0));
  EXPECT_EQ(Get(&got), static_cast<LRESULT>(GDT_NONE));
  changes_.clear();
  RECT client{};
  GetClientRect(picker_, &client);
  // Ten pixels in and halfway down lies on the check box. The records were cleared just before, so
  // the one change counted comes from this click.
  null_host::Click(RecordingParent::ScreenPoint(picker_, 4 + 6, client.bottom / 2));
  EXPECT_EQ(Get(&got), GDT_VALID) << "a click on the box checks it";
  EXPECT_EQ(changes_.size(), 1u);
}

TEST_F(DateTimePickerTest, StaysWithinItsRange) {
  Make();
  // The upper end is the last second of the 20th, so that whole day is allowed. The picker holds
  // the 31st when the range is set and is pulled back to the 20th.
  SYSTEMTIME range[2] = {{2024, 1, 0, 10, 0, 0, 0, 0}, {2024, 1, 0, 20, 23, 59, 59, 0}};
  ASSERT_TRUE(SendMessageW(picker_, DTM_SETRANGE, GDTR_MIN | GDTR_MAX, reinterpret_cast<LPARAM>(range)));
  SYSTEMTIME got{};
  Get(&got);
  EXPECT_EQ(got.wDay, 20) << "the time moves into the new range";
  // Midnight on the 21st is one second past the end. Setting a time outside the range is refused,
  // whereas setting a range moves the time that is already there.
  const SYSTEMTIME outside = {2024, 1, 0, 21, 0, 0, 0, 0};
  EXPECT_FALSE(SendMessageW(picker_, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&outside)));
  SetFocus(picker_);
  null_host::PressKey(VK_UP);
  Get(&got);
  EXPECT_EQ(got.wDay, 20) << "a step past the end stops there";
  // The answer says which ends are set, and the 59 seconds show that the limits keep their time of
  // day.
  SYSTEMTIME read[2] = {};
  EXPECT_EQ(SendMessageW(picker_, DTM_GETRANGE, 0, reinterpret_cast<LPARAM>(read)), GDTR_MIN | GDTR_MAX);
  EXPECT_EQ(read[0].wDay, 10);
  EXPECT_EQ(read[1].wSecond, 59);
  SYSTEMTIME reversed[2] = {range[1], range[0]};
  EXPECT_FALSE(SendMessageW(picker_, DTM_SETRANGE, GDTR_MIN | GDTR_MAX, reinterpret_cast<LPARAM>(reversed)));
  // With neither flag given both limits go, and DTM_GETRANGE then answers 0.
  ASSERT_TRUE(SendMessageW(picker_, DTM_SETRANGE, 0, 0));
  EXPECT_EQ(SendMessageW(picker_, DTM_GETRANGE, 0, reinterpret_cast<LPARAM>(read)), 0);
}

TEST_F(DateTimePickerTest, FormatsFollowTheStyleTheLocaleAndThePicture) {
  wchar_t expected[128] = {};
  struct Case {
    DWORD style;
    std::wstring text;
  };
  // The expected texts come from the system's own formatting of kStart, so the picker is compared
  // with the locale and not with fixed strings.
  GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &kStart, nullptr, expected, 128);
  const std::wstring short_date = expected;
  GetDateFormatW(LOCALE_USER_DEFAULT, DATE_LONGDATE, &kStart, nullptr, expected, 128);
  const std::wstring long_date = expected;
  GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &kStart, nullptr, expected, 128);
  const std::wstring time = expected;
  for (const Case& c : {Case{DTS_SHORTDATEFORMAT, short_date}, Case{DTS_LONGDATEFORMAT, long_date},
                        Case{DTS_TIMEFORMAT, time}}) {
    Make(c.style, nullptr);
    EXPECT_EQ(Text(), c.text);
    DestroyWindow(picker_);
  }
  // Pins the locale itself: the comparisons above would also agree if both sides followed some
  // other one.
  EXPECT_EQ(short_date, L"1/31/2024");
  // Quoted parts of a picture are shown as they stand, and a doubled quote inside them gives one
  // apostrophe.
  Make(0, L"'Day' d, MMMM yyyy 'o''clock'");
  EXPECT_EQ(Text(), L"Day 31, January 2024 o'clock");
  SendMessageW(picker_, DTM_SETFORMATW, 0, 0);
  EXPECT_EQ(Text(), short_date) << "no picture: the style's again";
  DestroyWindow(picker_);

  // Two Rights go from the hour over the minutes to the AM/PM field, where "p" turns 10 AM into 10
  // PM with the same digits showing. Back at the hour, 12 has to become 12 and neither 0 nor 24.
  Make(0, L"hh:mm tt");
  SetFocus(picker_);
  null_host::PressKey(VK_RIGHT);
  null_host::PressKey(VK_RIGHT);
  null_host::TypeText(L"p");
  EXPECT_EQ(Text(), L"10:20 PM");
  null_host::PressKey(VK_LEFT);
  null_host::PressKey(VK_LEFT);
  null_host::TypeText(L"12");
  SYSTEMTIME got{};
  Get(&got);
  EXPECT_EQ(got.wHour, 12) << "12 PM is noon";
}

TEST_F(DateTimePickerTest, ArrowsStepTheFieldClickedLast) {
  Make(DTS_UPDOWN);
  RECT client{};
  GetClientRect(picker_, &client);
  // The month field sits right after "31/".
  HDC dc = GetDC(picker_);
  SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  SIZE day{};
  // Measuring "31/0" puts the click between the two digits of the month, well inside that field.
  // It lands there only if the picker draws its text in the font selected above, starting 4 pixels
  // in.
  GetTextExtentPoint32W(dc, L"31/0", 4, &day);
  ReleaseDC(picker_, dc);
  null_host::Click(RecordingParent::ScreenPoint(picker_, 4 + day.cx, client.bottom / 2));
  // The middle of an arrow column as wide as a vertical scroll bar, 2 pixels in from the right
  // edge. A click near the top steps up, one near the bottom steps down.
  const int arrow_x = client.right - 2 - GetSystemMetrics(SM_CXVSCROLL) / 2;
  null_host::Click(RecordingParent::ScreenPoint(picker_, arrow_x, 4));
  EXPECT_EQ(Text(), L"29/02/2024 10:20:30");
  // Stepping back to January leaves the 29th: the day that shrank for February is not restored.
  null_host::Click(RecordingParent::ScreenPoint(picker_, arrow_x, client.bottom - 4));
  EXPECT_EQ(Text(), L"29/01/2024 10:20:30");
  // One change for each arrow click; the click that selected the month is not reported.
  EXPECT_EQ(changes_.size(), 2u);
}

// The drop button (or F4, or Alt+Down) shows a month calendar under the field on the picker's
// day; a day clicked or Return takes that day with the time of day kept, Escape or a click
// elsewhere closes it leaving the date.
TEST_F(DateTimePickerTest, TheDropButtonShowsAMonthCalendarThatPicksTheDay) {
  // Asked anew each time, because the calendar exists only while it is dropped down and the answer
  // is null otherwise.
  const auto calendar = [this] { return reinterpret_cast<HWND>(SendMessageW(picker_, DTM_GETMONTHCAL, 0, 0)); };
  // A click on a calendar cell (week row, weekday column from Monday): the grid of 24 by 16
  // cells starts 38 pixels down, under the title and the weekday names.
  const auto clickCell = [&calendar](int row, int column) {
    null_host::Click(RecordingParent::ScreenPoint(calendar(), 2 + column * 24 + 12, 38 + row * 16 + 8));
  };
  struct Case {
    const char* what;
    std::function<void()> open, act;
    const wchar_t* text;
  };
  // An empty `open` means that the drop button is clicked. January 2024 begins on a Monday, so row
  // 2, column 3 is 1 + 14 + 3 = 18, and row 5, column 0 is day 36 counted from 1 January, the 5th
  // of February.
  const Case cases[] = {
      {"a click on the third week's Thursday", {}, [&] { clickCell(2, 3); }, L"18/01/2024 10:20:30"},
      {"Right then Return", {}, [] { null_host::PressKey(VK_RIGHT); null_host::PressKey(VK_RETURN); },
       L"01/02/2024 10:20:30"},
      {"Page Down then Escape", {}, [] { null_host::PressKey(VK_NEXT); null_host::PressKey(VK_ESCAPE); },
       L"31/01/2024 10:20:30"},
      {"a click beside the calendar", {}, [this] { null_host::Click(RecordingParent::ScreenPoint(picker_, 20, -30)); },
       L"31/01/2024 10:20:30"},
      {"F4 opens, a click on the next month's first cell", [] { null_host::PressKey(VK_F4); },
       [&] { clickCell(5, 0); }, L"05/02/2024 10:20:30"},
      {"Alt+Down opens, F4 closes", [] {
         null_host::KeyDown(VK_MENU);
         null_host::PressKey(VK_DOWN);
         null_host::KeyUp(VK_MENU);
       }, [] { null_host::PressKey(VK_F4); }, L"31/01/2024 10:20:30"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Make();
    SetFocus(picker_);
    changes_.clear();
    drops_.clear();
    RECT client{}, field{}, shown{};
    GetClientRect(picker_, &client);
    if (c.open) {
      c.open();
    } else {
      null_host::Click(RecordingParent::ScreenPoint(picker_, client.right - 4, client.bottom / 2));
    }
    // An ASSERT, since the checks below send messages to this window and read its place.
    ASSERT_NE(calendar(), nullptr);
    EXPECT_TRUE(IsWindowVisible(calendar()));
    GetWindowRect(picker_, &field);
    GetWindowRect(calendar(), &shown);
    EXPECT_EQ(shown.top, field.bottom) << "under the field";
    EXPECT_EQ(shown.left, field.left);
    SYSTEMTIME day{};
    ASSERT_TRUE(SendMessageW(calendar(), MCM_GETCURSEL, 0, reinterpret_cast<LPARAM>(&day)));
    EXPECT_EQ(day.wDay, 31);
    EXPECT_EQ(GetFocus(), picker_) << "the field keeps the keyboard";
    c.act();
    // The queue is run before the calendar is expected to be gone.
    null_host::PumpMessages();
    EXPECT_EQ(calendar(), nullptr) << "closed";
    EXPECT_EQ(Text(), c.text);
    // The expected count follows from the text: closing with the date unchanged reports no change,
    // taking another day reports exactly one.
    EXPECT_EQ(changes_.size(), Text() == L"31/01/2024 10:20:30" ? 0u : 1u);
    // One opening and one closing are told in each case, whichever way the calendar was closed.
    EXPECT_EQ(drops_, (std::vector<UINT>{DTN_DROPDOWN, DTN_CLOSEUP}));
    DestroyWindow(picker_);
  }
  // With up-down arrows there is no calendar.
  Make(DTS_UPDOWN);
  SetFocus(picker_);
  null_host::PressKey(VK_F4);
  EXPECT_EQ(calendar(), nullptr);
}

}  // namespace
}  // namespace kp::ui
