// SPDX-License-Identifier: GPL-3.0-or-later
// The one reading of an ICC profile's own size, shared by the codecs and the bitmap core.
#pragma once

#include <cstdint>

#include "kba/metadata/exif_io.h"
#include "platform/win/types.h"

// The size that an ICC profile's header states: its first four bytes, big-endian. The caller
// makes sure the four bytes are there.
inline uint32_t KimIccProfileHeaderSize(const BYTE* profile) { return ExifGet32(profile, true); }
