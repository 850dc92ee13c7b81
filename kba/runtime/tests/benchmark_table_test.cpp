// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/runtime/benchmark_table.h"

#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>
#include <thread>

#include "platform/win/process.h"

namespace {

// The report goes to stderr, so it is captured and returned as text. An empty string means that
// nothing was printed, not even the heading.
std::string Report(const KbaBenchmarkTable& table) {
  testing::internal::CaptureStderr();
  KbaBenchmarkReport(&table);
  return testing::internal::GetCapturedStderr();
}

TEST(BenchmarkTable, ReportsEachThreadsTimersSortedByKey) {
  auto table = std::make_unique<KbaBenchmarkTable>();
  EXPECT_EQ(Report(*table), "");
  // A stop without a matching start must not create a row.
  KbaBenchmarkStop(table.get(), L"never started");
  EXPECT_EQ(Report(*table), "");
  for (int i = 0; i < 3; ++i) {
    KbaBenchmarkStart(table.get(), L"Blend");
    KbaBenchmarkStop(table.get(), L"BLEND");  // keys compare without case
  }
  DWORD other_thread = 0;
  // Joining at once ends the second thread before the report is made and makes other_thread
  // readable here.
  std::thread([&] {
    other_thread = GetCurrentThreadId();
    KbaBenchmarkStart(table.get(), L"Blend");
    KbaBenchmarkStop(table.get(), L"Blend");
  }).join();
  const std::string report = Report(*table);
  const std::string ruler(115, '-');
  const std::string head = "\n Benchmark results\n." + ruler + "\n|       time |     cycles | time/cycle | item\n|" +
                           std::string(115, '=') + "\n";
  ASSERT_EQ(report.substr(0, head.size()), head);
  EXPECT_EQ(report.substr(report.size() - ruler.size() - 2), "'" + ruler + "\n");
  // The groups are cycles, thread id and the number in brackets. Matching "Blend" exactly also
  // shows that the spelling from the start is kept, although the stop said "BLEND".
  const std::regex line(R"(\| +\d+\.\d{6} \| +(\d+) \| +\d+\.\d{6} \| (\d+)-Blend \((\d+)\)\n)");
  std::string rest = report.substr(head.size());
  std::smatch match;
  std::vector<std::pair<std::string, std::string>> rows;  // thread, cycles
  while (std::regex_search(rest, match, line)) {
    rows.emplace_back(match[2], match[1]);
    rest = match.suffix();
  }
  ASSERT_EQ(rows.size(), 2u) << report;
  const std::string mine = std::to_string(GetCurrentThreadId());
  const std::string other = std::to_string(other_thread);
  // Keys sort as text, so the ids are compared as strings: "1000" comes before "999".
  EXPECT_LT(rows[0].first, rows[1].first);
  for (const auto& [thread, cycles] : rows) EXPECT_EQ(cycles, thread == mine ? "3" : "1");
  EXPECT_TRUE(rows[0].first == mine || rows[0].first == other);
  // Three stops here and one on the other thread; the two keys take the first two slots.
  EXPECT_EQ(table->slots[0].stops + table->slots[1].stops, 4);
}

TEST(BenchmarkTable, FullTableTakesNoFurtherKeys) {
  auto table = std::make_unique<KbaBenchmarkTable>();
  for (int i = 0; i < KbaBenchmarkTable::kSlots; ++i) KbaBenchmarkStart(table.get(), std::to_wstring(i).c_str());
  KbaBenchmarkStart(table.get(), L"one more");
  KbaBenchmarkStop(table.get(), L"one more");
  // The refused key gets no slot, so its stop must not be counted on another key's slot.
  for (const KbaBenchmarkSlot& slot : table->slots) EXPECT_EQ(slot.stops, 0);
  // The stored key is the thread id, a dash and the caller's key.
  EXPECT_EQ(std::wstring(table->slots[255].key), std::to_wstring(GetCurrentThreadId()) + L"-255");
}

TEST(BenchmarkTable, ParsesEightUpperCaseHexDigits) {
  EXPECT_EQ(KbaParseHex8(L"12345678"), 305419896u);
  EXPECT_EQ(KbaParseHex8(L"0000000F"), 15u);
  // A lower-case digit is not accepted, and the answer is 0 instead of 15.
  EXPECT_EQ(KbaParseHex8(L"0000000f"), 0u);
  // Reading ends after eight digits, so what follows them does no harm.
  EXPECT_EQ(KbaParseHex8(L"FFFFFFFFxyz"), 0xFFFFFFFFu);
}

}  // namespace
