// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/filters/quick_fix_element.h"

#include <algorithm>

#include "kba/kim_batch_steps.h"
#include "kba/kim_blur.h"
#include "kba/kim_channel_mixer.h"
#include "kba/kim_icm.h"
#include "kba/kim_info.h"
#include "kba/kim_local_contrast.h"
#include "kba/kim_noise_reduction.h"
#include "kba/kim_sharpen.h"
#include "kba/kim_tone_filters.h"
#include "kba/kim_unsharp.h"
#include "klu/controls/histogram_ctrl.h"
#include "klu/filters/element_support.h"
#include "klu/filters/filter_element_factories.h"
#include "klu/wizards/corrections/colour_census.h"
#include "klu/wizards/corrections/histogram_clip_points.h"

namespace {

// Corrects a page automatically by measuring it first and then running only the steps that the
// measurements call for. Process copies the source into the target, gathers the depth, the share
// of warm pixels, the palette fact and the EXIF values, and passes them to Decide, which touches
// no image. The chosen steps then work in place on the target, so each one sees the result of
// those before it. The pass numbers they report have to match the count that the plan gives. The
// histogram control is kept between calls but holds an image only while the levels are computed.
const sFilterIntDefault kQuickFixInts[] = {{L"Fix", 1}, {L"", 0}};

constexpr uint32_t kExifSaturation = 31, kExifIso = 21, kExifSharpness = 29;
// Bright pixels, red brightest and blue darkest: warm light tones such as skin.
constexpr int kWarmClass = 18;
constexpr float kLevelsClip = 0.01f;
// Each channel gains a thirtieth of its distance from the mean of the other two.
constexpr float kOwn = 31.0f / 30.0f, kOther = -1.0f / 60.0f;

// A null image, a failed lookup and a value of another type all give an empty result. That keeps a
// missing value apart from a stored 0, which Decide takes as a reason to boost or sharpen.
std::optional<int> ExifInteger(HIMAGE image, uint32_t id) {
  InfoItemDetails details{};
  details.id = id;
  if (!image || !KimInfoGetDataValue(image, nullptr, &details) || details.type != kInfoTypeInteger) return {};
  return details.value.integer;
}

// A page of any other depth can only be sharpened, and only because of its EXIF sharpness: every
// other step depends on this test.
bool IsColourPage(int depth) { return depth == 24 || depth == 48; }

// Clip points of one cumulative table of the histogram.
struct ClipPoints {
  int black = 0, white = 255;
};
ClipPoints PointsOf(CHistogramCtrl& histogram, int table) {
  ClipPoints p;
  FindHistogramClipPoints(histogram.GetChannelTable(table), kLevelsClip, kLevelsClip, &p.black, &p.white);
  return p;
}

void ReduceChromaNoise(HIMAGE target, int iso) {
  // The work is done on a separate 48-bit Lab image, so the target stays as it was when that image
  // cannot be created or the first conversion fails.
  const HIMAGE lab = KimCreateImageEx(KIMWidth(target), KIMHeight(target), 48, 1, 1);
  if (lab && KimICMRGB2Lab(target, lab, nullptr)) {
    // The strength is the ISO value divided by 400 in whole numbers, from 1 to 16: ISO 200 gives 0
    // and is raised to 1, 3200 gives 8, and anything above 6400 counts as 6400.
    KimAIPxBlur(lab, 0, lab, 1, std::max(1, std::min(iso, 6400) / 400), 3.0, 0, 0.5, 0.5, nullptr, nullptr);
    if (iso >= 800 && iso <= 1600) KimConservativeSmoothing(lab, 4);
    if (iso > 1600) KimAIPxBlur(lab, 0, lab, 1, 1.0, 4.0, 0, 0.5, 0.5, nullptr, nullptr);
    KimICMLab2RGB(lab, target, nullptr);
  }
  if (lab) KIMDeleteImage(lab);
}

}  // namespace

sQuickFixExif sQuickFixExif::Read(HIMAGE image) {
  return {ExifInteger(image, kExifSaturation), ExifInteger(image, kExifIso), ExifInteger(image, kExifSharpness)};
}

CFE_QuickFix::CFE_QuickFix()
    : CFilterBaseClass(kQuickFixInts, nullptr, nullptr), histogram_(std::make_unique<CHistogramCtrl>()) {}

// Defined here because the header only forward-declares CHistogramCtrl, and unique_ptr needs the
// complete type to delete it.
CFE_QuickFix::~CFE_QuickFix() = default;

sQuickFixPlan CFE_QuickFix::Decide(int depth, bool paletteSource, float warmShare, const sQuickFixExif& exif) {
  sQuickFixPlan plan;
  const bool colour = IsColourPage(depth);
  // Without colour or an ISO value the 100 fails both ISO tests below, so noise reduction stays
  // off and sharpening depends on EXIF alone.
  plan.iso = colour && exif.iso ? *exif.iso : 100;
  plan.clarity = colour && !paletteSource;
  // A missing EXIF saturation prevents the boost just as a positive one does. A warm share of
  // exactly a quarter still allows it.
  plan.saturation = colour && warmShare <= 0.25f && exif.saturation && *exif.saturation <= 0;
  plan.noise = colour && plan.iso >= 200;
  plan.sharpen = plan.iso > 1600 || (exif.sharpness && *exif.sharpness <= 0);
  return plan;
}

void CFE_QuickFix::AutoLevels(HIMAGE target, HIMAGE selection) {
  histogram_->SetImage(target, selection);
  const ClipPoints red = PointsOf(*histogram_, 17), green = PointsOf(*histogram_, 18), blue = PointsOf(*histogram_, 20);
  const ClipPoints all = PointsOf(*histogram_, 16);
  // The histogram outlives this call while both images belong to the caller, so they are taken out
  // again before the target changes.
  histogram_->SetImage(0, 0);
  // The combined table counts twice for black and once for white. Channel blacks of 10, 20 and 30
  // with a combined 16 give (10 + 32) / 3 = 14; whites of 240, 250 and 245 with 246 give (250 +
  // 246) / 2 = 248.
  const int black = (std::min({red.black, green.black, blue.black}) + 2 * all.black) / 3;
  const int white = (std::max({red.white, green.white, blue.white}) + all.white) / 2;
  AdjustLevels(target, target, WholePage(target), black, 1.0, white, 0, 255, 15);
}

int CFE_QuickFix::Process(HIMAGE source, HIMAGE* target, float, sFilterProcessInfo* info) {
  const int replaced = CopyIntoTarget(source, target);
  const HIMAGE t = *target;
  if (Int(L"Fix")) {
    const int depth = KIMbpp(t);
    ColourClassCounts census{};
    if (IsColourPage(depth)) ColourCensus(t, census);
    // The palette test and EXIF prefer the loaded image, because the source shows only the depth
    // at which the page reached this element.
    const HIMAGE loaded = info ? info->sourceImage : 0;
    const bool palette = loaded && KIMbpp(loaded) <= 8 && !KimIsGrey8(loaded);
    const sQuickFixExif exif = sQuickFixExif::Read(loaded ? loaded : source);
    const sQuickFixPlan plan = Decide(depth, palette, census[kWarmClass].fraction, exif);
    sFilterProgressRecord relay;
    relay.callback = GetProgressFn();
    relay.data = GetProgressData();
    relay.passCount = plan.Passes();
    // Announces the step of pass k; false to stop.
    const auto announce = [&relay](int pass) {
      relay.pass = pass;
      return ForwardProgress(1, 1, &relay) >= 0;
    };
    // Local contrast takes three numbers but announces only its first. With contrast, levels and
    // sharpening the total is 5 and the reported passes are 1, 4 and 5. A stop leaves the finished
    // steps in the target.
    int pass = 1;
    if (plan.clarity) {
      if (!announce(pass)) return replaced;
      KimClarify(t, t, 1.0, nullptr, nullptr);
      pass += 3;
    }
    if (IsColourPage(depth)) {
      if (!announce(pass++)) return replaced;
      AutoLevels(t, info ? info->selectionMask : 0);
    }
    // No announcement is needed here or for sharpening, since these routines call ForwardProgress
    // themselves with the relay.
    if (plan.saturation) {
      relay.pass = pass++;
      // Each row adds up to 31/30 - 2/60 = 1, so greys keep their value. A pixel of 200, 100, 100
      // becomes about 203.3, 98.3, 98.3.
      KimMixImageChannels(t, t, kOwn, kOther, kOther, 0, kOther, kOwn, kOther, 0, kOther, kOther, kOwn, 0, WholePage(t),
                          ForwardProgress, &relay);
    }
    if (plan.noise) {
      if (!announce(pass++)) return replaced;
      ReduceChromaNoise(t, plan.iso);
    }
    if (plan.sharpen) {
      relay.pass = pass++;
      if (plan.iso <= 1600) KimAIPSharpen(t, 0.2f, 0, -1.0, ForwardProgress, &relay);
      else KimAIPUnsharp(t, 50.0, 9.0, 2, 0, 1, ForwardProgress, &relay);
    }
  }
  CopySmallPalette(source, t);
  return replaced;
}

CFilterBaseClass* CreateFE_QuickFix() { return new CFE_QuickFix; }
