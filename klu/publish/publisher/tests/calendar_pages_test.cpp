// SPDX-License-Identifier: GPL-3.0-or-later
// Calendar templates made into publications: a month block on every page, the calendar moving
// one month on per page and across the year, exported to PDF and read back word by word by
// Poppler, held against ncal for the month's length, its first weekday's column and its title,
// in leap and common years and with weeks starting on Monday or Sunday.
#include <map>
#include <regex>
#include <set>

#include "klu/publish/publisher/page_format.h"
#include "klu/publish/publisher/publish_object_writers.h"
#include "klu/publish/publisher/tests/publication_fixture.h"

namespace {

constexpr RECT kBlock = {20000, 30000, 277000, 190000};  // from the page's top left corner

struct Word {
  double x, y;
  std::string text;
};

// What ncal shows of a month: its length and the column of its first day.
struct MonthOracle {
  int length = 0;
  int firstColumn = -1;
};

class CalendarPagesTest : public PublicationTest {
 protected:
  // An A4 landscape template whose block layer holds one month block over kBlock.
  void MonthTemplate(
      const wchar_t* markup_text = L"<Block><Type>CalendarMonth</Type><LayerDest>Foreground</LayerDest></Block>") {
    COrvSmartPtr<IOrvDocument> document;
    document.Attach(CreateBlankTemplate(model_->GetGlobal(), 297000, 210000, 0, 0, 0, 0));
    ASSERT_TRUE(document);
    COrvSmartPtr<IOrvTransportCore> core;
    ASSERT_EQ(document->QueryInterface(IID_IOrvTransportCore, reinterpret_cast<void**>(&core)), S_OK);
    void* channel = nullptr;
    ASSERT_EQ(core->OpenMappedDocumentChannel(&channel), S_OK);
    GridTextStyle markup = Band();
    markup.frameHeight = kBlock.bottom - kBlock.top;
    const RECT page = PageRect(document.get());
    EXPECT_EQ(WriteTextFrame(core.get(), channel, 1, &markup, nullptr, kLayerBlocks, page.left + kBlock.left,
                             page.top + kBlock.top, kBlock.right - kBlock.left, markup_text),
              1);
    core->CloseChannel(channel, 0);
    ASSERT_EQ(model_->SetTemplate(document.get(), -1, -1, -1, -1, -1, -1), 1);
  }
  static CalendarTextStyle Style() {
    CalendarTextStyle style{};
    style.colour = 0;
    style.background = kNoColour;
    SetCalendarStyleFace(style, L"Arial");
    style.relSize = 1.0f;
    return style;
  }
  // Month grids with a "month/year" title, no day names, starting at the month given.
  static PublishCalendarSettings Settings(int year, int month, int firstDay) {
    PublishCalendarSettings s{};
    s.flags = 1 | 0x40000;
    s.firstDayOfWeek = firstDay;
    s.clrDayFrameColor = s.clrWeekLineColor = kNoColour;
    s.monthStyle = s.weekDayStyle = s.dayStyle = s.specialDayStyle = s.extraTextStyle = Style();
    s.year = year;
    s.month = month;
    return s;
  }
  // The words of a page of the PDF with their centres in points.
  std::vector<Word> Words(const std::filesystem::path& pdf, int page) {
    const std::string page_text = std::to_string(page);
    const std::string html = Run("/usr/bin/pdftotext", {"-bbox", "-f", page_text, "-l", page_text, pdf.string(), "-"});
    const std::regex word(
        "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>");
    std::vector<Word> words;
    for (std::sregex_iterator at(html.begin(), html.end(), word), end; at != end; ++at) {
      const auto& m = *at;
      words.push_back({(std::stod(m[1]) + std::stod(m[3])) / 2, (std::stod(m[2]) + std::stod(m[4])) / 2, m[5]});
    }
    return words;
  }
  // The days ncal shows in the week of the number given, from its vertical month with week
  // numbers (Monday first).
  static std::set<int> NcalWeek(int year, int month, int week) {
    std::istringstream lines(Run("/usr/bin/ncal", {"-h", "-w", "-M", std::to_string(month), std::to_string(year)}));
    std::vector<std::string> rows;
    for (std::string line; std::getline(lines, line);) rows.push_back(line);
    std::set<int> days;
    if (rows.size() < 9) return days;
    const std::string& numbers = rows[8];
    for (size_t at = 3; at + 1 < numbers.size(); at += 3) {
      if (numbers.substr(at, 2).find_first_not_of(' ') == std::string::npos || std::stoi(numbers.substr(at, 2)) != week)
        continue;
      for (int weekday = 1; weekday <= 7; ++weekday) {
        const std::string cell = rows[weekday].substr(at, 2);
        if (cell.find_first_not_of(' ') != std::string::npos) days.insert(std::stoi(cell));
      }
    }
    return days;
  }
  static MonthOracle Ncal(int year, int month, int firstDay) {
    const std::string shown =
        Run("/usr/bin/ncal", {"-h", "-b", firstDay == 6 ? "-S" : "-M", std::to_string(month), std::to_string(year)});
    MonthOracle oracle;
    std::istringstream lines(shown);
    std::string line;
    for (int row = 0; std::getline(lines, line); ++row) {
      if (row < 2) continue;  // the title and the day names
      for (size_t column = 0; 3 * column + 1 < line.size(); ++column) {
        const std::string cell = line.substr(3 * column, 2);
        if (cell.find_first_not_of(' ') == std::string::npos) continue;
        const int day = std::stoi(cell);
        if (day == 1) oracle.firstColumn = static_cast<int>(column);
        oracle.length = std::max(oracle.length, day);
      }
    }
    return oracle;
  }
};

TEST_F(CalendarPagesTest, EveryPageShowsTheNextMonthAsNcalDoes) {
  const struct { int year, month, firstDay; } runs[] = {{2027, 12, 6}, {2099, 12, 0}, {2024, 1, 0}};
  for (const auto& run : runs) {
    SCOPED_TRACE(run.year);
    MonthTemplate();
    ASSERT_EQ(model_->GetBlocks().CountBlocks(kBlockCalendarMonth), 1);
    const PublishCalendarSettings settings = Settings(run.year, run.month, run.firstDay);
    model_->SetCalendarSettings(&settings, nullptr);
    ASSERT_EQ(model_->BuildPublication(0), 1);
    ASSERT_EQ(model_->AppendPage(1), 1);
    ASSERT_EQ(model_->AppendPage(2), 1);
    const auto pdf = ExportPdf(model_->GetOutputDocument(), "calendar" + std::to_string(run.year) + ".pdf");
    const double left = kBlock.left * 72.0 / 25400, column = (kBlock.right - kBlock.left) * 72.0 / 25400 / 7;
    int year = run.year, month = run.month;
    for (int page = 1; page <= 3; ++page) {
      SCOPED_TRACE(page);
      const MonthOracle oracle = Ncal(year, month, run.firstDay);
      std::map<int, double> days;  // day number, its column
      bool titled = false;
      for (const Word& word : Words(pdf, page)) {
        titled |= word.text == std::to_string(month) + "/" + std::to_string(year);
        if (word.text.find_first_not_of("0123456789") != std::string::npos) continue;
        EXPECT_TRUE(days.emplace(std::stoi(word.text), (word.x - left) / column).second) << word.text << " twice";
      }
      EXPECT_TRUE(titled) << month << "/" << year;
      ASSERT_FALSE(days.empty());
      EXPECT_EQ(days.begin()->first, 1);
      EXPECT_EQ(days.rbegin()->first, oracle.length);
      EXPECT_EQ(static_cast<int>(days.size()), oracle.length);
      EXPECT_EQ(static_cast<int>(days[1]), oracle.firstColumn);
      EXPECT_EQ(static_cast<int>(days[oracle.length]), (oracle.firstColumn + oracle.length - 1) % 7);
      if (++month > 12) {
        month = 1;
        ++year;
      }
    }
    const int reached_month = model_->GetCalendarSettings()->month, reached_year = model_->GetCalendarSettings()->year;
    EXPECT_EQ(reached_month, month) << "the run moved on by the pages built";
    EXPECT_EQ(reached_year, year);
  }
}

// The template shows its calendar in the preview layer without moving the run on; a year block
// with a year style shows the years the run's months span.
TEST_F(CalendarPagesTest, ThePreviewShowsTheCalendarAndKeepsItsStart) {
  const PublishCalendarSettings settings = Settings(2027, 11, 0);
  const CalendarTextStyle year = Style();
  model_->SetCalendarSettings(&settings, &year);
  MonthTemplate(
      L"<Block><Type>CalendarMonth</Type></Block><Block><Type>CalendarMonth</Type></Block>"
      L"<Block><Type>CalendarMonthRow</Type></Block><Block><Type>CalendarYear</Type><LayerDest>Header</LayerDest>"
      L"</Block>");
  IOrvDocument* preview = model_->GetTemplateDocument();
  EXPECT_FALSE(LayerObjects(preview, 1, kLayerCalendarPreview).empty());
  EXPECT_EQ(Texts(preview, 1, kLayerCalendarPreview).back(), L"2027/2028") << "November to January";
  const int month = model_->GetCalendarSettings()->month;
  EXPECT_EQ(month, 11) << "a preview does not move the run on";
  ASSERT_EQ(model_->BuildPublication(0), 1);
  EXPECT_EQ(Texts(model_->GetOutputDocument(), 1, kLayerHeader), std::vector<std::wstring>{L"2027/2028"});
  const int next = model_->GetCalendarSettings()->month;
  EXPECT_EQ(next, 2);
}

// Week blocks show one week a page, titled with its number, the days ncal gives that week.
TEST_F(CalendarPagesTest, WeekPagesShowTheWeeksNcalNumbers) {
  MonthTemplate(L"<Block><Type>CalendarWeek</Type></Block>");
  PublishCalendarSettings settings = Settings(2026, 5, 0);
  settings.flags = 2 | 0x60000;
  settings.week = 20;
  model_->SetCalendarSettings(&settings, nullptr);
  ASSERT_EQ(model_->BuildPublication(0), 1);
  ASSERT_EQ(model_->AppendPage(1), 1);
  ASSERT_EQ(model_->AppendPage(2), 1);
  const auto pdf = ExportPdf(model_->GetOutputDocument(), "weeks.pdf");
  for (int page = 1; page <= 3; ++page) {
    SCOPED_TRACE(page);
    const int week = 19 + page;
    std::set<int> expected = NcalWeek(2026, 5, week);
    ASSERT_EQ(expected.size(), 7u);
    expected.insert(week);  // the title
    std::set<int> shown;
    for (const Word& word : Words(pdf, page)) {
      if (word.text.find_first_not_of("0123456789") == std::string::npos) shown.insert(std::stoi(word.text));
    }
    EXPECT_EQ(shown, expected);
  }
}

}  // namespace
