// SPDX-License-Identifier: GPL-3.0-or-later
// The wave format record of sound files and sound devices: 18 bytes without padding, as
// stored in a RIFF "fmt " chunk, followed in memory by cbSize extra bytes of the format.
#pragma once

#include "platform/win/types.h"

constexpr WORD WAVE_FORMAT_PCM = 0x0001;
constexpr WORD WAVE_FORMAT_IMA_ADPCM = 0x0011;

#pragma pack(push, 1)
struct WAVEFORMATEX {
  WORD wFormatTag;
  WORD nChannels;
  DWORD nSamplesPerSec;
  DWORD nAvgBytesPerSec;
  WORD nBlockAlign;
  WORD wBitsPerSample;
  WORD cbSize;
};
#pragma pack(pop)
static_assert(sizeof(WAVEFORMATEX) == 18);
