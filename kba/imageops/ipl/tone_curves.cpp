// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/imageops/ipl/tone_curves.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "kba/imageops/ipl/arithmetic.h"
#include "kba/imageops/ipl/export_frame.h"
#include "kba/imageops/ipl/float_mode.h"
#include "kba/imageops/ipl/multiply_scale.h"
#include "kba/imageops/ipl/region_ops.h"
#include "platform/ipp/ippi_sample_ops.h"

namespace {

// Turns tone settings into one lookup table per channel and runs the tables over a picture in
// place; a separate path fades, inverts or reduces a 24-bit picture to one grey plate.
// GammaContrast fills a Tables object, and ApplyContrastStretch wraps the picture in an IPL header
// and passes it as both source and destination to iplContrastStretch. That function checks headers
// and tables before Lookup touches a sample. Refusals are reported through Fail into the layer's
// error status, which IPLTransformColor reads between its steps.
constexpr const char* kFile = "kim\\kimipp";
constexpr const char* kStretch = "iplContrastStretch";

int Fail(int status, const char* text) { return ownReportError(status, kStretch, text, kFile, __LINE__); }

// The table checks of one channel; false after a report.
bool CheckTable(const IplLUT* table, int limit) {
  // The count is tested before the key checks below, which read key[0] and key[num - 1]. Null
  // pointers are reported under the same text.
  if (!table || table->num < 2 || !table->key || !table->value) return Fail(-5, "lut[ch]->num < 2"), false;
  if (table->key[0] < 0) return Fail(-5, "lut[ch]->key[0] < 0"), false;
  // Equal neighbours pass: they enclose no sample, so their value is simply never picked.
  for (int i = 0; i + 1 < table->num; ++i) {
    if (table->key[i] > table->key[i + 1]) return Fail(-5, "lut[ch]->key[i] > lut[ch]->key[i+1]"), false;
  }
  // The last key is an exclusive upper bound, hence 256 and not 255: sample 255 needs a key above
  // it to fall into the last interval.
  if (table->key[table->num - 1] > limit) {
    return Fail(-5, limit == 256 ? "lut[ch]->key[lut[ch]->num-1] > 256" : "lut[ch]->key[lut[ch]->num-1] > 65536"),
           false;
  }
  return true;
}

// The lookup over the common region: three channels at once, or one named channel through work
// planes; other layouts are left alone.
template <typename T>
int Lookup(IplImage& source, IplImage& destination, IplLUT** lut) {
  const int n = RoiChannels(destination);
  if (n == 3) {
    IppiSize size{};
    ownCommonRoi2(&source, &destination, &size);
    if (size.width <= 0 || size.height <= 0) return 0;
    const Ipp32s* values[3] = {lut[0]->value, lut[1]->value, lut[2]->value};
    const Ipp32s* keys[3] = {lut[0]->key, lut[1]->key, lut[2]->key};
    int counts[3] = {lut[0]->num, lut[1]->num, lut[2]->num};
    if constexpr (sizeof(T) == 1) {
      return ippiLUT_8u_C3R(PlaceOf<T>(source).data, source.widthStep, PlaceOf<T>(destination).data,
                            destination.widthStep, size, values, keys, counts);
    } else {
      return ippiLUT_16u_C3R(PlaceOf<T>(source).data, source.widthStep, PlaceOf<T>(destination).data,
                             destination.widthStep, size, values, keys, counts);
    }
  }
  if constexpr (sizeof(T) == 1) {
    if (n != 1) return 0;
    // The channel of interest counts from 1, so coi 2 takes lut[1]; a one-channel picture without
    // one takes lut[0].
    const IplLUT* table = lut[source.roi && source.roi->coi > 0 ? source.roi->coi - 1 : 0];
    return IplRunUnary<T>(source, destination, [table](IplLayout, const T* s, int ss, T* d, int ds, IppiSize size) {
      ippiLUT_8u_C1R(s, ss, d, ds, size, table->value, table->key, table->num);
    });
  }
  return -2;
}

// Owns the storage behind the three tables. The luts point into the vectors and the pointers into
// luts, so a filled object must stay where it is: a copy would still refer to the original.
struct Tables {
  std::array<std::vector<int32_t>, 3> values;
  std::vector<int32_t> keys, factors;
  std::array<IplLUT, 3> luts{};
  std::array<IplLUT*, 3> pointers{};
};

// Keys 0..levels, one value per level for blue, green and red.
void MakeTables(Tables& t, int levels) {
  // One key more than values, since keys bound intervals: with 256 levels, sample 200 lies between
  // keys 200 and 201 and becomes value[200].
  t.keys.resize(static_cast<size_t>(levels) + 1);
  for (int i = 0; i <= levels; ++i) t.keys[i] = i;
  t.factors.assign(levels, 0);
  for (int c = 0; c < 3; ++c) {
    t.values[c].assign(levels, 0);
    // The vectors must not be resized after this; later code only overwrites their elements. Keys
    // and factors are shared by the three tables.
    t.luts[c] = {levels + 1, t.keys.data(), t.values[c].data(), t.factors.data(), 1};
    t.pointers[c] = &t.luts[c];
  }
}

int ApplyContrastStretch(HIMAGE image, IplLUT** tables) {
  if (!image) return -1;
  const int bits = KIMbpp(image);
  if (bits != 24 && bits != 48) return 0;
  const IplImageFrame frame(image);
  if (!frame.Get()) return 0;
  iplContrastStretch(frame.Get(), frame.Get(), tables);
  return 1;
}

// The curve of `levels` levels (256 or 65536) with the gains in blue, green, red order.
int GammaContrast(HIMAGE image, const std::array<double, 3>& gains, double power, int black_point, double scale,
                  bool highlights, bool shadows, int levels) {
  // For 256 levels the middle is 128 and the divisor 16384, so level 192 (highlights) or 64
  // (shadows) gets the weight 64 x 64 / 16384 = 0.25.
  const double full = levels - 1.0, middle = levels / 2.0, divisor = middle * middle;
  Tables tables;
  MakeTables(tables, levels);
  for (int i = 0; i < levels; ++i) {
    double weight = 1;
    if (!shadows) weight = i < middle ? 0 : (i - middle) * (i - middle) / divisor;
    if (!highlights) weight = i < middle ? (middle - i) * (middle - i) / divisor : 0;
    const double x = (i - black_point) * scale;
    double curve = 0;
    // Keeps the logarithm away from zero and negative numbers. With black point 0, scale 1/255 and
    // power 2, level 128 gives 255 x 0.252 = 64.25, rounded to 64.
    if (x > 0) {
      const double raw = full * std::exp(power * std::log(x));
      // NaN is caught before the clamp, which would let it through; an infinite result clamps to
      // full.
      curve = std::isnan(raw) ? 0 : std::clamp(levels == 256 ? std::floor(raw + 0.5) : std::trunc(raw + 0.5), 0.0, full);
    }
    const double level = curve * weight + (1 - weight) * i;
    for (int c = 0; c < 3; ++c) {
      // The gain comes after the blend, so it also acts on levels whose weight is 0 and which the
      // curve leaves alone.
      const double v = std::trunc(level * gains[c]);
      tables.values[c][i] = std::isnan(v) ? 0 : static_cast<int32_t>(std::clamp(v, 0.0, full));
    }
  }
  return ApplyContrastStretch(image, tables.pointers.data());
}

}  // namespace

void iplContrastStretch(IplImage* s, IplImage* d, IplLUT** lut) {
  if (ownCheckImageHeader(s) != 0 || ownCheckImageHeader(d) != 0) {
    return void(Fail(ownGetErrStatus(), "Incorrect Image"));
  }
  // These checks collect their refusals instead of stopping at the first: a 32-bit float source is
  // reported both here and by the check for 8 or 16 bits.
  bool refused = false;
  if (!lut) refused = true, Fail(-5, "lut==0");
  if ((s->depth & IPL_DEPTH_SIGN) || s->depth == IPL_DEPTH_32F) {
    refused = true, Fail(-5, "(srcImage->depth & IPL_DEPTH_SIGN) || (srcImage->depth == IPL_DEPTH_32F)");
  }
  if ((d->depth & IPL_DEPTH_SIGN) || d->depth == IPL_DEPTH_32F) {
    refused = true, Fail(-5, "(dstImage->depth & IPL_DEPTH_SIGN) || (dstImage->depth == IPL_DEPTH_32F)");
  }
  if (s->depth != IPL_DEPTH_8U && s->depth != IPL_DEPTH_16U) {
    refused = true, Fail(-5, "srcImage->depth != IPL_DEPTH_8U && srcImage->depth != IPL_DEPTH_16U");
  }
  if (refused) return;
  if (s->depth != d->depth) return void(Fail(-5, "(srcImage->depth != dstImage->depth)"));
  if (s->dataOrder != d->dataOrder) return void(Fail(-5, "(srcImage->dataOrder != dstImage->dataOrder)"));
  if (RoiChannels(*s) != RoiChannels(*d)) return void(Fail(-15, ""));
  const int limit = s->depth == IPL_DEPTH_8U ? 256 : 65536;
  // With a channel selected only its table is checked, so the other entries of lut are not read
  // here.
  if (s->roi && s->roi->coi > 0) {
    if (!CheckTable(lut[s->roi->coi - 1], limit)) return;
  } else {
    // Without a region, the alpha channel of a four-channel source needs no table.
    const int channels = !s->roi && s->nChannels == 4 && s->alphaChannel ? 3 : s->nChannels;
    for (int ch = 0; ch < channels; ++ch) {
      if (!CheckTable(lut[ch], limit)) return;
    }
  }
  if (s->tileInfo || d->tileInfo) return void(Fail(-50, ""));
  if (s->maskROI || d->maskROI || IplPlanePath(*d, {s, d})) return;
  const int result = s->depth == IPL_DEPTH_8U ? Lookup<Ipp8u>(*s, *d, lut) : Lookup<Ipp16u>(*s, *d, lut);
  if (result == ippStsNullPtrErr) Fail(-27, "Some pointers are NULL");
  if (result == -4) Fail(-4, "Insufficient memory");
}

int IPLColorsGammaContrast(HIMAGE image, double redGain, double greenGain, double blueGain, double power,
                           int blackPoint, double scale, int highlights, int shadows) {
  const IplFloatingPointScope floating_point;
  if (!image) return -1;
  const int bits = KIMbpp(image);
  if ((bits != 24 && bits != 48) || (!highlights && !shadows)) return 0;
  try {
    // The gains are reordered to blue, green, red because the tables follow the memory order of
    // the channels.
    return GammaContrast(image, {blueGain, greenGain, redGain}, power, blackPoint, scale, highlights != 0,
                         shadows != 0, bits == 24 ? 256 : 65536);
  } catch (...) {
    // The tables are built before the picture is touched, so a failed allocation leaves it
    // unchanged.
    return 0;
  }
}

int IPLTransformColor(HIMAGE image, float amount, int invert, int mode) {
  const IplFloatingPointScope floating_point;
  // NaN would pass through the clamp below and has no defined conversion to int.
  if (!image || KIMbpp(image) != 24 || std::isnan(amount)) return 0;
  const IplImageFrame frame(image, 1);
  // Beyond 1 either way every channel ends at 0 or 255 alike; the cut keeps the products finite.
  const float a = std::clamp(amount, -16.0f, 16.0f);
  const int result = IplRunExport({&frame}, [&] {
    IplImage* h = frame.Get();
    if (a != 0) {
      // Scaling comes before adding, so that the sum does not saturate early. For 0.5 both the
      // factor and the addend are 127, which takes black to 127; for 1 they are 0 and 255, all
      // white.
      iplMultiplySScale(h, h, static_cast<int>((1 - std::fabs(a)) * 255));
      if (a > 0 && ownGetErrStatus() == 0) iplAddS(h, h, static_cast<int>(a * 255));
    }
    // The last argument swaps the operands: 255 minus the sample.
    if (invert && ownGetErrStatus() == 0) iplSubtractS(h, h, 255, 1);
  });
  if (!result) return 0;
  if (mode == 1) return 1;
  const int width = KIMWidth(image), height = KIMHeight(image);
  const int64_t stride = KIMGetScanBytes(image);
  BYTE* bits = KIMGetBits(image);
  for (int y = 0; y < height; ++y) {
    BYTE* p = bits + y * stride;
    for (int x = 0; x < width; ++x, p += 3) {
      // Samples lie blue, green, red, and each ink is the complement of one. For 50, 100, 200 cyan
      // is 55, magenta 155, yellow 205 and black, their common part, 55; mode 3 then keeps 100 and
      // writes 155.
      const int c = 255 - p[2], m = 255 - p[1], yellow = 255 - p[0], k = std::min({c, m, yellow});
      const int t = mode == 2 ? c - k : mode == 3 ? m - k : mode == 4 ? yellow - k : k;
      p[0] = p[1] = p[2] = static_cast<BYTE>(255 - t);
    }
  }
  return 1;
}
