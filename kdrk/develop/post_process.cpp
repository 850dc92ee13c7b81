// SPDX-License-Identifier: GPL-3.0-or-later
#include "kdrk/develop/post_process.h"

#include <algorithm>
#include <array>
#include <vector>

#include "kba/kim_channel_mixer.h"
#include "kba/kim_hue_saturation_map.h"
#include "kba/kim_image_ref.h"
#include "kba/kim_info.h"
#include "kba/kim_ipl_filters.h"
#include "kba/kim_noise_reduction.h"
#include "kba/kim_prophoto_lab.h"
#include "kba/kim_raw.h"
#include "kba/kim_tone_filters.h"
#include "kba/kim_tone_tools.h"
#include "kba/kim_unsharp.h"
#include "kdrk/develop/debug_timer.h"
#include "kdrk/develop/median_filters.h"
#include "kdrk/develop/post_processing.h"

namespace kdrk {
namespace {

// Runs the adjustments that follow the raw rendering on an image, in place and in a fixed order.
// Chain reads the job's numbered settings and skips an optional step when its switch is off or its
// value is neutral. The first steps work on linear ProPhoto data, with a detour through Lab; the
// rest follow after the conversion to the output space. Stages repeats the tests of Run to count
// the steps for progress. A stop travels as the Stopped exception, which PostProcess turns into a
// return code.
constexpr uint32_t kItemFocalLength35mm = 21;
constexpr int kLongLensFocalLength = 399;

// The develop was asked to stop: the chain ends with -1.
struct Stopped {};

// Keeps references to the job and its settings, so both must outlive it. The constructor
// dereferences job.settings, which is why both entry functions test it first. Counting stages
// touches no image, so 0 will do there.
class Chain {
 public:
  Chain(HIMAGE image, const PostProcessJob& job) : image_(image), job_(job), s_(*job.settings) {}

  int Value(UINT id) const { return static_cast<int>(s_.StoredValue(id)); }
  bool On(UINT group_switch) const { return Value(group_switch) != 0; }

  // A preview runs two passes fewer: a setting of 3 gives 1 pass, and a setting of 1 gives 0
  // instead of a negative number.
  int ArtifactPasses() const {
    if (job_.scale > 1 || !(job_.capabilities & kCapabilityMosaic)) return 0;
    return std::max(Value(15) - (job_.preview ? 2 : 0), 0);
  }
  int NoiseLuminance() const { return job_.scale > 1 ? 0 : Value(18); }
  int NoiseColour() const { return job_.scale > 1 ? 0 : Value(19); }
  bool Noise() const { return On(58) && (NoiseLuminance() > 0 || NoiseColour() > 0); }
  const ColourShiftBlock& Shift() const { return *static_cast<const ColourShiftBlock*>(s_.GetBlock(46)); }
  const ToneCurveBlock& Curve() const { return *static_cast<const ToneCurveBlock*>(s_.GetBlock(41)); }
  bool Grey() const { return On(64) && (Value(42) != 0 || Value(43) != 0 || Value(44) != 0); }
  bool Sharpen() const { return On(56) && Value(9) != 0 && s_.StoredValue(10) != 0; }

  // Step flags in chain order, each a counted stage.
  int Stages() const {
    // Keep these tests equal to those in front of each Begin in Run and LabBlock, or the announced
    // count and the stages begun drift apart. The extra smoothing, the vignette and the output
    // conversion are not counted.
    int stages = On(60) ? ArtifactPasses() : 0;
    stages += Noise();
    stages += On(55) && Shift().count > 0;
    stages += On(54) && Value(47) != 0;
    stages += On(54) && Value(48) != 100;
    stages += On(52) && Value(49) != 0;
    stages += On(54) && Value(8) != 100;
    stages += Grey();
    stages += On(57) && Curve().count > 0;
    stages += On(52) && Value(7) != 0;
    stages += Sharpen();
    return stages;
  }

  void Run() {
    LabBlock();
    if (Noise() && FocalLength35mm() > kLongLensFocalLength) KimConservativeSmoothing(image_, 15);
    if (On(55) && Shift().count > 0) {
      Begin();
      // The cast relies on ColourShiftEntry and sHSMapEntry having the same layout, so the two
      // must change together.
      auto* entries = reinterpret_cast<sHSMapEntry*>(const_cast<ColourShiftEntry*>(Shift().entries));
      KimHueSatMap(image_, image_, entries, static_cast<int>(Shift().count), 0, AccountProgress, job_.account);
      Check();
    }
    const RECT whole{0, 0, KIMWidth(image_) - 1, KIMHeight(image_) - 1};
    if (On(54) && Value(47) != 0) {
      Begin();
      IPLHLSColorBalance(image_, image_, whole, Value(47), 0, 0);
    }
    if (On(54) && Value(48) != 100) {
      Begin();
      SaturationMatrix((Value(48) - 100) / 150.0, whole, false);
    }
    if (On(52) && Value(49) != 0) {
      Begin();
      KimAIPUnsharp(image_, Value(49) / 10.0, 200.0 / job_.scale, 0, 0, 0, AccountProgress, job_.account);
      Check();
    }
    Vignette();
    // This line divides the chain: a step moved across it would work on data in the other colour
    // space.
    KimDNGSDKConvertHIMAGEFromLinearProPhoto(image_, OutputSpaceCode());
    if (On(54) && Value(8) != 100) {
      Begin();
      SaturationMatrix((Value(8) - 100) / 150.0, whole, true);
    }
    if (Grey()) GreyMix(whole);
    if (On(57) && Curve().count > 0) {
      Begin();
      std::vector<uint16_t> table = ToneCurveTable(Curve());
      KIMModifyImageUsingTables(image_, image_, table.data(), static_cast<WORD*>(nullptr), nullptr, nullptr, nullptr,
                                nullptr);
    }
    if (On(52) && Value(7) != 0) {
      Begin();
      BrightnessContrast(image_, image_, whole, 0, Value(7), nullptr, nullptr);
    }
    if (Sharpen()) {
      Begin();
      const DebugTimer timer("%0.3f sec\n", "usm ");
      KimAIPUnsharp(image_, Value(9), s_.StoredValue(10) * 10 / job_.scale, Value(11), Value(12), 1, AccountProgress,
                    job_.account);
      Check();
    }
  }

 private:
  void Begin() {
    if (!BeginStage(job_.account)) throw Stopped{};
  }
  void Check() const {
    if (job_.account && job_.account->abort) throw Stopped{};
  }

  // Noise reduction and artifact removal work on lightness and the colour axes.
  void LabBlock() {
    const int passes = On(60) ? ArtifactPasses() : 0;
    if (passes == 0 && !Noise()) return;
    // An image that already has 48 bits is worked on in place. Others get a 48-bit work image; if
    // that cannot be made, work falls back to the image and the depth test below ends the block
    // without changes.
    KimImageRef own(KIMbpp(image_) == 48 ? 0 : KimCreateImageEx(KIMWidth(image_), KIMHeight(image_), 48, 0, 1));
    const HIMAGE work = own ? own.Get() : image_;
    if (KIMbpp(work) != 48) return;
    KimAIPLinearProPhotoRGB2LAB(image_, work);
    if (Noise()) {
      // The division is between integers: a value of 32 gives no pass, 33 gives one and 100 gives
      // three.
      for (int i = 0; i < NoiseLuminance() / 33; ++i) SoftMedian3x3(work);
    }
    for (int i = 0; i < passes; ++i) {
      Begin();
      RemoveArtifacts(work);
    }
    if (Noise()) {
      Begin();
      KimWaveletNoiseReduction(work, 1, static_cast<float>(NoiseLuminance()) / (2 * job_.scale),
                               2.0f * NoiseColour() / job_.scale, 0, AccountProgress, job_.account);
      Check();
    }
    // A stop thrown above skips this conversion, so after a result of -1 a 48-bit image may still
    // hold Lab values.
    KimAIPLAB2LinearProPhotoRGB(work, image_);
  }

  // The result is 0 when the item is missing or is not an integer, which keeps Run from smoothing.
  int FocalLength35mm() const {
    InfoItemDetails details{};
    details.id = kItemFocalLength35mm;
    if (!KimInfoGetDataValue(image_, nullptr, &details) || details.type != kInfoTypeInteger) return 0;
    int32_t value = 0;
    details.size = sizeof(value);
    if (!KimInfoGetDataValue(image_, &value, &details)) return 0;
    return details.value.integer;
  }

  // Each channel (1 + s) times itself and -s/2 times each of the two others.
  void SaturationMatrix(double s, const RECT& whole, bool with_progress) {
    // The three weights add up to 1, so grey pixels stay as they are. A setting of 130 gives s =
    // 0.2 and weights of 1.2, -0.1 and -0.1; a setting of 0 gives s = -2/3 and one third for each
    // channel, which is full grey.
    const double own = 1 + s, other = -0.5 * s;
    KimMixImageChannels(image_, image_, own, other, other, 0, other, own, other, 0, other, other, own, 0, whole,
                        with_progress ? AccountProgress : nullptr, with_progress ? job_.account : nullptr);
    Check();
  }

  void GreyMix(const RECT& whole) {
    Begin();
    double r = Value(42) / 100.0, g = Value(43) / 100.0, b = Value(44) / 100.0;
    const double sum = r + g + b;
    // Settings of 50, 30 and 40 add up to 1.2 and become about 0.42, 0.25 and 0.33, so white stays
    // white. With a sum of 0 or less there is no division and the weights are used as they are.
    if (sum > 0) {
      r /= sum;
      g /= sum;
      b /= sum;
    }
    KimMixImageChannels(image_, image_, r, g, b, 0, r, g, b, 0, r, g, b, 0, whole, AccountProgress, job_.account);
    Check();
  }

  // A darkening vignette; a brightening one was corrected inside the raw rendering.
  void Vignette() {
    if (!On(87) || s_.StoredValue(85) >= 0) return;
    const std::array<double, 5> c = VignetteCoefficients(s_.StoredValue(85), s_.StoredValue(86));
    KimAdobeVignette(image_, 0.5, 0.5, c[0], c[1], c[2], c[3], c[4], job_.rect, job_.full_width, job_.full_height,
                     job_.preview ? 1 : 0);
  }

  int OutputSpaceCode() const {
    switch (Value(17)) {
      case 1: return 2;
      case 2: return 3;
      case 3: return 4;
      case 4: return 5;
      default: return 0;
    }
  }

  HIMAGE image_;
  const PostProcessJob& job_;
  const CParamLib& s_;
};

}  // namespace

int PostProcessStages(const PostProcessJob& job) {
  if (!job.settings) return 0;
  return Chain(0, job).Stages();
}

int PostProcess(HIMAGE image, const PostProcessJob& job) {
  if (!job.settings || !image) return -2;
  try {
    Chain(image, job).Run();
    return 0;
  } catch (const Stopped&) {
    return -1;
  } catch (...) {
    return -2;
  }
}

}  // namespace kdrk
