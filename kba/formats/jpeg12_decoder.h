// SPDX-License-Identifier: GPL-3.0-or-later
// Extended (12-bit) and lossless JPEG, which the system's libjpeg does not decode: the IJG
// decoders of 8, 12 and 16 bits that DCMTK's dcmjpeg builds, chosen by the frame's precision.
// They take the place of the outside 12-bit JPEG library for the DICOM reader's fragments,
// decoded from memory.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kba/formats/codec_contract.h"

// Decodes the JPEG stream in `bytes` into a new image: 8-bit grey (with the grey ramp) or 16-bit
// grey for one component, 24- or 48-bit colour in blue, green, red order for three; samples of
// more than 8 bits little-endian. Null when the stream is not such a JPEG stream or cannot be
// decoded, or the image would pass the readers' size limit.
HIMAGE KimDecodeJpeg12(const uint8_t* bytes, size_t size, bool plain_memory);
