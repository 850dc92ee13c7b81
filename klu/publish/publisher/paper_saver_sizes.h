// SPDX-License-Identifier: GPL-3.0-or-later
// The sizes of the paper saver page: the ready-made print sizes it offers, which of them a width
// and height name, and whether a print with its spacing fits a sheet's printable area at all.
#pragma once

#include <array>

struct PageFormat;

// A ready-made size in millimetres; its name is the text the list shows.
struct ReadyMadeSize {
  const wchar_t* name;
  double width;
  double height;
};
constexpr int kReadyMadeSizeCount = 10;
const std::array<ReadyMadeSize, kReadyMadeSizeCount>& ReadyMadeSizes();
// The list entry after the ready-made sizes: a size of the user's own.
constexpr int kOwnSizeEntry = kReadyMadeSizeCount;

// The size in the display unit (millimetres, or inches for a factor of 25400 micrometres).
float ReadyMadeWidth(const ReadyMadeSize& size, int factor);
float ReadyMadeHeight(const ReadyMadeSize& size, int factor);
// The first ready-made size whose width and height in the display unit equal the fields
// exactly, else the own-size entry.
int MatchReadyMadeSize(float width, float height, int factor);

// Whether a print of that size with the spacing on every side (display unit) fits the sheet's
// printable area upright or turned a quarter.
bool PrintFitsSheet(float width, float height, float spacing, int factor, const PageFormat& sheet);
