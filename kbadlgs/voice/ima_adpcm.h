// SPDX-License-Identifier: GPL-3.0-or-later
// IMA ADPCM in the block layout of WAV files: each block starts with one 4-byte header per
// channel (the first sample, the step index and a zero byte), followed by groups of 4 bytes
// per channel, each holding 8 samples of that channel as nibbles, low nibble first.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kbadlgs {

// Samples per channel that one block of `block_align` bytes holds: the header's sample and 8
// per whole group of 4 bytes per channel. 0 when the block cannot hold the headers.
size_t ImaAdpcmSamplesPerBlock(size_t block_align, int channels);

// Bytes that ImaAdpcmEncode writes for `frames` frames: whole blocks, the last one padded.
size_t ImaAdpcmEncodedSize(size_t frames, size_t block_align, int channels);

// Encodes interleaved 16-bit frames into `out` (ImaAdpcmEncodedSize bytes). The step index
// runs on from block to block, starting at 0; a last partial block is padded with silence.
// False for a block too small for the headers or a channel count below 1.
bool ImaAdpcmEncode(const int16_t* frames, size_t frame_count, int channels, size_t block_align, uint8_t* out);

// Frames that ImaAdpcmDecode makes of `size` bytes of blocks: a short last block gives its
// whole groups, a tail shorter than the headers gives none.
size_t ImaAdpcmDecodedFrames(size_t size, size_t block_align, int channels);

// Decodes blocks into interleaved 16-bit frames (ImaAdpcmDecodedFrames of them). False for
// a block too small for the headers, a channel count below 1 or a block whose step index is
// out of range (nothing else is checked: any nibble decodes).
bool ImaAdpcmDecode(const uint8_t* data, size_t size, int channels, size_t block_align, int16_t* out);

}  // namespace kbadlgs
