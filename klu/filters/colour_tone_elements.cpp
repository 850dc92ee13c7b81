// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/filters/colour_tone_elements.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "kba/image_scaling.h"
#include "kba/kim_channel_mixer.h"
#include "kba/kim_colour_effects.h"
#include "kba/kim_colour_temperature.h"
#include "kba/kim_decolorize.h"
#include "kba/kim_fills.h"
#include "kba/kim_icm.h"
#include "kba/kim_ipl_filters.h"
#include "klu/controls/histogram_ctrl.h"
#include "klu/filters/element_support.h"
#include "klu/filters/filter_element_factories.h"
#include "klu/filters/levels_filter_page.h"
#include "klu/wizards/corrections/histogram_clip_points.h"

namespace {

// Page filters for colour and tone, driven by named settings. Levels, white balance and the colour
// profile first copy the page into *target and then edit that copy, returning what CopyIntoTarget
// reported. The mixer, gradient and sepia write straight into the given *target and return 0, and
// the threshold creates its own image and returns 1. Automatic levels write the points they
// measure into the element's own settings, after which the ordinary channel loop applies them like
// values set by hand.
const sFilterIntDefault kLevelsInts[] = {
    {L"InputMinValueR", 0},    {L"InputMinValueG", 0},    {L"InputMinValueB", 0},    {L"InputMinValueRGB", 0},
    {L"InputMaxValueR", 255},  {L"InputMaxValueG", 255},  {L"InputMaxValueB", 255},  {L"InputMaxValueRGB", 255},
    {L"OutputMinValueR", 0},   {L"OutputMinValueG", 0},   {L"OutputMinValueB", 0},   {L"OutputMinValueRGB", 0},
    {L"OutputMaxValueR", 255}, {L"OutputMaxValueG", 255}, {L"OutputMaxValueB", 255}, {L"OutputMaxValueRGB", 255},
    {L"AutoCorrection", 0},    {L"AutoMethod", 0},        {L"ColorShadows", 0},      {L"ColorHighlights", 0xFFFFFF},
    {L"", 0}};
const sFilterFloatDefault kLevelsFloats[] = {{L"InputGammaValueR", 1.0f},   {L"InputGammaValueG", 1.0f},
                                             {L"InputGammaValueB", 1.0f},   {L"InputGammaValueRGB", 1.0f},
                                             {L"ClipShadows", 0.5f},        {L"ClipHighlights", 0.5f},
                                             {L"", 0}};
// The digit in a name is the output channel and the word before it the input. By default outputs 0
// to 2 each pass their own input through. Digit 3 is the single row used by the mono method, which
// starts as the blue channel alone.
const sFilterIntDefault kMixInts[] = {
    {L"Method", 0},       {L"RedChannel0", 100}, {L"RedChannel1", 0},   {L"RedChannel2", 0},    {L"RedChannel3", 0},
    {L"GreenChannel0", 0}, {L"GreenChannel1", 100}, {L"GreenChannel2", 0}, {L"GreenChannel3", 0}, {L"BlueChannel0", 0},
    {L"BlueChannel1", 0},  {L"BlueChannel2", 100}, {L"BlueChannel3", 100}, {L"Const0", 0},       {L"Const1", 0},
    {L"Const2", 0},        {L"Const3", 0},         {L"", 0}};
const sFilterIntDefault kNegativeInts[] = {{L"Negative", 1}, {L"", 0}};
const sFilterIntDefault kTemperatureInts[] = {
    {L"Mode", 0}, {L"Grey", 0xFFFFFF}, {L"Temperature", 5600}, {L"Tint", 0}, {L"", 0}};
const sFilterIntDefault kThresholdInts[] = {{L"ThresholdAmount", 0}, {L"ThresholdNeighbourhood", 1}, {L"", 0}};
const sFilterIntDefault kIccInts[] = {{L"Mode", 1}, {L"Intent", 4}, {L"", 0}};
const sFilterStringDefault kIccStrings[] = {{L"Profile", L""}, {L"", L""}};
const sFilterIntDefault kSepiaInts[] = {{L"SepiaAge", 20}, {L"", 0}};

// The channels of the levels in their order, with the mask AdjustLevels takes.
struct LevelsChannel {
  const wchar_t* suffix;
  int mask;
};
// RGB stands last, so its curve works on the result of the three channel curves.
// MeasureInputPoints relies on the first three entries being the single channels.
constexpr LevelsChannel kLevelsChannels[] = {{L"R", 1}, {L"G", 2}, {L"B", 4}, {L"RGB", 15}};

// Cumulative tables of the histogram control: all channels together, red, green, blue.
constexpr int kCombinedTable = 16;
// Each number is the combined table's 16 plus the channel's mask from kLevelsChannels: 17, 18 and
// 20 for 1, 2 and 4.
constexpr int kChannelTables[] = {17, 18, 20};

}  // namespace

CFE_Levels::CFE_Levels()
    : CFilterBaseClass(kLevelsInts, kLevelsFloats, nullptr), histogram_(std::make_unique<CHistogramCtrl>()) {}

// Defined here because the header only forward declares CHistogramCtrl, and unique_ptr needs the
// complete type to delete it.
CFE_Levels::~CFE_Levels() = default;

// The measured points overwrite the InputMin and InputMax settings of R, G and B, so values
// entered by hand do not survive a run with automatic correction. The RGB settings, the gammas and
// the output points stay as they are and still apply.
void CFE_Levels::MeasureInputPoints(HIMAGE source, HIMAGE selection) {
  const int method = Int(L"AutoMethod");
  const float low = Float(L"ClipShadows"), high = Float(L"ClipHighlights");
  histogram_->SetImage(source, selection);
  // Method 0 measures the combined table for all three channels, which therefore get the same
  // points and keep their balance. Method 1 measures each channel by itself, which can shift the
  // colours. Other methods skip the loop and leave the settings alone.
  for (int c = 0; c < 3 && (method == 0 || method == 1); ++c) {
    int black = 0, white = 255;
    FindHistogramClipPoints(histogram_->GetChannelTable(method == 0 ? kCombinedTable : kChannelTables[c]), low, high,
                            &black, &white);
    SetInt((std::wstring(L"InputMinValue") + kLevelsChannels[c].suffix).c_str(), black);
    SetInt((std::wstring(L"InputMaxValue") + kLevelsChannels[c].suffix).c_str(), white);
  }
  // The control lives as long as the element, so it must not keep handles to a page and selection
  // that belong to the caller.
  histogram_->SetImage(0, 0);
}

int CFE_Levels::Process(HIMAGE source, HIMAGE* target, float, sFilterProcessInfo* info) {
  // Has to come before the loop below, which reads the settings written here.
  if (Int(L"AutoCorrection")) MeasureInputPoints(source, info ? info->selectionMask : 0);
  const int replaced = CopyIntoTarget(source, target);
  for (const LevelsChannel& c : kLevelsChannels) {
    const auto value = [&](const wchar_t* name) { return Int((std::wstring(name) + c.suffix).c_str()); };
    const int inBlack = value(L"InputMinValue"), inWhite = value(L"InputMaxValue");
    const int outBlack = value(L"OutputMinValue"), outWhite = value(L"OutputMaxValue");
    const float gamma = Float((std::wstring(L"InputGammaValue") + c.suffix).c_str());
    // A neutral channel is skipped, so with neutral settings the result is the plain copy. The
    // others are applied to *target in place and add up.
    if (inBlack == 0 && gamma == 1.0f && inWhite == 255 && outBlack == 0 && outWhite == 255) continue;
    CLevelsFilterPage::ApplyLevels(*target, target, inBlack, gamma, inWhite, outBlack, outWhite, c.mask);
  }
  return replaced;
}

CFE_MixChannels::CFE_MixChannels() : CFilterBaseClass(kMixInts, nullptr, nullptr) {}

int CFE_MixChannels::Process(HIMAGE source, HIMAGE* target, float, sFilterProcessInfo*) {
  // Method 3 feeds row 3 to all three outputs, which makes them equal and the picture grey.
  const bool mono = Int(L"Method") == 3;
  double rows[3][4];
  for (int output = 0; output < 3; ++output) {
    const std::wstring digit = std::to_wstring(mono ? 3 : output);
    const wchar_t* names[] = {L"RedChannel", L"GreenChannel", L"BlueChannel", L"Const"};
    // Settings are percentages, the constant included: RedChannel0 at 70 and GreenChannel0 at 30
    // give row 0 the values 0.7, 0.3, 0, 0.
    for (int i = 0; i < 4; ++i) rows[output][i] = Int((names[i] + digit).c_str()) / 100.0;
  }
  KimMixImageChannels(source, *target, rows[0][0], rows[0][1], rows[0][2], rows[0][3], rows[1][0], rows[1][1],
                      rows[1][2], rows[1][3], rows[2][0], rows[2][1], rows[2][2], rows[2][3], WholePage(source),
                      GetProgressFn(), GetProgressData());
  return 0;
}

CFE_Negative::CFE_Negative() : CFilterBaseClass(kNegativeInts, nullptr, nullptr) {}

int CFE_Negative::Process(HIMAGE source, HIMAGE* target, float, sFilterProcessInfo*) {
  int replaced = 0;
  // With the switch off the page still has to reach *target, hence the copy.
  if (Int(L"Negative")) IPLNot2(source, *target, WholePage(*target), WholePage(source));
  else replaced = CopyIntoTarget(source, target);
  // Must follow both branches, since CopyIntoTarget takes the address of the handle and may have
  // changed it.
  CopySmallPalette(source, *target);
  return replaced;
}

CFE_Temperature::CFE_Temperature() : CFilterBaseClass(kTemperatureInts, nullptr, nullptr) {}

int CFE_Temperature::Process(HIMAGE source, HIMAGE* target, float, sFilterProcessInfo*) {
  const int replaced = CopyIntoTarget(source, target);
  const unsigned grey = UInt(L"Grey");
  switch (Int(L"Mode")) {
    case 1:
      // The grey is packed with red in the lowest byte: 0x0A80C0 gives red 192, green 128 and blue
      // 10.
      KimAIPConvertTemperatureRGB(*target, grey & 0xFF, (grey >> 8) & 0xFF, (grey >> 16) & 0xFF, 0, 0, 0,
                                  GetProgressFn(), GetProgressData());
      break;
    case 2:
      // The picture is taken to have been shot under 5600 K.
      KimAIPConvertTemperature(*target, Int(L"Temperature"), 5600, Int(L"Tint"), GetProgressFn(), GetProgressData());
      break;
    // Mode 0, the default, and unknown modes end here and use neither the grey nor the temperature
    // settings.
    default: KimAIPEnhanceColors(*target, 0, 0, 100, GetProgressFn(), GetProgressData()); break;
  }
  return replaced;
}

CFE_Threshold::CFE_Threshold() : CFilterBaseClass(kThresholdInts, nullptr, nullptr) {}

int CFE_Threshold::Process(HIMAGE source, HIMAGE* target, float, sFilterProcessInfo*) {
  ReportProgress(0, 1);
  // Pages below 24 bits are worked on through a temporary true colour copy, and the target is
  // created from that copy, so it does not take the source's low depth. If the conversion yields
  // 0, the source itself is used.
  const HIMAGE colour = KIMbpp(source) < 24 ? KimMakeTrueColor(source, 1) : 0;
  const HIMAGE from = colour ? colour : source;
  *target = KIMCreateImageFrom(from, 0);
  sFilterProgressAdapter adapter;
  MakeProgressAdapter(&adapter);
  // Neighbourhood 0 gives 3, the default 1 gives 6, and 4 gives 15.
  KIMThreshold(from, *target, Int(L"ThresholdAmount"), 3 * Int(L"ThresholdNeighbourhood") + 3,
               FilterProgressAdapterCallback, &adapter);
  // Only the temporary copy is deleted, and only now that the threshold has read it; the source
  // stays with the caller.
  if (colour) KIMDeleteImage(colour);
  return 1;
}

CFE_ICCProfile::CFE_ICCProfile() : CFilterBaseClass(kIccInts, nullptr, kIccStrings) {}

int CFE_ICCProfile::Process(HIMAGE source, HIMAGE* target, float, sFilterProcessInfo*) {
  const int replaced = CopyIntoTarget(source, target);
  const HIMAGE t = *target;
  // Brings the page's colour data over to the copy first, because the conversion below reads the
  // embedded profile from the copy.
  KimICMTransferICMData(source, t);
  const std::wstring path = String(L"Profile");
  // Without a usable profile the page goes through as a copy that keeps its own colour data.
  if (path.empty() || !KimICMIsColorProfile(path.c_str())) return replaced;
  int size = 0;
  // The smart pointer frees the buffer on the early return too. The size check below covers bytes
  // 16 to 19, which the comparison reads; profiles for grey or CMYK devices fail it and change
  // nothing.
  const std::unique_ptr<BYTE[]> profile(KimICMLoadProfile(path.c_str(), size));
  // The colour space signature of the profile header, at byte 16.
  if (!profile || size < 20 || std::memcmp(profile.get() + 16, "RGB ", 4) != 0) return replaced;
  // A non-zero mode converts the pixels from the embedded profile to the chosen one. Mode 0 merely
  // sets the chosen profile on the page.
  if (Int(L"Mode")) {
    int embeddedSize = 0;
    const BYTE* embedded = KimICMGetImageICCProfile(t, embeddedSize);
    KimICMColorProfileImage(t, t, embedded, embeddedSize, profile.get(), size, 1, Int(L"Intent"));
  } else {
    KimICMSetImageICCProfile(t, 2, profile.get(), size, 1);
  }
  return replaced;
}

// No default tables: the one setting is binary, and Process supplies its own fallback.
CFE_Gradient::CFE_Gradient() : CFilterBaseClass(nullptr, nullptr, nullptr) {}

int CFE_Gradient::Process(HIMAGE source, HIMAGE* target, float, sFilterProcessInfo*) {
  void* data = nullptr;
  int length = 0;
  GetBinary(L"GradientMapColorPos", &data, &length);
  std::vector<sGradientMapColorPos> stops;
  // The data is a run of 8 byte records, a 32 bit colour and then a 32 bit position in percent.
  // Position 50 becomes 127 and 100 becomes 255. An incomplete record at the end is ignored, and
  // memcpy spares the buffer any alignment demands.
  for (int at = 0; data && at + 8 <= length; at += 8) {
    int32_t stop[2];
    std::memcpy(stop, static_cast<const BYTE*>(data) + at, sizeof stop);
    stops.push_back({static_cast<COLORREF>(stop[0]), static_cast<BYTE>(static_cast<int>(stop[1] / 100.0 * 255))});
  }
  // Without stops the map runs from black to white.
  if (stops.empty()) stops = {{0x000000, 0}, {0xFFFFFF, 255}};
  const dsDynArray<sGradientMapColorPos> entries{stops.data(), static_cast<int32_t>(stops.size())};
  const RECT rect = WholePage(source);
  // The order matters: the grey version fills *target, and the gradient then replaces its tones in
  // place.
  Grayscale(source, *target, rect, nullptr, nullptr);
  GradientMap(*target, *target, rect, &entries, GetProgressFn(), GetProgressData());
  return 0;
}

CFE_Sepia::CFE_Sepia() : CFilterBaseClass(kSepiaInts, nullptr, nullptr) {}

int CFE_Sepia::Process(HIMAGE source, HIMAGE* target, float, sFilterProcessInfo*) {
  Sepia(source, *target, WholePage(source), Int(L"SepiaAge"), GetProgressFn(), GetProgressData());
  return 0;
}

CFilterBaseClass* CreateFE_Levels() { return new CFE_Levels; }
CFilterBaseClass* CreateFE_MixChannels() { return new CFE_MixChannels; }
CFilterBaseClass* CreateFE_Negative() { return new CFE_Negative; }
CFilterBaseClass* CreateFE_Temperature() { return new CFE_Temperature; }
CFilterBaseClass* CreateFE_Threshold() { return new CFE_Threshold; }
CFilterBaseClass* CreateFE_ICCProfile() { return new CFE_ICCProfile; }
CFilterBaseClass* CreateFE_Gradient() { return new CFE_Gradient; }
CFilterBaseClass* CreateFE_Sepia() { return new CFE_Sepia; }
