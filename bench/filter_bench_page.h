// SPDX-License-Identifier: GPL-3.0-or-later
// What the filter preview benchmarks share: the four filters they time (the Gaussian blur,
// levels, the unsharp mask and the colour temperature), each with one setting moved between two
// values, and the setting page that writes the setting and counts the results the dialog shows.
#pragma once

#include <utility>
#include <vector>

#include "klu/filters/filter_page.h"
#include "klu/filters/filter_queue.h"

// A filter by its page and its editor command; the other settings stand. The blur's type 0 is
// the simple 3 x 3 blur, of strength Blur / 50; type 1 with HQ is the Gaussian of sigma Blur,
// the work of libvips' gaussblur beside it.
struct BenchFilter {
  const char* name;
  UINT page, command;
  std::vector<std::pair<const wchar_t*, int>> fixed;
  const wchar_t* moved;
  int values[2];
};

inline const BenchFilter kBenchFilters[] = {
    {"simple_blur", 3108, 10374, {{L"Type", 0}}, L"Blur", {150, 160}},
    {"gaussian_blur", 3108, 10374, {{L"Type", 1}, {L"HQ", 1}}, L"Blur", {3, 4}},
    {"levels", 3143, 10410, {}, L"InputMaxValueRGB", {220, 230}},
    {"unsharp", 3157, 10469, {}, L"Strength", {60, 80}},
    {"temperature", 3155, 10444, {{L"Mode", 2}}, L"Temperature", {4500, 7000}},
};

// The page the benchmarks move: each round writes the other of the two values.
class BenchPage : public CFilterPage2 {
 public:
  explicit BenchPage(UINT page) : CFilterPage2(page) { Construct(kEmptyTemplate); }
  void SaveToElement(CFilterQueue* queue, int index) override {
    for (const auto& [name, value] : filter->fixed) queue->SetIntParam(index, name, value);
    queue->SetIntParam(index, filter->moved, filter->values[round % 2]);
  }
  void LoadFromElement(CFilterQueue*, int, int, int) override {}
  void OnPreviewResult(HIMAGE, HIMAGE, HIMAGE) override { ++results; }

  // The filter the next page made is for, and the last page made.
  static inline const BenchFilter* filter = nullptr;
  static inline BenchPage* made = nullptr;
  static CFilterPage2* Make(UINT page) { return made = new BenchPage(page); }

  int round = 0, results = 0;
};
