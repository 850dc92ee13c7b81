// SPDX-License-Identifier: GPL-3.0-or-later
// RIFF WAVE files and IMA ADPCM against FFmpeg: its IMA ADPCM files decode to the samples
// its own decoder gives, our encoding gives the bytes of its encoder with the same block
// size, and FFmpeg reads the files we write (format and texts through ffprobe, the blocks
// decoding to what we read back).

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kba/kim_streams.h"
#include "kbadlgs/voice/tests/wave_test_support.h"
#include "kbadlgs/voice/voice_files.h"
#include "kbadlgs/voice/wave_file_text.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using kbadlgs_test::FindChunk;
using kbadlgs_test::Le32;
using kelvo::test::ReadFileBytes;
using kelvo::test::RunProgram;
using kelvo::test::WriteFileBytes;

struct Layout {
  int rate;
  int channels;
  // The division is an integer one: 8000 / 11025 is 0 and max lifts it to 1, giving 256, while
  // 44100 / 11025 is 4 and two channels give 2048. FFmpeg is handed this figure but our encoder
  // picks its own, so the data chunks match only while both follow the same formula.
  int block_align;  // 256 × channels × max(1, rate / 11025)
  double seconds;
};

// A chirp, a tone and noise, with full-scale bursts that drive the step size to its ends.
std::string Source(int channels) {
  // For the first 0.03 s of each half second this is a 90 Hz square wave at 0.999, after that the
  // 0.7 chirp. The commas inside the expression are escaped because a bare one would end the
  // filter in FFmpeg's filter syntax.
  const std::string left = "if(lt(mod(t\\,0.5)\\,0.03)\\,0.999*sgn(sin(2*PI*90*t))\\,0.7*sin(2*PI*(150+3000*t)*t))";
  const std::string right = "0.4*sin(2*PI*440*t)+0.3*(random(0)-0.5)";
  return channels == 1 ? left : left + "|" + right;
}

class WaveAgainstFfmpeg : public ::testing::TestWithParam<Layout> {
 protected:
  void SetUp() override { dir_ = kelvo::test::MakeTempDir("wav"); }

  // ASSERT_EQ needs a function returning void, and its failure leaves just this helper: the
  // calling helper goes on and still returns its path.
  static void Ffmpeg(std::vector<std::string> args) {
    // -y matters because the helpers reuse fixed names: decoded.raw is written twice within a
    // test, and FFmpeg would otherwise not overwrite it.
    args.insert(args.begin(), {"-hide_banner", "-loglevel", "error", "-y"});
    const auto run = RunProgram("/usr/bin/ffmpeg", args);
    ASSERT_EQ(run.exit_code, 0) << run.err;
  }
  fs::path MakePcm() {
    const Layout& layout = GetParam();
    const fs::path path = dir_ / "source.wav";
    Ffmpeg({"-f", "lavfi", "-i",
            "aevalsrc=" + Source(layout.channels) + ":s=" + std::to_string(layout.rate) +
                ":d=" + std::to_string(layout.seconds),
            "-c:a", "pcm_s16le", "-fflags", "+bitexact", path.string()});
    return path;
  }
  fs::path EncodeWithFfmpeg(const fs::path& pcm) {
    const fs::path path = dir_ / "ffmpeg_ima.wav";
    Ffmpeg({"-i", pcm.string(), "-c:a", "adpcm_ima_wav", "-block_size", std::to_string(GetParam().block_align),
            "-fflags", "+bitexact", path.string()});
    return path;
  }
  std::string DecodeWithFfmpeg(const fs::path& file) {
    const fs::path raw = dir_ / "decoded.raw";
    Ffmpeg({"-i", file.string(), "-f", "s16le", "-c:a", "pcm_s16le", raw.string()});
    return ReadFileBytes(raw);
  }
  // Without the section wrappers the output is plain key=value lines, in ffprobe's own order and
  // not that of the request; the expected strings follow that order.
  std::string Probe(const fs::path& file, const std::string& entries) {
    const auto run = RunProgram("/usr/bin/ffprobe", {"-v", "error", "-show_entries", entries, "-of",
                                                     "default=noprint_wrappers=1", file.string()});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    return run.out;
  }

  fs::path dir_;
};

std::string DataOf(const CWaveFileText& sound) {
  return std::string(reinterpret_cast<const char*>(sound.Data()), sound.DataLength());
}

// Read is checked with EXPECT so that the stream is closed after a failed read too. no_lock is
// TRUE at both ends, as the close has to match the open.
void ReadFile(CWaveFileText& sound, const fs::path& path) {
  tagSTREAMCB stream{};
  ASSERT_TRUE(OpenFileStreamW(path.wstring().c_str(), L"rb", &stream, TRUE));
  EXPECT_TRUE(sound.Read(&stream)) << path;
  CloseFileStream(&stream, TRUE);
}

void WriteFile(CWaveFileText& sound, const fs::path& path) {
  tagSTREAMCB stream{};
  ASSERT_TRUE(OpenFileStreamW(path.wstring().c_str(), L"wb", &stream, TRUE));
  EXPECT_TRUE(sound.Write(&stream)) << path;
  CloseFileStream(&stream, TRUE);
}

TEST_P(WaveAgainstFfmpeg, DecodesImaAdpcmBitForBit) {
  const fs::path ima = EncodeWithFfmpeg(MakePcm());
  CWaveFileText sound;
  ReadFile(sound, ima);
  ASSERT_NE(sound.FileFormat(), nullptr);
  EXPECT_EQ(sound.FileFormat()->wFormatTag, WAVE_FORMAT_IMA_ADPCM);
  EXPECT_EQ(sound.FileFormat()->nBlockAlign, GetParam().block_align);
  EXPECT_TRUE(sound.IsCompressed());
  EXPECT_EQ(sound.WorkingFormat().wBitsPerSample, 16);
  EXPECT_EQ(sound.WorkingFormat().nChannels, GetParam().channels);
  const std::string reference = DecodeWithFfmpeg(ima);
  ASSERT_FALSE(reference.empty());
  // Compared as a bool: EXPECT_EQ on strings would print the samples on a mismatch, at 44100 Hz
  // stereo some 420,000 bytes.
  EXPECT_TRUE(DataOf(sound) == reference) << sound.DataLength() << " bytes against " << reference.size();

  // A data chunk cut inside a block: the block's whole groups decode as FFmpeg decodes them.
  std::string file = ReadFileBytes(ima);
  const auto data = FindChunk(file, "data");
  ASSERT_NE(data.offset, std::string::npos);
  // Two whole blocks, then 4 bytes of block header and five 4-byte groups per channel, then 3
  // stray bytes that fill no group. For mono with 256-byte blocks that is 512 + 24 + 3 = 539
  // bytes, and the cut block gives 1 + 5 × 8 = 41 frames.
  const size_t cut = 2 * GetParam().block_align + 4 * GetParam().channels * 6 + 3;
  file = file.substr(0, data.offset + 8 + cut);
  // Both length fields have to shrink with the bytes, since a data chunk claiming more than the
  // file holds is refused.
  file.replace(data.offset + 4, 4, Le32(static_cast<uint32_t>(cut)));
  file.replace(4, 4, Le32(static_cast<uint32_t>(file.size() - 8)));
  const fs::path truncated = dir_ / "truncated.wav";
  WriteFileBytes(truncated, file);
  CWaveFileText cut_sound;
  ReadFile(cut_sound, truncated);
  const std::string cut_reference = DecodeWithFfmpeg(truncated);
  EXPECT_EQ(cut_sound.DataLength(), static_cast<int32_t>(cut_reference.size()));
  EXPECT_TRUE(DataOf(cut_sound) == cut_reference);
}

TEST_P(WaveAgainstFfmpeg, EncodesAsFfmpegAndFfprobeReadsTheFile) {
  const Layout& layout = GetParam();
  const fs::path pcm = MakePcm();
  CWaveFileText sound;
  ReadFile(sound, pcm);
  ASSERT_FALSE(sound.IsCompressed());
  // Taken before saving, because the last compressed block is filled out and the frames read back
  // no longer tell the true count.
  const int32_t frames = sound.DataLength() / (2 * layout.channels);
  sound.SetCompressed(true);
  // One text is given without its final zero (15 characters), the next with it (6 bytes); ffprobe
  // has to show both without a trace of it.
  CWaveFileText::AddChunk(sound.InfoChunks(), "INAM", reinterpret_cast<const BYTE*>("Harbour at dawn"), 15);
  CWaveFileText::AddChunk(sound.InfoChunks(), "ICMT", reinterpret_cast<const BYTE*>("gulls\0"), 6);
  const fs::path ours = dir_ / "ours.wav";
  WriteFile(sound, ours);

  const std::string written = ReadFileBytes(ours);
  const std::string theirs = ReadFileBytes(EncodeWithFfmpeg(pcm));
  EXPECT_TRUE(FindChunk(written, "data").body == FindChunk(theirs, "data").body);
  EXPECT_EQ(FindChunk(written, "fact").body, Le32(static_cast<uint32_t>(frames)));

  EXPECT_EQ(Probe(ours, "stream=codec_name,sample_rate,channels,bits_per_sample"),
            "codec_name=adpcm_ima_wav\nsample_rate=" + std::to_string(layout.rate) +
                "\nchannels=" + std::to_string(layout.channels) + "\nbits_per_sample=4\n");
  EXPECT_EQ(Probe(ours, "format_tags=title,comment"), "TAG:title=Harbour at dawn\nTAG:comment=gulls\n");

  // FFmpeg decodes our file to the samples we read back from it.
  CWaveFileText back;
  ReadFile(back, ours);
  EXPECT_TRUE(DataOf(back) == DecodeWithFfmpeg(ours));
  // The last block is decoded whole: 2.1 s at 22050 Hz are 46305 frames, which take 46 blocks of
  // 1017 and read back as 46782.
  EXPECT_GE(back.DataLength() / (2 * layout.channels), frames);
}

TEST_P(WaveAgainstFfmpeg, PcmWrittenAsPcmIsTheSameSound) {
  const fs::path pcm = MakePcm();
  CWaveFileText sound;
  ReadFile(sound, pcm);
  const fs::path ours = dir_ / "ours_pcm.wav";
  WriteFile(sound, ours);
  EXPECT_EQ(Probe(ours, "stream=codec_name"), "codec_name=pcm_s16le\n");
  EXPECT_TRUE(DecodeWithFfmpeg(ours) == DecodeWithFfmpeg(pcm));
}

// No duration ends on a block boundary, so the encoder has to fill out a last block in each
// layout: 8000 Hz for 1.3 s gives 10400 frames, 20 blocks of 505 and 300 over.
INSTANTIATE_TEST_SUITE_P(Layouts, WaveAgainstFfmpeg,
                         ::testing::Values(Layout{8000, 1, 256, 1.3}, Layout{22050, 1, 512, 2.1},
                                           Layout{11025, 2, 512, 1.7}, Layout{44100, 2, 2048, 2.4},
                                           Layout{48000, 1, 1024, 1.1}),
                         [](const auto& info) {
                           return std::to_string(info.param.rate) + "Hz" + std::to_string(info.param.channels) + "ch";
                         });

}  // namespace
