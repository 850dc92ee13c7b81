// SPDX-License-Identifier: GPL-3.0-or-later
// The develop interface: one RAW or DNG file opened for repeated renders with changing
// settings. LibRaw develops the sensor data into a linear ProPhoto picture, which is kept while
// the settings it depends on (size, white balance, demosaicing, vignette correction) stay;
// exposure, shadows and lights are applied to a copy of it for every render, and so is a chosen
// camera profile: its matrices and hue/saturation map before the exposure, its look table after.
#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <optional>
#include <string>

#include "kba/formats/raw_camera_profile.h"
#include "kba/formats/raw_colour.h"
#include "kba/formats/raw_decoder.h"
#include "kba/formats/raw_profile_render.h"
#include "kba/formats/tiff_quick_directory.h"
#include "kba/imageops/geometric_transforms.h"
#include "kba/kim/image_object.h"
#include "kba/kim_raw.h"
#include "kba/kim_streams.h"
#include "kba/runtime/last_error.h"
#include "platform/win/text.h"

namespace {

constexpr UINT kParamsWithMosaic = 0xF41D22;
constexpr UINT kParamsWithoutMosaic = 0xD41D22;
constexpr double kDefaultTemperature = 5500;
constexpr uint16_t kTagProfileName = 50936;
// The side of the square whose average a picked white point takes.
constexpr int kPickSide = 5;

struct Vignette {
  double centre_x = 0.5;
  double centre_y = 0.5;
  double c[5] = {0, 0, 0, 0, 0};
  bool operator==(const Vignette&) const = default;
};

// What the kept linear picture depends on.
struct StageKey {
  int scale = 0;
  int white_mode = 0;
  RawChromaticity white{};
  int demosaic = 0;
  int refine = 0;
  Vignette vignette{};
  bool operator==(const StageKey& other) const {
    return scale == other.scale && white_mode == other.white_mode && white.x == other.white.x &&
           white.y == other.white.y && demosaic == other.demosaic && refine == other.refine &&
           vignette == other.vignette;
  }
};

// The 2 x 2 matrices of the EXIF orientations 1 to 8, in that order, acting on (x, y).
constexpr int kOrientations[8][4] = {{1, 0, 0, 1},  {-1, 0, 0, 1}, {-1, 0, 0, -1}, {1, 0, 0, -1},
                                     {0, 1, 1, 0},  {0, -1, 1, 0}, {0, -1, -1, 0}, {0, 1, -1, 0}};

// The EXIF orientation that a transform operation (0 none, 1 flip top to bottom, 2 mirror, 3
// quarter turn clockwise, 4 half turn, 5 quarter turn anticlockwise, 6 transpose, 7 transverse)
// gives an upright picture; 1 for any other value.
int OrientationOfOperation(int operation) {
  constexpr int kOrientationOf[8] = {1, 4, 2, 6, 3, 8, 5, 7};
  return operation >= 0 && operation < 8 ? kOrientationOf[operation] : 1;
}

// The orientation of applying `second` after `first`.
int CombineOrientations(int first, int second) {
  if (first < 1 || first > 8) first = 1;
  if (second < 1 || second > 8) second = 1;
  const int* a = kOrientations[second - 1];
  const int* b = kOrientations[first - 1];
  const int product[4] = {a[0] * b[0] + a[1] * b[2], a[0] * b[1] + a[1] * b[3], a[2] * b[0] + a[3] * b[2],
                          a[2] * b[1] + a[3] * b[3]};
  for (int code = 1; code <= 8; ++code) {
    if (std::equal(product, product + 4, kOrientations[code - 1])) return code;
  }
  return 1;
}

}  // namespace

struct KimDNGSDKDecoder {
  tagSTREAMCB stream{};
  std::unique_ptr<CodecStream> source;
  std::unique_ptr<RawDecoder> raw;
  std::wstring profile_name;
  // A profile file chosen in place of the photo's own profile.
  std::optional<RawCameraProfile> chosen_profile;

  double exposure = 0;  // EV
  double shadows = 0;
  double lights = 0;
  int white_mode = 0;
  RawTemperature temperature{kDefaultTemperature, 0};
  RawChromaticity white{};
  int colour_space = KIM_DNG_SPACE_LINEAR_PROPHOTO;
  int orientation_operation = 0;
  int demosaic = 0;
  int refine = 0;
  int profile_index = 0;
  Vignette vignette{};

  std::optional<StageKey> kept_key;
  std::unique_ptr<KimImageRef> kept;
  RawChromaticity last_white{};

  ~KimDNGSDKDecoder() {
    raw.reset();
    source.reset();
    if (stream.read) KimCloseFileStream(&stream, 0);
  }

  RawMatrix CameraMatrix() const { return raw->XyzToCamera(); }

  // The white point of camera multipliers (red, green, blue).
  std::optional<RawChromaticity> WhiteOfMultipliers(const float* multipliers) const {
    if (!(multipliers[0] > 0 && multipliers[1] > 0 && multipliers[2] > 0)) return std::nullopt;
    return RawWhiteOfNeutral(CameraMatrix(), {1 / multipliers[0], 1 / multipliers[1], 1 / multipliers[2]});
  }

  // The white point asked for by the white-balance mode; none for the camera's own.
  std::optional<RawChromaticity> WantedWhite() const {
    if (white_mode == 2) return RawXyOfTemperature(temperature);
    if (white_mode == -1) return white;
    return std::nullopt;
  }

  RawDevelopSettings Settings(int scale) const {
    RawDevelopSettings settings;
    settings.scale = scale;
    settings.sixteenBit = true;
    settings.linearProPhoto = true;
    settings.autoWhiteBalance = white_mode == 1;
    // The extra refinement asks for LibRaw's finest demosaicing (DCB); the colour-artifact mode
    // gives the passes of the median filter that removes colour artifacts.
    settings.quality = refine ? 4 : 3;
    settings.medianPasses = std::clamp(demosaic, 0, 10);
    if (const std::optional<RawChromaticity> wanted = WantedWhite()) {
      const std::array<double, 3> neutral = RawCameraNeutral(CameraMatrix(), *wanted);
      if (neutral[0] > 0 && neutral[1] > 0 && neutral[2] > 0) {
        settings.multipliers = {static_cast<float>(neutral[1] / neutral[0]), 1.0f,
                                static_cast<float>(neutral[1] / neutral[2]), 1.0f};
      }
    }
    return settings;
  }

  // The linear picture for the current settings, developed anew only when they changed.
  HIMAGE LinearPicture(int scale, KimProgressCallback progress, void* user) {
    const StageKey key{scale, white_mode, WantedWhite().value_or(RawChromaticity{}), demosaic, refine, vignette};
    if (kept_key && *kept_key == key && kept) return kept->Get();
    kept_key.reset();
    kept.reset();
    kept = std::make_unique<KimImageRef>(raw->Develop(Settings(scale), true, progress, user));
    const libraw_colordata_t& colour = raw->data().color;
    last_white = WantedWhite().value_or(WhiteOfMultipliers(colour.pre_mul).value_or(RawChromaticity{}));
    const bool corrected = std::any_of(std::begin(vignette.c), std::end(vignette.c), [](double c) { return c != 0; });
    if (corrected) {
      const HIMAGE picture = kept->Get();
      KimAdobeVignette(picture, vignette.centre_x, vignette.centre_y, vignette.c[0], vignette.c[1], vignette.c[2],
                       vignette.c[3], vignette.c[4], nullptr, KIMWidth(picture), KIMHeight(picture), 0);
    }
    kept_key = key;
    return kept->Get();
  }
};

namespace {

// Exposure, then the black point of the shadows, then the highlight shoulder of the lights, on
// one linear sample in 0..1.
double Tone(double value, double gain, double black, double lights) {
  double v = value * gain;
  v = black < 1 ? (v - black) / (1 - black) : 0;
  v = std::clamp(v, 0.0, 1.0);
  if (lights > 0) v = v * (1 + lights) / (1 + lights * v);
  return v;
}

void ApplyTone(HIMAGE image, const KimDNGSDKDecoder& decoder) {
  const double gain = std::exp2(decoder.exposure);
  const double black = std::clamp(decoder.shadows / 100, 0.0, 0.9);
  const double lights = std::max(decoder.lights, 0.0);
  if (gain == 1 && black == 0 && lights == 0) return;
  uint16_t table[65536];
  for (int i = 0; i < 65536; ++i) {
    table[i] = static_cast<uint16_t>(std::lround(Tone(i / 65535.0, gain, black, lights) * 65535));
  }
  const int width = KIMWidth(image);
  const int height = KIMHeight(image);
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<uint16_t*>(KIMGetBits(image) + static_cast<int64_t>(y) * KIMGetScanBytes(image));
    for (int i = 0; i < 3 * width; ++i) row[i] = table[row[i]];
  }
}

// The chosen profile's render at the white of the last development; none without a profile.
std::optional<RawProfileRender> ProfileRender(const KimDNGSDKDecoder& decoder) {
  if (!decoder.chosen_profile) return std::nullopt;
  return MakeRawProfileRender(*decoder.chosen_profile, decoder.CameraMatrix(), decoder.last_white);
}

// Blanks what lies outside the rectangle (fractions of the frame, left, top, right, bottom).
void KeepRectangle(HIMAGE image, const float* rectangle) {
  if (!rectangle || std::all_of(rectangle, rectangle + 4, [](float f) { return f == 0; })) return;
  const int width = KIMWidth(image);
  const int height = KIMHeight(image);
  const int left = std::clamp(static_cast<int>(std::floor(rectangle[0] * width)), 0, width);
  const int top = std::clamp(static_cast<int>(std::floor(rectangle[1] * height)), 0, height);
  const int right = std::clamp(static_cast<int>(std::ceil(rectangle[2] * width)), left, width);
  const int bottom = std::clamp(static_cast<int>(std::ceil(rectangle[3] * height)), top, height);
  for (int y = 0; y < height; ++y) {
    BYTE* row = KIMGetBits(image) + static_cast<int64_t>(height - 1 - y) * KIMGetScanBytes(image);
    if (y < top || y >= bottom) {
      std::fill(row, row + 6 * width, 0);
      continue;
    }
    std::fill(row, row + 6 * left, 0);
    std::fill(row + 6 * right, row + 6 * width, 0);
  }
}

// The render's progress callback, which stops on any non-zero answer, as the readers' kind,
// which stops on a negative one.
struct ProgressAdapter {
  KimDNGSDKProgress progress;
  void* context;
  static int Report(int done, int total, void* user) {
    const auto* self = static_cast<const ProgressAdapter*>(user);
    return self->progress && self->progress(done, total, self->context) != 0 ? -1 : 0;
  }
};

bool Valid(const KimDNGSDKDecoder* decoder) { return decoder && decoder->raw; }

// Turns the render as the orientation shows it, so that its pixels lie as they are displayed;
// false when the turned picture cannot be made.
bool TurnUpright(KimImageRef& picture, int orientation) {
  const int code = KimUprightTransform(orientation);
  if (code == 0) return true;
  const HIMAGE turned = KimTransformHIMAGE(picture.Get(), 0, nullptr, code, 0);
  if (!turned) return false;
  if (turned != picture.Get()) picture.Reset(turned);
  return true;
}

}  // namespace

KimDNGSDKDecoder* KimDNGSDKBeginDecode(const wchar_t* path) {
  if (!path) return nullptr;
  try {
    auto decoder = std::make_unique<KimDNGSDKDecoder>();
    // The decoder keeps its file open for as long as the photo is developed: held that long,
    // the media layer's read lock made every write of another thread (a developed file saved,
    // a photo's settings stored) wait out the lock's limit of 20 seconds.
    if (!KimOpenFileStream(path, L"rb", 0, &decoder->stream, 1)) return nullptr;
    decoder->source = std::make_unique<CodecStream>(decoder->stream);
    decoder->raw = std::make_unique<RawDecoder>(*decoder->source, 0);
    if (decoder->raw->kind() == RawKind::kDng) {
      try {
        const TiffQuickDirectory directory(*decoder->source, 0);
        const std::vector<uint8_t> name = directory.Bytes(kTagProfileName);
        decoder->profile_name = kp::Utf8ToWide(std::string(name.begin(), std::find(name.begin(), name.end(), 0)));
      } catch (const KimCodecFailure&) {
        // A file LibRaw reads whose first directory cannot be read here has no profile names.
      }
    }
    return decoder.release();
  } catch (...) {
    return nullptr;
  }
}

void KimDNGSDKEndDecode(KimDNGSDKDecoder* decoder) { delete decoder; }

UINT KimDNGSDKGetParams(KimDNGSDKDecoder* decoder) {
  if (!Valid(decoder)) return 0;
  return decoder->raw->data().idata.filters != 0 ? kParamsWithMosaic : kParamsWithoutMosaic;
}

BOOL KimDNGSDKGetTemperatureTaken(KimDNGSDKDecoder* decoder, double* temperature, double* tint) {
  if (!Valid(decoder) || !temperature || !tint) return FALSE;
  RawTemperature taken{kDefaultTemperature, 0};
  if (const auto white = decoder->WhiteOfMultipliers(decoder->raw->data().color.cam_mul)) {
    taken = RawTemperatureOfXy(*white);
  }
  *temperature = taken.temperature;
  *tint = taken.tint;
  return TRUE;
}

BOOL KimDNGSDKSetParamValue(KimDNGSDKDecoder* decoder, int number, int value) {
  if (!Valid(decoder)) return FALSE;
  switch (number) {
    case KIM_DNG_PARAM_EXPOSURE: decoder->exposure = value / 10.0; return TRUE;
    case KIM_DNG_PARAM_WHITE_BALANCE_MODE: decoder->white_mode = value; return TRUE;
    case KIM_DNG_PARAM_COLOUR_SPACE: decoder->colour_space = value; return TRUE;
    case KIM_DNG_PARAM_SHADOWS: decoder->shadows = value / 10.0; return TRUE;
    case KIM_DNG_PARAM_DEMOSAIC: decoder->demosaic = value; return TRUE;
    case KIM_DNG_PARAM_LIGHTS: decoder->lights = value / 100.0; return TRUE;
    case KIM_DNG_PARAM_ORIENTATION: decoder->orientation_operation = value; return TRUE;
    case KIM_DNG_PARAM_REFINE: decoder->refine = value; return TRUE;
    case KIM_DNG_PARAM_PROFILE_INDEX: decoder->profile_index = value; return TRUE;
    default: return FALSE;
  }
}

BOOL KimDNGSDKSetWhiteBalanceTemperature(KimDNGSDKDecoder* decoder, double temperature, double tint) {
  if (!Valid(decoder)) return FALSE;
  decoder->temperature = {temperature, tint};
  decoder->white_mode = 2;
  return TRUE;
}

BOOL KimDNGSDKSetWhiteBalanceAsXY(KimDNGSDKDecoder* decoder, double x, double y) {
  if (!Valid(decoder) || !(x > 0 && y > 0 && x + y < 1)) return FALSE;
  decoder->white = {x, y};
  decoder->white_mode = -1;
  return TRUE;
}

BOOL KimDNGSDKSetWhiteBalanceByPos(KimDNGSDKDecoder* decoder, int x, int y) {
  if (!Valid(decoder)) return FALSE;
  try {
    std::optional<std::array<double, 3>> neutral = decoder->raw->AverageAround(x, y, kPickSide);
    if (!neutral) return FALSE;
    const std::optional<RawChromaticity> white = RawWhiteOfNeutral(decoder->CameraMatrix(), *neutral);
    return white && KimDNGSDKSetWhiteBalanceAsXY(decoder, white->x, white->y);
  } catch (...) {
    return FALSE;
  }
}

BOOL KimDNGSDKGetWhiteBalanceAsXY(KimDNGSDKDecoder* decoder, double* x, double* y) {
  if (!Valid(decoder) || !x || !y) return FALSE;
  *x = decoder->last_white.x;
  *y = decoder->last_white.y;
  return TRUE;
}

BOOL KimDNGSDKSetProfile(KimDNGSDKDecoder* decoder, const wchar_t* name) {
  if (!Valid(decoder)) return FALSE;
  decoder->chosen_profile.reset();
  // The photo's own profile, by its name, is the default.
  if (!name || !name[0] || decoder->profile_name == name) return TRUE;
  // Any other name is the path of a profile file; a file that is not one leaves the default.
  tagSTREAMCB file{};
  if (!KimOpenFileStream(name, L"rb", 0, &file, 0)) return FALSE;
  try {
    CodecStream stream(file);
    decoder->chosen_profile = ReadRawCameraProfile(stream);
  } catch (...) {
    decoder->chosen_profile.reset();
  }
  KimCloseFileStream(&file, 0);
  return decoder->chosen_profile.has_value();
}

BOOL KimDNGSDKSetVignettingCorrection(KimDNGSDKDecoder* decoder, double centre_x, double centre_y, double c0,
                                      double c1, double c2, double c3, double c4) {
  if (!Valid(decoder)) return FALSE;
  decoder->vignette = Vignette{centre_x, centre_y, {c0, c1, c2, c3, c4}};
  return TRUE;
}

BOOL KimDNGSDKGetImage(KimDNGSDKDecoder* decoder, void*, int, KimDNGSDKProgress progress, void* context, int scale,
                       int* orientation, HIMAGE* image, const float* rectangle, int, int) {
  if (!Valid(decoder) || !image || (scale != 1 && scale != 2 && scale != 4)) return FALSE;
  *image = 0;
  try {
    ProgressAdapter adapter{progress, context};
    const HIMAGE linear = decoder->LinearPicture(scale, &ProgressAdapter::Report, &adapter);
    KimImageRef result(KimCreateImageFromEx(linear, 1));
    if (!result) return FALSE;
    const std::optional<RawProfileRender> profile = ProfileRender(*decoder);
    if (profile) RawApplyProfileColour(result.Get(), *profile);
    ApplyTone(result.Get(), *decoder);
    if (profile) RawApplyProfileLook(result.Get(), *profile);
    KeepRectangle(result.Get(), rectangle);
    if (!KimDNGSDKConvertHIMAGEFromLinearProPhoto(result.Get(), decoder->colour_space)) return FALSE;
    const int shown = CombineOrientations(RawOrientationOfFlip(decoder->raw->flip()),
                                          OrientationOfOperation(decoder->orientation_operation));
    if (!TurnUpright(result, shown)) return FALSE;
    if (orientation) *orientation = shown;
    *image = result.Detach();
    return TRUE;
  } catch (const KimCodecFailure& failure) {
    KbaSetLastError(failure.code);
    return FALSE;
  } catch (...) {
    return FALSE;
  }
}
