// SPDX-License-Identifier: GPL-3.0-or-later
// The frame header is read here to size the output and choose the decoder; DCMTK's decoder, in
// a module loaded on first use, then writes interleaved samples (one or two bytes each), which
// are laid out as bitmap rows.
#include "kba/formats/jpeg12_decoder.h"

#include <vector>

#include "kba/formats/codec_stream.h"
#include "kba/formats/jpeg12_module.h"
#include "kba/kim/image_layout.h"
#include "kba/kim/image_object.h"
#include "platform/win/library_functions.h"

namespace {

struct FrameHeader {
  int precision = 0;
  int width = 0;
  int height = 0;
  int components = 0;
};

bool IsFrameMarker(uint8_t marker) {
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// The first frame header of the stream; precision 0 when there is none before the scan.
FrameHeader ReadFrameHeader(const uint8_t* bytes, size_t size) {
  FrameHeader frame;
  if (size < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8) return frame;
  size_t at = 2;
  while (at + 4 <= size) {
    if (bytes[at] != 0xFF) return frame;
    const uint8_t marker = bytes[at + 1];
    if (marker == 0xFF) {
      ++at;
      continue;
    }
    const size_t length = LoadBE16(bytes + at + 2);
    if (IsFrameMarker(marker)) {
      if (length < 8 || at + 2 + length > size) return frame;
      const uint8_t* header = bytes + at + 4;
      frame.precision = header[0];
      frame.height = LoadBE16(header + 1);
      frame.width = LoadBE16(header + 3);
      frame.components = header[5];
      return frame;
    }
    if (marker == 0xDA || length < 2) return frame;
    at += 2 + length;
  }
  return frame;
}

#define KBA_JPEG12_FUNCTIONS(X) X(KbaDecodeJpeg12)
struct Jpeg12Functions {
  KBA_JPEG12_FUNCTIONS(KP_FUNCTION_SLOT)
};

// Null when the decoders' module (or DCMTK under it) is not present.
KP_FUNCTION_TABLE(Jpeg12Functions, Jpeg12, KBA_JPEG12_FUNCTIONS, L"" KBA_JPEG12_MODULE)

// Copies interleaved samples into the image, the first row at the top; colour samples stored
// red, green, blue go to blue, green, red.
void LayOut(const std::vector<uint8_t>& decoded, const FrameHeader& frame, size_t sample_bytes, HIMAGE image) {
  const size_t row_samples = static_cast<size_t>(frame.width) * frame.components;
  for (int y = 0; y < frame.height; ++y) {
    BYTE* row = KIMGetBits(image) + static_cast<int64_t>(frame.height - 1 - y) * KIMGetScanBytes(image);
    const uint8_t* source = decoded.data() + static_cast<size_t>(y) * row_samples * sample_bytes;
    for (size_t i = 0; i < row_samples; ++i) {
      const size_t pixel = i / frame.components;
      const size_t c = i % frame.components;
      const size_t slot = frame.components == 3 ? pixel * 3 + (2 - c) : i;
      for (size_t b = 0; b < sample_bytes; ++b) row[slot * sample_bytes + b] = source[i * sample_bytes + b];
    }
  }
}

}  // namespace

HIMAGE KimDecodeJpeg12(const uint8_t* bytes, size_t size, bool plain_memory) {
  if (!bytes || size > UINT32_MAX) return 0;
  const FrameHeader frame = ReadFrameHeader(bytes, size);
  if (frame.precision < 2 || frame.precision > 16 || frame.width < 1 || frame.height < 1 ||
      (frame.components != 1 && frame.components != 3)) {
    return 0;
  }
  const size_t sample_bytes = frame.precision > 8 ? 2 : 1;
  const int depth = static_cast<int>(8 * sample_bytes) * frame.components;
  if (KimCheckImageLimit(frame.width, frame.height, depth, static_cast<int64_t>(size)) != kKbaOk) return 0;
  const size_t output = static_cast<size_t>(frame.width) * frame.height * frame.components * sample_bytes;
  if (output > UINT32_MAX) return 0;
  const Jpeg12Functions* const jpeg12 = Jpeg12();
  if (!jpeg12) return 0;
  std::vector<uint8_t> decoded(output);
  if (!jpeg12->KbaDecodeJpeg12(frame.precision, bytes, static_cast<uint32_t>(size), decoded.data(),
                               static_cast<uint32_t>(output), static_cast<uint32_t>(sample_bytes))) {
    return 0;
  }
  KimImageRef image(KimCreateImageEx(frame.width, frame.height, depth, 1, plain_memory ? 1 : 0));
  if (!image) return 0;
  if (depth == 8) KimInitAlphaPalette(image.Get());
  LayOut(decoded, frame, sample_bytes, image.Get());
  return image.Detach();
}
