// SPDX-License-Identifier: GPL-3.0-or-later
// What the PCX reader, writer and older forms share: the header, the depth a header makes,
// the palettes and the decoding of the lines into an image.
#pragma once

#include <array>
#include <cstdint>

#include "kba/formats/codec_contract.h"

class CodecStream;

constexpr int kPcxHeaderBytes = 128;
constexpr uint8_t kPcxManufacturer = 0x0A;
// The byte before the 768 bytes of a 256-colour palette after the lines.
constexpr uint8_t kPcxPaletteMark = 12;
constexpr int kPcxPaletteBytes = 768;

// How a decoded line becomes an image row.
enum class PcxLineKind {
  kCopy,    // one plane, as the image stores it
  kRgb,     // red, green and blue planes of bytes
  kPlanar,  // 2 to 4 planes of bits, plane k giving bit k of each index
};

struct PcxHeader {
  uint8_t version = 0;
  uint8_t bitsPerPlane = 0;
  uint8_t planes = 0;
  int64_t width = 0;
  int64_t height = 0;
  uint16_t bytesPerLine = 0;
  std::array<uint8_t, 48> palette{};  // 16 red, green, blue triples
  int depth = 0;                      // 1, 2 to 4, 8 or 24
  int linePlanes = 1;                 // planes in a decoded line
  PcxLineKind kind = PcxLineKind::kCopy;

  int64_t lineLength() const { return int64_t{bytesPerLine} * linePlanes; }
};

// Reads the header at the stream's position: kKbaReadError when it is short, kKbaNoImageData
// for another manufacturer byte, kKbaUnsupported for bits and planes that make no depth.
PcxHeader ReadPcxHeader(CodecStream& stream);
// The same from the 128 header bytes.
PcxHeader ParsePcxHeader(const uint8_t* bytes);

// The 16 colours of version 3 files, as red, green, blue.
extern const std::array<uint8_t, 48> kPcxDefaultPalette;

struct PcxDecoded {
  HIMAGE image = 0;
  bool paletteBlock = false;  // the 256 colours came from the block after the lines
};

// Decodes the lines that follow the header into a new image with its colour table.
PcxDecoded DecodePcxImage(CodecStream& stream, const PcxHeader& header, KimProgressCallback progress, void* user);

// Codes one plane of `count` bytes into `out` (room for 2 x count bytes); answers the bytes
// written.
int64_t PcxEncodePlane(const uint8_t* plane, int64_t count, uint8_t* out);
// Writes the image (1, 4, 8 or 24 bits; else kKbaUnsupported) with its header; 4-bit images
// get `index_planes` planes of bits (4, or 2 and 3 for records of fewer bits).
void WritePcxImage(CodecStream& stream, HIMAGE image, int index_planes, KimProgressCallback progress, void* user);
