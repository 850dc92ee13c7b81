// SPDX-License-Identifier: GPL-3.0-or-later
// Rate, channel and depth changes, checked by value and against sox's resampler.
#include "platform/media/convert.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/media/decoder.h"
#include "platform/media/tests/sound_checks.h"
#include "tests/support/test_support.h"

namespace kp::media {
namespace {

using test::Channel;
using test::Sox;
using test::ToneFrequency;

std::vector<uint8_t> Pcm16(const std::vector<int16_t>& values) {
  std::vector<uint8_t> bytes(values.size() * 2);
  std::memcpy(bytes.data(), values.data(), bytes.size());
  return bytes;
}

// Depth and channel changes at one rate keep every value's meaning: 8-bit is unsigned around
// 128, mono to stereo copies, stereo to mono averages.
TEST(ConvertPcm, ChangesDepthAndChannelsByValue) {
  const PcmFormat mono16{1, 8000, 16}, stereo16{2, 8000, 16}, mono8{1, 8000, 8}, mono32{1, 8000, 32};
  std::vector<uint8_t> out;
  const auto mono = Pcm16({0, 32767, -32768, 256, -256});
  ASSERT_EQ(ConvertPcm(mono16, mono.data(), mono.size(), mono8, &out), Status::kOk);
  EXPECT_EQ(out, (std::vector<uint8_t>{128, 255, 0, 129, 127}));

  ASSERT_EQ(ConvertPcm(mono16, mono.data(), mono.size(), mono32, &out), Status::kOk);
  ASSERT_EQ(out.size(), 20u);
  int32_t second;
  std::memcpy(&second, out.data() + 4, 4);
  EXPECT_EQ(second, 32767 << 16);

  ASSERT_EQ(ConvertPcm(mono16, mono.data(), mono.size(), stereo16, &out), Status::kOk);
  EXPECT_EQ(out, Pcm16({0, 0, 32767, 32767, -32768, -32768, 256, 256, -256, -256}));

  const auto stereo = Pcm16({1000, 3000, -2000, 0, 32767, 32767});
  ASSERT_EQ(ConvertPcm(stereo16, stereo.data(), stereo.size(), mono16, &out), Status::kOk);
  EXPECT_EQ(out, Pcm16({2000, -1000, 32767}));

  // A trailing partial frame is dropped.
  ASSERT_EQ(ConvertPcm(stereo16, stereo.data(), stereo.size() - 2, mono16, &out), Status::kOk);
  EXPECT_EQ(out, Pcm16({2000, -1000}));
}

// Rate changes keep the tone and the duration, frame for frame within the resampler's edge,
// and agree with sox's resampling of the same file.
TEST(ConvertPcm, ResamplesLikeSox) {
  const auto dir = kelvo::test::MakeTempDir("resample");
  const std::string source = (dir / "tone.wav").string();
  Sox({"-n", "-r", "22050", "-c", "1", "-b", "16", source, "synth", "1", "sine", "1000", "vol", "0.5"});
  DecodedSound sound;
  ASSERT_EQ(DecodeFile(source, {}, &sound), Status::kOk);
  for (const PcmFormat to : {PcmFormat{1, 44100, 16}, PcmFormat{2, 8000, 16}, PcmFormat{1, 48000, 16}}) {
    SCOPED_TRACE(to.rate);
    std::vector<uint8_t> ours;
    ASSERT_EQ(ConvertPcm(sound.format, sound.samples.data(), sound.samples.size(), to, &ours), Status::kOk);
    const size_t frames = ours.size() / to.BlockAlign();
    EXPECT_NEAR(double(frames), double(to.rate), 2.0);
    const auto left = Channel(ours, to.channels, 0);
    EXPECT_NEAR(ToneFrequency(left, 0, left.size(), to.rate), 1000.0, 1.0);

    const std::string theirs_path = (dir / ("sox" + std::to_string(to.rate) + ".wav")).string();
    Sox({source, "-r", std::to_string(to.rate), "-c", std::to_string(to.channels), theirs_path});
    DecodedSound theirs;
    ASSERT_EQ(DecodeFile(theirs_path, {}, &theirs), Status::kOk);
    const auto reference = Channel(theirs.samples, to.channels, 0);
    EXPECT_NEAR(double(reference.size()), double(left.size()), 2.0);
    // Away from the edges the two resamplers agree within a small fraction of the amplitude.
    double error = 0, signal = 0;
    const size_t edge = to.rate / 100, end = std::min(left.size(), reference.size()) - edge;
    for (size_t i = edge; i < end; ++i) {
      error += std::pow(double(left[i]) - reference[i], 2);
      signal += std::pow(double(reference[i]), 2);
    }
    EXPECT_LT(std::sqrt(error / signal), 0.02);
  }
}

// A sound converted piece by piece, in pieces that split frames, gives the bytes it gives
// converted at once: the resampler's state goes on from piece to piece.
TEST(PcmConverter, PiecesGiveWhatTheWholeGives) {
  const auto dir = kelvo::test::MakeTempDir("stream");
  const std::string source = (dir / "tone.wav").string();
  Sox({"-n", "-r", "44100", "-c", "2", "-b", "24", source, "synth", "0.5", "sine", "700", "vol", "0.5"});
  DecodedSound sound;
  ASSERT_EQ(DecodeFile(source, {}, &sound), Status::kOk);
  const PcmFormat to{2, 48000, 16};
  std::vector<uint8_t> whole, pieces;
  ASSERT_EQ(ConvertPcm(sound.format, sound.samples.data(), sound.samples.size(), to, &whole), Status::kOk);
  PcmConverter converter;
  ASSERT_EQ(converter.Open(sound.format, to), Status::kOk);
  for (size_t at = 0, step = 1001; at < sound.samples.size(); at += step) {
    const size_t size = std::min(step, sound.samples.size() - at);
    ASSERT_EQ(converter.Convert(sound.samples.data() + at, size, &pieces), Status::kOk);
  }
  ASSERT_EQ(converter.Finish(&pieces), Status::kOk);
  EXPECT_EQ(pieces, whole);
  EXPECT_EQ(converter.Convert(sound.samples.data(), 4, &pieces), Status::kBadArgument);  // finished
}

// Raw PCM written by sox from a sound file, as bytes.
std::vector<uint8_t> SoxRaw(const std::vector<std::string>& args, const std::filesystem::path& out) {
  std::vector<std::string> all = args;
  all.push_back(out.string());
  Sox(all);
  const std::string bytes = kelvo::test::ReadFileBytes(out);
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// Packed 24-bit samples widen to 32 bits and narrow back as sox converts them (narrowing to
// the nearest value, without dither), and the extremes and halves narrow as they should.
TEST(ConvertPcm, TwentyFourBitSamplesWidenAndNarrowAsSoxConvertsThem) {
  const auto dir = kelvo::test::MakeTempDir("deep");
  const std::string tone = (dir / "tone.wav").string();
  Sox({"-n", "-r", "48000", "-c", "2", "-b", "32", "-e", "signed", tone, "synth", "0.2", "sine", "440", "sine", "661",
       "vol", "0.9"});
  const auto deep = SoxRaw({"-D", tone, "-b", "24", "-e", "signed", "-t", "raw"}, dir / "deep.raw");
  const auto wide = SoxRaw({tone, "-b", "32", "-e", "signed", "-t", "raw"}, dir / "wide.raw");
  const auto widened = SoxRaw({"-t", "raw", "-r", "48000", "-c", "2", "-b", "24", "-e", "signed", (dir / "deep.raw").string(),
                               "-b", "32", "-e", "signed", "-t", "raw"},
                              dir / "widened.raw");
  const PcmFormat stereo24{2, 48000, 24}, stereo32{2, 48000, 32};
  ASSERT_EQ(deep.size(), 9600u * 2 * 3);
  std::vector<uint8_t> out;
  ASSERT_EQ(ConvertPcm(stereo32, wide.data(), wide.size(), stereo24, &out), Status::kOk);
  EXPECT_TRUE(out == deep) << "32 to 24 bits: " << out.size() << " bytes";
  ASSERT_EQ(ConvertPcm(stereo24, deep.data(), deep.size(), stereo32, &out), Status::kOk);
  EXPECT_TRUE(out == widened) << "24 to 32 bits: " << out.size() << " bytes";

  const PcmFormat mono24{1, 8000, 24}, mono32{1, 8000, 32};
  const std::vector<int32_t> values = {INT32_MAX, INT32_MIN, 0x17F, 0x180, -0x180, -0x181};
  std::vector<uint8_t> pcm(values.size() * 4);
  std::memcpy(pcm.data(), values.data(), pcm.size());
  ASSERT_EQ(ConvertPcm(mono32, pcm.data(), pcm.size(), mono24, &out), Status::kOk);
  EXPECT_EQ(out, (std::vector<uint8_t>{0xFF, 0xFF, 0x7F, 0x00, 0x00, 0x80, 0x01, 0, 0, 0x02, 0, 0, 0xFF, 0xFF, 0xFF,
                                       0xFE, 0xFF, 0xFF}));
}

TEST(ConvertPcm, RefusesUnsupportedFormatsAndEmptySources) {
  const auto data = Pcm16({1, 2, 3, 4});
  const PcmFormat good{1, 8000, 16};
  std::vector<uint8_t> out = {9};
  for (const PcmFormat bad : {PcmFormat{1, 8000, 12}, PcmFormat{0, 8000, 16}, PcmFormat{9, 8000, 16},
                              PcmFormat{1, 0, 16}, PcmFormat{1, 500000, 16}}) {
    EXPECT_EQ(ConvertPcm(bad, data.data(), data.size(), good, &out), Status::kBadArgument);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(ConvertPcm(good, data.data(), data.size(), bad, &out), Status::kBadArgument);
  }
  EXPECT_EQ(ConvertPcm(good, data.data(), 1, good, &out), Status::kBadArgument);
  EXPECT_EQ(ConvertPcm(good, nullptr, 8, good, &out), Status::kBadArgument);
  EXPECT_EQ(ConvertPcm(good, data.data(), data.size(), good, nullptr), Status::kBadArgument);
}

}  // namespace
}  // namespace kp::media
