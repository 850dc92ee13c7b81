// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/publish/publisher/paper_saver_sizes.h"

#include "klu/publish/publisher/publisher_settings.h"

namespace {

// Converts the millimetre table to inches for display. The micrometre counterpart below is the
// factor that selects inches.
constexpr double kMillimetresPerInch = 25.4;
constexpr int kMicrometresPerInch = 25400;

// A factor other than 25400 leaves the value in millimetres. The narrowing to float matters to
// MatchReadyMadeSize, which compares floats exactly.
float InUnit(double millimetres, int factor) {
  return static_cast<float>(factor == kMicrometresPerInch ? millimetres / kMillimetresPerInch : millimetres);
}

// Micrometres of a display value and twice the spacing, rounded as every length of the page.
int CellLength(float value, float spacing, int factor) {
  // The cast truncates, so the added 0.5 rounds a positive length to the nearest micrometre: 4 in
  // with 0.25 in spacing gives 101600 + 12700 = 114300.
  return static_cast<int>(double(factor) * value + 2.0 * factor * spacing + 0.5);
}

}  // namespace

const std::array<ReadyMadeSize, kReadyMadeSizeCount>& ReadyMadeSizes() {
  static const std::array<ReadyMadeSize, kReadyMadeSizeCount> sizes{{
      {L"A4", 210, 297},
      {L"Letter", 215.9, 279.4},
      {L"Legal", 215.9, 355.6},
      {L"A5", 148, 210},
      {L"A6", 105, 148},
      {L"5 x 7 in (13 x 18 cm)", 127, 177.8},
      {L"4 x 6 in (10 x 15 cm)", 101.6, 152.4},
      {L"9 x 13 cm", 90, 130},
      {L"50 x 50 mm", 50, 50},
      {L"35 x 45 mm", 35, 45},
  }};
  return sizes;
}

float ReadyMadeWidth(const ReadyMadeSize& size, int factor) { return InUnit(size.width, factor); }
float ReadyMadeHeight(const ReadyMadeSize& size, int factor) { return InUnit(size.height, factor); }

int MatchReadyMadeSize(float width, float height, int factor) {
  const auto& sizes = ReadyMadeSizes();
  for (int i = 0; i < kReadyMadeSizeCount; ++i) {
    // Exact equality works because a field filled through the same two functions holds the
    // identical float. Width and height are not interchangeable: 297 x 210 mm is not A4.
    if (ReadyMadeWidth(sizes[i], factor) == width && ReadyMadeHeight(sizes[i], factor) == height) return i;
  }
  return kOwnSizeEntry;
}

bool PrintFitsSheet(float width, float height, float spacing, int factor, const PageFormat& sheet) {
  const int cellWidth = CellLength(width, spacing, factor), cellHeight = CellLength(height, spacing, factor);
  const int printableWidth = sheet.formatWidth - sheet.borderLeft - sheet.borderRight;
  const int printableHeight = sheet.formatHeight - sheet.borderTop - sheet.borderBottom;
  // An exact fit counts. On a printable area of 190000 x 277000, a cell of 250000 x 180000 fails
  // upright but fits turned.
  const bool upright = cellWidth <= printableWidth && cellHeight <= printableHeight;
  const bool turned = cellHeight <= printableWidth && cellWidth <= printableHeight;
  return upright || turned;
}
