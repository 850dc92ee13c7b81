// SPDX-License-Identifier: GPL-3.0-or-later
// JPEG-LS decoding (ITU-T T.87) over CharLS: the decoder record, its header reader and image
// decoder, and the JPEG-LS reader that the DICOM reader hands JPEG-LS fragments to.
#pragma once

#include <cstdint>
#include <vector>

#include "kba/formats/codec_contract.h"

struct tagSTREAMCB;

struct KimJlsDecoder {
  std::vector<uint8_t> bytes;   // the stream from its position on, read by the header reader
};

struct KimJlsHeader {
  int32_t width;
  int32_t height;
  int32_t bitsPerPixel;         // max(2, sample precision) x components
};

// Clears the decoder.
void KimJlsInitDecoder(KimJlsDecoder* decoder);
// Reads the stream from its position (which is restored) and fills the header from the
// start-of-image marker and the frame header; all zero when the stream does not begin with
// FF D8 or the headers cannot be read.
void KimJlsReadHeader(KimJlsDecoder* decoder, KimJlsHeader* header, tagSTREAMCB* stream);
// Decodes what the header reader read (or, when it read nothing, the stream from its position)
// into a new image: 8-bit grey (with the grey ramp), 16-bit grey, 24- or 48-bit colour in blue,
// green, red order, as `bits_per_pixel` says; null on failure.
HIMAGE KimJlsDecodeImage(KimJlsDecoder* decoder, tagSTREAMCB* stream, int plain_memory, int bits_per_pixel);

// The JPEG-LS reader: size with KIMLOAD_SIZE (-1 for a zero side), the image with
// KIMLOAD_PIXELS (-5 when it cannot be decoded), reduced to 8 bits a channel unless
// KIMLOAD_16BIT. The stream goes back to its position; the result is the thread's error code.
int32_t KimLoadJpegLsFromStream(tagSTREAMCB* stream, tagKimLoadContext* context);
