// SPDX-License-Identifier: GPL-3.0-or-later
// The postcards wizard's settings record and its registry form, and the card's sizes in the
// chosen unit turned into pixels.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/win/types.h"

struct PostcardSettings {
  // Per-element placement modes and orientation choices; absent until a layout made them.
  std::optional<std::vector<uint8_t>> placement;
  std::optional<std::vector<uint8_t>> placementExtra;
  float postcardWidth = 1024;
  float postcardHeight = 768;
  float postcardRimWidth = 0;
  int postcardRimColor = 0;
  float elementRimWidth = 1;
  int elementRimColor = 0xFFFFFF;
  BOOL elementDrawOuterRim = 1;
  float elementRimInnerWidth = 0;
  int elementRimInnerColor = 0;
  int elementBkColor = 0xFFFFFF;
  int templateSel = 0;
  int envelopeSel = 0;
  int envelopeCategorySel = 0;
  int envelopeBlur = 0;
  int unitsSel = 0;
  int dpiSel = 0;
  BOOL elementAutoSharpen = 0;

  bool operator==(const PostcardSettings&) const = default;
};

// Reads every value from the key over the defaults (arrays that are missing stay absent).
PostcardSettings LoadPostcardSettings(const wchar_t* key);
// Writes the arrays that are present, then every other value.
void SavePostcardSettings(const wchar_t* key, const PostcardSettings& settings);

// Units of the sizes.
constexpr int kUnitPixels = 0;
constexpr int kUnitMillimetres = 1;
constexpr int kUnitInches = 2;
// The dots per inch of a choice: 96, 180 or 300 (other choices 96).
int DpiOfChoice(int choice);
// A size in the unit as pixels, and pixels shown in the unit.
int SizeToPixels(float value, int unit, int dpi);
float PixelsToSize(int pixels, int unit, int dpi);
