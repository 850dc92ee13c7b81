// SPDX-License-Identifier: GPL-3.0-or-later
// Voice notes in other sound formats: MP3, FLAC and Ogg Vorbis files made by ffmpeg and sox
// load as 16-bit PCM through the sound layer, and a note's rate, channels and depth change
// through its resampler.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kba/kim_streams.h"
#include "kbadlgs/voice/sound_conversion.h"
#include "kbadlgs/voice/voice_files.h"
#include "kbadlgs/voice/wave_file_text.h"
#include "platform/media/tests/sound_checks.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using kp::media::test::Channel;
using kp::media::test::Sox;
using kp::media::test::ToneFrequency;
using kelvo::test::ReadFileBytes;
using kelvo::test::RunProgram;
using kelvo::test::WriteFileBytes;

constexpr int kRate = 22050;

BOOL ReadSound(CWaveFileText& sound, const fs::path& path) {
  tagSTREAMCB stream{};
  if (!OpenFileStreamW(path.wstring().c_str(), L"rb", &stream, TRUE)) return FALSE;
  const BOOL read = sound.Read(&stream);
  CloseFileStream(&stream, TRUE);
  return read;
}

std::vector<uint8_t> Samples(const CWaveFileText& sound) {
  return {sound.Data(), sound.Data() + sound.DataLength()};
}

// One second of a 440 Hz tone, mono at 22050 Hz, in a file of each kind.
struct ForeignFile {
  const char* name;
  const char* maker;  // "sox" or "ffmpeg"
  bool lossless;
};

class ForeignVoiceNote : public ::testing::TestWithParam<ForeignFile> {
 protected:
  void SetUp() override { dir_ = kelvo::test::MakeTempDir("foreign_note"); }

  fs::path Make() {
    const ForeignFile& file = GetParam();
    const fs::path path = dir_ / file.name;
    if (std::string(file.maker) == "sox") {
      Sox({"-n", "-r", std::to_string(kRate), "-c", "1", "-b", "16", path.string(), "synth", "1", "sine", "440",
           "vol", "0.5"});
    } else {
      const auto run = RunProgram("/usr/bin/ffmpeg", {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                                      "sine=frequency=440:sample_rate=22050:duration=1", "-ac", "1",
                                                      "-c:a", "libmp3lame", "-b:a", "64k", path.string()});
      EXPECT_EQ(run.exit_code, 0) << run.err;
    }
    return path;
  }

  fs::path dir_;
};

TEST_P(ForeignVoiceNote, LoadsAsSixteenBitPcmOfTheFilesRateAndChannels) {
  const fs::path path = Make();
  CWaveFileText sound;
  ASSERT_TRUE(ReadSound(sound, path));

  const WAVEFORMATEX& working = sound.WorkingFormat();
  EXPECT_EQ(working.wFormatTag, WAVE_FORMAT_PCM);
  EXPECT_EQ(working.nChannels, 1);
  EXPECT_EQ(working.nSamplesPerSec, static_cast<DWORD>(kRate));
  EXPECT_EQ(working.wBitsPerSample, 16);
  EXPECT_EQ(working.nBlockAlign, 2);
  ASSERT_NE(sound.FileFormat(), nullptr);
  EXPECT_EQ(sound.FileFormat()->wFormatTag, WAVE_FORMAT_PCM);
  EXPECT_EQ(sound.FileFormat()->nSamplesPerSec, static_cast<DWORD>(kRate));
  EXPECT_FALSE(sound.IsCompressed());

  const std::vector<uint8_t> samples = Samples(sound);
  const auto tone = Channel(samples, 1, 0);
  if (GetParam().lossless) {
    // sox's own decode of the file is the reference, byte for byte.
    const fs::path raw = dir_ / "reference.raw";
    Sox({path.string(), "-t", "raw", "-e", "signed", "-b", "16", "-L", raw.string()});
    EXPECT_EQ(std::string(samples.begin(), samples.end()), ReadFileBytes(raw));
  } else {
    // A lossy coder adds its delay and padding: about a second, the tone kept.
    EXPECT_NEAR(static_cast<double>(tone.size()), kRate, kRate * 0.1);
  }
  EXPECT_NEAR(sound.GetDurationMs(0), 1000, GetParam().lossless ? 0 : 100);
  EXPECT_NEAR(ToneFrequency(tone, tone.size() / 4, tone.size() * 3 / 4, kRate), 440.0, 2.0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ForeignVoiceNote,
                         ::testing::Values(ForeignFile{"note.flac", "sox", true}, ForeignFile{"note.ogg", "sox", false},
                                           ForeignFile{"note.mp3", "ffmpeg", false}),
                         [](const auto& info) {
                           std::string name = info.param.name;
                           return name.substr(name.find('.') + 1);
                         });

TEST(ForeignVoiceNoteFailures, KeepTheSoundLoadedBefore) {
  const fs::path dir = kelvo::test::MakeTempDir("foreign_note_bad");
  CWaveFileText sound;
  WAVEFORMATEX format{WAVE_FORMAT_PCM, 1, kRate, kRate * 2, 2, 16, 0};
  ASSERT_TRUE(sound.CreateEmpty(&format, 100));
  const int32_t length = sound.DataLength();

  WriteFileBytes(dir / "text.mp3", "not a sound, only words\n");
  WriteFileBytes(dir / "empty.ogg", "");
  for (const char* name : {"text.mp3", "empty.ogg"}) {
    EXPECT_FALSE(ReadSound(sound, dir / name)) << name;
    EXPECT_EQ(sound.DataLength(), length) << name;
  }
  tagSTREAMCB unnamed{};  // a stream that is not RIFF and names no file
  unnamed.read = [](tagSTREAMCB*, void*, int32_t) { return int32_t{0}; };
  unnamed.seek = [](tagSTREAMCB*, int32_t, int32_t) { return int32_t{0}; };
  unnamed.tell = [](tagSTREAMCB*) { return uint32_t{0}; };
  EXPECT_FALSE(sound.Read(&unnamed));
  EXPECT_EQ(sound.DataLength(), length);
}

// ChangeFormat between PCM formats: the length follows the rate and channels, the tone stays.
struct FormatChange {
  int channels, rate, bits;
};

class VoiceNoteFormatChange : public ::testing::TestWithParam<FormatChange> {};

TEST_P(VoiceNoteFormatChange, KeepsTheToneAtTheNewRate) {
  const fs::path dir = kelvo::test::MakeTempDir("note_change");
  const fs::path path = dir / "tone.flac";
  Sox({"-n", "-r", std::to_string(kRate), "-c", "1", "-b", "16", path.string(), "synth", "1", "sine", "440", "vol",
       "0.5"});
  CWaveFileText sound;
  ASSERT_TRUE(ReadSound(sound, path));

  const FormatChange& change = GetParam();
  ASSERT_TRUE(sound.ChangeFormat(change.channels, change.rate, change.bits));
  const WAVEFORMATEX& working = sound.WorkingFormat();
  EXPECT_EQ(working.wFormatTag, WAVE_FORMAT_PCM);
  EXPECT_EQ(working.nChannels, change.channels);
  EXPECT_EQ(working.nSamplesPerSec, static_cast<DWORD>(change.rate));
  EXPECT_EQ(working.wBitsPerSample, change.bits);
  EXPECT_EQ(working.nBlockAlign, change.channels * change.bits / 8);
  EXPECT_EQ(sound.DataLength() % working.nBlockAlign, 0);
  // One second at the new rate (the resampler's tail is included, nothing cut).
  EXPECT_NEAR(sound.GetDurationMs(0), 1000, 2);

  // Every channel carries the tone; 8-bit samples are widened to compare.
  std::vector<uint8_t> pcm16;
  for (int32_t i = 0; i < sound.DataLength(); i += change.bits / 8) {
    const int value = change.bits == 8 ? (sound.Data()[i] - 128) * 256
                                       : static_cast<int16_t>(sound.Data()[i] | sound.Data()[i + 1] << 8);
    pcm16.push_back(static_cast<uint8_t>(value));
    pcm16.push_back(static_cast<uint8_t>(value >> 8));
  }
  for (int channel = 0; channel < change.channels; ++channel) {
    const auto tone = Channel(pcm16, change.channels, channel);
    EXPECT_NEAR(ToneFrequency(tone, tone.size() / 4, tone.size() * 3 / 4, change.rate), 440.0, 2.0) << channel;
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, VoiceNoteFormatChange,
                         ::testing::Values(FormatChange{1, 44100, 16}, FormatChange{2, 8000, 16},
                                           FormatChange{1, 11025, 8}, FormatChange{2, 48000, 16}));

TEST(AcmConvertBufferPcm, RefusesFormatsTheResamplerDoesNot) {
  const std::vector<BYTE> source(400, 0);
  const WAVEFORMATEX from{WAVE_FORMAT_PCM, 1, kRate, kRate * 2, 2, 16, 0};
  const WAVEFORMATEX cases[] = {
      {WAVE_FORMAT_PCM, 1, kRate, kRate * 3, 3, 12, 0},      // a depth the layer does not know
      {WAVE_FORMAT_PCM, 1, 500, 1000, 2, 16, 0},             // a rate below what the layer accepts
      {WAVE_FORMAT_PCM, 9, kRate, kRate * 18, 18, 16, 0},    // more channels than it accepts
      {WAVE_FORMAT_IMA_ADPCM, 2, 44100, 44251, 2048, 4, 2},  // ADPCM at another layout
  };
  for (const WAVEFORMATEX& to : cases) {
    BYTE* out = reinterpret_cast<BYTE*>(1);
    int32_t out_length = -1;
    EXPECT_FALSE(AcmConvertBuffer(&from, &to, source.data(), static_cast<int32_t>(source.size()), &out, &out_length))
        << to.nChannels << " " << to.nSamplesPerSec << " " << to.wBitsPerSample;
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(out_length, 0);
  }
}

}  // namespace
