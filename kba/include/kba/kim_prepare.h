// SPDX-License-Identifier: GPL-3.0-or-later
// Preparing an image for export to a format, the resolution of an image and the copying of
// the extended data of one image to another made from it.
//
// No function lets an exception out; failures answer 0.
#pragma once

#include "kba/export.h"
#include "kba/kim.h"
#include "kba/kim_formats.h"

// Resolution units: 0 or 1 dots per inch, 2 dots per centimetre, 3 dots per metre.
constexpr UINT kKimResolutionInch = 1;
constexpr UINT kKimResolutionCentimetre = 2;
constexpr UINT kKimResolutionMetre = 3;

// A new image (with all pages when the format is TIFF) whose depth and transparency the format
// of `settings` can hold; only its format id is used. The caller deletes the result; the
// source is never changed. 0 on any failure.
extern "C" KBA_API HIMAGE KimConvertImageToProperDepth(HIMAGE image, tagKbaFormatInfo settings);
// Stores both resolutions with their unit (0 to 3). 1 stored, 0 for another unit or an invalid
// image.
extern "C" KBA_API int KimSetImageResolution(HIMAGE image, double x_resolution, double y_resolution, UINT unit);
// Answers the stored resolution in dots per inch (both 0 when none is stored). Both outputs
// are 0 first; 1 read, 0 for an invalid image.
KBA_API int KimGetImageResolution(HIMAGE image, double& x_dpi, double& y_dpi);
// Runs each transfer whose skip switch is 0, in this order: format settings, metadata,
// resolution, special data, colour profile. Answers 1 when all of them succeeded (also when
// all are skipped); a failing transfer does not stop the later ones. 0 for null or identical
// images.
extern "C" KBA_API int KimTransferExtendedData(HIMAGE source, HIMAGE target, int skip_format, int skip_metadata,
                                               int skip_resolution, int skip_special_data, int skip_profile);
