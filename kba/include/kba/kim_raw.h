// SPDX-License-Identifier: GPL-3.0-or-later
// The camera RAW services for the RAW converter: the develop interface over one opened RAW or
// DNG file, the conversions of its white balance and colour space, the radial vignette
// function, and the conversion of RAW files to DNG.
#pragma once

#include "kba/export.h"
#include "kba/kim.h"
#include "platform/win/types.h"

// The opaque decoder of the develop interface.
struct KimDNGSDKDecoder;

// Progress of a render: done and total steps and the caller's pointer; non-zero stops it.
using KimDNGSDKProgress = int (*)(int done, int total, void* context);

// Parameter numbers of KimDNGSDKSetParamValue.
constexpr int KIM_DNG_PARAM_EXPOSURE = 2;             // tenths of EV
constexpr int KIM_DNG_PARAM_WHITE_BALANCE_MODE = 4;   // 0 as shot, 1 automatic, 2 temperature, -1 position/xy
constexpr int KIM_DNG_PARAM_COLOUR_SPACE = 0x1000;    // as KimDNGSDKConvertHIMAGEFromLinearProPhoto
constexpr int KIM_DNG_PARAM_SHADOWS = 0x100000;       // tenths
constexpr int KIM_DNG_PARAM_DEMOSAIC = 0x200000;
constexpr int KIM_DNG_PARAM_LIGHTS = 0x400000;        // hundredths
constexpr int KIM_DNG_PARAM_ORIENTATION = 0x800000;   // a transform operation (KimGetCombinedOperation's codes) after the photo's orientation
constexpr int KIM_DNG_PARAM_REFINE = 0x1000000;
constexpr int KIM_DNG_PARAM_PROFILE_INDEX = 0x2000000;

// Colour space codes.
constexpr int KIM_DNG_SPACE_SRGB = 0;
constexpr int KIM_DNG_SPACE_ADOBE_RGB = 2;
constexpr int KIM_DNG_SPACE_PROPHOTO = 3;
constexpr int KIM_DNG_SPACE_COLORMATCH = 4;
constexpr int KIM_DNG_SPACE_LINEAR_PROPHOTO = 5;

// Opens a RAW or DNG file; null when it cannot be read.
extern "C" KBA_API KimDNGSDKDecoder* KimDNGSDKBeginDecode(const wchar_t* path);
// Frees the decoder; null is ignored.
extern "C" KBA_API void KimDNGSDKEndDecode(KimDNGSDKDecoder* decoder);
// 0xF41D22 while the file still has a colour-filter mosaic, else 0xD41D22.
extern "C" KBA_API UINT KimDNGSDKGetParams(KimDNGSDKDecoder* decoder);
// The as-shot temperature and tint (5500 and 0 when the file does not say).
extern "C" KBA_API BOOL KimDNGSDKGetTemperatureTaken(KimDNGSDKDecoder* decoder, double* temperature, double* tint);
// Sets one parameter; FALSE for an unknown number.
extern "C" KBA_API BOOL KimDNGSDKSetParamValue(KimDNGSDKDecoder* decoder, int number, int value);
extern "C" KBA_API BOOL KimDNGSDKSetWhiteBalanceTemperature(KimDNGSDKDecoder* decoder, double temperature,
                                                            double tint);
// A pixel of the unrotated full-size frame whose 5 x 5 surroundings become neutral.
extern "C" KBA_API BOOL KimDNGSDKSetWhiteBalanceByPos(KimDNGSDKDecoder* decoder, int x, int y);
extern "C" KBA_API BOOL KimDNGSDKSetWhiteBalanceAsXY(KimDNGSDKDecoder* decoder, double x, double y);
// The white point of the last render.
extern "C" KBA_API BOOL KimDNGSDKGetWhiteBalanceAsXY(KimDNGSDKDecoder* decoder, double* x, double* y);
// Selects a camera profile by name; null or empty selects the default. FALSE for a name the
// file does not hold (the default stays).
extern "C" KBA_API BOOL KimDNGSDKSetProfile(KimDNGSDKDecoder* decoder, const wchar_t* name);
extern "C" KBA_API BOOL KimDNGSDKSetVignettingCorrection(KimDNGSDKDecoder* decoder, double centre_x, double centre_y,
                                                         double c0, double c1, double c2, double c3, double c4);
// Renders into a new 48-bit image (`*image`) in the colour space set by parameter 0x1000:
// `scale` 1, 2 or 4 divides the size; `rectangle` (left, top, right, bottom in 0..1 of the
// unrotated frame; null or all zero: the whole photo) asks for that part inside an image of the
// photo's size; the result is turned as the photo's orientation combined with parameter
// 0x800000 shows it, and `*orientation` receives that EXIF orientation. `reserved`,
// `kind`, `flag` and `last` are not used.
extern "C" KBA_API BOOL KimDNGSDKGetImage(KimDNGSDKDecoder* decoder, void* reserved, int kind,
                                          KimDNGSDKProgress progress, void* context, int scale, int* orientation,
                                          HIMAGE* image, const float* rectangle, int flag, int last);
// Converts a 48-bit linear ProPhoto image in place into a colour space code and attaches its
// ICC profile.
extern "C" KBA_API BOOL KimDNGSDKConvertHIMAGEFromLinearProPhoto(HIMAGE image, int code);
// A white point in xy chromaticity as correlated colour temperature (kelvin) and tint.
extern "C" KBA_API void KimDNGSDKConvertWBXYToTemperature(double x, double y, double* temperature, double* tint);
// The radial vignette function of DNG: each pixel is multiplied by
// 1 + c0 r^2 + c1 r^4 + c2 r^6 + c3 r^8 + c4 r^10, r the distance from the centre (fractions of
// the full frame) over the largest distance to a corner. `region` places the image in the full
// frame (null: the whole frame); `flag` is not used.
extern "C" KBA_API BOOL KimAdobeVignette(HIMAGE image, double centre_x, double centre_y, double c0, double c1,
                                         double c2, double c3, double c4, const RECT* region, int full_width,
                                         int full_height, int flag);

// Converts a camera RAW file that LibRaw reads (any maker's, DNG files included) into a DNG file
// at `dng_path`: the sensor data unchanged as lossless JPEG tiles, with the file's levels,
// colour matrix, as-shot white balance, orientation, EXIF and XMP, and a reduced development
// as preview. A file already at `dng_path` is replaced only once the new one is complete. No
// option word has a meaning; all are ignored. FALSE with the last error set on failure
// (kKbaUnsupported for sensors whose layout DNG cannot carry here: Fujifilm's rotated
// SuperCCD, four-colour and non-RGB filters).
extern "C" KBA_API BOOL KimConvertRawToDNG(const wchar_t* raw_path, const wchar_t* dng_path, int option1,
                                           int option2, int option3);

// Decompresses an RWZ file into a plain RAW file at `output_path`: FALSE with the last error
// kKbaUnsupported, since the RWZ library is never present on this platform (kKbaBadArgument
// for a null path).
extern "C" KBA_API int KimDecompressRWZ(const wchar_t* rwz_path, const wchar_t* output_path);
