// SPDX-License-Identifier: GPL-3.0-or-later
#include "kdrk/develop/dng_engine.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <cwctype>
#include <tuple>
#include <utility>

#include "kba/image_crop.h"
#include "kba/kim_batch_steps.h"
#include "kba/kim_files.h"
#include "kba/kim_image_ref.h"
#include "kba/kim_info.h"
#include "kba/kim_noise_reduction.h"
#include "kdrk/develop/debug_timer.h"
#include "kdrk/develop/post_process.h"
#include "kdrk/develop/post_processing.h"
#include "platform/win/debug_output.h"
#include "platform/win/text.h"

namespace kdrk {
namespace {

// Develops one opened photo through a decoder into a finished image, keeping the decoder's linear
// render as a cache between develops. The setters store values in `settings_` and drop the cache
// when the render itself would change, so other changes reuse it. `Develop` pushes the render
// settings, takes a copy of the cached stage or renders a new one, then hands it to `PostStage4`
// for the HDR merge, post-processing and enlargement. `orientation_` and the last output size
// carry over from one develop to the next: regions and the picked white point are given in the
// developed picture and are turned back with them. `Open` must succeed before a develop can return
// an image.
constexpr int kParamExposure = 2;
constexpr int kParamWhiteMode = 4;
constexpr int kParamColourSpace = 0x1000;
constexpr int kParamShadows = 0x100000;
constexpr int kParamDemosaic = 0x200000;
constexpr int kParamLights = 0x400000;
constexpr int kParamOrientation = 0x800000;
constexpr int kParamRefine = 0x1000000;
constexpr int kParamProfileIndex = 0x2000000;
constexpr int kLinearProPhoto = 5;
// The one value of setting 15 that changes the render; `SetParamValue` and `PushRenderSettings`
// both test for it.
constexpr int kArtifactRefine = 5;
constexpr uint32_t kItemSettings = 108, kItemHistory = 180;

// Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
int Round(double value) { return static_cast<int>(std::lround(value)); }

bool FileExists(const std::wstring& path) {
  struct stat info {};
  return !path.empty() && stat(kp::WideToUtf8(path).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool SameIgnoringCase(const std::wstring& a, const std::wstring& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](wchar_t x, wchar_t y) { return std::towlower(x) == std::towlower(y); });
}

// A resized copy at exactly width x height, or 0.
HIMAGE Resized(HIMAGE image, int width, int height) {
  // The target keeps the source's depth, which `Paste` relies on when it later copies rows between
  // a resized picture and a part.
  KimImageRef target(KimCreateImageEx(width, height, KIMbpp(image), 0, 1));
  uint32_t w = static_cast<uint32_t>(width), h = static_cast<uint32_t>(height);
  if (!target || !KimConvertResize(image, target.Get(), w, h, 4, 1, 0, 0)) return 0;
  return target.Detach();
}

// Copies the part into the picture with its top-left pixel at (left, top); same depth.
void Paste(HIMAGE picture, HIMAGE part, int left, int top) {
  // Rows are stored bottom-up, so row y from the top lies at (height - 1 - y) scan lines from the
  // start of the bits. The part is clipped at the right and bottom edges only; `left` and `top`
  // must already lie inside the picture.
  const int bytes_per_pixel = KIMbpp(picture) / 8;
  const int width = std::min(KIMWidth(part), KIMWidth(picture) - left);
  for (int y = 0; y < KIMHeight(part) && top + y < KIMHeight(picture); ++y) {
    const BYTE* from = KIMGetBits(part) + static_cast<size_t>(KIMHeight(part) - 1 - y) * KIMGetScanBytes(part);
    BYTE* to = KIMGetBits(picture) + static_cast<size_t>(KIMHeight(picture) - 1 - top - y) * KIMGetScanBytes(picture) +
               static_cast<size_t>(left) * bytes_per_pixel;
    std::memcpy(to, from, static_cast<size_t>(width) * bytes_per_pixel);
  }
}

// Turns a region of 0 to 1 fractions into pixels of this image, so the same region can be used on
// renders of different sizes.
RECT PixelsOf(const float* region, HIMAGE image) {
  return CropRectToPixels(CropRect{region[0], region[1], region[2], region[3]}, KIMWidth(image), KIMHeight(image));
}

void RemoveItem(HIMAGE image, uint32_t id) {
  InfoItemDetails details{};
  details.id = id;
  details.type = kInfoTypeBlock;
  KimInfoSetDataValue(image, nullptr, &details);
}

}  // namespace

// Switches 52 to 64 start on, because `PushRenderSettings` and the HDR checks treat a zero switch
// as "leave this group out". Switch 87 is outside the loop and keeps what the group reset gives
// it.
CDNGEngine::CDNGEngine() {
  settings_.ResetGroups(kAllGroups);
  for (UINT id = 52; id <= 64; ++id) settings_.SetInt(id, 1, 0);
}

CDNGEngine::~CDNGEngine() { Close(); }

// Closes the previous photo first, so a failed open, or a null source, leaves the engine closed
// with empty paths. The converted DNG is preferred; if it exists but cannot be decoded it is
// deleted and the source is tried instead.
BOOL CDNGEngine::Open(const wchar_t* source, const wchar_t* dng_path) {
  Close();
  if (!source) return FALSE;
  if (dng_path && FileExists(dng_path)) {
    decoder_ = KimDNGSDKBeginDecode(dng_path);
    if (decoder_) {
      dng_path_ = dng_path;
      // `Close` deletes `dng_path_` while this flag is set; a DNG handed in by the caller is kept.
      delete_on_close_ = false;
    } else {
      KDeleteFileW(dng_path, 1);
    }
  }
  // The library's develop interface reads camera RAW files as they are, so a photo without a
  // converted DNG opens directly.
  if (!decoder_) decoder_ = KimDNGSDKBeginDecode(source);
  if (!decoder_) return FALSE;
  source_path_ = source;
  // The values taken with the photo are read once here and answered later as ids 37 and 38.
  KimDNGSDKGetTemperatureTaken(decoder_, &taken_temperature_, &taken_tint_);
  capabilities_ = KimDNGSDKGetParams(decoder_);
  return TRUE;
}

// Ends everything tied to the photo, but leaves the develop settings as they are, so they apply to
// the next one opened. The decoder is ended before its file may be deleted, and `delete_on_close_`
// is set back only after that decision.
void CDNGEngine::Close() {
  archive_.clear();
  source_path_.clear();
  KimDNGSDKEndDecode(decoder_);
  decoder_ = nullptr;
  if (delete_on_close_ && !dng_path_.empty()) KDeleteFileW(dng_path_.c_str(), 1);
  dng_path_.clear();
  delete_on_close_ = true;
  DropCache();
  orientation_ = 0;
}

// Scale and region are reset together with the image, since they describe it. Code that wants to
// keep the image must take it out of `cache_` first, as `RenderRegionOverBackground` does.
void CDNGEngine::DropCache() {
  KIMDeleteImage(cache_);
  cache_ = 0;
  cache_scale_ = 0;
  cache_roi_ = Region{};
}

// Stores one value, limited to its range where it has one, and drops the cache when the render
// depends on it and it really changed. A new setting that `PushRenderSettings` sends to the
// decoder must set `render` here, or the next develop would show the old render.
void CDNGEngine::SetParamValue(int id, float value) {
  const int v = Round(value);
  const float before = settings_.StoredValue(id);
  bool render = false;
  switch (id) {
    case 4:
      // The decoder takes exposure in whole tenths, so the comparison is made in tenths: going
      // from 0.33 to 0.34 gives 3 both times and keeps the cache.
      render = exposure_tenths_ != Round(value * 10);
      exposure_tenths_ = Round(value * 10);
      settings_.SetFloat(4, value, 0);
      break;
    case 6:
      render = lights_ != -v;
      // The decoder gets this value with the opposite sign, so a setting of 30 is held as -30.
      lights_ = -v;
      settings_.SetInt(6, v, 0);
      break;
    case 1: case 2: case 3: case 5: case 14: case 17: case 20: case 21: case 25: case 89:
      settings_.SetInt(id, v, 0);
      render = settings_.StoredValue(id) != before;
      break;
    case 15:
      settings_.SetInt(15, v, 0);
      // Only moving to or from the refine value matters to the render: 3 to 4 keeps the cache, 4
      // to 5 drops it.
      render = (before == kArtifactRefine) != (v == kArtifactRefine);
      break;
    case 7: case 49: settings_.SetInt(id, std::clamp(v, -100, 100), 0); break;
    case 8: case 48: settings_.SetInt(id, std::clamp(v, 0, 200), 0); break;
    case 9: settings_.SetInt(9, std::clamp(v, 0, 500), 0); break;
    case 10: settings_.SetFloat(10, std::clamp(value, 0.1f, 50.0f), 0); break;
    case 11: settings_.SetInt(11, std::clamp(v, 0, 255), 0); break;
    case 12: settings_.SetInt(12, std::clamp(v, 0, 1), 0); break;
    case 47: settings_.SetInt(47, std::clamp(v, -180, 180), 0); break;
    case 16: case 18: case 19: case 26: case 27: case 28: case 29: case 30: case 31: case 32: case 33: case 36:
    case 42: case 43: case 44: case 83:
      settings_.SetInt(id, v, 0);
      break;
    case 22: case 23: {
      // The white point is also held as a double, because a render can replace it with the
      // measured one; the tolerance keeps float rounding from counting as a change.
      double& stored = id == 22 ? wb_x_ : wb_y_;
      render = std::fabs(stored - value) > 0.00001;
      stored = value;
      settings_.SetFloat(id, value, 0);
      break;
    }
    case 45: case 67: case 68: settings_.SetFloat(id, value, 0); break;
    case 85: case 86:
      settings_.SetFloat(id, value, 0);
      render = settings_.StoredValue(id) != before;
      break;
    case 52: case 53: case 54: case 55: case 56: case 57: case 58: case 59: case 60: case 61: case 62: case 63: case 64:
    case 87:
      settings_.SetInt(id, value != 0, 0);
      // Of these switches only the five that gate render settings drop the cache. The HDR switches
      // 62 and 63 act on a copy of the cached stage, so they need no new stage.
      render = (id == 52 || id == 53 || id == 60 || id == 61 || id == 87) && settings_.StoredValue(id) != before;
      break;
    default: return;  // 69 and unknown ids
  }
  if (render) DropCache();
}

// Answers only what the engine itself holds or measures: the white point, the values taken with
// the photo and the last measured white point. Other ids give 0, even those that can be set.
float CDNGEngine::GetParamValue(int id) {
  switch (id) {
    case 22: return static_cast<float>(wb_x_);
    case 23: return static_cast<float>(wb_y_);
    case 37: return static_cast<float>(taken_temperature_);
    case 38: return static_cast<float>(taken_tint_);
    case 65: return static_cast<float>(measured_x_);
    case 66: return static_cast<float>(measured_y_);
    default: return 0;
  }
}

BOOL CDNGEngine::IsParamSupported(int id) {
  // These two depend on the opened photo, because the capabilities are read in `Open`; before the
  // first successful open they are reported as unsupported.
  if (id == 14 || id == 15) return (capabilities_ & kCapabilityMosaic) != 0;
  return (id >= 1 && id <= 12) || (id >= 16 && id <= 38) || (id >= 41 && id <= 50) || (id >= 52 && id <= 69) ||
         (id >= 83 && id <= 87) || id == 89;
}

void CDNGEngine::SetParamString(int id, const wchar_t* text) {
  switch (id) {
    case 24: {
      const std::wstring stored = settings_.GetString(24);
      // A null text counts as empty. The comparison must come before the new text is stored; a
      // name differing only in case is stored too, but keeps the cache.
      const bool render = text ? !SameIgnoringCase(stored, text) : !stored.empty();
      settings_.SetString(24, text, 0);
      if (render) DropCache();
      return;
    }
    case 34:
    case 35: settings_.SetString(id, text, 0); return;
    default: return;
  }
}

// The first bytes of a block hold its size, so a block that is not null must have at least a UINT
// to read. Blocks 41 and 46 are ignored unless that size matches their structure exactly, which
// also leaves out null. No block drops the cache.
void CDNGEngine::SetParamBlock(int id, const void* block) {
  UINT size = 0;
  if (block) std::memcpy(&size, block, sizeof(size));
  switch (id) {
    case 41:
      if (size == sizeof(ToneCurveBlock)) settings_.SetBlock(41, block, 0);
      return;
    case 46:
      if (size == sizeof(ColourShiftBlock)) settings_.SetBlock(46, block, 0);
      return;
    case 50: settings_.SetBlock(50, block, 0); return;
    case 84: {
      const auto* record = static_cast<const tagParamBlockRecord*>(block);
      if (!record || record->size != sizeof(tagParamBlockRecord) || !record->data || record->length == 0) return;
      const auto* bytes = static_cast<const BYTE*>(record->data);
      // The bytes are copied, so the caller's buffer need not outlive the call.
      archive_.assign(bytes, bytes + record->length);
      return;
    }
    default: return;
  }
}

bool CDNGEngine::HdrLights() const { return On(62) && Int(32) != 0; }
bool CDNGEngine::HdrShadows() const { return On(63) && Int(33) != 0; }

// Sends the complete render state before each develop. The decoder keeps its values between calls,
// so a group that is switched off is sent as neutral values instead of being skipped. This also
// takes back the shifted exposure that `ApplyHdr` may have left from the develop before.
void CDNGEngine::PushRenderSettings() {
  const DebugTimer timer("setdng: %.3fs \n");
  KimDNGSDKSetParamValue(decoder_, kParamOrientation, Int(25));
  std::array<double, 5> vignette{};
  if (On(87) && settings_.StoredValue(85) > 0) vignette = VignetteCoefficients(settings_.StoredValue(85), settings_.StoredValue(86));
  KimDNGSDKSetVignettingCorrection(decoder_, 0.5, 0.5, vignette[0], vignette[1], vignette[2], vignette[3], vignette[4]);
  const bool profile = On(61);
  KimDNGSDKSetParamValue(decoder_, kParamProfileIndex, profile ? Int(89) : 0);
  KimDNGSDKSetProfile(decoder_, profile ? settings_.GetString(24) : nullptr);
  KimDNGSDKSetParamValue(decoder_, kParamColourSpace, kLinearProPhoto);
  const bool conversion = On(60);
  KimDNGSDKSetParamValue(decoder_, kParamDemosaic, conversion ? Int(14) : 0);
  KimDNGSDKSetParamValue(decoder_, kParamRefine, conversion && Int(15) == kArtifactRefine ? 1 : 0);
  const bool exposure = On(52);
  KimDNGSDKSetParamValue(decoder_, kParamExposure, exposure ? exposure_tenths_ : 0);
  KimDNGSDKSetParamValue(decoder_, kParamShadows, exposure ? Int(5) : 0);
  KimDNGSDKSetParamValue(decoder_, kParamLights, exposure ? lights_ : 0);
  if (!On(53)) {
    KimDNGSDKSetParamValue(decoder_, kParamWhiteMode, 0);
    return;
  }
  const int mode = Int(1);
  // Modes 0 and 1 pass through, 9 becomes -1 for a white point of the user's own, and all others
  // become 2, which takes its values from settings 3 and 2.
  const int decoder_mode = mode == 0 ? 0 : mode == 1 ? 1 : mode == 9 ? -1 : 2;
  KimDNGSDKSetParamValue(decoder_, kParamWhiteMode, decoder_mode);
  if (decoder_mode == 2) KimDNGSDKSetWhiteBalanceTemperature(decoder_, Int(3), Int(2));
  if (decoder_mode != -1) return;
  int x = Int(20), y = Int(21);
  // A negative coordinate means that no point was picked, so the stored white point is used.
  if (x < 0 || y < 0) {
    KimDNGSDKSetWhiteBalanceAsXY(decoder_, wb_x_, wb_y_);
    return;
  }
  const int w = last_width_, h = last_height_;
  // The point was picked in the last developed picture, so it is turned back to the unrotated
  // photo using that picture's size. With orientation 3 and 6000 x 4000 pixels, (100, 50) becomes
  // (5899, 3949). The pair is complete before x and y are assigned, so both results use the old
  // values.
  switch (orientation_) {
    case 3: std::tie(x, y) = std::pair{w - 1 - x, h - 1 - y}; break;
    case 6: std::tie(x, y) = std::pair{y, w - x}; break;
    case 8: std::tie(x, y) = std::pair{h - y, x}; break;
    default: break;
  }
  KimDNGSDKSetWhiteBalanceByPos(decoder_, x, y);
}

// Widens a region by a margin, limits it to the picture and turns it to the decoder's unrotated
// orientation. With an image the margin follows the larger of settings 30 and 31: 20 on a long
// side of 4000 pixels gives 48 / 4000 = 0.012; without one it is 0.1. For orientation 6 a widened
// {0.5, 0.1, 0.7, 0.3} becomes {0.1, 0.3, 0.3, 0.5}. An empty result means "render the whole
// photo", also while the orientation is still unknown.
CDNGEngine::Region CDNGEngine::ExpandRoi(const Region& roi, HIMAGE image) const {
  if (orientation_ == 0 || roi.Empty()) return Region{};
  const double margin = image ? (std::max(Int(30), Int(31)) * 2 + 8.0) / std::max(KIMWidth(image), KIMHeight(image)) : 0.1;
  const float l = std::max<float>(roi.f[0] - margin, 0), t = std::max<float>(roi.f[1] - margin, 0);
  const float r = std::min<float>(roi.f[2] + margin, 1), b = std::min<float>(roi.f[3] + margin, 1);
  switch (orientation_) {
    case 3: return Region{{1 - r, 1 - b, 1 - l, 1 - t}};
    case 6: return Region{{t, 1 - r, b, 1 - l}};
    case 8: return Region{{1 - b, l, 1 - t, r}};
    default: return Region{{l, t, r, b}};
  }
}

// Gives the caller an image of its own made from the cache, or 0 when a render is needed.
HIMAGE CDNGEngine::GetCachedStage(int scale, const Region& roi) {
  if (!cache_) return 0;
  const bool cached_region = std::any_of(std::begin(cache_roi_.f), std::end(cache_roi_.f), [](float v) { return v > 0; });
  // A cache made for a region is sharp only inside it; elsewhere it may be an enlarged quarter
  // render, which is good enough from scale 4 on. On a miss the cache is kept, because the new
  // region render uses it as its background.
  if (cached_region && scale < 4) {
    const bool inside = !roi.Empty() && roi.f[0] >= cache_roi_.f[0] && roi.f[2] <= cache_roi_.f[2] &&
                        roi.f[1] >= cache_roi_.f[1] && roi.f[3] <= cache_roi_.f[3];
    if (!inside) return 0;
  }
  if (scale == cache_scale_) return KIMCreateImageFrom(cache_, 1);
  // A larger scale number means a smaller image: a cache at scale 1 serves a request for scale 4
  // by shrinking to a quarter. A coarser cache cannot serve a finer request and is dropped below.
  if (cache_scale_ < scale) {
    const int factor = scale / cache_scale_;
    if (HIMAGE smaller = Resized(cache_, KIMWidth(cache_) / factor, KIMHeight(cache_) / factor)) return smaller;
  }
  DropCache();
  return 0;
}

HIMAGE CDNGEngine::GetCachedStageSized(int width, int height) {
  if (!cache_) return 0;
  if (width == KIMWidth(cache_) && height == KIMHeight(cache_)) return KIMCreateImageFrom(cache_, 1);
  // The cache is only ever shrunk, since enlarging would pass off missing detail as a render.
  if (width >= KIMWidth(cache_)) return 0;
  return Resized(cache_, width, height);
}

// Renders the widened region at full resolution, cuts the wanted region out of it and lays that
// over a background of the same size. The margin is thrown away. Returns the new cache image, or
// 0, in which case the old cache is gone too.
HIMAGE CDNGEngine::RenderRegionOverBackground(const Region& roi, const Region& expanded, bool keep_cache,
                                              tagProgressAccount* account) {
  // The old cache is taken over before `DropCache`, which then resets only the scale and region
  // instead of deleting the image needed as background.
  KimImageRef previous(cache_);
  cache_ = 0;
  DropCache();
  HIMAGE rendered = 0;
  if (!KimDNGSDKGetImage(decoder_, nullptr, 3, AccountProgress, account, 1, &orientation_, &rendered, expanded.f, 1,
                         keep_cache) || !rendered) {
    return 0;
  }
  const KimImageRef full(rendered);
  RECT pixels = PixelsOf(roi.f, full.Get());
  const KimImageRef part(KIMCropImage(full.Get(), pixels, 1));
  KimImageRef background(previous.Detach());
  if (!background) {
    // No earlier picture to build on, so a quarter-scale render of the whole photo fills the
    // surroundings. It runs without progress, and its failure shows as a missing background below.
    HIMAGE quarter = 0;
    KimDNGSDKGetImage(decoder_, nullptr, 3, nullptr, nullptr, 4, nullptr, &quarter, nullptr, 1, keep_cache);
    background.Reset(quarter);
  }
  if (!part || !background) return 0;
  KimImageRef sized;
  {
    const DebugTimer timer("Resize: %.3fs \n");
    sized.Reset(KIMWidth(background.Get()) == KIMWidth(full.Get()) && KIMHeight(background.Get()) == KIMHeight(full.Get())
                    ? KimCreateImageFromEx(background.Get(), 1)
                    : Resized(background.Get(), KIMWidth(full.Get()), KIMHeight(full.Get())));
  }
  if (!sized) return 0;
  Paste(sized.Get(), part.Get(), pixels.left, pixels.top);
  return sized.Detach();
}

// Fills the cache with a new render; false when the stage is not begun or the render fails. The
// region path is taken only at scale 1 with a known orientation. As the orientation is learned
// from a render, the first develop after `Open` or `ResetOrientation` covers the whole photo even
// when a region was asked for.
bool CDNGEngine::RenderStage4(const Region& roi, int scale, bool keep_cache, tagProgressAccount* account) {
  OutputDebugStringA("--newStage4--\n");
  if (!BeginStage(account)) return false;
  const Region expanded = ExpandRoi(roi, 0);
  if (scale > 1 || expanded.Empty() || orientation_ == 0) {
    DropCache();
    HIMAGE rendered = 0;
    if (!KimDNGSDKGetImage(decoder_, nullptr, 3, AccountProgress, account, scale, &orientation_, &rendered, nullptr, 1,
                           keep_cache)) {
      return false;
    }
    cache_ = rendered;
  } else {
    cache_ = RenderRegionOverBackground(roi, expanded, keep_cache, account);
    cache_roi_ = roi;
  }
  if (!cache_) return false;
  cache_scale_ = scale;
  KimDNGSDKGetWhiteBalanceAsXY(decoder_, &measured_x_, &measured_y_);
  const bool picked = Int(20) >= 0 && Int(21) >= 0;
  // In mode 9 a picked point, or a white point not yet set, is replaced by what the decoder
  // measured. Ids 22 and 23 then report it, and later renders without a pick start from it.
  if (On(53) && Int(1) == 9 && (picked || (wb_x_ == 0 && wb_y_ == 0))) {
    wb_x_ = measured_x_;
    wb_y_ = measured_y_;
  }
  return true;
}

// Merges a darker render for the lights and a brighter one for the shadows into the image. Returns
// 0 when done or when there is nothing to do, -1 on failure; either way `*image` is a valid image
// that the caller still owns.
int CDNGEngine::ApplyHdr(HIMAGE* image, int scale, const Region& roi, tagProgressAccount* account) {
  // Only positive amounts need an extra render. A negative one still reaches the merge, but with a
  // null image in its place.
  const bool lights = HdrLights() && Int(32) > 0, shadows = HdrShadows() && Int(33) > 0;
  if (!HdrLights() && !HdrShadows()) return 0;
  const Region expanded = ExpandRoi(roi, *image);
  const float* rectangle = expanded.Empty() ? nullptr : expanded.f;
  auto render = [&](double ev_offset) -> HIMAGE {
    if (!BeginStage(account)) return 0;
    // The offset is in whole exposure steps and the decoder counts tenths: with 5 tenths set and
    // an offset of 2, the dark render uses 5 - 20 = -15.
    KimDNGSDKSetParamValue(decoder_, kParamExposure, Round(exposure_tenths_ + ev_offset * 10));
    HIMAGE rendered = 0;
    KimDNGSDKGetImage(decoder_, nullptr, 3, AccountProgress, account, scale, nullptr, &rendered, rectangle, 1, 1);
    return rendered;
  };
  KimImageRef dark(lights ? render(-settings_.StoredValue(67)) : 0);
  if (lights && !dark) return -1;
  KimImageRef bright(shadows ? render(settings_.StoredValue(68)) : 0);
  if (shadows && !bright) return -1;
  if (bright && scale == 1) KimConservativeSmoothing(bright.Get(), 15);
  const HIMAGE last = bright ? bright.Get() : dark.Get();
  // The stage can differ in size from the extra renders, for example through the integer division
  // when the cache is shrunk. The normal image is then fetched again at their size, with the plain
  // exposure set back before it is rendered.
  if (last && (KIMWidth(last) != KIMWidth(*image) || KIMHeight(last) != KIMHeight(*image))) {
    HIMAGE normal = GetCachedStageSized(KIMWidth(last), KIMHeight(last));
    if (!normal) {
      KimDNGSDKSetParamValue(decoder_, kParamExposure, exposure_tenths_);
      KimDNGSDKGetImage(decoder_, nullptr, 3, AccountProgress, account, scale, nullptr, &normal, rectangle, 1, 1);
    }
    if (!normal) return -1;
    KIMDeleteImage(*image);
    *image = normal;
  }
  // Radii shrink with the scale, so that the effect covers the same part of the picture: 30 at
  // scale 4 becomes 7. Amounts are stretched by 2.5, so 40 becomes 100.
  const tagHdrBlend blend{Int(26), Int(28), Int(30) / scale, Round(Int(32) * 2.5),
                          Int(27), Int(29), Int(31) / scale, Round(Int(33) * 2.5)};
  RECT pixels{};
  const RECT* rect = nullptr;
  if (!roi.Empty()) {
    pixels = PixelsOf(roi.f, *image);
    rect = &pixels;
  }
  HIMAGE merged = MergeHdr(blend, {dark.Get(), *image, bright.Get()}, rect);
  if (!merged) return -1;
  KIMDeleteImage(*image);
  *image = merged;
  return 0;
}

// Takes ownership of `stage4` and returns the finished image, or 0. With a region, the region is
// processed at the requested scale and its surroundings from a quarter-scale copy, and the two are
// joined at the end.
HIMAGE CDNGEngine::PostStage4(HIMAGE stage4, int scale, const Region& roi, bool preview, tagProgressAccount* account) {
  KimImageRef held(stage4);
  {
    const DebugTimer timer("applyHDR: %.3fs \n");
    HIMAGE image = held.Detach();
    const int merged = ApplyHdr(&image, scale, roi, account);
    // `ApplyHdr` may have replaced the image, so it is taken back before the result is tested;
    // otherwise it would leak on failure.
    held.Reset(image);
    if (merged < 0) return 0;
  }
  // When no copy can be made, the cache is given up and the merged image itself is processed in
  // place.
  KimImageRef developed(KimCreateImageFromEx(held.Get(), 1));
  if (!developed) {
    DropCache();
    developed.Reset(held.Detach());
  }
  RECT pixels{};
  KimImageRef part;
  if (!roi.Empty()) {
    OutputDebugStringA("--ROI-----\n");
    if (!BeginStage(account)) return 0;
    pixels = PixelsOf(roi.f, developed.Get());
    // The crop gets its own copy of the rectangle, since `pixels` is needed again for the job and
    // the final paste.
    RECT cut = pixels;
    part.Reset(KIMCropImage(developed.Get(), cut, 1));
    // The part is already cut out, so `developed` can be replaced here. Without a cache, as when
    // `Develop` was told not to keep it, or when this quarter develop fails, the surroundings stay
    // as they were rendered.
    KimImageRef quarter(part ? GetCachedStage(4, Region{}) : 0);
    if (quarter) {
      HIMAGE q = quarter.Detach();
      PostProcessJob outside{&settings_, capabilities_, 4, preview, nullptr, nullptr, KIMWidth(developed.Get()),
                             KIMHeight(developed.Get())};
      const bool done = ApplyHdr(&q, 4, Region{}, nullptr) == 0 && PostProcess(q, outside) == 0;
      quarter.Reset(q);
      if (done) {
        if (HIMAGE enlarged = Resized(quarter.Get(), KIMWidth(developed.Get()), KIMHeight(developed.Get()))) {
          developed.Reset(enlarged);
        }
      }
    }
  }
  OutputDebugStringA("--postp--\n");
  const PostProcessJob job{&settings_, capabilities_, scale, preview, account, part ? &pixels : nullptr,
                           KIMWidth(developed.Get()), KIMHeight(developed.Get())};
  {
    const DebugTimer timer("--postp: %.3fs \n");
    if (PostProcess(part ? part.Get() : developed.Get(), job) != 0) return 0;
  }
  if (part) Paste(developed.Get(), part.Get(), pixels.left, pixels.top);
  if (scale > 1) {
    const DebugTimer timer("blt&size: %.3fs \n");
    // Brings a reduced develop back to full size: 1500 x 1000 at scale 4 becomes 6000 x 4000. If
    // that fails, the small image is returned.
    if (HIMAGE full = Resized(developed.Get(), KIMWidth(developed.Get()) * scale, KIMHeight(developed.Get()) * scale)) {
      developed.Reset(full);
    }
  }
  // Kept for the next `PushRenderSettings`, which needs this size to turn a picked point back.
  last_width_ = KIMWidth(developed.Get());
  last_height_ = KIMHeight(developed.Get());
  RemoveItem(developed.Get(), kItemSettings);
  RemoveItem(developed.Get(), kItemHistory);
  return developed.Detach();
}

HIMAGE CDNGEngine::Develop(DevelopProgress progress, void* context, int scale, const float* roi_pointer,
                           bool keep_cache) {
  if (!decoder_) return 0;
  OutputDebugStringA("------------------------\n");
  Region roi;
  if (roi_pointer) std::copy(roi_pointer, roi_pointer + 4, roi.f);
  // A region covering everything, or one with no area, becomes all zeros, the single form that the
  // later steps read as the whole photo.
  if (roi.f[0] == 0 && roi.f[1] == 0 && roi.f[2] == 1 && roi.f[3] == 1) roi = Region{};
  if (roi.Empty()) roi = Region{};
  // Needed even when the cache will serve, because the HDR step may still render with the decoder.
  PushRenderSettings();
  tagProgressAccount account;
  account.progress = progress;
  account.context = context;
  KimImageRef stage4;
  {
    const DebugTimer timer("getStage4: %.3fs \n");
    stage4.Reset(GetCachedStage(scale, roi));
  }
  const PostProcessJob job{&settings_, capabilities_, scale, keep_cache, nullptr, nullptr, 0, 0};
  // The cache is asked first because a stage render counts only when it missed. A cached region
  // develop with both HDR sides counts 0 + 1 + 2 plus the post-processing stages.
  account.stages = (stage4 ? 0 : 1) + (roi.Empty() ? 0 : 1) + PostProcessStages(job) + HdrLights() + HdrShadows();
  if (!stage4) {
    const DebugTimer timer("--newStage4: %.3fs \n");
    if (!RenderStage4(roi, scale, keep_cache, &account)) return 0;
    // The develop works on a copy, so the HDR merge and post-processing leave the cached render
    // untouched for the next one.
    stage4.Reset(GetCachedStage(scale, roi));
    if (!keep_cache) DropCache();
    if (!stage4) return 0;
  }
  return PostStage4(stage4.Detach(), scale, roi, keep_cache, &account);
}

HIMAGE CDNGEngine::DevelopPreview(DevelopProgress progress, void* context, int scale, const float* roi) {
  HIMAGE image = Develop(progress, context, scale, roi, true);
  if (!image) return 0;
  auto* info = new tagPreviewInfo{sizeof(tagPreviewInfo), static_cast<UINT>(scale), 0, 0, 0, 0};
  // The four fields from `left` on are filled as one array, so they must stay adjacent and in the
  // order of the region.
  if (roi) std::copy(roi, roi + 4, &info->left);
  KimSetImageUserData(image, info);
  // Reading the pointer back shows whether the image took the record; if it did not, the record is
  // freed here.
  if (KimGetImageUserData(image) != info) delete info;
  return image;
}

}  // namespace kdrk
