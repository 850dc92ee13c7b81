// SPDX-License-Identifier: GPL-3.0-or-later
// Takes the images out of one PDF file: JPEG and JPEG 2000 data is written out unchanged (after
// undoing other encodings around it); every other image becomes a PNG file.
#pragma once

#include <string>

#include "klu/acquire/pdf/acquire_progress.h"

constexpr int kAcquireBadArguments = -998;
constexpr int kAcquireEncrypted = -999;
constexpr int kAcquireNoObjects = -996;

// Images of this many pixels or more are refused before any memory is taken.
constexpr long long kPDFImageMaxPixels = 50'000'000;

// targetFolder ends in a separator. Files are named <folder><PDF name>.NNNN.<jpg|jp2|png>,
// numbered from 0001 for every PDF file. The number of files written, or an error above.
int AcquireImagesFromPDF(const std::wstring& path, const std::wstring& targetFolder, bool convertCmykJpeg,
                         int pixelLimit, const AcquireProgress& progress);
