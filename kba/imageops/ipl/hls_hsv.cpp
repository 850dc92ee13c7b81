// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/imageops/ipl/hls_hsv.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "kba/imageops/ipl/export_frame.h"
#include "kba/imageops/ipl/float_mode.h"
#include "kba/imageops/ipl/work_planes.h"
#include "platform/ipp/ippi_colour_models.h"

namespace {

constexpr const char* kFile = "kim\\kimipp";
// Swapping the outer channels is its own inverse, so one table serves both B, G, R to R, G, B and
// the way back.
constexpr int kReverse[3] = {2, 1, 0};

int Fail(int status, const char* operation, const char* text) {
  return ownReportError(status, operation, text, kFile, __LINE__);
}

template <typename T>
using Convert = IppStatus (*)(const T*, int, T*, int, IppiSize);
template <typename T>
using SwapForm = IppStatus (*)(const T*, int, T*, int, IppiSize, const int*);

// Holds the library functions for one sample type, so the conversion templates are written once
// for 8 and 16 bits.
template <typename T>
struct ModelForms {
  Convert<T> to_hls, from_hls, to_hsv;
  SwapForm<T> swap;
};
const ModelForms<Ipp8u> k8u{ippiRGBToHLS_8u_C3R, ippiHLSToRGB_8u_C3R, ippiRGBToHSV_8u_C3R, ippiSwapChannels_8u_C3R};
const ModelForms<Ipp16u> k16u{ippiRGBToHLS_16u_C3R, ippiHLSToRGB_16u_C3R, ippiRGBToHSV_16u_C3R,
                              ippiSwapChannels_16u_C3R};

// Images of different sizes are converted over their common width and height, starting at the
// first row in memory.
IppiSize CommonSize(const IplImage& a, const IplImage& b) {
  return {std::min(a.width, b.width), std::min(a.height, b.height)};
}

// Three-channel source to the model: straight when its pixels are R, G, B; else through a work
// copy with the channels reversed.
template <typename T>
int ToModel(const IplImage& s, IplImage& d, Convert<T> convert, SwapForm<T> swap) {
  const IppiSize size = CommonSize(s, d);
  const auto* in = reinterpret_cast<const T*>(s.imageData);
  auto* out = reinterpret_cast<T*>(d.imageData);
  // The first letter is enough here, because ConvertModel has let only RGB or BGR sources through.
  if (s.channelSeq[0] == 'R') return convert(in, s.widthStep, out, d.widthStep, size), 0;
  WorkPlane<T> work;
  // The reversed pixels go to a separate plane, so the source image is not altered.
  if (!MakePlane<T>(static_cast<int64_t>(size.width) * 3 * sizeof(T), size.height, work)) return -4;
  swap(in, s.widthStep, work.Data(), work.step, size, kReverse);
  convert(work.Data(), work.step, out, d.widthStep, size);
  return 0;
}

// Mirrors ToModel with the steps the other way round: the conversion yields R, G, B, so the
// reversal has to follow it. A destination whose sequence does not start with R is written
// reversed.
template <typename T>
int FromHls(const IplImage& s, IplImage& d, Convert<T> convert, SwapForm<T> swap) {
  const IppiSize size = CommonSize(s, d);
  const auto* in = reinterpret_cast<const T*>(s.imageData);
  auto* out = reinterpret_cast<T*>(d.imageData);
  if (d.channelSeq[0] == 'R') return convert(in, s.widthStep, out, d.widthStep, size), 0;
  WorkPlane<T> work;
  if (!MakePlane<T>(static_cast<int64_t>(size.width) * 3 * sizeof(T), size.height, work)) return -4;
  convert(in, s.widthStep, work.Data(), work.step, size);
  swap(work.Data(), work.step, out, d.widthStep, size, kReverse);
  return 0;
}

enum class Direction { kToHls, kToHsv, kFromHls };

// The checks and dispatch the three conversions share.
void ConvertModel(IplImage* s, IplImage* d, Direction direction, const char* name) {
  // Both pointers are tested before the return, so two null images give two reports.
  if (!s) Fail(-5, name, "srcImage==0");
  if (!d) Fail(-5, name, "dstImage==0");
  if (!s || !d) return;
  if (ownCheckImageHeader(s) != 0 || ownCheckImageHeader(d) != 0) {
    return void(Fail(ownGetErrStatus(), name, "Incorrect Image"));
  }
  if (s->depth != d->depth) return void(Fail(-5, name, "srcImage->depth != dstImage->depth"));
  if (s->dataOrder != d->dataOrder) return void(Fail(-5, name, "srcImage->dataOrder != dstImage->dataOrder"));
  if (s->origin != d->origin) return void(Fail(-5, name, "srcImage->origin != dstImage->origin"));
  if (s->nChannels < 3) return void(Fail(-5, name, "srcImage->nChannels < 3"));
  if (d->nChannels != 3) return void(Fail(-5, name, "dstImage->nChannels != 3"));
  // From HLS the model names decide, so the source must carry the HLS label that an earlier
  // conversion wrote into its header.
  if (direction == Direction::kFromHls) {
    if (std::strncmp(s->colorModel, "HLS", 3) != 0) return void(Fail(-5, name, "colorModel must be HLS"));
    if (std::strncmp(d->colorModel, "RGB", 3) != 0) return void(Fail(-5, name, "colorModel must be RGB"));
  } else if (std::strncmp(s->channelSeq, "RGB", 3) != 0 && std::strncmp(s->channelSeq, "BGR", 3) != 0) {
    return void(Fail(-5, name, "channelSeq must be RGB or BGR"));
  }
  if (s->tileInfo || d->tileInfo || s->dataOrder == 1 || (s->depth != IPL_DEPTH_8U && s->depth != IPL_DEPTH_16U)) {
    return void(Fail(-50, name, ""));
  }
  // Four-channel sources would need their alpha dropped first; the pictures never have one.
  if (s->nChannels != 3) return void(Fail(-50, name, ""));
  int result = 0;
  if (s->depth == IPL_DEPTH_8U) {
    result = direction == Direction::kFromHls ? FromHls<Ipp8u>(*s, *d, k8u.from_hls, k8u.swap)
                                              : ToModel<Ipp8u>(*s, *d, direction == Direction::kToHls ? k8u.to_hls : k8u.to_hsv, k8u.swap);
  } else {
    result = direction == Direction::kFromHls ? FromHls<Ipp16u>(*s, *d, k16u.from_hls, k16u.swap)
                                              : ToModel<Ipp16u>(*s, *d, direction == Direction::kToHls ? k16u.to_hls : k16u.to_hsv, k16u.swap);
  }
  // Returning here keeps the destination's old labels when no work plane could be made.
  if (result == -4) return void(Fail(-4, name, "Not enough memory"));
  if (direction != Direction::kFromHls) {
    const char* model = direction == Direction::kToHls ? "HLS" : "HSV";
    // Copies the three letters and the terminating zero. The label lets iplHLS2RGB accept this
    // image later, and the new channel sequence keeps it from being converted to HLS or HSV a
    // second time.
    std::memcpy(d->colorModel, model, 4);
    std::memcpy(d->channelSeq, model, 4);
  }
}

// ---- Adjustments in HLS ----

// The saturation factor of s per cent; `balance` gives 0 for -100, the ranged forms -0.01.
float SaturationFactor(int s, bool balance) {
  if (s == 0) return 1;
  // The formula below would divide by zero at 100. The cap of 100 equals what the formula gives at
  // 99.
  if (s >= 100) return 100;
  // A factor of -0.01 still ends as saturation 0, because Clamp raises negative results to 0.
  if (s <= -100) return balance ? 0.0f : -0.01f;
  // 50 per cent gives 100 / 50 = 2, and -50 per cent gives the inverse, 0.5.
  const float f = 100.0f / static_cast<float>(100 - std::abs(s));
  return s < 0 ? 1 / f : f;
}

struct Channels {
  int full;    // X: 255 or 65535
  int middle;  // K: 127 or 32767
  int turn;    // T: 256 or 65536
};

// Drops the fraction and then limits to 0..full, so 254.9 becomes 254. NaN is handled first
// because converting it to int is undefined.
int Clamp(double v, int full) { return std::isnan(v) ? 0 : static_cast<int>(std::clamp(std::trunc(v), 0.0, static_cast<double>(full))); }

// The hue after a shift of `degrees`, modulo a turn.
int ShiftHue(int h, int degrees, const Channels& c) {
  // 180 degrees correspond to the middle value. With 8 bits, 90 degrees are 63.5, so hue 10
  // becomes 73.
  const float shift = static_cast<float>(degrees) / 180.0f * static_cast<float>(c.middle);
  if (shift == 0) return h;
  const int64_t v = static_cast<int64_t>(std::trunc(static_cast<float>(h) + shift));
  // The second modulo keeps negative hues in range: hue 10 shifted by -90 degrees gives -53 and
  // ends at 203.
  return static_cast<int>(((v % c.turn) + c.turn) % c.turn);
}

// Scales as ShiftHue does and then wraps with a mask, which works because a turn is a power of
// two. With 8 bits, 120 degrees give 84, and -60 degrees give -42, which wraps to 214.
int HueBound(int degrees, const Channels& c) {
  return static_cast<int>(std::trunc(degrees / 180.0 * c.middle)) & (c.turn - 1);
}

// A lower bound above the upper one means the range runs through the end of the turn. From 240 to
// 20, hues 250 and 5 are inside and 100 is outside. Both bounds count as inside.
bool InRange(int h, int lo, int hi) { return hi < lo ? (h >= lo || h <= hi) : (lo <= h && h <= hi); }

struct Pixel {
  int h, l, s;
};

// Applies hue, lightness and saturation in that order, so the saturation factor acts on a value
// the lightness step may already have reduced. A zero setting skips its step.
void BalancePixel(Pixel& p, int dh, int l, int s, const Channels& c) {
  p.h = ShiftHue(p.h, dh, c);
  if (l != 0) {
    const int l0 = p.l;
    const float fraction = static_cast<float>(l) / 100.0f;
    // A positive setting moves the lightness towards full, a negative one towards 0. With 8 bits,
    // lightness 100 becomes 177 at 50 per cent and 50 at -50 per cent.
    p.l = l > 0 ? Clamp(fraction * static_cast<float>(c.full - l0) + static_cast<float>(l0), c.full)
                : Clamp((fraction + 1) * static_cast<float>(l0), c.full);
    // Dark pixels made lighter and light pixels made darker lose saturation, more so the further
    // they start from the middle. Black has distance 1 and drops to 0. Full lightness has 128 /
    // 127, just over 1, and Clamp turns the negative result into 0.
    if ((l > 0 && l0 < c.middle) || (l < 0 && l0 > c.middle)) {
      const double distance = std::abs(l0 - c.middle) / static_cast<double>(c.middle);
      p.s = Clamp((1 - std::pow(distance, 0.55)) * p.s, c.full);
    }
  }
  if (s != 0) p.s = Clamp(static_cast<double>(static_cast<float>(p.s) * SaturationFactor(s, true)), c.full);
}

// The range is tested on the hue from before the shift, so the shift cannot move a pixel into or
// out of it. Only the lightness and saturation steps depend on the range.
void BalanceRangePixel(Pixel& p, int lo, int hi, int dh, int l, int s, const Channels& c) {
  const int h0 = p.h;
  p.h = ShiftHue(p.h, dh, c);
  if (!InRange(h0, lo, hi)) return;
  if (l != 0) {
    // Making the pixel lighter lowers its saturation and making it darker raises it. At l = 50 the
    // factors are about 0.682 x 0.932 x 0.5, so saturation 100 becomes 31; at l = 100 it becomes
    // 0.
    if (p.s != 0) p.s = Clamp(std::exp(l / 100.0 * -0.7657) * 0.932 * ((100 - l) / 100.0 * p.s), c.full);
    // This is the share of the distance that stays. At 50 it is 0.5, so 8-bit lightness 100
    // becomes 177, and at -50 it becomes 50.
    const double o = (100 - std::abs(l)) / 100.0;
    p.l = l < 0 ? Clamp(p.l * o, c.full) : Clamp((c.full - p.l) * (1 - o) + p.l, c.full);
  }
  if (s != 0) p.s = Clamp(static_cast<double>(static_cast<float>(p.s) * SaturationFactor(s, false)), c.full);
}

// The ramp of the desaturation over the range's m hues: 1 at the ends, the factor inside.
std::vector<float> Ramp(int m, int s, int smoothness) {
  const float o = s == 0 ? 0.0f : SaturationFactor(s, false);
  // The ramp length at each end, at most half the range so the two ramps do not overlap. With m =
  // 100 and smoothness 50 it is 50 x 50 / 100 = 25. A length of 0 skips the loop and its division.
  const int n = std::clamp(smoothness, 0, 100) * (m / 2) / 100;
  std::vector<float> table(static_cast<size_t>(m), o);
  for (int i = 0; i < n; ++i) {
    // Fills both ends symmetrically. With n = 4 and a factor of 0.5 the entries are 1, 0.875, 0.75
    // and 0.625, and the inside stays at 0.5.
    table[i] = table[m - 1 - i] = (static_cast<float>(n - i) + static_cast<float>(i) * o) / static_cast<float>(n);
  }
  return table;
}

// Every pixel of the rectangle (cut to the picture) of an HLS buffer through `adjust`.
template <typename T, typename Adjust>
void ForRectangle(IplImage& hls, const RECT& rect, Adjust adjust) {
  // The edges may come in either order. A rectangle wholly outside the picture leaves a first edge
  // past the last one, so the loops do nothing.
  const int left = std::max<LONG>(std::min(rect.left, rect.right), 0);
  const int right = std::min<LONG>(std::max(rect.left, rect.right), hls.width - 1);
  const int top = std::max<LONG>(std::min(rect.top, rect.bottom), 0);
  const int bottom = std::min<LONG>(std::max(rect.top, rect.bottom), hls.height - 1);
  for (int y = top; y <= bottom; ++y) {
    // Rectangle rows count from the top while the buffer holds the bottom row first, so in a
    // picture 100 high row 0 is buffer row 99.
    T* row = reinterpret_cast<T*>(hls.imageData + static_cast<int64_t>(hls.height - 1 - y) * hls.widthStep);
    for (int x = left; x <= right; ++x) {
      T* px = row + 3 * x;
      Pixel p{px[0], px[1], px[2]};
      adjust(p);
      px[0] = static_cast<T>(p.h), px[1] = static_cast<T>(p.l), px[2] = static_cast<T>(p.s);
    }
  }
}

// Pairs the sample type with its constants. Anything other than 8 bits is taken as 16, which holds
// because iplRGB2HLS has refused other depths before the adjustment runs.
template <typename Adjust>
void AdjustBuffer(IplImage& hls, const RECT& rect, Adjust adjust) {
  if (hls.depth == IPL_DEPTH_8U) {
    ForRectangle<Ipp8u>(hls, rect, [&](Pixel& p) { adjust(p, Channels{255, 127, 256}); });
  } else {
    ForRectangle<Ipp16u>(hls, rect, [&](Pixel& p) { adjust(p, Channels{65535, 32767, 65536}); });
  }
}

// Compares sizes but not depths; the callers compare the bits per pixel themselves.
bool Matching(HIMAGE s, HIMAGE d) {
  int channels = 0, depth = 0;
  return s && d && KIMWidth(s) == KIMWidth(d) && KIMHeight(s) == KIMHeight(d) &&
         KimBppToIplFormat(KIMbpp(s), &channels, &depth);
}

// Source through HLS and back into the destination, with `adjust` (HLS header) between.
template <typename Adjust>
int ThroughHls(HIMAGE source, HIMAGE destination, Adjust adjust) {
  const IplFloatingPointScope floating_point;
  if (!Matching(source, destination) || KIMbpp(source) != KIMbpp(destination)) return 0;
  const IplImageFrame from(source), to(destination);
  if (!from.Get() || !to.Get()) return 0;
  // The work image takes the source's size and depth. It starts with RGB labels, and the
  // conversion relabels it as HLS.
  IplImage* buffer = ownCreateImageHeader(3, 0, from.Get()->depth, "RGB", "BGR", 0, 0, 4, from.Get()->width,
                                          from.Get()->height, nullptr, nullptr, nullptr, nullptr);
  if (!buffer) return 0;
  iplAllocateImage(buffer, 1, 0);
  const int result = buffer->imageData ? IplRunExport({&from, &to}, [&] {
    iplRGB2HLS(from.Get(), buffer);
    // A refused conversion, for example of a grey picture, stops here. The destination is not
    // written, and the pending status makes the result 0.
    if (ownGetErrStatus() != 0) return;
    adjust(*buffer);
    // The whole picture comes back from HLS, not just the rectangle, so pixels outside it are
    // written too and may differ slightly through rounding.
    iplHLS2RGB(buffer, to.Get());
  }) : 0;
  // IplRunExport lets no exception out, so this release is reached after failures too.
  iplDeallocate(buffer, IPL_IMAGE_ALL);
  return result;
}

// The work copy uses the source's full scan length, padding included, so one step serves both. Its
// allocation may throw, which IPPRGB2HSV catches.
template <typename T>
void PictureToHsv(HIMAGE source, HIMAGE destination, Convert<T> convert, SwapForm<T> swap) {
  const int step = static_cast<int>(KIMGetScanBytes(source));
  const IppiSize size{KIMWidth(source), KIMHeight(source)};
  std::vector<Ipp8u> work(static_cast<size_t>(step) * size.height);
  swap(reinterpret_cast<const T*>(KIMGetBits(source)), step, reinterpret_cast<T*>(work.data()), step, size, kReverse);
  convert(reinterpret_cast<const T*>(work.data()), step, reinterpret_cast<T*>(KIMGetBits(destination)),
          static_cast<int>(KIMGetScanBytes(destination)), size);
}

}  // namespace

void iplRGB2HLS(IplImage* s, IplImage* d) { ConvertModel(s, d, Direction::kToHls, "iplRGB2HLS"); }
void iplRGB2HSV(IplImage* s, IplImage* d) { ConvertModel(s, d, Direction::kToHsv, "iplRGB2HSV"); }
void iplHLS2RGB(IplImage* s, IplImage* d) { ConvertModel(s, d, Direction::kFromHls, "iplHLS2RGB"); }

// The rectangle is not used and the whole picture is converted. Pictures with other than three
// channels are refused inside ConvertModel, which gives 0.
int IPLRGB2HLS(HIMAGE source, HIMAGE destination, const RECT&) {
  const IplFloatingPointScope floating_point;
  if (!Matching(source, destination) || KIMbpp(source) != KIMbpp(destination)) return 0;
  const IplImageFrame from(source), to(destination);
  return IplRunExport({&from, &to}, [&] { iplRGB2HLS(from.Get(), to.Get()); });
}

int IPLRGB2HSV(HIMAGE source, HIMAGE destination, const RECT&) {
  const IplFloatingPointScope floating_point;
  if (!Matching(source, destination) || KIMbpp(source) != KIMbpp(destination)) return 0;
  const IplImageFrame from(source), to(destination);
  return IplRunExport({&from, &to}, [&] { iplRGB2HSV(from.Get(), to.Get()); });
}

int IPLHLSColorBalance(HIMAGE source, HIMAGE destination, const RECT& rect, int hue, int lightness, int saturation) {
  return ThroughHls(source, destination, [&](IplImage& hls) {
    AdjustBuffer(hls, rect, [&](Pixel& p, const Channels& c) { BalancePixel(p, hue, lightness, saturation, c); });
  });
}

int IPLHLSColorBalanceEx(HIMAGE source, HIMAGE destination, const RECT& rect, int rangeStart, int rangeEnd, int hue,
                         int lightness, int saturation) {
  return ThroughHls(source, destination, [&](IplImage& hls) {
    AdjustBuffer(hls, rect, [&](Pixel& p, const Channels& c) {
      // The bounds depend on the sample range, which is known only from the constants passed in
      // here.
      BalanceRangePixel(p, HueBound(rangeStart, c), HueBound(rangeEnd, c), hue, lightness, saturation, c);
    });
  });
}

int IPLHLSDesaturateSmoothEdge(HIMAGE source, HIMAGE destination, const RECT& rect, int rangeStart, int rangeEnd,
                               int saturation, int smoothness) {
  return ThroughHls(source, destination, [&](IplImage& hls) {
    // The same constants as in AdjustBuffer are needed earlier here, because the table is built
    // once before the pixels are visited.
    const Channels c = hls.depth == IPL_DEPTH_8U ? Channels{255, 127, 256} : Channels{65535, 32767, 65536};
    const int lo = HueBound(rangeStart, c), hi = HueBound(rangeEnd, c);
    // Hues lo..hi, through the end of the turn when the range wraps.
    const int m = hi < lo ? hi - lo + c.turn + 1 : hi - lo + 1;
    const std::vector<float> table = Ramp(m, saturation, smoothness);
    AdjustBuffer(hls, rect, [&](Pixel& p, const Channels& channels) {
      // The range test also guards the table, since a hue outside the range would have no entry.
      if (saturation == 0 || !InRange(p.h, lo, hi)) return;
      // The position counts from the lower bound through the wrap: with lo = 240, hue 5 is entry 5
      // - 240 + 256 = 21.
      const int j = p.h >= lo ? p.h - lo : p.h - lo + channels.turn;
      p.s = Clamp(static_cast<double>(static_cast<float>(p.s) * table[j]), channels.full);
    });
  });
}

// Calls the library directly on the pictures' rows, without headers or the layer's status. Only 24
// and 48 bits are converted; other matching depths leave the destination as it is and still give
// 1.
int IPPRGB2HSV(HIMAGE source, HIMAGE destination) {
  if (!source || !destination || KIMWidth(source) != KIMWidth(destination) ||
      KIMHeight(source) != KIMHeight(destination) || KIMbpp(source) != KIMbpp(destination)) {
    return 0;
  }
  if (!KIMGetBits(source) || !KIMGetBits(destination)) return 1;
  try {
    if (KIMbpp(source) == 24) PictureToHsv<Ipp8u>(source, destination, k8u.to_hsv, k8u.swap);
    if (KIMbpp(source) == 48) PictureToHsv<Ipp16u>(source, destination, k16u.to_hsv, k16u.swap);
  } catch (...) {
    return 0;
  }
  return 1;
}

// Treats the colour as a picture of one pixel, with red in the lowest byte. The result's top byte
// is kept, so the caller must have set it beforehand; the lower three bytes become H, S and V,
// with H lowest.
void IPPRGB2HSVSingle(uint32_t colour, uint32_t& result) {
  const Ipp8u in[3] = {static_cast<Ipp8u>(colour), static_cast<Ipp8u>(colour >> 8), static_cast<Ipp8u>(colour >> 16)};
  Ipp8u out[3] = {};
  ippiRGBToHSV_8u_C3R(in, 4, out, 4, {1, 1});
  result = (result & 0xFF000000u) | out[0] | (uint32_t{out[1]} << 8) | (uint32_t{out[2]} << 16);
}
