// SPDX-License-Identifier: GPL-3.0-or-later
// The calendar template and date page in the print publisher wizard on the headless host, with
// scripted input: the weeks each year offers against the system's ncal (2027, leap years, weeks
// starting on Monday or Sunday), the year limits, the week clamped to a shorter year, the first
// month, today's date, the calendar names dialog's choice in the summary and the registry, the
// controls' places in a resized wizard, and the installed month template listed, chosen and
// handed on.
#include "klu/publish/publisher/calendar_date_page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "kba/registry.h"
#include "klu/publish/publisher/calendar_names_dialog.h"
#include "klu/publish/publisher/publish_template.h"
#include "klu/publish/publisher/publish_wizard.h"
#include "klu/publish/publisher/tests/publish_wizard_fixture.h"
#include "platform/ui/button.h"
#include "platform/ui/combobox.h"
#include "platform/ui/host_null.h"
#include "platform/ui/property_sheet.h"

namespace {

namespace host = kp::ui::null_host;
using C = CPublishCalendar1;

// The weeks, full or partial, that ncal shows the year to touch with weeks starting on Monday
// (0) or Sunday (6): the column of 1 January plus the days of the year, in rows of seven.
int NcalWeeks(int year, int firstDay) {
  const std::string first = firstDay == 6 ? "-S" : "-M";
  const auto january = kelvo::test::RunProgram("/usr/bin/ncal", {"-b", first, "-h", "1", std::to_string(year)});
  const auto february = kelvo::test::RunProgram("/usr/bin/ncal", {"-b", "-h", "2", std::to_string(year)});
  EXPECT_EQ(january.exit_code, 0);
  std::istringstream lines(january.out);
  std::string line;
  std::getline(lines, line);  // the month's name
  std::getline(lines, line);  // the day names
  std::getline(lines, line);  // the first week
  const size_t one = line.find(" 1");
  const int column = static_cast<int>(one / 3) + 1;  // each day takes three characters
  // February's last day, below its heading with the year.
  int days = 0;
  std::istringstream numbers(february.out.substr(february.out.find('\n')));
  std::string word;
  while (numbers >> word) {
    if (std::all_of(word.begin(), word.end(), ::isdigit)) days = std::max(days, std::stoi(word));
  }
  const int inYear = 365 + (days == 29 ? 1 : 0);
  return (column - 1 + inYear + 6) / 7;
}

class CalendarDatePageTest : public PublishWizardFixture {
 protected:
  CalendarDatePageTest() : PublishWizardFixture("Software\\KelvoCalendarDatePageTest", {"a.jpg"}) {}

  // Runs a calendar wizard on its calendar date page over the templates of the pattern (none
  // by default); the steps run on the page, then the wizard is cancelled.
  void Run(const std::function<void(CPublishWizard&, C&)>& steps, std::wstring pattern = L"") {
    CPublishWizard wizard(nullptr, 0, kPublishKey, 19, context_, handle_, nullptr, kCalendarPublication);
    wizard.SetTemplatePattern(pattern.empty() ? TemplatePattern() : pattern);
    host::WhenIdle([&] {
      // A failed assertion leaves only the inner steps, so the wizard is cancelled all the same.
      [&] {
        wizard.PressButton(PSBTN_NEXT);
        wizard.PressButton(PSBTN_NEXT);
        auto* page = dynamic_cast<C*>(wizard.GetActivePage());
        ASSERT_NE(page, nullptr);
        steps(wizard, *page);
      }();
      wizard.PostMessage(WM_COMMAND, IDCANCEL, 0);
    });
    ASSERT_NE(wizard.DoModal(), -1);
  }
  static void TypeYear(C& page, int year) {
    const HWND placeholder = ::GetDlgItem(page.m_hWnd, C::kYear);
    ::SetDlgItemTextW(placeholder, kValueEditId, std::to_wstring(year).c_str());
    ::SendMessageW(placeholder, WM_EXT_FLUSHCHANGE, 0, 0);
  }
  static void Select(C& page, int id, int item) { SelectListItem(page.m_hWnd, id, item); }
  static LRESULT Count(C& page, int id) { return ::SendDlgItemMessageW(page.m_hWnd, id, CB_GETCOUNT, 0, 0); }
  static LRESULT Selection(C& page, int id) { return ::SendDlgItemMessageW(page.m_hWnd, id, CB_GETCURSEL, 0, 0); }
  static bool Visible(C& page, int id) { return ::IsWindowVisible(::GetDlgItem(page.m_hWnd, id)) != FALSE; }
  static std::wstring Summary(C& page) {
    wchar_t text[256] = {};
    ::GetDlgItemTextW(page.m_hWnd, C::kSummary, text, 256);
    return text;
  }
};

TEST_F(CalendarDatePageTest, EachYearOffersTheWeeksNcalShowsAndAWeekPastTheLastBecomesTheLast) {
  struct Case {
    int firstDay;
    int year;
  };
  const Case cases[] = {{0, 2027}, {0, 2028}, {0, 2012}, {6, 2027}, {6, 2028}, {6, 2000}};
  Run([&](CPublishWizard& wizard, C& page) {
    const HWND next = ::GetDlgItem(wizard.m_hWnd, ID_WIZNEXT);
    EXPECT_FALSE(::IsWindowEnabled(next)) << "no template to go on with";
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.year << " from day " << c.firstDay);
      wizard.m_calendar.record.firstDayOfWeek = c.firstDay;
      TypeYear(page, c.year);
      const LRESULT weeks = Count(page, C::kWeek);
      EXPECT_EQ(weeks, NcalWeeks(c.year, c.firstDay));
      EXPECT_EQ(wizard.m_calendar.record.year, c.year);
      EXPECT_EQ(wizard.calendarYear, c.year);
      EXPECT_EQ(wizard.m_calendar.record.firstDayOfWeek, c.firstDay) << "the first day stays";
      Select(page, C::kWeek, static_cast<int>(weeks - 1));
      EXPECT_EQ(wizard.m_calendar.record.week, weeks);
    }
    // 2012 from Monday touches 54 weeks, 2027 only 53.
    wizard.m_calendar.record.firstDayOfWeek = 0;
    TypeYear(page, 2012);
    Select(page, C::kWeek, 53);
    TypeYear(page, 2027);
    EXPECT_EQ(Selection(page, C::kWeek), 52);
    EXPECT_EQ(wizard.m_calendar.record.week, 53);
    EXPECT_EQ(wizard.calendarWeek, 53);
    // The year field takes the whole range and no more.
    for (auto [typed, year] : {std::pair{0, 0}, std::pair{9999, 9999}, std::pair{12000, 9999}}) {
      TypeYear(page, typed);
      EXPECT_EQ(wizard.m_calendar.record.year, year) << typed;
    }
    Select(page, C::kMonth, 4);
    EXPECT_EQ(wizard.m_calendar.record.month, 5);
    EXPECT_EQ(wizard.calendarMonth, 5);
    EXPECT_TRUE(Visible(page, C::kMonth) && !Visible(page, C::kWeek)) << "no week template chosen";
  });
}

TEST_F(CalendarDatePageTest, TodayResetsTheDateWithWeeksStartingOnTheFirstDay) {
  Run([&](CPublishWizard& wizard, C& page) {
    wizard.m_calendar.record.firstDayOfWeek = 6;
    TypeYear(page, 1999);
    ::SendDlgItemMessageW(page.m_hWnd, C::kToday, BM_CLICK, 0, 0);
    const CalendarDate today = CPublishWizard::GetTodayCalendarDate(6);
    EXPECT_EQ(wizard.m_calendar.record.year, today.year);
    EXPECT_EQ(wizard.m_calendar.record.month, today.month);
    EXPECT_EQ(wizard.m_calendar.record.week, today.week);
    EXPECT_EQ(Selection(page, C::kWeek), today.week - 1);
    EXPECT_EQ(page.YearField().GetValue(), static_cast<float>(today.year));
  });
}

TEST_F(CalendarDatePageTest, TheNamesDialogsChoiceShowsInTheSummaryAndIsStored) {
  Run([&](CPublishWizard& wizard, C& page) {
    host::WhenIdle([] {
      const HWND dialog = ::GetActiveWindow();
      ::SetDlgItemTextW(dialog, CPublishCalendarNames::kFirstMonth, L"Janvier");
      ::SendDlgItemMessageW(dialog, CPublishCalendarNames::kFirstDay, CB_SETCURSEL, 2, 0);
      ::SendDlgItemMessageW(dialog, IDOK, BM_CLICK, 0, 0);
    });
    ::SendDlgItemMessageW(page.m_hWnd, C::kNames, BM_CLICK, 0, 0);
    EXPECT_EQ(wizard.m_calendar.monthNames[0], L"Janvier");
    EXPECT_EQ(Summary(page), LoadText(C::kCalendarLabelText) + L" " + LoadText(CPublishCalendarNames::kOwnNamesText) + L"\n" +
                                 LoadText(C::kFirstDayLabelText) + L" " + LoadText(CPublishCalendarNames::kFirstWeekdayText + 2));
  });
  const wchar_t* language = L"Dialogs\\Publish\\Calendar\\Language";
  std::unique_ptr<wchar_t[], decltype(&KbaFreeLoadedStringW)> stored(KbaLoadRegStringW(language, L"language", L"", 0),
                                                                     &KbaFreeLoadedStringW);
  EXPECT_STREQ(stored.get(), L"Custom");
  EXPECT_EQ(KbaLoadRegIntW(language, L"firstDayOfWeek", -1, 0, 0, 0), 2);
}

TEST_F(CalendarDatePageTest, AResizedWizardKeepsTheDateControlsOnTheLowerEdgeAndGrowsThePreview) {
  Run([&](CPublishWizard& wizard, C& page) {
    const int ids[] = {C::kYearLabel, C::kYear, C::kMonth, C::kNames, C::kSummary};
    std::vector<RECT> before;
    for (int id : ids) before.push_back(RectInWizard(wizard.m_hWnd, ::GetDlgItem(page.m_hWnd, id)));
    const RECT preview = RectInWizard(wizard.m_hWnd, page.Preview().m_hWnd);
    GrowWizard(wizard.m_hWnd, 200, 100);
    for (size_t i = 0; i < before.size(); ++i) {
      SCOPED_TRACE(ids[i]);
      const RECT after = RectInWizard(wizard.m_hWnd, ::GetDlgItem(page.m_hWnd, ids[i]));
      EXPECT_EQ(after.left - before[i].left, 0);
      EXPECT_EQ(after.top - before[i].top, 100);
      EXPECT_EQ(after.bottom - before[i].bottom, 100);
    }
    const RECT grown = RectInWizard(wizard.m_hWnd, page.Preview().m_hWnd);
    EXPECT_EQ(grown.right - preview.right, 200);
    EXPECT_EQ(grown.bottom - preview.bottom, 100);
  });
}

TEST_F(CalendarDatePageTest, TheInstalledMonthTemplateIsChosenShownByItsMonthAndHandedOn) {
  std::wstring templateKey;
  Run(
      [&](CPublishWizard& wizard, C& page) {
        ASSERT_EQ(page.TemplateList().GetItemCount(), 1);
        ASSERT_NE(page.GetSelectedTemplate(), nullptr) << "the first template when none was chosen";
        EXPECT_EQ(page.GetSelectedTemplate()->GetName(), L"Month Calendar");
        EXPECT_FALSE(page.IsWeekCalendar());
        EXPECT_TRUE(Visible(page, C::kMonth) && !Visible(page, C::kWeek));
        EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(wizard.m_hWnd, ID_WIZNEXT)));
        CPublishTemplate* chosen = page.GetSelectedTemplate();
        templateKey = wizard.GetTemplateKey();
        EXPECT_NE(templateKey, kPublishCalendarKey) << "the template's own presets";
        wizard.PressButton(PSBTN_NEXT);
        EXPECT_EQ(wizard.GetAutoPlaceTemplate(), chosen);
      },
      CPublishTemplates::InstalledPattern());
  EXPECT_NE(KbaLoadRegIntW((templateKey + L"\\LastUsed").c_str(), L"nYear", -12345, 0, 0, 0), -12345)
      << "the template's group saved when the page was left";
}

}  // namespace
