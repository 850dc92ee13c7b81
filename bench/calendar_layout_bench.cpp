// SPDX-License-Identifier: GPL-3.0-or-later
// A twelve-month calendar page (a month grid a month, with its title, day names and day
// numbers) laid out from calendar layout records, beside the same titles, day names and day
// numbers sent as plain text frames of one fixed size over the same cells, in the same run:
// the price of fitting the text sizes by measuring. Both send into a side that numbers the
// styles and keeps nothing. Run from the optimised build: build-release/bench/calendar_layout_bench.
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "bench/page_engine_bench_main.h"
#include "kba/object_packers.h"
#include "kba/style_transport.h"
#include "kba/vector/calendar/calendar_arithmetic.h"
#include "kba/vector/calendar/calendar_layout.h"
#include "kba/vector/fuzz/counting_side.h"

namespace {

constexpr int kYear = 2027;
constexpr int kCellWidth = 10000, kCellHeight = 8000;

void SetFace(tagORVDATEFONT_RT& part) {
  const char face[] = "DejaVu Sans";
  std::memset(&part, 0, sizeof part);
  part.background_color = static_cast<int32_t>(0x80000000);
  for (size_t i = 0; face[i]; ++i) part.face[i] = static_cast<char16_t>(face[i]);
  part.relative_size = 1.0f;
}

// Month `month`'s grid of six rows under a title and day names, one unit each.
std::vector<uint64_t> MonthRecord(int month) {
  tagORVDATELAYOUT_RT d{};
  const int x = (month - 1) % 3 * 7 * kCellWidth, y = (month - 1) / 3 * 8 * kCellHeight;
  d.corners[0] = {x, y};
  d.corners[1] = {x + 7 * kCellWidth, y};
  d.corners[2] = {x + 7 * kCellWidth, y + 8 * kCellHeight};
  d.corners[3] = {x, y + 8 * kCellHeight};
  d.flags = 1 | 0x50000 | 0x1000 | (1u << 22);
  for (tagORVDATEFONT_RT* part : {&d.title, &d.day_names, &d.day_numbers, &d.highlighted, &d.day_texts}) SetFace(*part);
  d.year = kYear;
  d.month = month;
  std::vector<uint64_t> words((kCalendarDescriptorAt + sizeof d) / 8 + 1, 0);
  auto* record = reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(words.data());
  *record = {static_cast<uint32_t>(kCalendarDescriptorAt + sizeof d), kCalendarLayoutRecord, 1, 0, 0, 0, 0xFFFFFFFF};
  std::memcpy(reinterpret_cast<uint8_t*>(words.data()) + kCalendarDescriptorAt, &d, sizeof d);
  return words;
}

const wchar_t* const kMonths[] = {L"January", L"February", L"March",     L"April",   L"May",      L"June",
                                 L"July",    L"August",   L"September", L"October", L"November", L"December"};
const wchar_t* const kDays[] = {L"Monday", L"Tuesday", L"Wednesday", L"Thursday", L"Friday", L"Saturday", L"Sunday"};
const wchar_t* const kAbbreviations[] = {L"Mon", L"Tue", L"Wed", L"Thu", L"Fri", L"Sat", L"Sun"};

// The names record of the same names the plain frames show: day names, abbreviations, months.
std::vector<uint64_t> NamesRecord() {
  std::u16string lists[3];
  for (const wchar_t* name : kDays) lists[0] += std::u16string(name, name + std::wcslen(name)) + u'\0';
  for (const wchar_t* name : kAbbreviations) lists[1] += std::u16string(name, name + std::wcslen(name)) + u'\0';
  for (const wchar_t* name : kMonths) lists[2] += std::u16string(name, name + std::wcslen(name)) + u'\0';
  uint64_t offsets[3] = {};
  std::u16string joined;
  for (int i = 0; i < 3; ++i) {
    offsets[i] = 24 + 2 * joined.size();
    joined += lists[i] + u'\0';
  }
  const size_t size = 36 + sizeof offsets + 2 * joined.size();
  std::vector<uint64_t> words(size / 8 + 1, 0);
  auto* record = reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(words.data());
  *record = {static_cast<uint32_t>(size), 81, 0, 0, 0, 0, 0xFFFFFFFF};
  std::memcpy(reinterpret_cast<uint8_t*>(words.data()) + 36, offsets, sizeof offsets);
  std::memcpy(reinterpret_cast<uint8_t*>(words.data()) + 36 + sizeof offsets, joined.data(), 2 * joined.size());
  return words;
}

void LaidOutFromRecords(benchmark::State& state) {
  std::vector<std::vector<uint64_t>> records;
  for (int month = 1; month <= 12; ++month) records.push_back(MonthRecord(month));
  CalendarContextHolder holder;
  const auto names = NamesRecord();
  calendarNamesRecord(holder, reinterpret_cast<const tagORVTRANSPORTHEADER_RT*>(names.data()));
  CountingSide side;
  for (auto _ : state) {
    for (const auto& words : records) {
      calendarLayoutRecord(holder, reinterpret_cast<const tagORVTRANSPORTHEADER_RT*>(words.data()), &side, nullptr, 0,
                           nullptr);
    }
  }
  state.counters["records"] = static_cast<double>(side.records) / static_cast<double>(state.iterations());
}

// One text in a fixed font over the cell at column c, row r of month `month`'s grid.
void PlainFrame(CountingSide& side, int month, int c, int r, int columns, const std::wstring& text) {
  const int x = (month - 1) % 3 * 7 * kCellWidth, y = (month - 1) / 3 * 8 * kCellHeight;
  const int width = 7 * kCellWidth / columns;
  const POINT p0{x + c * width, y + r * kCellHeight}, p1{p0.x + width, p0.y}, p2{p1.x, p0.y + kCellHeight},
      p3{p0.x, p2.y};
  int32_t fill = -1, font = -1, paragraph = -1, id = -1;
  styleTransportSolidFill(&fill, &side, nullptr, 0, 0, 10, 0);
  styleTransportFont(&font, &side, nullptr, 0, "DejaVu Sans", 0, 12.0f, 0, static_cast<uint32_t>(fill), kNoStyle,
                     kNoStyle);
  styleTransportParagraph(&paragraph, &side, nullptr, 0, 0, 1.0f, static_cast<uint32_t>(font), kNoStyle);
  styleTransportText(&id, &side, nullptr, 0, text.c_str(), static_cast<uint32_t>(paragraph));
  objTransportTextFrame(&side, nullptr, 0, kNoStyle, kNoStyle, static_cast<uint32_t>(id), &p0, &p1, &p2, &p3,
                        0xA0000000);
}

void SetAsPlainTextFrames(benchmark::State& state) {
  CountingSide side;
  for (auto _ : state) {
    for (int month = 1; month <= 12; ++month) {
      objTransportBeginGroup(&side, nullptr, 0);
      PlainFrame(side, month, 0, 0, 1, std::wstring(kMonths[month - 1]) + L" " + std::to_wstring(kYear));
      for (int day = 0; day < 7; ++day) PlainFrame(side, month, day, 1, 7, kAbbreviations[day]);
      const int start = kvd_calendar::calendarWeekdayOfMonth(kYear, month);
      for (int day = 1; day <= kvd_calendar::calendarDaysInMonth(kYear, month); ++day) {
        const int place = start + day - 1;
        PlainFrame(side, month, place % 7, 2 + place / 7, 7, std::to_wstring(day));
      }
      objTransportEndGroup(&side, nullptr, 0);
    }
  }
  state.counters["records"] = static_cast<double>(side.records) / static_cast<double>(state.iterations());
}

BENCHMARK(LaidOutFromRecords)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(BenchMinTime(1.0));
BENCHMARK(SetAsPlainTextFrames)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(BenchMinTime(1.0));

}  // namespace

int main(int argc, char** argv) {
  return RunPageEngineBenchmarks(argc, argv);
}
