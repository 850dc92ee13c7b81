// SPDX-License-Identifier: GPL-3.0-or-later
// The module that holds DCMTK's decoders of extended and lossless JPEG (libkbajpeg12.so beside
// the support library). DCMTK's interface is C++ classes, which cannot be reached through
// GetProcAddress, so this one C function wraps them; the support library loads the module on
// the first such image and links nothing of DCMTK itself.
#pragma once

#include <cstdint>

#define KBA_JPEG12_MODULE "libkbajpeg12.so"

// Decodes the JPEG stream `bytes` of sample precision `precision` into `out`, interleaved
// samples of `sample_bytes` each (1 up to 8 bits, 2 above); 1 on success, 0 when the decoder
// for that precision writes other samples or the stream cannot be decoded.
extern "C" int KbaDecodeJpeg12(int precision, const uint8_t* bytes, uint32_t size, uint8_t* out, uint32_t out_size,
                               uint32_t sample_bytes);
