// SPDX-License-Identifier: GPL-3.0-or-later
#include "kbadlgs/voice/ima_adpcm.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

namespace kbadlgs {
namespace {

// Encoder and decoder share one predictor: a ChannelState per channel holds the last reconstructed
// sample and an index into the step table, and both directions update it by the same arithmetic.
// The encoder cuts interleaved frames into blocks, stores each block's first frame uncompressed in
// the headers and codes the rest as 4-bit differences. The decoder reloads the state from each
// header, so blocks decode independently. The size functions repeat the block arithmetic of the
// two loops, so a caller must size its output with them first.
constexpr int kStepTable[89] = {
    7,    8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,   28,
    31,   34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,  118,
    130,  143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,  494,
    544,  598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878, 2066,
    2272, 2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845, 8630,
    9493, 10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
// Magnitudes 0 to 3 move the step down one entry, 4 to 7 move it up by 2 to 8. The row repeats for
// nibbles 8 to 15, so the sign bit needs no masking.
constexpr int kIndexTable[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};
constexpr int kMaxStepIndex = 88;
constexpr size_t kGroupBytes = 4;    // bytes of one channel in a group
constexpr size_t kGroupSamples = 8;  // samples of one channel in a group

struct ChannelState {
  int sample = 0;
  int step_index = 0;
};

int ClipSample(int value) { return std::clamp(value, -32768, 32767); }
int ClipStepIndex(int value) { return std::clamp(value, 0, kMaxStepIndex); }

// Quantises the difference to the last reconstructed sample. The reconstruction is the
// decoder's own (step × (2 × magnitude + 1) / 8), so encoder and decoder stay in step.
// Inlined by force: it is the whole cost of encoding, and a call per sample doubles it.
[[gnu::always_inline]] inline uint8_t EncodeNibble(ChannelState& state, int sample) {
  // Example from a fresh state: step 7 and sample 10 give delta 10 and rest 40; 28 fits, 14 does
  // not fit in the remaining 12, 7 does, so the magnitude is 5. The difference is 7 × 11 / 8 = 9,
  // the state becomes 9 and the step index 4.
  const int step = kStepTable[state.step_index];
  const int delta = sample - state.sample;
  // min(7, 4 × |delta| / step), found bit by bit without a division or a branch.
  int rest = 4 * std::abs(delta);
  const int four = rest >= 4 * step;
  rest -= four * 4 * step;
  const int two = rest >= 2 * step;
  rest -= two * 2 * step;
  const int magnitude = 4 * four + 2 * two + (rest >= step);
  const int nibble = magnitude + (delta < 0 ? 8 : 0);
  const int difference = step * (2 * magnitude + 1) / 8;
  // The reconstruction is kept, not the input sample, so a rounding error enters the next delta
  // instead of adding up.
  state.sample = ClipSample(delta < 0 ? state.sample - difference : state.sample + difference);
  state.step_index = ClipStepIndex(state.step_index + kIndexTable[nibble]);
  return static_cast<uint8_t>(nibble);
}

int16_t DecodeNibble(ChannelState& state, int nibble) {
  const int step = kStepTable[state.step_index];
  const int difference = ((2 * (nibble & 7) + 1) * step) >> 3;
  state.sample = ClipSample(nibble & 8 ? state.sample - difference : state.sample + difference);
  state.step_index = ClipStepIndex(state.step_index + kIndexTable[nibble]);
  return static_cast<int16_t>(state.sample);
}

size_t HeaderBytes(int channels) { return 4 * static_cast<size_t>(channels); }

// Whole groups in `bytes` of a block, headers included.
size_t GroupsIn(size_t bytes, int channels) { return (bytes - HeaderBytes(channels)) / (kGroupBytes * channels); }

// GroupsIn subtracts the headers from an unsigned size, so a smaller block would wrap to a huge
// count; the public functions check this first.
bool ValidLayout(size_t block_align, int channels) { return channels >= 1 && block_align >= HeaderBytes(channels); }

// Channels c to c + lanes - 1 of one whole block, run side by side (their states are
// independent, so the processor overlaps their work), each writing its 4 bytes per group.
template <int lanes>
void EncodeChannels(const int16_t* frames, int channels, int c, size_t groups, ChannelState* states, uint8_t* out) {
  ChannelState state[lanes];
  const int16_t* in = frames + c;
  for (int l = 0; l < lanes; ++l) {
    state[l] = states[c + l];
    // The header's sample is stored exactly and becomes the predictor, while the step index
    // continues from the previous block.
    state[l].sample = in[l];
    uint8_t* header = out + 4 * (c + l);
    const uint16_t first = static_cast<uint16_t>(state[l].sample);
    header[0] = static_cast<uint8_t>(first);
    header[1] = static_cast<uint8_t>(first >> 8);
    header[2] = static_cast<uint8_t>(state[l].step_index);
    // The decoder reads this byte as the high half of the step index, so it must stay zero.
    header[3] = 0;
  }
  in += channels;
  const size_t group_stride = kGroupBytes * channels;
  uint8_t* group = out + HeaderBytes(channels) + kGroupBytes * c;
  for (size_t g = 0; g < groups; ++g, group += group_stride) {
    for (size_t j = 0; j < kGroupBytes; ++j, in += 2 * channels) {
      for (int l = 0; l < lanes; ++l) {
        // The low nibble is coded in its own statement because both calls change the same state
        // and the earlier frame must come first.
        const uint8_t low = EncodeNibble(state[l], in[l]);
        group[kGroupBytes * l + j] = static_cast<uint8_t>(low | EncodeNibble(state[l], in[channels + l]) << 4);
      }
    }
  }
  for (int l = 0; l < lanes; ++l) states[c + l] = state[l];
}

// One whole block of frames, channels taken two at a time.
void EncodeBlock(const int16_t* frames, int channels, size_t groups, ChannelState* states, uint8_t* out) {
  int c = 0;
  for (; c + 2 <= channels; c += 2) EncodeChannels<2>(frames, channels, c, groups, states, out);
  if (c < channels) EncodeChannels<1>(frames, channels, c, groups, states, out);
}

// One block of `bytes` bytes (at most block_align); false for a step index out of range.
bool DecodeBlock(const uint8_t* in, size_t bytes, int channels, ChannelState* state, int16_t* out) {
  for (int c = 0; c < channels; ++c, in += 4) {
    state[c].sample = static_cast<int16_t>(in[0] | in[1] << 8);
    state[c].step_index = static_cast<int16_t>(in[2] | in[3] << 8);
    if (state[c].step_index < 0 || state[c].step_index > kMaxStepIndex) return false;
    out[c] = static_cast<int16_t>(state[c].sample);
  }
  const size_t groups = GroupsIn(bytes, channels);
  for (size_t g = 0; g < groups; ++g) {
    // Frame 0 came from the headers, so group g starts at frame 1 + 8g: in stereo, group 1 starts
    // at frame 9, element 18 of the output.
    int16_t* group_out = out + (1 + g * kGroupSamples) * channels;
    for (int c = 0; c < channels; ++c) {
      for (size_t j = 0; j < kGroupSamples; j += 2) {
        const uint8_t byte = *in++;
        group_out[j * channels + c] = DecodeNibble(state[c], byte & 0x0F);
        group_out[(j + 1) * channels + c] = DecodeNibble(state[c], byte >> 4);
      }
    }
  }
  return true;
}

}  // namespace

size_t ImaAdpcmSamplesPerBlock(size_t block_align, int channels) {
  if (!ValidLayout(block_align, channels)) return 0;
  // In mono, 256 bytes less the 4-byte header leave 63 groups, so 1 + 63 × 8 = 505 samples.
  return 1 + GroupsIn(block_align, channels) * kGroupSamples;
}

size_t ImaAdpcmEncodedSize(size_t frames, size_t block_align, int channels) {
  const size_t per_block = ImaAdpcmSamplesPerBlock(block_align, channels);
  if (per_block == 0) return 0;
  // Rounds up: 1000 mono frames at 505 per block need 2 blocks, 512 bytes when a block has 256.
  return (frames + per_block - 1) / per_block * block_align;
}

bool ImaAdpcmEncode(const int16_t* frames, size_t frame_count, int channels, size_t block_align, uint8_t* out) {
  if (!ValidLayout(block_align, channels)) return false;
  const size_t groups = GroupsIn(block_align, channels);
  const size_t per_block = 1 + groups * kGroupSamples;
  // Groups may not fill the block; the bytes from here to block_align are zeroed after each block.
  const size_t used = HeaderBytes(channels) + groups * kGroupBytes * channels;
  std::unique_ptr<ChannelState[]> states = std::make_unique<ChannelState[]>(channels);
  const size_t whole = frame_count / per_block;
  for (size_t b = 0; b < whole; ++b, out += block_align) {
    EncodeBlock(frames + b * per_block * channels, channels, groups, states.get(), out);
    std::fill(out + used, out + block_align, uint8_t{0});
  }
  const size_t rest = frame_count - whole * per_block;
  if (rest) {
    // The last frames, followed by silence to a whole block.
    std::vector<int16_t> last(per_block * channels, 0);
    std::copy_n(frames + whole * per_block * channels, rest * channels, last.begin());
    EncodeBlock(last.data(), channels, groups, states.get(), out);
    std::fill(out + used, out + block_align, uint8_t{0});
  }
  return true;
}

size_t ImaAdpcmDecodedFrames(size_t size, size_t block_align, int channels) {
  if (!ValidLayout(block_align, channels)) return 0;
  const size_t whole = size / block_align;
  const size_t tail = size % block_align;
  size_t frames = whole * ImaAdpcmSamplesPerBlock(block_align, channels);
  // With 256-byte mono blocks, 300 bytes give 505 frames plus 1 + 10 × 8 = 81 from the 44-byte
  // tail, 586 in all.
  if (tail >= HeaderBytes(channels)) frames += 1 + GroupsIn(tail, channels) * kGroupSamples;
  return frames;
}

bool ImaAdpcmDecode(const uint8_t* data, size_t size, int channels, size_t block_align, int16_t* out) {
  if (!ValidLayout(block_align, channels)) return false;
  std::unique_ptr<ChannelState[]> states = std::make_unique<ChannelState[]>(channels);
  // The first test guards the second: after a short last block, offset exceeds size and the
  // unsigned subtraction would wrap.
  for (size_t offset = 0; offset < size && size - offset >= HeaderBytes(channels); offset += block_align) {
    const size_t bytes = std::min(block_align, size - offset);
    if (!DecodeBlock(data + offset, bytes, channels, states.get(), out)) return false;
    out += (1 + GroupsIn(bytes, channels) * kGroupSamples) * channels;
  }
  return true;
}

}  // namespace kbadlgs
