// SPDX-License-Identifier: GPL-3.0-or-later
// The FLIC decoder: animations written here by a small encoder of every chunk kind, each
// frame compared with FFmpeg's decoding; the ring frame and rewinding; damaged files.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "kba/formats/tests/reader_test_support.h"
#include "kba/kim/image_object.h"
#include "kba/kim_flic.h"
#include "tests/support/started_library.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using kelvo::test::MakeTempDir;
using kelvo::test::ReadFileBytes;
using kelvo::test::RunProgram;
using kelvo::test::WriteFileBytes;

class FlicDecoder : public StartedLibrary {};

std::string U16(uint32_t v) { return {static_cast<char>(v), static_cast<char>(v >> 8)}; }
std::string U32(uint32_t v) { return U16(v & 0xFFFF) + U16(v >> 16); }
std::string Chunk(uint16_t type, const std::string& data) { return U32(static_cast<uint32_t>(6 + data.size())) + U16(type) + data; }
std::string FrameOf(const std::vector<std::string>& chunks, uint16_t type = 0xF1FA) {
  std::string body;
  for (const std::string& chunk : chunks) body += chunk;
  return U32(static_cast<uint32_t>(16 + body.size())) + U16(type) + U16(static_cast<uint32_t>(chunks.size())) +
         std::string(8, '\0') + body;
}

// A multiple of 4: FFmpeg puts the odd last pixel that a word delta sets into its row padding
// and reads uncompressed frames with rows padded to 4 bytes.
constexpr int kWidth = 40;
constexpr int kHeight = 11;
using Pixels = std::vector<uint8_t>;  // kWidth x kHeight indexes, top row first

// ---- A small encoder of the chunk kinds ----

std::string Colours(const std::array<uint8_t, 768>& palette, int first, int count, int shift) {
  std::string data = U16(1) + static_cast<char>(first) + static_cast<char>(count == 256 ? 0 : count);
  for (int i = first * 3; i < (first + count) * 3; ++i) data += static_cast<char>(palette[static_cast<size_t>(i)] >> shift);
  return data;
}

// Byte runs: a repeat packet for runs of three or more, copy packets otherwise.
std::string ByteRun(const Pixels& pixels) {
  std::string data;
  for (int y = 0; y < kHeight; ++y) {
    std::string packets;
    int count = 0;
    for (int x = 0; x < kWidth;) {
      const uint8_t* row = &pixels[static_cast<size_t>(y * kWidth)];
      int run = 1;
      while (x + run < kWidth && run < 127 && row[x + run] == row[x]) ++run;
      if (run >= 3) {
        packets += static_cast<char>(run);
        packets += static_cast<char>(row[x]);
        x += run;
      } else {
        const int copy = std::min(kWidth - x, 5);
        packets += static_cast<char>(-copy);
        packets.append(reinterpret_cast<const char*>(row + x), static_cast<size_t>(copy));
        x += copy;
      }
      ++count;
    }
    data += static_cast<char>(count) + packets;
  }
  return data;
}

// Byte deltas: every line from the first changed one, copy packets over changed spans and a
// repeat packet where a changed span is one value.
std::string DeltaFli(const Pixels& before, const Pixels& after) {
  int first = 0;
  while (first < kHeight && std::equal(&before[first * kWidth], &before[(first + 1) * kWidth], &after[first * kWidth])) ++first;
  std::string lines;
  for (int y = first; y < kHeight; ++y) {
    std::string packets;
    int count = 0;
    int x = 0;
    for (int at = 0; at < kWidth; ++at) {
      if (before[y * kWidth + at] == after[y * kWidth + at]) continue;
      int span = 1;
      while (at + span < kWidth && before[y * kWidth + at + span] != after[y * kWidth + at + span]) ++span;
      const uint8_t* values = &after[y * kWidth + at];
      const bool uniform = std::all_of(values, values + span, [&](uint8_t v) { return v == values[0]; });
      packets += static_cast<char>(at - x);
      if (uniform && span > 1) {
        packets += static_cast<char>(-span);
        packets += static_cast<char>(values[0]);
      } else {
        packets += static_cast<char>(span);
        packets.append(reinterpret_cast<const char*>(values), static_cast<size_t>(span));
      }
      x = at + span;
      at += span - 1;
      ++count;
    }
    lines += static_cast<char>(count) + packets;
  }
  return U16(static_cast<uint32_t>(first)) + U16(static_cast<uint32_t>(kHeight - first)) + lines;
}

// Word deltas: changed lines only, with line skips, the odd last pixel through its own word,
// and each line as one packet: a repeat packet when all its pixel pairs are one pair, else a
// copy packet.
std::string DeltaFlc(const Pixels& before, const Pixels& after) {
  std::string lines;
  int coded = 0;
  int skipped = 0;
  for (int y = 0; y < kHeight; ++y) {
    const uint8_t* row = &after[static_cast<size_t>(y * kWidth)];
    if (std::equal(row, row + kWidth, &before[static_cast<size_t>(y * kWidth)])) {
      ++skipped;
      continue;
    }
    if (skipped) lines += U16(static_cast<uint16_t>(-skipped));
    skipped = 0;
    if (kWidth % 2) lines += U16(0x8000 | row[kWidth - 1]);
    const int pairs = kWidth / 2;
    bool one_pair = true;
    for (int p = 1; p < pairs; ++p) one_pair = one_pair && row[2 * p] == row[0] && row[2 * p + 1] == row[1];
    lines += U16(1) + std::string(1, '\0');
    if (one_pair) {
      lines += static_cast<char>(-pairs);
      lines.append(reinterpret_cast<const char*>(row), 2);
    } else {
      lines += static_cast<char>(pairs);
      lines.append(reinterpret_cast<const char*>(row), static_cast<size_t>(2 * pairs));
    }
    ++coded;
  }
  return U16(static_cast<uint32_t>(coded)) + lines;
}

std::string Copy(const Pixels& pixels) { return std::string(pixels.begin(), pixels.end()); }

std::string FileOf(uint16_t magic, uint32_t speed, const std::vector<std::string>& frames, uint16_t frame_count) {
  std::string header = U32(0) + U16(magic) + U16(frame_count) + U16(kWidth) + U16(kHeight) + U16(8) + U16(0) +
                       U32(speed);
  header.resize(128, '\0');
  if (magic == 0xAF12) header.replace(80, 4, U32(128));
  std::string file = header;
  for (const std::string& frame : frames) file += frame;
  file.replace(0, 4, U32(static_cast<uint32_t>(file.size())));
  return file;
}

Pixels Picture(int seed) {
  Pixels pixels(kWidth * kHeight);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>((i * (seed + 3) / 7 + seed * 11) % 256);
  // Runs for the byte-run packets.
  std::fill(pixels.begin() + 40, pixels.begin() + 60, static_cast<uint8_t>(seed));
  return pixels;
}

std::array<uint8_t, 768> Palette(int seed, int shift) {
  std::array<uint8_t, 768> palette{};
  for (size_t i = 0; i < palette.size(); ++i) palette[i] = static_cast<uint8_t>(((i * 7 + seed * 13) % 256) >> shift << shift);
  return palette;
}

// FFmpeg's frames as red, green, blue.
std::vector<std::string> DecodeWithFfmpeg(const fs::path& file) {
  const fs::path out = file.string() + ".rgb";
  const auto run = RunProgram(ReferenceTool("ffmpeg"), {"-v", "error", "-y", "-i", file.string(), "-f", "rawvideo",
                                                        "-pix_fmt", "rgb24", out.string()});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  const std::string bytes = ReadFileBytes(out);
  std::vector<std::string> frames;
  const size_t frame_bytes = 3 * kWidth * kHeight;
  for (size_t at = 0; at + frame_bytes <= bytes.size(); at += frame_bytes) frames.push_back(bytes.substr(at, frame_bytes));
  return frames;
}

std::string OurFrame(FLICFile* flic) {
  std::string rgb;
  for (int i = 0; i < kWidth * kHeight; ++i) {
    for (int c = 0; c < 3; ++c) rgb += static_cast<char>(flic->palette[3 * flic->frameBuffer[i] + c]);
  }
  return rgb;
}

void ExpectFramesLikeFfmpeg(const fs::path& file, int frames, int tolerance) {
  const std::vector<std::string> reference = DecodeWithFfmpeg(file);
  ASSERT_GE(static_cast<int>(reference.size()), frames);
  FLICFile* flic = nullptr;
  ASSERT_EQ(FLICFileOpen(&flic, file.string().c_str()), 0);
  for (int f = 0; f < frames; ++f) {
    SCOPED_TRACE(f);
    ASSERT_EQ(FLICStreamGetNextFrame(flic), 0);
    const std::string ours = OurFrame(flic);
    for (size_t i = 0; i < ours.size(); ++i) {
      ASSERT_LE(std::abs(static_cast<uint8_t>(ours[i]) - static_cast<uint8_t>(reference[static_cast<size_t>(f)][i])),
                tolerance)
          << "byte " << i;
    }
  }
  FLICFileRelease(flic);
}

TEST_F(FlicDecoder, FrameByFrameAsFfmpegDecodes) {
  const fs::path folder = MakeTempDir();
  const Pixels a = Picture(1);
  Pixels b = a;
  for (int x = 3; x < 20; ++x) b[2 * kWidth + x] = static_cast<uint8_t>(x);
  for (int x = 0; x < kWidth; ++x) b[7 * kWidth + x] = 200;
  const Pixels c = Picture(5);

  const auto flc_palette = Palette(1, 0);
  auto changed_palette = flc_palette;
  for (int i = 30; i < 45; ++i) changed_palette[static_cast<size_t>(i)] = 255;
  const std::string flc = FileOf(
      0xAF12, 40,
      {FrameOf({Chunk(4, Colours(flc_palette, 0, 256, 0)), Chunk(15, ByteRun(a))}), FrameOf({Chunk(7, DeltaFlc(a, b))}),
       FrameOf({Chunk(4, Colours(changed_palette, 10, 5, 0)), Chunk(16, Copy(c))}), FrameOf({Chunk(13, "")}),
       FrameOf({Chunk(15, ByteRun(a))})},
      4);
  WriteFileBytes(folder / "anim.flc", flc);
  ExpectFramesLikeFfmpeg(folder / "anim.flc", 4, 0);

  const auto fli_palette = Palette(2, 2);
  const std::string fli = FileOf(
      0xAF11, 5,
      {FrameOf({Chunk(11, Colours(fli_palette, 0, 256, 2)), Chunk(15, ByteRun(a))}), FrameOf({Chunk(12, DeltaFli(a, b))}),
       FrameOf({Chunk(12, DeltaFli(b, c))}), FrameOf({Chunk(15, ByteRun(a))})},
      3);
  WriteFileBytes(folder / "anim.fli", fli);
  ExpectFramesLikeFfmpeg(folder / "anim.fli", 3, 3);
}

TEST_F(FlicDecoder, TheRingFrameLoopsToTheSecondFrame) {
  const fs::path folder = MakeTempDir();
  const Pixels a = Picture(1);
  const Pixels b = Picture(2);
  const auto palette = Palette(3, 0);
  const std::string file = FileOf(0xAF11, 5,
                                  {FrameOf({Chunk(4, Colours(palette, 0, 256, 0)), Chunk(16, Copy(a))}),
                                   FrameOf({Chunk(16, Copy(b))}), FrameOf({Chunk(16, Copy(a))})},
                                  2);
  WriteFileBytes(folder / "ring.fli", file);
  FLICFile* flic = nullptr;
  ASSERT_EQ(FLICFileOpen(&flic, (folder / "ring.fli").string().c_str()), 0);
  // The handle is packed: its fields are copied before they are compared.
  const int32_t speed = flic->speed;
  const uint16_t frame_count = flic->frameCount;
  EXPECT_EQ(speed, 71);
  EXPECT_EQ(frame_count, 2);
  const int expected_frames[] = {1, 2, 1, 2, 1};
  for (int expected : expected_frames) {
    ASSERT_EQ(FLICStreamGetNextFrame(flic), 0);
    const int current = flic->currentFrame;
    EXPECT_EQ(current, expected);
    EXPECT_EQ(flic->frameBuffer[5], (expected == 2 ? b : a)[5]);
  }
  // The image's colour table stays when the frame left the palette alone and the caller says so.
  KimImageRef image(KimCreateImageEx(kWidth, kHeight, 8, 1, 0));
  RGBQUAD* table = KimColorTable(KIMGetBitmapInfoHeader(image.Get()));
  table[0] = RGBQUAD{1, 2, 3, 0};
  EXPECT_EQ(FLICStreamFillImage8(flic, image.Get(), 1), 0);
  EXPECT_EQ(table[0].rgbBlue, 1);
  EXPECT_EQ(KIMGetBits(image.Get())[(kHeight - 1) * KIMGetScanBytes(image.Get()) + 5], a[5]);
  EXPECT_EQ(FLICStreamFillImage8(flic, image.Get(), 0), 0);
  EXPECT_EQ(table[0].rgbRed, palette[0]);
  // Rewinding starts again with the first frame.
  EXPECT_EQ(FLICStreamSetCurFrame(flic, 0), 0);
  const int rewound = flic->currentFrame;
  const int palette_changed = flic->paletteChanged;
  EXPECT_EQ(rewound, 0);
  EXPECT_EQ(palette_changed, 1);
  ASSERT_EQ(FLICStreamGetNextFrame(flic), 0);
  const int first = flic->currentFrame;
  EXPECT_EQ(first, 1);
  FLICFileRelease(flic);
}

TEST_F(FlicDecoder, DamagedFiles) {
  const fs::path folder = MakeTempDir();
  const auto palette = Palette(3, 0);
  const std::string sound =
      FileOf(0xAF12, 0, {FrameOf({Chunk(4, Colours(palette, 0, 256, 0)), Chunk(16, Copy(Picture(1)))})}, 1);
  const auto open = [&](const std::string& bytes, FLICFile** flic) {
    WriteFileBytes(folder / "damaged.flc", bytes);
    return FLICFileOpen(flic, (folder / "damaged.flc").string().c_str());
  };
  FLICFile* flic = nullptr;
  std::string deep = sound;
  deep.replace(12, 2, U16(16));
  EXPECT_EQ(open(deep, &flic), 2);
  EXPECT_EQ(flic, nullptr);
  EXPECT_EQ(open(sound.substr(0, 100), &flic), 1);
  std::string huge = sound;
  huge.replace(8, 4, U16(60000) + U16(60000));
  EXPECT_EQ(open(huge, &flic), 1);

  ASSERT_EQ(open(sound, &flic), 0);
  const int32_t speed = flic->speed;
  EXPECT_EQ(speed, 20);
  FLICFileRelease(flic);

  struct Case {
    const char* name;
    std::string bytes;
  };
  std::string zero_frame = sound;
  zero_frame.replace(128, 4, U32(0));
  std::string zero_chunk = sound;
  zero_chunk.replace(128 + 16, 4, U32(0));
  const Case cases[] = {
      {"frame of size 0", zero_frame},
      {"chunk of size 0", zero_chunk},
      {"frame cut short", sound.substr(0, sound.size() - 100)},
      {"no frame type", sound.substr(0, 132) + U16(0x1234) + sound.substr(134)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(open(c.bytes, &flic), 0);
    EXPECT_EQ(FLICStreamGetNextFrame(flic), 1);
    FLICFileRelease(flic);
  }
  EXPECT_EQ(FLICStreamGetNextFrame(nullptr), -1);
  EXPECT_EQ(FLICFileRelease(nullptr), 0);
}

}  // namespace
