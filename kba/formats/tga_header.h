// SPDX-License-Identifier: GPL-3.0-or-later
// The 18-byte header of TGA files, shared by the reader and the writer.
#pragma once

#include <cstdint>

constexpr int kTgaHeaderBytes = 18;

// Image types: colour-mapped, true-colour and grey, uncompressed and run-length.
constexpr uint8_t kTgaMapped = 1;
constexpr uint8_t kTgaTrueColour = 2;
constexpr uint8_t kTgaGrey = 3;
constexpr uint8_t kTgaRunLengthMapped = 9;
constexpr uint8_t kTgaRunLengthTrueColour = 10;
constexpr uint8_t kTgaRunLengthGrey = 11;

// Descriptor bits: lines right to left, lines top to bottom.
constexpr uint8_t kTgaRightToLeft = 0x10;
constexpr uint8_t kTgaTopDown = 0x20;

struct TgaHeader {
  uint8_t idLength = 0;
  uint8_t mapType = 0;
  uint8_t imageType = 0;
  uint16_t mapFirst = 0;
  uint16_t mapLength = 0;
  uint8_t mapEntryBits = 0;
  uint16_t width = 0;
  uint16_t height = 0;
  uint8_t bitsPerPixel = 0;
  uint8_t descriptor = 0;

  bool runLength() const { return imageType >= kTgaRunLengthMapped; }
  // Bytes of a colour-map entry.
  int mapEntryBytes() const { return (mapEntryBits + 7) / 8; }
};
