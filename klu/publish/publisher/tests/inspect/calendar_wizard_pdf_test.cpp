// SPDX-License-Identifier: GPL-3.0-or-later
// A year's calendar made through the print publisher wizard on the headless host: twelve photos,
// the installed month template from January of 2027 with weeks starting on Monday or on Sunday,
// and of the leap year 2028, the
// photos placed automatically and the publication exported to PDF through the finish page's
// button. The PDF passes qpdf's check, and the text Poppler lays out shows each month's weeks as
// ncal shows them, every day in the column of its weekday.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "klu/acquire/pdf_config_dialog.h"
#include "klu/publish/publisher/calendar_date_page.h"
#include "klu/publish/publisher/calendar_layout_page.h"
#include "klu/publish/publisher/finish_page.h"
#include "klu/publish/publisher/publish_template.h"
#include "klu/publish/publisher/tests/inspect/build_templates.h"
#include "klu/publish/publisher/tests/publish_wizard_fixture.h"
#include "platform/ui/file_dialog.h"

namespace {

namespace fs = std::filesystem;
namespace host = kp::ui::null_host;

// A week as its days from the first column on (0 where the month has no day).
using Week = std::vector<int>;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The weeks ncal shows of the month, weeks starting on Monday (-M) or Sunday (-S).
std::vector<Week> NcalWeeks(int year, int month, bool sunday) {
  const auto ran = kelvo::test::RunProgram(
      "/usr/bin/ncal", {"-b", "-h", sunday ? "-S" : "-M", std::to_string(month), std::to_string(year)});
  EXPECT_EQ(ran.exit_code, 0) << ran.err;
  std::vector<Week> weeks;
  const std::vector<std::string> lines = Lines(ran.out);
  for (size_t row = 2; row < lines.size(); ++row) {  // below the title and the day names
    Week week(7, 0);
    bool any = false;
    for (size_t column = 0; column < 7 && 3 * column < lines[row].size(); ++column) {
      const std::string cell = lines[row].substr(3 * column, 2);
      if (cell.find_first_not_of(' ') == std::string::npos) continue;
      week[column] = std::stoi(cell);
      any = true;
    }
    if (any) weeks.push_back(week);
  }
  return weeks;
}

// A line of a laid-out page that holds only day numbers: each number with the character column
// of its last digit.
std::vector<std::pair<int, size_t>> DayNumbers(const std::string& line) {
  std::vector<std::pair<int, size_t>> days;
  if (line.find_first_not_of("0123456789 ") != std::string::npos) return days;
  const std::regex number("[0-9]+");
  for (std::sregex_iterator at(line.begin(), line.end(), number), end; at != end; ++at) {
    const int day = std::stoi(at->str());
    if (day < 1 || day > 31) return {};
    days.emplace_back(day, static_cast<size_t>(at->position()) + at->length() - 1);
  }
  return days;
}

// The weeks a page shows: each row of day numbers placed into the seven columns that the full
// weeks of the page mark out (the right edges of their numbers).
std::vector<Week> ShownWeeks(const std::string& page) {
  std::vector<std::vector<std::pair<int, size_t>>> rows;
  for (const std::string& line : Lines(page)) {
    auto days = DayNumbers(line);
    if (!days.empty()) rows.push_back(std::move(days));
  }
  std::vector<size_t> columns;
  for (const auto& row : rows) {
    if (row.size() != 7) continue;
    for (const auto& day : row) columns.push_back(day.second);
    break;
  }
  std::vector<Week> weeks;
  if (columns.size() != 7) return weeks;
  for (const auto& row : rows) {
    Week week(7, 0);
    for (const auto& [day, edge] : row) {
      size_t nearest = 0;
      for (size_t c = 1; c < 7; ++c) {
        if (std::labs(static_cast<long>(columns[c]) - static_cast<long>(edge)) <
            std::labs(static_cast<long>(columns[nearest]) - static_cast<long>(edge)))
          nearest = c;
      }
      if (std::labs(static_cast<long>(columns[nearest]) - static_cast<long>(edge)) > 1) return {};  // between columns
      week[nearest] = day;
    }
    weeks.push_back(week);
  }
  return weeks;
}

class CalendarWizardPdfTest : public PublishWizardFixture {
 protected:
  CalendarWizardPdfTest()
      : PublishWizardFixture("Software\\KelvoCalendarWizardPdfTest",
                             {"01.jpg", "02.jpg", "03.jpg", "04.jpg", "05.jpg", "06.jpg", "07.jpg", "08.jpg", "09.jpg",
                              "10.jpg", "11.jpg", "12.jpg"}) {}

  // Answers the PDF settings with OK and the file dialog with the path, as each opens over the
  // wizard; anything else is cancelled and fails the test.
  static void AnswerExport(HWND wizard, fs::path pdf, std::shared_ptr<int> left) {
    host::WhenIdle([wizard, pdf, left] {
      const HWND active = ::GetActiveWindow();
      if (*left == 0) return;
      if (active != nullptr && active != wizard) {
        --*left;
        if (::GetDlgItem(active, CPDFConfigDlg::kTitleId) != nullptr) {
          ::SendMessageW(active, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        } else if (::GetDlgItem(active, kFileNameId) != nullptr) {
          ::SetDlgItemTextW(active, kFileNameId, kp::Utf8ToWide(pdf.string()).c_str());
          ::SendMessageW(active, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        } else {
          ADD_FAILURE() << "a window that was not expected";
          ::SendMessageW(active, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        }
      }
      AnswerExport(wizard, pdf, left);
    });
  }
  // A run of the wizard over the photos that makes the calendar into the PDF, then is cancelled.
  void MakeCalendar(int year, int firstDay, const fs::path& pdf) {
    KbaSaveRegBOOLW(L"Dialogs\\PDFConfig", L"ViewResultInReader", FALSE, 0);
    CPublishWizard wizard(nullptr, 0, kPublishKey, 19, context_, handle_, nullptr, kCalendarPublication);
    wizard.SetTemplatePattern(BuildTemplatePattern());
    host::WhenIdle([&] {
      WalkAndExport(wizard, year, firstDay, pdf);
      wizard.PostMessage(WM_COMMAND, IDCANCEL, 0);
    });
    ASSERT_NE(wizard.DoModal(), -1);
  }
  // The wizard's pages from the photos to the finish page: January of the year with the first
  // day given, the days of neighbour months left out, the photos placed, then the PDF exported.
  static void WalkAndExport(CPublishWizard& wizard, int year, int firstDay, const fs::path& pdf) {
    wizard.PressButton(PSBTN_NEXT);
    wizard.PressButton(PSBTN_NEXT);
    auto* date = dynamic_cast<CPublishCalendar1*>(wizard.GetActivePage());
    ASSERT_NE(date, nullptr);
    wizard.m_calendar.record.firstDayOfWeek = firstDay;
    ::SendDlgItemMessageW(date->m_hWnd, CPublishCalendar1::kMonth, CB_SETCURSEL, 0, 0);
    const HWND yearField = ::GetDlgItem(date->m_hWnd, CPublishCalendar1::kYear);
    ::SetDlgItemTextW(yearField, kValueEditId, std::to_wstring(year).c_str());
    ::SendMessageW(yearField, WM_EXT_FLUSHCHANGE, 0, 0);
    const int chosenYear = wizard.m_calendar.record.year, chosenMonth = wizard.m_calendar.record.month;
    ASSERT_EQ(chosenYear, year);
    ASSERT_EQ(chosenMonth, 1);
    wizard.PressButton(PSBTN_NEXT);
    auto* layout = dynamic_cast<CPublishCalendar2*>(wizard.GetActivePage());
    ASSERT_NE(layout, nullptr);
    ::CheckDlgButton(layout->m_hWnd, CPublishCalendar2::kNeighbourMonths, BST_UNCHECKED);
    ::SendMessageW(layout->m_hWnd, WM_COMMAND, MAKEWPARAM(CPublishCalendar2::kNeighbourMonths, BN_CLICKED), 0);
    for (int step = 0; step < 3; ++step) wizard.PressButton(PSBTN_NEXT);
    auto* finish = dynamic_cast<CPublishFinish*>(wizard.GetActivePage());
    ASSERT_NE(finish, nullptr);
    EXPECT_EQ(wizard.GetDocument().GetOutputPageCount(), 12) << "a page for each photo";
    AnswerExport(wizard.m_hWnd, pdf, std::make_shared<int>(2));
    ::SendMessageW(finish->m_hWnd, WM_COMMAND, MAKEWPARAM(CPublishFinish::kPdfId, BN_CLICKED), 0);
  }
};

TEST_F(CalendarWizardPdfTest, EachMonthShowsTheWeeksNcalShowsInTheColumnsOfTheirWeekdays) {
  struct Case {
    int year, firstDay;
  };
  for (const Case c : {Case{2027, 0}, Case{2027, 6}, Case{2028, 0}}) {
    const int firstDay = c.firstDay;
    SCOPED_TRACE(std::to_string(c.year) + (firstDay == 0 ? ", weeks from Monday" : ", weeks from Sunday"));
    const fs::path pdf = root_ / ("year" + std::to_string(c.year) + "-" + std::to_string(firstDay) + ".pdf");
    MakeCalendar(c.year, firstDay, pdf);
    ASSERT_TRUE(fs::exists(pdf));
    const auto checked = kelvo::test::RunProgram("/usr/bin/qpdf", {"--check", pdf.string()});
    EXPECT_EQ(checked.exit_code, 0) << checked.out << checked.err;
    const auto info = kelvo::test::RunProgram("/usr/bin/pdfinfo", {pdf.string()});
    EXPECT_TRUE(std::regex_search(info.out, std::regex("Pages:\\s+12\\n"))) << info.out;
    const auto text = kelvo::test::RunProgram("/usr/bin/pdftotext", {"-layout", pdf.string(), "-"});
    ASSERT_EQ(text.exit_code, 0) << text.err;
    std::vector<std::string> pages;
    std::istringstream in(text.out);
    for (std::string page; std::getline(in, page, '\f');) pages.push_back(page);
    ASSERT_GE(pages.size(), 12u);
    for (int month = 1; month <= 12; ++month) {
      SCOPED_TRACE(month);
      EXPECT_EQ(ShownWeeks(pages[static_cast<size_t>(month - 1)]), NcalWeeks(c.year, month, firstDay == 6))
          << pages[static_cast<size_t>(month - 1)];
    }
  }
}

}  // namespace
