// SPDX-License-Identifier: GPL-3.0-or-later
// Access to an image's XMP record for the codecs, the camera RAW layer and the metadata layer.
#pragma once

#include "kba/kim.h"

struct KimXMPData;

// The image's own XMP record (not a copy), read under the image lock; null for an invalid
// image or one without XMP data. The record belongs to the image: the caller neither frees it
// nor keeps it past the image's next change.
KimXMPData* KimGetImageXMPData(HIMAGE image);
