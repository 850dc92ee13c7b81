// SPDX-License-Identifier: GPL-3.0-or-later
// The application's benchmark timers and report: repeated starts of one label, a guard whose
// label changes, and the report's order and columns.
#include "klu/utils/benchmark.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <memory>
#include <stdexcept>

#include "platform/win/clock.h"
#include "platform/win/process.h"

namespace {

BenchmarkEntry* Find(const std::wstring& label) {
  const std::wstring key = std::to_wstring(GetCurrentThreadId()) + L"-" + label;
  for (BenchmarkEntry& entry : theBenchmarkTable.slots)
    if (key == entry.key) return &entry;
  return nullptr;
}

TEST(Benchmark, ThreeRunsOfALabelShareOneEntry) {
  for (int i = 0; i < 3; ++i) {
    BenchmarkStart(L"gfdLoadStruct");
    BenchmarkStop(L"gfdLoadStruct");
  }
  BenchmarkStop(L"never started");
  const BenchmarkEntry* entry = Find(L"gfdLoadStruct");
  ASSERT_NE(nullptr, entry);
  EXPECT_EQ(3u, entry->starts);
  EXPECT_EQ(3, entry->stops);
  EXPECT_GE(entry->total, 0);
  EXPECT_EQ(nullptr, Find(L"never started"));
}

TEST(Benchmark, AGuardStopsTheLabelItPointsAtWhenItsScopeIsLeft) {
  BenchmarkStart(L"GenerateCharacterMap_GetFontData");
  BenchmarkStart(L"walk");
  try {
    BenchmarkScope scope(L"GenerateCharacterMap_GetFontData");
    scope.label = L"walk";
    throw std::runtime_error("leaves early");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(0, Find(L"GenerateCharacterMap_GetFontData")->stops);
  EXPECT_EQ(1, Find(L"walk")->stops);
}

TEST(Benchmark, TheReportListsEntriesByKeyWithTimeCyclesAndTimePerCycle) {
  LARGE_INTEGER frequency{};
  QueryPerformanceFrequency(&frequency);
  auto table = std::make_unique<KbaBenchmarkTable>();
  testing::internal::CaptureStderr();
  PrintBenchmarkResults(table.get());
  EXPECT_EQ("", testing::internal::GetCapturedStderr()) << "no header for an empty table";
  auto fill = [&](int index, const wchar_t* key, int starts, int64_t ticks) {
    std::wcscpy(table->slots[index].key, key);
    table->slots[index].starts = starts;
    table->slots[index].total = ticks;
  };
  fill(0, L"12-gfdSwapArray", 2, frequency.QuadPart / 2);
  fill(1, L"12-gfdLoadStruct", 1, frequency.QuadPart / 4);
  fill(2, L"12-started", 1, 0);
  testing::internal::CaptureStderr();
  PrintBenchmarkResults(table.get());
  const std::string report = testing::internal::GetCapturedStderr();
  const std::string ruler(115, '-');
  const std::string quarter = std::to_string(frequency.QuadPart / 4), half = std::to_string(frequency.QuadPart / 2);
  EXPECT_EQ("\n Benchmark results\n." + ruler + "\n|       time |     cycles | time/cycle | item\n|" +
                std::string(115, '=') + "\n" +
                "|   0.250000 |          1 |   0.250000 | 12-gfdLoadStruct (" + quarter + ")\n" +
                "|   0.500000 |          2 |   0.250000 | 12-gfdSwapArray (" + half + ")\n" +
                "|   0.000000 |          1 |   0.000000 | 12-started (0)\n'" + ruler + "\n",
            report);
}

TEST(Benchmark, DebugPrintFFormatsWithTheWideRules) {
  testing::internal::CaptureStderr();
  DebugPrintF(L"%s=%d (%I64d)\n", L"ticks", 7, static_cast<int64_t>(1) << 40);
  EXPECT_EQ("ticks=7 (1099511627776)\n", testing::internal::GetCapturedStderr());
}

}  // namespace
