// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/wizards/postcards/postcard_settings.h"

#include <cfloat>
#include <climits>

#include "kba/registry.h"
#include "klu/wizards/postcards/postcards_preview.h"

namespace {

// Ties a registry value name to a member of the record, so that one table drives both loading and
// saving. A new float field needs a row in kFloats to be kept between runs, a new integer field
// one in kInts.
struct FloatValue {
  const wchar_t* name;
  float PostcardSettings::*field;
};
struct IntValue {
  const wchar_t* name;
  int PostcardSettings::*field;
};

// The values in the record's order, floats and integers apart; the order of writing is the
// record's own (see SavePostcardSettings).
constexpr FloatValue kFloats[] = {
    {L"PostcardWidth", &PostcardSettings::postcardWidth},
    {L"PostcardHeight", &PostcardSettings::postcardHeight},
    {L"PostcardRimWidth", &PostcardSettings::postcardRimWidth},
    {L"ElementRimWidth", &PostcardSettings::elementRimWidth},
    {L"ElementRimInnerWidth", &PostcardSettings::elementRimInnerWidth},
};
constexpr IntValue kInts[] = {
    {L"PostcardRimColor", &PostcardSettings::postcardRimColor},
    {L"ElementRimColor", &PostcardSettings::elementRimColor},
    {L"ElementDrawOuterRim", &PostcardSettings::elementDrawOuterRim},
    {L"ElementRimInnerColor", &PostcardSettings::elementRimInnerColor},
    {L"ElementBkColor", &PostcardSettings::elementBkColor},
    {L"TemplateSel", &PostcardSettings::templateSel},
    {L"EnvelopeSel", &PostcardSettings::envelopeSel},
    {L"EnvelopeCategorySel", &PostcardSettings::envelopeCategorySel},
    {L"EnvelopeBlur", &PostcardSettings::envelopeBlur},
    {L"UnitsSel", &PostcardSettings::unitsSel},
    {L"DPISel", &PostcardSettings::dpiSel},
    {L"ElementAutoSharpen", &PostcardSettings::elementAutoSharpen},
};

std::optional<std::vector<uint8_t>> LoadBytes(const wchar_t* key, const wchar_t* name) {
  DWORD size = 0;
  // Called without a buffer to learn the size; the second call fills a vector of that size.
  if (!KbaLoadRegBYTEArrayW(key, name, nullptr, &size, 0)) return std::nullopt;
  std::vector<uint8_t> bytes(size);
  // A value of zero length comes back as a present but empty array, which is not the same as an
  // absent one: ApplySettings creates only absent arrays.
  if (size > 0 && !KbaLoadRegBYTEArrayW(key, name, bytes.data(), &size, 0)) return std::nullopt;
  return bytes;
}

void SaveBytes(const wchar_t* key, const wchar_t* name, const std::optional<std::vector<uint8_t>>& bytes) {
  // An absent array writes nothing, so a value already stored under that name stays there.
  if (bytes) KbaSaveRegBYTEArrayW(key, name, bytes->data(), static_cast<DWORD>(bytes->size()), 0);
}

}  // namespace

PostcardSettings LoadPostcardSettings(const wchar_t* key) {
  PostcardSettings settings;
  for (const FloatValue& v : kFloats) {
    // The field's default is the fallback, and the limits span the type's whole range. Selections
    // therefore arrive unchecked, and their users must test them against their own lists.
    settings.*v.field = KbaLoadRegFloatW(key, v.name, settings.*v.field, -FLT_MAX, FLT_MAX, 0);
  }
  for (const IntValue& v : kInts) settings.*v.field = KbaLoadRegIntW(key, v.name, settings.*v.field, INT_MIN, INT_MAX, 0);
  settings.placement = LoadBytes(key, L"Placement");
  settings.placementExtra = LoadBytes(key, L"PlacementExtra");
  return settings;
}

void SavePostcardSettings(const wchar_t* key, const PostcardSettings& settings) {
  SaveBytes(key, L"Placement", settings.placement);
  SaveBytes(key, L"PlacementExtra", settings.placementExtra);
  for (const FloatValue& v : kFloats) KbaSaveRegFloatW(key, v.name, settings.*v.field, 0);
  for (const IntValue& v : kInts) KbaSaveRegIntW(key, v.name, settings.*v.field, 0);
}

int DpiOfChoice(int choice) { return choice == 1 ? 180 : choice == 2 ? 300 : 96; }

int SizeToPixels(float value, int unit, int dpi) {
  // 101.6 mm at 300 dpi is 101.6 / 25.4 * 300 = 1200 pixels.
  if (unit == kUnitMillimetres) return nint(value / 25.4 * dpi);
  if (unit == kUnitInches) return nint(value * static_cast<float>(dpi));
  // Pixels, and any unknown unit, ignore the dpi.
  return nint(value);
}

// Undoes SizeToPixels only up to the rounding: 10 mm at 96 dpi is 37.8, kept as 38 pixels, which
// comes back as about 10.05 mm. The dpi must not be zero; DpiOfChoice never returns zero.
float PixelsToSize(int pixels, int unit, int dpi) {
  if (unit == kUnitMillimetres) return static_cast<float>(pixels * 25.4 / dpi);
  if (unit == kUnitInches) return static_cast<float>(pixels) / static_cast<float>(dpi);
  return static_cast<float>(pixels);
}
