// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/filters/filter_registry.h"

#include <cmath>
#include <cwchar>
#include <memory>

#include "klu/filters/filter_element_factories.h"
#include "klu/filters/levels_filter_page.h"
#include "klu/filters/pages/border_page.h"
#include "klu/filters/pages/colour_pages.h"
#include "klu/filters/pages/curves_page.h"
#include "klu/filters/pages/envelope_page.h"
#include "klu/filters/pages/format_pages.h"
#include "klu/filters/pages/overlay_page.h"
#include "klu/filters/pages/rename_page.h"
#include "klu/filters/pages/simple_pages.h"
#include "klu/filters/pages/size_pages.h"

namespace {

// Turns a UID or a row number into a new filter element by way of one constant table, and replaces
// stored elements of two kinds that have no row in it. Both ways of creating an element end in
// Made, which stamps it with its row and UID. A conversion loads the old element from its settings
// key, builds a current one through CreateFilterElement, translates the values and carries over
// the enabled state. No pointer to an element is kept here, so a new element belongs to the
// caller.
const sFilterRegistryEntry kRegistry[kFilterRegistryRows + 1] = {
    {10425, 3150, L"QuickFix", CreateSimplePage<3150>, CreateFE_QuickFix, L"Dialogs\\Filters\\QuickFix", 0, 1},
    {10410, 3143, L"Levels", CreateLevelsFilterPage, CreateFE_Levels, L"Dialogs\\Filters\\Levels", 0, 1},
    {10389, 3118, L"Curves", CreateCurvesFilterPage, CreateFE_Curves, L"Dialogs\\Filters\\Curves", 0, 1},
    {10379, 3112, L"Color", CreateColourPage<3112>, CreateFE_Color, L"Dialogs\\Filters\\Colors", 0, 1},
    {10444, 3155, L"Temperature", CreateSimplePage<3155>, CreateFE_Temperature, L"Dialogs\\Filters\\Temperature", 0, 1},
    {10402, 3138, L"Exposure", CreateSimplePage<3138>, CreateFE_Exposure, L"Dialogs\\Filters\\Exposure", 0, 1},
    {10398, 3129, L"Enhancement", CreateSimplePage<3129>, CreateFE_Enhancement, L"Dialogs\\Filters\\Enhancement", 0, 1},
    {10469, 3157, L"Unsharp", CreateSimplePage<3157>, CreateFE_Unsharp, L"Dialogs\\Filters\\Unsharp", 0, 1},
    {10374, 3108, L"Blur", CreateSimplePage<3108>, CreateFE_Blur, L"Dialogs\\Filters\\Blur", 0, 1},
    {10382, 3115, L"ContrastMask", CreateSimplePage<3115>, CreateFE_ContrastMask, L"Dialogs\\Filters\\ContrastMask", 0, 1},
    {10417, 3146, L"Noise", CreateSimplePage<3146>, CreateFE_Noise, L"Dialogs\\Filters\\Noise", 1, 1},
    {10377, 3111, L"ChromAberr", CreateSimplePage<3111>, CreateFE_ChromAberr, L"Dialogs\\Filters\\ChromAberr", 1, 1},
    {10396, 3126, L"Distort", CreateSimplePage<3126>, CreateFE_Distort, L"Dialogs\\Filters\\Distort", 1, 1},
    {10446, 3156, L"Threshold", CreateSimplePage<3156>, CreateFE_Threshold, L"Dialogs\\Filters\\Threshold", 1, 1},
    {10470, 3158, L"Vignetting", CreateSimplePage<3158>, CreateFE_Vignetting, L"Dialogs\\Filters\\Vignetting", 1, 1},
    {10392, 3125, L"Deinterlace", CreateSimplePage<3125>, CreateFE_Deinterlace, L"Dialogs\\Filters\\Deinterlace", 1, 1},
    {10395, 3124, L"Decolorize", CreateSimplePage<3124>, CreateFE_Decolorize, L"Dialogs\\Filters\\Decolorize", 2, 1},
    {10411, 3144, L"MixChannels", CreateSimplePage<3144>, CreateFE_MixChannels, L"Dialogs\\Filters\\MixChannels", 2, 1},
    {10380, 3114, L"ColorShift", CreateColourPage<3114>, CreateFE_ColorShift, L"Dialogs\\Filters\\ColorShift", 2, 1},
    {10404, 3141, L"Gradient", CreateSimplePage<3141>, CreateFE_Gradient, L"Dialogs\\Filters\\GradientMap", 2, 1},
    {10435, 3152, L"Sepia", CreateSimplePage<3152>, CreateFE_Sepia, L"Dialogs\\Filters\\Sepia", 2, 1},
    {10370, 3107, L"AddGrain", CreateSimplePage<3107>, CreateFE_AddGrain, L"Dialogs\\Filters\\AddGrain", 2, 1},
    {10401, 3137, L"Explosion", CreateSimplePage<3137>, CreateFE_Explosion, L"Dialogs\\Filters\\Explosion", 2, 1},
    {10418, 3147, L"Oilify", CreateSimplePage<3147>, CreateFE_Oilify, L"Dialogs\\Filters\\Oilify", 2, 1},
    {10471, 3159, L"Waves", CreateSimplePage<3159>, CreateFE_Waves, L"Dialogs\\Filters\\Waves", 2, 1},
    {10421, 3148, L"Pencil", CreateSimplePage<3148>, CreateFE_Pencil, L"Dialogs\\Filters\\PencilDraw", 2, 1},
    {10422, 3149, L"Pixelize", CreateSimplePage<3149>, CreateFE_Pixelize, L"Dialogs\\Filters\\Pixelize", 2, 1},
    {10397, 3128, L"Emboss", CreateSimplePage<3128>, CreateFE_Emboss, L"Dialogs\\Filters\\Emboss", 2, 1},
    {10381, 3127, L"Edge", CreateSimplePage<3127>, CreateFE_Edge, L"Dialogs\\Filters\\Edge", 2, 1},
    {10414, 3145, L"Negative", CreateSimplePage<3145>, CreateFE_Negative, L"Dialogs\\Filters\\Negative", 2, 1},
    {10400, 3136, L"Equalize", CreateSimplePage<3136>, CreateFE_Equalize, L"Dialogs\\Filters\\Equalize", 2, 1},
    {10385, 3116, L"Convolve", CreateSimplePage<3116>, CreateFE_Convolve, L"Dialogs\\Filters\\Convolve", 2, 1},
    {10442, 3153, L"SoftFocus", CreateSimplePage<3153>, CreateFE_SoftFocus, L"Dialogs\\Filters\\SoftFocus", 2, 1},
    {10405, 3142, L"HLSL", CreateSimplePage<3142>, CreateFE_HLSL, L"Dialogs\\Filters\\HLSL", 2, 1},
    {10445, 3060, L"Text", CreateTextFilterPage, CreateFE_Text, L"Dialogs\\Convert\\TextOverlay", 3, 0},
    {10408, 3054, L"Overlay", CreateOverlayFilterPage, CreateFE_Overlay, L"Dialogs\\Convert\\ImageOverlay", 3, 0},
    {10399, 3130, L"Envelope", CreateEnvelopeFilterPage, CreateFE_Envelope, L"Dialogs\\Filters\\Envelope", 3, 0},
    {10403, 3139, L"FadeBorder", CreateSimplePage<3139>, CreateFE_FadeBorder, L"Dialogs\\Filters\\FadeBorder", 3, 0},
    {10443, 3154, L"SoftShadow", CreateSimplePage<3154>, CreateFE_SoftShadow, L"Dialogs\\Filters\\Soft Shadow", 3, 0},
    {10368, 3106, L"3DButton", CreateSimplePage<3106>, CreateFE_3DButton, L"Dialogs\\Filters\\3DButton", 3, 0},
    {10388, 3117, L"Crop", CreateSimplePage<3117>, CreateFE_Crop, L"Dialogs\\Filters\\Crop", 3, 0},
    {10468, 3151, L"Rotate", CreateSimplePage<3151>, CreateFE_Rotate, L"Dialogs\\Filters\\Rotate", 3, 0},
    {10406, 3059, L"Size2", CreateSize2FilterPage, CreateFE_Size2, L"Dialogs\\Convert\\Size2", 4, 0},
    {10407, 3058, L"Size", CreateSizeFilterPage, CreateFE_Size, L"Dialogs\\Convert\\Size", 4, 0},
    {10376, 3110, L"Canvas", CreateSimplePage<3110>, CreateFE_Canvas, L"Dialogs\\Filters\\Canvas", 4, 0},
    {10375, 3052, L"Border", CreateBorderFilterPage, CreateFE_Border, L"Dialogs\\Convert\\Borders", 4, 0},
    {10144, 3109, L"BPP", CreateSimplePage<3109>, CreateFE_BPP, L"Dialogs\\Filters\\BPP", 4, 0},
    {10383, 3113, L"ICCProfile", CreateSimplePage<3113>, CreateFE_ICCProfile, L"Dialogs\\Filters\\ICCProfile", 4, 0},
    {10020, 3053, L"Format", CreateFormatFilterPage, CreateFE_Format, L"Dialogs\\Convert\\Format", 4, 0},
    {10384, 3140, L"FormatWeb", CreateFormatWebFilterPage, CreateFE_FormatWeb, L"Dialogs\\Filters\\FormatWeb", 4, 0},
    {10058, 3057, L"Path", CreatePathFilterPage, CreateFE_Path, L"Dialogs\\Convert\\Rename", 4, 0},
    {0, 0, L"", nullptr, nullptr, L"", 0, 0},
};

// Finishes what a factory returned. A factory that yields null is passed on as null, so callers
// need only one check.
CFilterBaseClass* Made(CFilterBaseClass* element, int row, const wchar_t* uid) {
  if (element == nullptr) return nullptr;
  element->SetRegistryIndex(row);
  element->SetUid(uid);
  return element;
}

// The stored element of a retired kind, its values read from `key`.
std::unique_ptr<CFilterBaseClass> LoadRetired(CFilterBaseClass* element, const wchar_t* uid, const wchar_t* key) {
  // Takes ownership at once, so the old element is freed when the converting function returns,
  // whichever way it leaves.
  std::unique_ptr<CFilterBaseClass> old(element);
  if (old == nullptr) return old;
  // Only the UID is set, not a row index: Sharpen and Wiener have no row in the table.
  old->SetUid(uid);
  CFilterBaseClass::LoadFromRegistry(old.get(), key, 0, 0);
  return old;
}

// Single-precision product rounded to the nearest integer, halves away from zero.
int Scaled(float value, float factor) { return static_cast<int>(std::lround(value * factor)); }

// Picks one replacement by the first condition that holds: a positive IPLBlur wins over any
// FineSharpen, then the sign of FineSharpen decides between Unsharp and Blur. With IPLBlur at zero
// or below and FineSharpen at zero the result stays null, which tells the caller there is nothing
// to put in the chain.
CFilterBaseClass* FromSharpen(const wchar_t* key) {
  auto old = LoadRetired(CreateFE_Sharpen(), L"Sharpen", key);
  if (old == nullptr) return nullptr;
  // All three values are read up front, but LumOnly reaches the result only in the Unsharp case.
  const int blur = old->Int(L"IPLBlur"), fine = old->Int(L"FineSharpen"), luminosity = old->Int(L"LumOnly");
  CFilterBaseClass* result = nullptr;
  if (blur > 0) {
    result = CreateFilterElement(nullptr, L"Blur");
    if (result != nullptr) {
      // Halves the old size and keeps at least 1: 7 gives (7 - 1) / 2 = 3, while 1 and 2 both give
      // 0 and are raised to 1.
      result->SetInt(L"Blur", std::max(1, (blur - 1) / 2));
      result->SetInt(L"Type", 2);
    }
  } else if (fine > 0) {
    result = CreateFilterElement(nullptr, L"Unsharp");
    if (result != nullptr) {
      result->SetInt(L"Strength", fine);
      result->SetInt(L"Type", 0);
      result->SetInt(L"Luminosity", luminosity);
    }
  } else if (fine < 0) {
    result = CreateFilterElement(nullptr, L"Blur");
    if (result != nullptr) {
      // The negative strength becomes a positive blur amount: -5 gives Blur 5. Type 0 tells this
      // case from the IPLBlur one, which uses 2.
      result->SetInt(L"Blur", -fine);
      result->SetInt(L"Type", 0);
    }
  }
  // Done once for all branches; the null check covers both the case with no effect and a failed
  // creation.
  if (result != nullptr) result->SetEnabled(old->IsEnabled());
  return result;
}

// Always aims at Unsharp, whatever the stored values are, so null here means that one of the two
// elements could not be created.
CFilterBaseClass* FromWiener(const wchar_t* key) {
  auto old = LoadRetired(CreateWienerFilterElement(), L"Wiener", key);
  if (old == nullptr) return nullptr;
  CFilterBaseClass* result = CreateFilterElement(nullptr, L"Unsharp");
  if (result == nullptr) return nullptr;
  // The old element held fractions where the new one takes integers: an Amount of 0.5 becomes
  // Strength 50. Radius is scaled by 10 instead, so 1.5 becomes 15.
  result->SetInt(L"Strength", Scaled(old->Float(L"Amount"), 100.0f));
  // Old type 1 maps to 3, and every other value, including an unexpected one, maps to 2.
  result->SetInt(L"Type", old->Int(L"Type") == 1 ? 3 : 2);
  result->SetInt(L"Radius", Scaled(old->Float(L"Radius"), 10.0f));
  result->SetInt(L"Treshold", Scaled(old->Float(L"Noise"), 100.0f));
  result->SetEnabled(old->IsEnabled());
  return result;
}

}  // namespace

// Gives the first row. A caller that walks the table can stop at commandId 0 or count
// kFilterRegistryRows rows.
const sFilterRegistryEntry* GetFilterRegistry() { return kRegistry; }

// The closing row of zeros counts as outside: index 50 gives the last real row, 51 gives null.
const sFilterRegistryEntry* GetFilterRegistryEntry(int index) {
  return index >= 0 && index < kFilterRegistryRows ? &kRegistry[index] : nullptr;
}

// Searches row by row and stops at the first match, so a UID repeated further down would never be
// reached. For "Blur" it stops at row 8, and that number is what the element gets as its registry
// index.
CFilterBaseClass* CreateFilterElement(CFilterQueue*, const wchar_t* uid) {
  if (uid == nullptr) return nullptr;
  for (int row = 0; kRegistry[row].commandId != 0; ++row) {
    // The comparison is case-sensitive, unlike the one for retired kinds in
    // ConvertLegacyFilterElement: "blur" finds no row.
    if (std::wcscmp(kRegistry[row].uid, uid) != 0) continue;
    if (kRegistry[row].createElement == nullptr) return nullptr;
    return Made(kRegistry[row].createElement(), row, uid);
  }
  return nullptr;
}

// Skips the search when the row is already known. The UID comes from the table, so the element
// ends up with the same row and UID as one created by name.
CFilterBaseClass* CreateFilterElementByRow(int row) {
  const sFilterRegistryEntry* entry = GetFilterRegistryEntry(row);
  if (entry == nullptr || entry->createElement == nullptr) return nullptr;
  return Made(entry->createElement(), row, entry->uid);
}

// Handles only the retired names. A current UID gives null here too, so this complements
// CreateFilterElement and doesn't replace it.
CFilterBaseClass* ConvertLegacyFilterElement(CFilterQueue*, const wchar_t* oldUid, const wchar_t* key) {
  if (oldUid == nullptr || key == nullptr) return nullptr;
  if (wcscasecmp(oldUid, L"Sharpen") == 0) return FromSharpen(key);
  if (wcscasecmp(oldUid, L"Wiener") == 0) return FromWiener(key);
  return nullptr;
}
