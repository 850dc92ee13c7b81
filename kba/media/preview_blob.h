// SPDX-License-Identifier: GPL-3.0-or-later
// The serialised preview image that the disk cache and the catalogue archive keep as a byte
// block: a 12-byte header (magic "5VRP", payload length, payload form) and either the raw
// pixels with their palette (form 0) or a JPEG file (form 90). A transparent image's opacity
// follows the payload (magic "AHPL", byte count, the 8-bit rows), which readers of the payload
// alone pass over.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kba/kim.h"
#include "platform/win/types.h"

constexpr uint32_t kKdaPreviewMagic = 0x50525635;
constexpr uint32_t kKdaPreviewRaw = 0;
constexpr uint32_t kKdaPreviewJpeg = 90;
constexpr size_t kKdaPreviewHeaderBytes = 12;
constexpr uint32_t kKdaPreviewAlphaMagic = 0x4C504841;

// A new movable global block holding the serialised image and its length through `length`
// (may be null), or null for another form, an image that the form cannot hold (raw images
// are at most 65535 pixels each way) or a failed save. The image's transparency goes with it.
HGLOBAL KdaSavePreviewBlob(uint32_t form, int quality, HIMAGE image, size_t* length);
// The image of a serialised preview of `length` bytes, or 0 when the block is not one (wrong
// magic, a payload longer than the block, raw pixels that do not fill the stored image), with
// the stored transparency attached when it fits the image.
HIMAGE KdaLoadPreviewBlob(const BYTE* block, size_t length);

