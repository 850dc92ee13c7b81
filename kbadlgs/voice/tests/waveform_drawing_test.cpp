// SPDX-License-Identifier: GPL-3.0-or-later
// The waveform drawn into a memory DC: where the green curve and the stereo separator lie.

#include <gtest/gtest.h>

#include <string>

#include "kbadlgs/voice/tests/memory_stream.h"
#include "kbadlgs/voice/tests/wave_test_support.h"
#include "kbadlgs/voice/wave_file_text.h"
#include "klu/utils/tests/canvas.h"

namespace {

using klu_test::Canvas;

constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// A sound of `frames` frames of 16- or 8-bit PCM whose samples come from `sample(frame, channel)`.
template <typename Sample>
void Fill(CWaveFileText& sound, int channels, int bits, int frames, Sample sample) {
  std::string data;
  for (int f = 0; f < frames; ++f)
    for (int c = 0; c < channels; ++c) {
      const int value = sample(f, c);
      data += bits == 16 ? kbadlgs_test::Le16(static_cast<uint16_t>(value)) : std::string(1, static_cast<char>(value));
    }
  kbadlgs_test::MemoryStream stream(kbadlgs_test::RiffWave(
      kbadlgs_test::Chunk("fmt ", kbadlgs_test::PcmFormat(channels, 8000, bits)) + kbadlgs_test::Chunk("data", data)));
  ASSERT_TRUE(sound.Read(stream.Record()));
}

TEST(WaveformDrawing, MonoCurveSpansItsSamplesAcrossTheColumns) {
  CWaveFileText sound;
  // Full scale both ways, then silence in the second half.
  Fill(sound, 1, 16, 4000, [](int f, int) { return f >= 2000 ? 0 : (f / 2) % 2 ? 32767 : -32768; });
  Canvas canvas(104, 64);
  sound.DrawWaveform(canvas.dc(), 104, 64);
  const RECT box = canvas.BoxOf(kGreen);
  EXPECT_EQ(box.left, 3);
  EXPECT_EQ(box.right, 101);
  EXPECT_EQ(box.top, 2);
  EXPECT_EQ(box.bottom, 62);
  // The silent half is a line on the centre row.
  EXPECT_EQ(canvas.At(80, 32), kGreen);
  EXPECT_NE(canvas.At(80, 31), kGreen);
  EXPECT_NE(canvas.At(80, 34), kGreen);
  EXPECT_EQ(canvas.BoxOf(kBlack).right, -1);
}

TEST(WaveformDrawing, StereoHalvesAndTheSeparatingLine) {
  CWaveFileText sound;
  // The left channel silent, the right one at full scale.
  Fill(sound, 2, 16, 1000, [](int f, int c) { return c == 0 ? 0 : f % 2 ? 32767 : -32768; });
  Canvas canvas(60, 84);
  sound.DrawWaveform(canvas.dc(), 60, 84);
  EXPECT_EQ(canvas.At(30, 22), kGreen);  // the left centre line, (84 - 4) / 4 + 2
  EXPECT_NE(canvas.At(30, 21), kGreen);
  EXPECT_EQ(canvas.At(30, 43), kGreen);  // the right curve, from 42 to 82
  EXPECT_EQ(canvas.At(30, 81), kGreen);
  const RECT black = canvas.BoxOf(kBlack);
  EXPECT_EQ(black.top, 42);
  EXPECT_EQ(black.bottom, 42);
  EXPECT_EQ(black.left, 2);
  EXPECT_EQ(black.right, 57);
}

TEST(WaveformDrawing, NothingWithoutSamplesOrRoom) {
  CWaveFileText sound;
  Canvas canvas(40, 40);
  sound.DrawWaveform(canvas.dc(), 40, 40);
  Fill(sound, 1, 8, 100, [](int f, int) { return (f / 2) % 2 ? 255 : 0; });
  sound.DrawWaveform(canvas.dc(), 0, 40);
  sound.DrawWaveform(canvas.dc(), 40, 4);
  EXPECT_EQ(canvas.BoxOf(kGreen).right, -1);
  sound.DrawWaveform(canvas.dc(), 40, 40);
  const RECT box = canvas.BoxOf(kGreen);
  EXPECT_EQ(box.top, 2);
  EXPECT_EQ(box.bottom, 38);
}

}  // namespace
