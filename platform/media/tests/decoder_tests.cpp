// SPDX-License-Identifier: GPL-3.0-or-later
// Decoding sound files that sox made: formats, lengths, tone, caps and failures.
#include "platform/media/decoder.h"

#include <gtest/gtest.h>

#include "platform/media/tests/sound_checks.h"
#include "tests/support/test_support.h"

namespace kp::media {
namespace {

using test::Channel;
using test::Sox;
using test::ToneFrequency;

struct FileCase {
  const char* name;
  std::vector<std::string> sox_format;  // output options of sox
  uint32_t rate;
  uint16_t channels;
  bool lossless;
};

// A 440 Hz tone of half a second in each file kind: the decoder gives 16-bit PCM at the file's
// rate and channels, the frames the file holds, and the tone.
TEST(Decoder, DecodesFilesOfEveryKindToTheirRateAndChannels) {
  const std::vector<FileCase> cases = {
      {"pcm.wav", {"-b", "16"}, 22050, 1, true},
      {"pcm8.wav", {"-b", "8"}, 11025, 2, false},
      {"ima.wav", {"-e", "ima-adpcm"}, 22050, 1, false},
      {"tone.flac", {"-b", "16"}, 44100, 2, true},
      {"tone.ogg", {}, 44100, 2, false},
      {"tone.aiff", {"-b", "16"}, 8000, 1, true},
  };
  const auto dir = kelvo::test::MakeTempDir("decode");
  for (const FileCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = (dir / c.name).string();
    std::vector<std::string> args = {"-n", "-r", std::to_string(c.rate), "-c", std::to_string(c.channels)};
    args.insert(args.end(), c.sox_format.begin(), c.sox_format.end());
    args.insert(args.end(), {path, "synth", "0.5", "sine", "440", "vol", "0.5"});
    Sox(args);

    DecodedSound sound;
    ASSERT_EQ(DecodeFile(path, {}, &sound), Status::kOk);
    EXPECT_EQ(sound.format, (PcmFormat{c.channels, c.rate, 16}));
    const size_t frames = sound.samples.size() / sound.format.BlockAlign();
    // IMA ADPCM and Vorbis round the length to their blocks.
    if (c.lossless) {
      EXPECT_EQ(frames, c.rate / 2);
    } else {
      EXPECT_NEAR(double(frames), c.rate / 2.0, c.rate / 20.0);
    }
    for (int channel = 0; channel < c.channels; ++channel) {
      const auto samples = Channel(sound.samples, c.channels, channel);
      EXPECT_NEAR(ToneFrequency(samples, 0, samples.size(), c.rate), 440.0, 2.0);
    }
  }
}

// A lossless file decodes to exactly the samples sox writes as raw PCM.
TEST(Decoder, LosslessFileDecodesBitExactly) {
  const auto dir = kelvo::test::MakeTempDir("exact");
  const std::string flac = (dir / "noise.flac").string(), raw = (dir / "noise.raw").string();
  Sox({"-n", "-r", "32000", "-c", "2", "-b", "16", flac, "synth", "0.3", "pinknoise", "vol", "0.4"});
  Sox({flac, "-t", "raw", "-e", "signed", "-b", "16", "-L", raw});
  DecodedSound sound;
  ASSERT_EQ(DecodeFile(flac, {}, &sound), Status::kOk);
  const std::string expected = kelvo::test::ReadFileBytes(raw);
  ASSERT_EQ(sound.samples.size(), expected.size());
  EXPECT_EQ(std::memcmp(sound.samples.data(), expected.data(), expected.size()), 0);
}

// Pulling piece by piece gives the same bytes as the whole decode; the end is reported once
// and stays reported.
TEST(Decoder, ReadsInPiecesUntilTheEnd) {
  const auto dir = kelvo::test::MakeTempDir("pieces");
  const std::string path = (dir / "tone.wav").string();
  Sox({"-n", "-r", "48000", "-c", "1", "-b", "16", path, "synth", "2", "sine", "1000"});
  Decoder decoder;
  ASSERT_EQ(decoder.Open(path), Status::kOk);
  EXPECT_EQ(decoder.DurationMs(), 2000u);
  std::vector<uint8_t> all;
  int pieces = 0;
  bool finished = false;
  while (!finished) {
    ASSERT_EQ(decoder.Read(&all, &finished), Status::kOk);
    ++pieces;
  }
  EXPECT_GT(pieces, 2);
  EXPECT_EQ(all.size(), 48000u * 2 * 2);
  const size_t size = all.size();
  ASSERT_EQ(decoder.Read(&all, &finished), Status::kOk);
  EXPECT_TRUE(finished);
  EXPECT_EQ(all.size(), size);
}

// The caps: a stated duration over the time cap is refused at opening; output over the byte
// cap fails the decode instead of being cut short; a length within both passes.
TEST(Decoder, RefusesSoundOverItsCaps) {
  const auto dir = kelvo::test::MakeTempDir("caps");
  const std::string path = (dir / "long.wav").string();
  Sox({"-n", "-r", "8000", "-c", "1", "-b", "16", path, "synth", "3", "sine", "300"});
  DecodedSound sound;
  EXPECT_EQ(DecodeFile(path, {.max_bytes = 1u << 30, .max_milliseconds = 2000}, &sound), Status::kTooLarge);
  EXPECT_EQ(DecodeFile(path, {.max_bytes = 40000, .max_milliseconds = 10000}, &sound), Status::kTooLarge);
  EXPECT_TRUE(sound.samples.empty());
  EXPECT_EQ(DecodeFile(path, {.max_bytes = 48000, .max_milliseconds = 3000}, &sound), Status::kOk);
  EXPECT_EQ(sound.samples.size(), 48000u);
}

// A raw stream whose header states no length (sox writes an unknown size when piping) is held
// by the byte cap alone.
TEST(Decoder, CapsAStreamOfUnknownLength) {
  const auto dir = kelvo::test::MakeTempDir("unknown");
  const std::string path = (dir / "stream.au").string();
  const auto run = kelvo::test::RunProgram(
      "/bin/sh", {"-c", "sox -n -r 8000 -c 1 -b 16 -t au - synth 4 sine 500 | cat > " + path});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  DecodedSound sound;
  EXPECT_EQ(DecodeFile(path, {.max_bytes = 32000, .max_milliseconds = 1000000}, &sound), Status::kTooLarge);
  EXPECT_EQ(DecodeFile(path, {.max_bytes = 64000, .max_milliseconds = 1000000}, &sound), Status::kOk);
}

TEST(Decoder, ReportsFilesWithoutSound) {
  const auto dir = kelvo::test::MakeTempDir("bad");
  kelvo::test::WriteFileBytes(dir / "text.wav", "RIFF\x10\0\0\0WAVEfmt this is no sound");
  kelvo::test::WriteGreyPgm(dir / "picture.pgm", std::vector<uint8_t>(64 * 64, 90), 64, 64);
  kelvo::test::WriteFileBytes(dir / "empty.wav", "");
  Sox({"-n", "-r", "8000", "-c", "1", "-b", "16", (dir / "silent.wav").string(), "trim", "0", "0"});
  DecodedSound sound;
  EXPECT_EQ(DecodeFile((dir / "missing.wav").string(), {}, &sound), Status::kCannotOpen);
  EXPECT_EQ(DecodeFile("", {}, &sound), Status::kCannotOpen);
  EXPECT_NE(DecodeFile((dir / "text.wav").string(), {}, &sound), Status::kOk);
  EXPECT_NE(DecodeFile((dir / "empty.wav").string(), {}, &sound), Status::kOk);
  EXPECT_EQ(DecodeFile((dir / "picture.pgm").string(), {}, &sound), Status::kNoSound);
  EXPECT_EQ(DecodeFile((dir / "silent.wav").string(), {}, &sound), Status::kNoSound);
  EXPECT_TRUE(sound.samples.empty());
  Decoder unopened;
  bool finished = false;
  std::vector<uint8_t> out;
  EXPECT_EQ(unopened.Read(&out, &finished), Status::kBadArgument);
}

}  // namespace
}  // namespace kp::media
