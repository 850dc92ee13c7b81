// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/filters/button_grain_elements.h"

#include <algorithm>

#include "kba/kim_borders.h"
#include "kba/kim_tone_tools.h"
#include "klu/filters/filter_element_factories.h"

namespace {

// Two page filters whose Process methods read named integer settings, falling back on the defaults
// below. The button edge is drawn into the image already in *target and gives 0, while the grain
// filter stores a new image there and gives 1.
const sFilterIntDefault kButtonInts[] = {
    {L"3DButtonWidth", 20},        {L"3DButtonHeight", 20},     {L"3DButtonOpacity", 50},
    {L"3DButtonSolidEdge", 0},     {L"3DButtonColor", 16777215}, {L"3DButtonLightSource", 0},
    {L"", 0},
};
const sFilterIntDefault kGrainInts[] = {{L"GrainType", 1}, {L"GrainAmount", 25}, {L"ColorGrain", 0}, {L"", 0}};

// Rounds an odd side up: 5 gives 3, 4 gives 2.
int Half(int side) { return static_cast<int>(side * 0.5 + 0.5); }

// Numbers without a case, the default 0 among them, give corner 0.
int LightCorner(int source) {
  switch (source) {
    case 2:
      return 1;
    case 6:
      return 3;
    case 8:
      return 2;
    default:
      return 0;
  }
}

}  // namespace

CFE_3DButton::CFE_3DButton() : CFilterBaseClass(kButtonInts, nullptr, nullptr) {}

int CFE_3DButton::Process(HIMAGE source, HIMAGE* target, float, sFilterProcessInfo*) {
  // Caps each band at half the page, so a page 30 pixels wide cuts the default 20 to 15.
  const int width = std::min(Int(L"3DButtonWidth"), Half(KIMWidth(source)));
  const int height = std::min(Int(L"3DButtonHeight"), Half(KIMHeight(source)));
  // The opacity goes in as its complement, 70 as 30, and the solid edge flag is inverted.
  Border3DButton(source, *target, width, height, 100 - Int(L"3DButtonOpacity"), Int(L"3DButtonSolidEdge") == 0 ? 1 : 0,
                 UInt(L"3DButtonColor"), LightCorner(Int(L"3DButtonLightSource")), GetProgressFn(), GetProgressData());
  return 0;
}

CFE_AddGrain::CFE_AddGrain() : CFilterBaseClass(kGrainInts, nullptr, nullptr) {}

int CFE_AddGrain::Process(HIMAGE source, HIMAGE* target, float, sFilterProcessInfo*) {
  sFilterProgressAdapter adapter;
  MakeProgressAdapter(&adapter);
  *target = KIMAddGrain(source, Int(L"GrainType") + 1, Int(L"GrainAmount"), Int(L"ColorGrain"),
                        FilterProgressAdapterCallback, &adapter);
  return 1;
}

CFilterBaseClass* CreateFE_3DButton() { return new CFE_3DButton; }
CFilterBaseClass* CreateFE_AddGrain() { return new CFE_AddGrain; }
