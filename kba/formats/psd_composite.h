// SPDX-License-Identifier: GPL-3.0-or-later
// The merged image of a layered document: which image its colour mode, depth and channels
// make, and the decoding of its channel planes into that image.
#pragma once

#include <cstdint>
#include <vector>

#include "kba/formats/codec_contract.h"

class CodecStream;

constexpr uint16_t kPsdModeBitmap = 0;
constexpr uint16_t kPsdModeGrey = 1;
constexpr uint16_t kPsdModeIndexed = 2;
constexpr uint16_t kPsdModeRgb = 3;
constexpr uint16_t kPsdModeCmyk = 4;
constexpr uint16_t kPsdModeMultichannel = 7;
constexpr uint16_t kPsdModeDuotone = 8;
constexpr uint16_t kPsdModeLab = 9;

// The 256 red, then green, then blue bytes of an indexed document.
constexpr int64_t kPsdPaletteBytes = 768;

struct PsdHeader {
  uint16_t version = 0;  // 1 documents, 2 large documents
  uint16_t channels = 0;
  uint32_t height = 0;
  uint32_t width = 0;
  uint16_t depth = 0;  // bits per channel
  uint16_t mode = 0;
  bool large() const { return version == 2; }
};

enum class PsdLayout { kBitmap, kGrey, kIndexed, kRgb, kCmyk, kLab };

struct PsdPlan {
  PsdLayout layout = PsdLayout::kGrey;
  int planes = 1;      // channels read, from the first
  int imageBits = 8;   // depth of the image made
  int32_t colourKind = KIM_COLOUR_UNKNOWN;
};

struct PsdDocument {
  PsdHeader header;
  PsdPlan plan;
  std::vector<uint8_t> palette;  // kPsdPaletteBytes, or empty
  std::vector<uint8_t> profile;  // the ICC profile, or empty
  bool runLength = false;
};

// The image that the header makes; raises kKbaUnsupported for a mode, depth and channel
// count that do not go together. `sixteen_bits`: 16-bit samples may stay 16 bits.
PsdPlan PlanPsdComposite(const PsdHeader& header, bool sixteen_bits);

// Decodes the channel planes that follow the compression code into a new image; `end` is the
// stream's end position (-1 when unknown).
HIMAGE DecodePsdComposite(CodecStream& stream, int64_t end, const PsdDocument& document, uint32_t flags);
