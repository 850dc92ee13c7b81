// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/acquire/pdf_slideshow_effects.h"

#include "platform/ui/afx/afxdlg.h"
#include "platform/win/resource.h"

namespace {

// Maps the effect index used by the dialog and its presets to a display name and a writer code,
// falling back to entry 0 for an index out of range.
struct Effect {
  UINT nameId;
  int code;  // the PDF writer's: 0 replace, 1-4 split, 5-6 blinds, 7-8 box, 9-12 wipe,
             // 13 dissolve, 14-16 glitter, 17-20 fly (not offered), 21-22 push,
             // 23-24 cover, 25-26 uncover, 27 blend
};

// The position is the index, which presets store: 1 gives code 27, 18 gives 21. Reordering entries
// would change saved shows.
constexpr Effect kEffects[kPdfSlideshowEffectCount] = {
    {30997, 0},  {30998, 27}, {31009, 1},  {31014, 2},  {31015, 3},  {31016, 4},  {31017, 5},  {31018, 6},
    {31019, 7},  {31020, 8},  {30999, 9},  {31000, 10}, {31001, 11}, {31002, 12}, {31003, 13}, {31004, 14},
    {31005, 15}, {31006, 16}, {31007, 21}, {31008, 22}, {31010, 23}, {31011, 24}, {31012, 25}, {31013, 26},
};

}  // namespace

int GetPDFSlideshowEffect(int index, wchar_t* name, int length) {
  const Effect& effect = index >= 0 && index < kPdfSlideshowEffectCount ? kEffects[index] : kEffects[0];
  if (name && length > 0) {
    // Leaves an empty name if the string cannot be loaded.
    name[0] = 0;
    ::LoadStringW(AfxGetResourceHandle(), effect.nameId, name, length);
  }
  return effect.code;
}
