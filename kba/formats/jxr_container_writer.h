// SPDX-License-Identifier: GPL-3.0-or-later
// Writing HD Photo and JPEG XR containers: the header, one block per image (its metadata,
// the coded image data and its directory, assembled in memory and written in one piece), a
// small preview image after large main images, and the end of the directory chain.
#pragma once

#include <cstdint>

#include "kba/formats/codec_contract.h"
#include "kba/formats/codec_stream.h"

enum class JxrFlavour {
  kJpegXr,   // alpha images coded with the image; all converters' pixel formats readable
  kHdPhoto,  // no alpha
};

struct JxrBlockSettings {
  JxrFlavour flavour = JxrFlavour::kJpegXr;
  int imageType = -1;        // -1: no ImageType entry
  int subsampling = 0;       // the JPEG writer's code: 0 4:2:0, 1 4:2:2, 4 luma only, else 4:4:4
  int quantisation = 1;      // 1 lossless
  bool greyAllowed = false;
  bool frequencyOrder = false;
  KimProgressCallback progress = nullptr;
  void* user = nullptr;
};

// Whether the writers take the image: 16-bit grey, 24 or 48 bits, or 8-bit grey when grey is
// allowed.
bool JxrWritable(HIMAGE image, bool grey_allowed);

// Writes one block at the stream's position: `container_start` is where the container begins,
// from which the block's offsets count. The u32 after the directory is left to the next block
// or the end of the chain. Answers 0 or a KbaError.
int32_t JxrWriteBlock(CodecStream& stream, int64_t container_start, HIMAGE image, const JxrBlockSettings& settings);

// The whole container: header, main block, a preview block for images wider or taller than
// 800 pixels (unless the image's EXIF data want no thumbnail), and the end of the chain.
// `quality` 1 to 100, else the default JPEG quality.
int32_t JxrSaveContainer(tagSTREAMCB* stream, HIMAGE image, int quality, bool grey_allowed, bool frequency_order,
                         int subsampling, KimProgressCallback progress, void* user, JxrFlavour flavour);
