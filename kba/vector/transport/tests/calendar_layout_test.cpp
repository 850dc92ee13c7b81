// SPDX-License-Identifier: GPL-3.0-or-later
// Calendar layout records as a print layout sends them (calendar data, names, then layouts),
// laid out into a receiver that keeps every record: day numbers in their cells against Python's
// calendar.monthcalendar, titles, highlighted days and day texts from the English calendar data,
// fitted text sizes against the platform's own extents of the texts at a large size, and a
// calendar whose edge has no length.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "kba/kim_image_ref.h"
#include "kba/style_records.h"
#include "kba/text_data.h"
#include "kba/vector/calendar/calendar_arithmetic.h"
#include "kba/vector/calendar/calendar_layout.h"
#include "kba/vector/tests/image_target.h"
#include "kba/vector/tests/python_oracle.h"
#include "kba/vector/transport/tests/transfer_fixture.h"
#include "platform/gdi/text.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace kelvo::test {
namespace {

constexpr int32_t kNoColour = static_cast<int32_t>(0x80000000);
constexpr uint32_t kMonthGridKind = 1, kWeekKind = 2, kOneLineKind = 3, kTitleOnlyKind = 4;
constexpr char kNumbersFace[] = "DejaVu Sans";
constexpr char kPickedFace[] = "DejaVu Serif";
constexpr char kTextsFace[] = "DejaVu Sans Mono";

void SetFace(tagORVDATEFONT_RT& part, const char* face) {
  std::memset(part.face, 0, sizeof part.face);
  for (size_t i = 0; face[i] && i < 31; ++i) part.face[i] = static_cast<char16_t>(face[i]);
}

tagORVDATEFONT_RT Part(const char* face, float relative) {
  tagORVDATEFONT_RT part{};
  part.text_color = 0;
  part.background_color = kNoColour;
  SetFace(part, face);
  part.relative_size = relative;
  return part;
}

// A month grid over (0, 0)-(70000, 60000) with no title, no names and no grid.
tagORVDATELAYOUT_RT Descriptor(uint32_t flags, int year, int month, int first_day = 0) {
  tagORVDATELAYOUT_RT d{};
  d.width = 70000;
  d.height = 60000;
  d.corners[0] = {0, 0};
  d.corners[1] = {70000, 0};
  d.corners[2] = {70000, 60000};
  d.corners[3] = {0, 60000};
  d.flags = flags;
  d.first_day = first_day;
  d.grid_color = 0;
  d.grid_width = 100;
  d.separator_color = 0;
  d.separator_width = 100;
  d.title = Part(kNumbersFace, 1.0f);
  d.day_names = Part(kNumbersFace, 1.0f);
  d.day_numbers = Part(kNumbersFace, 1.0f);
  d.highlighted = Part(kPickedFace, 1.0f);
  d.day_texts = Part(kTextsFace, 0.5f);
  d.year = year;
  d.month = month;
  d.week = 1;
  return d;
}

std::vector<uint64_t> LayoutRecord(const tagORVDATELAYOUT_RT& d, uint32_t version) {
  const uint32_t length = version == 1 ? sizeof d : 428;
  std::vector<uint64_t> words((kCalendarDescriptorAt + length) / 8 + 1, 0);
  auto* record = reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(words.data());
  *record = {static_cast<uint32_t>(kCalendarDescriptorAt + length), kCalendarLayoutRecord, version, 0, 0, 0,
             kNoRecordId};
  std::memcpy(reinterpret_cast<uint8_t*>(words.data()) + kCalendarDescriptorAt, &d, length);
  return words;
}

std::vector<uint64_t> DataRecord(const std::wstring& suffix) {
  const std::string payload = kp::WideToUtf16LEBytes(suffix, true);
  std::vector<uint64_t> words((36 + payload.size()) / 8 + 1, 0);
  auto* record = reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(words.data());
  *record = {static_cast<uint32_t>(36 + payload.size()), 83, 0, 0, 0, 0, kNoRecordId};
  std::memcpy(reinterpret_cast<uint8_t*>(words.data()) + 36, payload.data(), payload.size());
  return words;
}

// One text frame as it arrived: its text, font and corners.
struct Frame {
  std::wstring text;
  std::string face;
  float size = 0;
  uint32_t flags = 0;
  POINT p[4]{};
  double CentreX() const { return (p[0].x + p[2].x) / 2.0; }
  double CentreY() const { return (p[0].y + p[2].y) / 2.0; }
};

std::wstring TextOf(const Bytes& record) {
  const uint32_t paragraphs = WordAt(record, kTextBlockAt + offsetof(tagTEXTDATA_RT, paragraphs));
  std::wstring text;
  for (size_t at = kTextBlockAt + 24 + 32 * paragraphs; at + 2 <= record.size(); at += 2) {
    text.push_back(static_cast<wchar_t>(record[at] | record[at + 1] << 8));
  }
  if (!text.empty() && text.back() == L'\r') text.pop_back();
  return text;
}

// The text frames in the order they came, each with the last font and text before it.
std::vector<Frame> Frames(const std::vector<Bytes>& received) {
  std::vector<Frame> frames;
  Frame current;
  for (const Bytes& record : received) {
    switch (WordAt(record, 4) & 0xFFFF) {
      case kRecordFont: {
        current.face = reinterpret_cast<const char*>(record.data() + kFontFaceAt);
        std::memcpy(&current.size, record.data() + 48, sizeof current.size);
        break;
      }
      case kRecordText: current.text = TextOf(record); break;
      case kRecordTextFrame:
        current.flags = WordAt(record, offsetof(tagORVTEXTFRAME_RT, flags));
        for (int i = 0; i < 4; ++i) {
          current.p[i] = {static_cast<LONG>(WordAt(record, 44 + 8 * i)), static_cast<LONG>(WordAt(record, 48 + 8 * i))};
        }
        frames.push_back(current);
        break;
      default: break;
    }
  }
  return frames;
}

int CountOf(const std::vector<Bytes>& received, uint32_t type) {
  return static_cast<int>(std::count_if(received.begin(), received.end(),
                                        [&](const Bytes& r) { return (WordAt(r, 4) & 0xFFFF) == type; }));
}

bool IsNumber(const std::wstring& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; });
}

class CalendarLayoutTest : public TransferTest {
 protected:
  void SetUp() override {
    TransferTest::SetUp();
    ASSERT_EQ(side_.Begin(&context_, 0), S_OK);
    // The English calendar data beside this program, under a suffix of its own.
    suffix_ = ".layout" + std::to_string(getpid());
    data_file_ = TestBinDir() / ("calendar.dat" + suffix_);
    std::filesystem::copy_file(BinDir() / "calendar.dat.en", data_file_, std::filesystem::copy_options::overwrite_existing);
    const auto data = DataRecord(std::wstring(suffix_.begin(), suffix_.end()));
    ASSERT_EQ(calendarDataRecord(holder_, reinterpret_cast<const tagORVTRANSPORTHEADER_RT*>(data.data())), S_OK);
  }
  void TearDown() override {
    std::filesystem::remove(data_file_);
    TransferTest::TearDown();
  }

  HRESULT Lay(const tagORVDATELAYOUT_RT& d, uint32_t version = 1) {
    side_.received.clear();
    const auto words = LayoutRecord(d, version);
    return calendarLayoutRecord(holder_, reinterpret_cast<const tagORVTRANSPORTHEADER_RT*>(words.data()), &side_,
                                context_, 0, nullptr);
  }

  RecordingSide side_;
  void* context_ = nullptr;
  CalendarContextHolder holder_;
  std::string suffix_;
  std::filesystem::path data_file_;
};

// Python's monthcalendar rows, for the first day given, as "d d d d d d d;" per row.
constexpr char kMonthGridCheck[] = R"(
import calendar, sys
for line in open(sys.argv[1]).read().splitlines():
    name, y, m, f, rows, got = line.split(' ', 5)
    calendar.setfirstweekday(int(f))
    want = calendar.monthcalendar(int(y), int(m))
    while int(rows) > len(want):
        want.append([0] * 7)
    text = ';'.join(' '.join(str(d) for d in week) for week in want)
    if text != got:
        print(name, 'want', text, 'got', got)
)";

// The day numbers land in the cells Python's calendar gives them, for months of 4, 5 and 6
// rows, every first day, both orientations, the six-row flag and both descriptor versions; the
// title and day-names bands take their units off the top (or the left when transposed).
TEST_F(CalendarLayoutTest, MonthGridDayNumbersMatchPythonsMonthCalendar) {
  struct Case {
    int year, month, first_day;
    bool six_rows, transposed;
    uint32_t version;
  };
  const Case cases[] = {{2010, 2, 0, false, false, 1}, {2010, 2, 0, true, false, 1}, {2024, 3, 6, false, false, 0},
                        {2026, 8, 2, false, true, 1},  {2015, 2, 6, false, false, 1}, {2000, 12, 4, true, true, 0},
                        {2031, 5, 3, false, false, 1}, {1999, 1, 5, false, true, 1}};
  std::string lines;
  for (const Case& c : cases) {
    const uint32_t flags = kMonthGridKind | 0x30000 | 0x1000 | (c.six_rows ? 1u << 22 : 0) | (c.transposed ? 1u << 11 : 0);
    ASSERT_EQ(Lay(Descriptor(flags, c.year, c.month, c.first_day), c.version), S_OK);
    EXPECT_EQ(CountOf(side_.received, kRecordGroupBegin), 1);
    EXPECT_EQ(CountOf(side_.received, kRecordGroupEnd), 1);
    std::vector<Frame> numbers;
    for (const Frame& f : Frames(side_.received)) {
      if (IsNumber(f.text)) numbers.push_back(f);
    }
    // Rows (or columns when transposed) of the grid: the month's weeks below T + N units.
    const int rows = c.six_rows ? 6 : static_cast<int>(std::ceil(
        (kvd_calendar::calendarDaysInMonth(c.year, c.month) +
         (kvd_calendar::calendarWeekdayOfMonth(c.year, c.month) - c.first_day + 7) % 7) / 7.0));
    std::vector<std::vector<int>> grid(rows, std::vector<int>(7, 0));
    for (const Frame& f : numbers) {
      int week = 0, weekday = 0;
      if (c.transposed) {
        const double column = 70000.0 / (rows + 1);
        const double row = 60000.0 / 8;
        week = static_cast<int>(f.CentreX() / column) - 1;
        weekday = static_cast<int>(f.CentreY() / row) - 1;
      } else {
        const double unit = 60000.0 / (rows + 2);
        week = static_cast<int>(f.CentreY() / unit) - 2;
        weekday = static_cast<int>(f.CentreX() / 10000.0);
      }
      ASSERT_TRUE(week >= 0 && week < rows && weekday >= 0 && weekday < 7) << f.CentreX() << "," << f.CentreY();
      grid[week][weekday] = std::stoi(f.text);
    }
    std::ostringstream row_text;
    for (int w = 0; w < rows; ++w) {
      for (int d = 0; d < 7; ++d) row_text << (d ? " " : "") << grid[w][d];
      if (w + 1 < rows) row_text << ";";
    }
    lines += std::to_string(c.year) + "-" + std::to_string(c.month) + " " + std::to_string(c.year) + " " +
             std::to_string(c.month) + " " + std::to_string(c.first_day) + " " + std::to_string(rows) + " " +
             row_text.str() + "\n";
  }
  EXPECT_EQ(PythonVerdict(kMonthGridCheck, lines), "");
}

// Titles by kind, for months and weeks; the week titles name the months the week touches and
// the week numbers that run over a year's end.
TEST_F(CalendarLayoutTest, TitlesByKind) {
  struct Case {
    uint32_t kind, title;
    int year, month, week, first_day;
    const wchar_t* text;
  };
  const Case cases[] = {
      {kMonthGridKind, 0x10000, 2026, 3, 1, 0, L"3"},
      {kMonthGridKind, 0x20000, 2026, 9, 1, 0, L"IX"},
      {kMonthGridKind, 0x30000, 2026, 5, 1, 0, L"May"},
      {kMonthGridKind, 0x40000, 2026, 11, 1, 0, L"11/2026"},
      {kMonthGridKind, 0x50000, 2026, 12, 1, 0, L"December 2026"},
      {kMonthGridKind, 0x60000, 2026, 12, 1, 0, L"?"},
      {kTitleOnlyKind, 0x30000, 2026, 7, 1, 0, L"July"},
      {kOneLineKind, 0x50000, 2026, 2, 1, 0, L"February 2026"},
      {kWeekKind, 0x60000, 2001, 1, 53, 0, L"53 - 1"},
      {kWeekKind, 0x60000, 2011, 1, 1, 0, L"53 - 1"},
      {kWeekKind, 0x70000, 2011, 1, 1, 0, L"53/2010 - 1/2011"},
      {kWeekKind, 0x60000, 2026, 1, 10, 0, L"10"},
      {kWeekKind, 0x30000, 2026, 1, 5, 0, L"January - February"},
      {kWeekKind, 0x40000, 2026, 1, 5, 0, L"1-2/2026"},
      {kWeekKind, 0x50000, 2025, 1, 53, 0, L"December 2025 - January 2026"},
      {kWeekKind, 0x20000, 2026, 1, 14, 0, L"III - IV"},
  };
  for (const Case& c : cases) {
    tagORVDATELAYOUT_RT d = Descriptor(c.kind | c.title, c.year, c.month, c.first_day);
    d.week = c.week;
    ASSERT_EQ(Lay(d), S_OK) << c.year << " " << c.week;
    const std::vector<Frame> frames = Frames(side_.received);
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames.front().text, c.text) << c.kind << " " << std::hex << c.title;
    EXPECT_EQ(frames.front().flags, 0xA0000010u);
  }
}

// Picked-out weekdays and free days print with the highlighted part; version 1 records print
// name days and holidays in a second frame over the day's box, version 0 records never do.
TEST_F(CalendarLayoutTest, HighlightedDaysAndDayTextsFromTheCalendarData) {
  // December 2026 starting on Sunday: Sundays highlighted, free days (25 and 26) too.
  const uint32_t flags = kMonthGridKind | 0x1000 | (1u << 10) | (1u << 30);
  tagORVDATELAYOUT_RT d = Descriptor(flags, 2026, 12, 6);
  d.second_flags = 0x20;
  for (uint32_t version : {1u, 0u}) {
    ASSERT_EQ(Lay(d, version), S_OK);
    const std::vector<Frame> frames = Frames(side_.received);
    std::map<int, std::string> number_faces;
    std::map<std::wstring, double> text_x;
    std::map<int, double> number_x;
    for (const Frame& f : frames) {
      if (IsNumber(f.text)) {
        number_faces[std::stoi(f.text)] = f.face;
        number_x[std::stoi(f.text)] = f.CentreX();
      } else if (f.face == kTextsFace) {
        text_x[f.text] = f.CentreX();
      }
    }
    for (int day = 1; day <= 31; ++day) {
      const bool sunday = day % 7 == 6;  // 6, 13, 20, 27
      const bool free = day == 25 || day == 26;
      EXPECT_EQ(number_faces[day], sunday || free ? kPickedFace : kNumbersFace) << day;
    }
    // The day names: Sunday first, picked out.
    EXPECT_EQ(frames[0].text, L"Sun");
    if (version == 0) {
      EXPECT_TRUE(text_x.empty());
      continue;
    }
    ASSERT_EQ(text_x.size(), 2u);
    EXPECT_EQ(text_x[L"Christmas Day"], number_x[25]);
    EXPECT_EQ(text_x[L"Boxing Day"], number_x[26]);
  }
}

// The width of a text in page units at a size in points, measured by the platform at a large
// pixel size in its own mapping mode.
double PageWidth(const char* face, const std::wstring& text, float points) {
  LOGFONTW font{};
  font.lfHeight = -1000;
  font.lfWeight = FW_NORMAL;
  for (size_t i = 0; face[i]; ++i) font.lfFaceName[i] = static_cast<wchar_t>(face[i]);
  HFONT handle = CreateFontIndirectW(&font);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ previous = SelectObject(dc, handle);
  SIZE size{};
  EXPECT_TRUE(GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size));
  SelectObject(dc, previous);
  DeleteDC(dc);
  DeleteObject(handle);
  return size.cx / 1000.0 * points / 72.0 * 25400.0;
}

// The day numbers' size is the largest at which every number from 1 to 31 keeps within 90% of
// its cell's width, less the grid inset; every day gets that size.
TEST_F(CalendarLayoutTest, DayNumberSizeIsTheLargestThatFitsEveryNumber) {
  struct Case {
    int width, height, grid_width, inset;
  };
  // A grid pen below 300 is drawn at 300; one that leaves no room still outlines every cell but
  // insets nothing.
  for (const Case& c : {Case{14000, 60000, 0, 300}, Case{7000, 60000, 100, 300}, Case{28000, 60000, 900, 900},
                        Case{500, 10000, 300, 0}}) {
    tagORVDATELAYOUT_RT d = Descriptor(kOneLineKind | (1u << 20), 2026, 1);
    d.corners[1].x = d.corners[2].x = c.width * 31;
    d.width = c.width * 31;
    d.corners[2].y = d.corners[3].y = d.height = c.height;
    d.grid_width = c.grid_width;
    ASSERT_EQ(Lay(d), S_OK);
    EXPECT_EQ(CountOf(side_.received, kRecordRectangle), 31) << c.width;
    const double room = 0.9 * (c.width - 2 * c.inset);
    double widest = 0;
    float size = 0;
    for (const Frame& f : Frames(side_.received)) {
      ASSERT_TRUE(IsNumber(f.text));
      if (size == 0) size = f.size;
      EXPECT_EQ(f.size, size);
      EXPECT_EQ(f.p[0].x % c.width, c.inset) << f.text;
      widest = std::max(widest, PageWidth(kNumbersFace, f.text, f.size));
    }
    EXPECT_LE(widest, room * 1.01) << c.width;
    EXPECT_GE(widest, room * 0.97) << c.width;
  }
}

// Small calendars of the month before and after stand in squares at the two ends of the title
// band, each a month grid of its own group; the title keeps the band between them.
TEST_F(CalendarLayoutTest, SmallCalendarsOfTheNeighbouringMonthsEndTheTitleBand) {
  tagORVDATELAYOUT_RT d = Descriptor(kMonthGridKind | 0x50000 | (1u << 31), 2027, 1);
  d.title.relative_size = 2.0f;
  d.second_flags = 0x20;
  ASSERT_EQ(Lay(d), S_OK);
  EXPECT_EQ(CountOf(side_.received, kRecordGroupBegin), 3);
  EXPECT_EQ(CountOf(side_.received, kRecordGroupEnd), 3);
  // January 2027 has 5 week rows: the band is 2 of 7 units of the height.
  const int band = static_cast<int>(std::round(60000.0 * 2 / 7));
  std::vector<Frame> left, right, title;
  for (const Frame& f : Frames(side_.received)) {
    if (f.CentreY() > band) continue;
    (f.CentreX() < band ? left : f.CentreX() > 70000 - band ? right : title).push_back(f);
  }
  const auto last_number = [](const std::vector<Frame>& frames) {
    int last = 0;
    for (const Frame& f : frames) last = IsNumber(f.text) ? std::max(last, std::stoi(f.text)) : last;
    return last;
  };
  EXPECT_EQ(last_number(left), 31);   // December 2026
  EXPECT_EQ(last_number(right), 28);  // February 2027
  EXPECT_EQ(left.front().text, L"December 2026");
  EXPECT_EQ(right.front().text, L"February 2027");
  ASSERT_EQ(title.size(), 1u);
  EXPECT_EQ(title[0].text, L"January 2027");
  EXPECT_EQ(title[0].p[0].x, band);
  EXPECT_EQ(title[0].p[1].x, 70000 - band);
}

// A rectangle with no height has a zero-length edge where the cells are placed: the layout ends
// with E_FAIL, and the group it began is closed.
TEST_F(CalendarLayoutTest, AZeroLengthEdgeFailsWithTheGroupClosed) {
  for (uint32_t kind : {kMonthGridKind, kWeekKind, kOneLineKind, kTitleOnlyKind}) {
    tagORVDATELAYOUT_RT d = Descriptor(kind | 0x30000, 2026, 4);
    d.corners[2].y = d.corners[3].y = 0;
    EXPECT_EQ(Lay(d), E_FAIL) << kind;
    EXPECT_EQ(CountOf(side_.received, kRecordGroupBegin), 1) << kind;
    EXPECT_EQ(CountOf(side_.received, kRecordGroupEnd), 1) << kind;
  }
}

TEST_F(CalendarLayoutTest, RefusedRecords) {
  struct Case {
    const char* name;
    uint32_t flags;
    int month, week;
    uint32_t version;
    HRESULT answer;
  };
  const Case cases[] = {
      {"version 2", kMonthGridKind, 1, 1, 2, E_NOTIMPL},
      {"layout kind 5", 5, 1, 1, 1, E_NOTIMPL},
      {"month 13", kMonthGridKind, 13, 1, 1, E_INVALIDARG},
      {"month 0 in one line", kOneLineKind, 0, 1, 1, E_INVALIDARG},
      {"week 0", kWeekKind, 1, 0, 1, E_INVALIDARG},
      {"week 55", kWeekKind, 1, 55, 1, E_INVALIDARG},
      {"title only without a title", kTitleOnlyKind, 1, 1, 1, E_UNEXPECTED},
  };
  for (const Case& c : cases) {
    tagORVDATELAYOUT_RT d = Descriptor(c.flags, 2026, c.month);
    d.week = c.week;
    EXPECT_EQ(Lay(d, c.version), c.answer) << c.name;
    EXPECT_EQ(CountOf(side_.received, kRecordGroupBegin), CountOf(side_.received, kRecordGroupEnd)) << c.name;
  }
  // A turned rectangle one unit wide whose far corner lies across the coordinate range has no
  // usable turn onto its corners.
  tagORVDATELAYOUT_RT thin = Descriptor(kMonthGridKind, 2026, 1);
  thin.corners[1] = {1, 1};
  thin.corners[2] = {2, 1};
  thin.corners[3] = {-2000000000, 5};
  EXPECT_EQ(Lay(thin), E_FAIL);
  EXPECT_TRUE(side_.received.empty());
  auto words = LayoutRecord(Descriptor(kMonthGridKind, 2026, 1), 1);
  reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(words.data())->type = 81;
  EXPECT_EQ(calendarLayoutRecord(holder_, reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(words.data()), &side_, context_,
                                 0, nullptr),
            E_UNEXPECTED);
}

}  // namespace
}  // namespace kelvo::test

namespace kelvo::test {
namespace {

// A names record: the day abbreviations alone, Monday first.
std::vector<uint64_t> AbbreviationsRecord(const std::vector<std::wstring>& abbreviations) {
  std::string lists;
  for (const std::wstring& name : abbreviations) lists += kp::WideToUtf16LEBytes(name, true);
  lists += std::string(2, '\0');
  const uint64_t offsets[3] = {0, 24, 0};
  const std::string payload = std::string(reinterpret_cast<const char*>(offsets), sizeof offsets) + lists;
  std::vector<uint64_t> words((36 + payload.size()) / 8 + 1, 0);
  auto* record = reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(words.data());
  *record = {static_cast<uint32_t>(36 + payload.size()), 81, 0, 0, 0, 0, kNoRecordId};
  std::memcpy(reinterpret_cast<uint8_t*>(words.data()) + 36, payload.data(), payload.size());
  return words;
}

// Python's rows of the month, Monday first, each as its numbers joined by spaces.
constexpr char kRowsOfMonth[] = R"(
import calendar, sys
y, m = map(int, open(sys.argv[1]).read().split())
for week in calendar.monthcalendar(y, m):
    print(' '.join(str(d) for d in week if d))
)";

class CalendarPageTest : public TransferTest {
 protected:
  void SetUp() override {
    TransferTest::SetUp();
    core_ = CoreOf(document_);
    ASSERT_EQ(core_->OpenDocumentChannel(&channel_), S_OK);
    ASSERT_EQ(document_->GetPageRect(&page_), S_OK);
    suffix_ = ".page" + std::to_string(getpid());
    data_file_ = TestBinDir() / ("calendar.dat" + suffix_);
    std::filesystem::copy_file(BinDir() / "calendar.dat.en", data_file_, std::filesystem::copy_options::overwrite_existing);
  }
  void TearDown() override {
    if (core_) {
      core_->CloseChannel(channel_, 0);
      core_->Release();
    }
    std::filesystem::remove(data_file_);
    TransferTest::TearDown();
  }
  HRESULT Send(std::vector<uint64_t> words) {
    return core_->SendRecord(reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(words.data()), 0, channel_);
  }
  // A calendar over the part of the page from `top` to `bottom` (fractions of its height).
  tagORVDATELAYOUT_RT Band(uint32_t flags, int month, double top, double bottom) const {
    tagORVDATELAYOUT_RT d = Descriptor(flags, 2027, month);
    const LONG height = page_.bottom - page_.top;
    const LONG y0 = page_.top + static_cast<LONG>(height * top), y1 = page_.top + static_cast<LONG>(height * bottom);
    const LONG x0 = page_.left + 10000, x1 = page_.right - 10000;
    d.corners[0] = {x0, y0};
    d.corners[1] = {x1, y0};
    d.corners[2] = {x1, y1};
    d.corners[3] = {x0, y1};
    d.width = x1 - x0;
    d.height = y1 - y0;
    for (tagORVDATEFONT_RT* part : {&d.title, &d.day_names, &d.day_numbers, &d.highlighted, &d.day_texts}) {
      SetFace(*part, kNumbersFace);
    }
    return d;
  }

  IOrvTransportCore* core_ = nullptr;
  void* channel_ = nullptr;
  RECT page_{};
  std::string suffix_;
  std::filesystem::path data_file_;
};

// A page made the way a print layout sends it (calendar data, names, then a title and a month
// grid) exports to a PDF that qpdf accepts and whose text pdftotext reads back in its rows: the
// title, the names of the names record, each week's day numbers and a holiday below its day;
// pdftoppm draws it as the document draws the page itself.
TEST_F(CalendarPageTest, ACalendarPageExportsToPdfWithItsTextInRows) {
  ASSERT_EQ(Send(DataRecord(std::wstring(suffix_.begin(), suffix_.end()))), S_OK);
  ASSERT_EQ(Send(AbbreviationsRecord({L"Mo", L"Di", L"Mi", L"Do", L"Fr", L"Sa", L"So"})), S_OK);
  ASSERT_EQ(Send(LayoutRecord(Band(kTitleOnlyKind | 0x50000, 1, 0.05, 0.15), 1)), S_OK);
  tagORVDATELAYOUT_RT grid = Band(kMonthGridKind | 0x1000 | (1u << 20), 1, 0.2, 0.9);
  grid.second_flags = 0x20 | 0x2;  // holidays, at the bottom of their cells
  grid.day_texts.relative_size = 0.15f;
  ASSERT_EQ(Send(LayoutRecord(grid, 1)), S_OK);
  EXPECT_FALSE(Objects(document_).empty());

  const std::filesystem::path folder = MakeTempDir("calendar-page");
  const std::filesystem::path file = folder / "january.pdf";
  const uint32_t ids[] = {304};
  const intptr_t values[] = {1};
  ASSERT_EQ(core_->ExportFile(file.wstring().c_str(), 1, 0, 0, ids, values, 1), S_OK);
  const RunResult check = RunProgram("/usr/bin/qpdf", {"--check", file.string()});
  EXPECT_EQ(check.exit_code, 0) << check.out << check.err;
  // Every font of the page is embedded.
  const RunResult fonts = RunProgram("/usr/bin/pdffonts", {file.string()});
  ASSERT_EQ(fonts.exit_code, 0) << fonts.err;
  std::istringstream font_lines(fonts.out);
  int listed = 0;
  for (std::string line; std::getline(font_lines, line);) {
    if (line.rfind("name", 0) == 0 || line.rfind("----", 0) == 0) continue;
    std::istringstream words(line);
    std::vector<std::string> columns{std::istream_iterator<std::string>(words), {}};
    ASSERT_GE(columns.size(), 5u) << line;
    EXPECT_EQ(columns[columns.size() - 5], "yes") << line;  // emb, before sub, uni and the object
    ++listed;
  }
  EXPECT_GT(listed, 0) << fonts.out;
  const RunResult text = RunProgram("/usr/bin/pdftotext", {"-layout", file.string(), "-"});
  ASSERT_EQ(text.exit_code, 0) << text.err;

  // The lines that hold text, their runs of spaces squeezed to one.
  std::vector<std::string> lines;
  std::istringstream in(text.out);
  for (std::string line; std::getline(in, line);) {
    std::string squeezed;
    for (char c : line) {
      if (c == '\f') continue;
      if (c != ' ' || (!squeezed.empty() && squeezed.back() != ' ')) squeezed.push_back(c);
    }
    while (!squeezed.empty() && squeezed.back() == ' ') squeezed.pop_back();
    if (!squeezed.empty()) lines.push_back(squeezed);
  }
  std::vector<std::string> want = {"January 2027", "Mo Di Mi Do Fr Sa So"};
  std::istringstream rows(PythonVerdict(kRowsOfMonth, "2027 1"));
  for (std::string row; std::getline(rows, row);) want.push_back(row);
  // New Year's Day stands below the first week's numbers, above the second week's.
  want.insert(want.begin() + 3, "New Year's Day");
  std::string all;
  for (const std::string& line : lines) all += line + "\n";
  EXPECT_EQ(lines, want) << all;

  // pdftoppm's picture of the page looks like the document's own drawing of it, at one size.
  // Both are blurred by 3 pixels first, so that glyph edges smoothed in two ways and a grid line
  // that falls between two pixels weigh little and a misplaced line or text weighs much.
  const int width = 600, height = static_cast<int>(600.0 * (page_.bottom - page_.top) / (page_.right - page_.left));
  const KimImageRef ours(DrawnArea(width, height, page_));
  WritePpm(ours.Get(), folder / "ours.ppm");
  ASSERT_EQ(RunProgram("/usr/bin/pdftoppm", {"-png", "-scale-to-x", std::to_string(width), "-scale-to-y",
                                            std::to_string(height), "-singlefile", file.string(),
                                            (folder / "theirs").string()})
                .exit_code,
            0);
  for (const char* name : {"ours.ppm", "theirs.png"}) {
    const RunResult blurred = RunProgram("/usr/bin/convert", {(folder / name).string(), "-colorspace", "gray", "-blur",
                                                              "0x3", (folder / name).string() + ".blurred.png"});
    ASSERT_EQ(blurred.exit_code, 0) << blurred.err;
  }
  const double difference = MagickMeanDifference(folder / "ours.ppm.blurred.png", folder / "theirs.png.blurred.png");
  EXPECT_GE(difference, 0);
  EXPECT_LT(difference, 0.016);
}


}  // namespace
}  // namespace kelvo::test
