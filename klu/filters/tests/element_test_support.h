// SPDX-License-Identifier: GPL-3.0-or-later
// Making the filter elements of these tests by their registry kind with parameters set, and
// comparing pictures of any depth sample by sample.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "kba/kim.h"
#include "klu/filters/filter_base.h"
#include "klu/filters/filter_registry.h"
#include "klu/filters/tests/element_runner.h"
#include "tests/support/started_library.h"

namespace element_test {

// One parameter set before a run: an integer, a float or a text.
struct Setting {
  const wchar_t* name;
  std::variant<int, float, const wchar_t*> value;
};

inline std::unique_ptr<CFilterBaseClass> Element(const wchar_t* uid, const std::vector<Setting>& settings = {}) {
  std::unique_ptr<CFilterBaseClass> element(CreateFilterElement(nullptr, uid));
  if (!element) return element;
  for (const Setting& s : settings) {
    if (const int* i = std::get_if<int>(&s.value)) element->SetInt(s.name, *i);
    if (const float* f = std::get_if<float>(&s.value)) element->SetFloat(s.name, *f);
    if (const auto* t = std::get_if<const wchar_t*>(&s.value)) element->SetString(s.name, *t);
  }
  return element;
}

// Owns an image handle.
struct Image {
  HIMAGE handle = 0;
  explicit Image(HIMAGE h = 0) : handle(h) {}
  ~Image() {
    if (handle) KIMDeleteImage(handle);
  }
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;
  HIMAGE Get() const { return handle; }
};

// The sample of channel c (0 red, 1 green, 2 blue; 0 for grey pictures) at (x, y), rows from the
// top, at 8 or 16 bits.
inline int At(HIMAGE image, int x, int y, int c) {
  const int bits = KIMbpp(image);
  const BYTE* row = KIMGetBits(image) + static_cast<int64_t>(KIMHeight(image) - 1 - y) * KIMGetScanBytes(image);
  const int channels = bits == 8 || bits == 16 ? 1 : 3;
  const int i = channels * x + (channels == 3 ? 2 - c : 0);
  return bits % 16 == 0 ? reinterpret_cast<const uint16_t*>(row)[i] : row[i];
}

// The largest difference of two pictures of one size and depth, leaving out a border of
// `margin` pixels; -1 when size or depth differ.
inline int LargestDifference(HIMAGE a, HIMAGE b, int margin = 0) {
  if (!a || !b || KIMWidth(a) != KIMWidth(b) || KIMHeight(a) != KIMHeight(b) || KIMbpp(a) != KIMbpp(b)) return -1;
  const int channels = KIMbpp(a) == 8 || KIMbpp(a) == 16 ? 1 : 3;
  int largest = 0;
  for (int y = margin; y < KIMHeight(a) - margin; ++y) {
    for (int x = margin; x < KIMWidth(a) - margin; ++x) {
      for (int c = 0; c < channels; ++c) largest = std::max(largest, std::abs(At(a, x, y, c) - At(b, x, y, c)));
    }
  }
  return largest;
}

}  // namespace element_test
