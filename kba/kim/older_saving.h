// SPDX-License-Identifier: GPL-3.0-or-later
// The older save path: bringing an image within the depth range that a format can hold, and
// the row-by-row writers that take a file path and a filled file record.
#pragma once

#include <functional>

#include "kba/formats/codec_contract.h"
#include "kba/kim.h"
#include "kba/kim/image_object.h"
#include "platform/win/types.h"

// A new copy of the image at a lower depth, or 0. Down to a palette depth the colours are
// chosen by popularity with error diffusion (sources above 24 bits pass through 24 bits); a
// direct-colour target takes the colours as they are, since the converter refuses diffusion
// for 16- and 48-bit sources.
HIMAGE KimReduceDepth(HIMAGE image, int32_t bits);

// A new copy of the image within the depth limits of the format, owned by the caller, or 0
// when the image already fits; `failed` is set when a needed conversion failed.
HIMAGE KimConvertForFormat(HIMAGE image, int32_t format_id, bool* failed);

// Fills a file record for the format's writer from the image (16- and 48-bit images as 24-bit
// rows, a private copy of its frame data) with the older option word, quality and image index
// (0 the image, 1 its mask) and runs `write` on it while no other older write runs. An older
// code: `write`'s, or KIM_OLD_WRITE_ERROR for an image without pixels.
WORD KimWriteOlderRecord(HIMAGE image, int32_t format_id, UINT option, WORD quality, int16_t image_index,
                         const std::function<WORD(tagKimFileRecord*)>& write);

// Writes the image to the path through the format's row-by-row writer, with the older option
// word and quality. The writers take their output from the process-wide current-stream
// slots, so these writes are serialised. An older code: KIM_OLD_OK on success, 6 for a
// format without such a writer.
WORD KimSaveThroughOlderWriter(HIMAGE image, const wchar_t* path, int32_t format_id, UINT option, WORD quality);
