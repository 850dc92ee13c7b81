// SPDX-License-Identifier: GPL-3.0-or-later
// The vidprobe program on sound files ffmpeg makes: its WAV stream against ffmpeg's own PCM
// of the same file and against ffprobe's reading of the stream, its lengths against ffprobe,
// and its answers to wrong arguments and to files it cannot decode.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using kelvo::test::RunProgram;
using kelvo::test::RunResult;

// Runs the built vidprobe as a child process in its three modes (no switch, "-T", "-t") and
// compares exit code, standard output and standard error. Decoding failures end with code 0 and
// are told only on standard error, so the code alone proves little and the texts are checked with
// it. The program returns -1 for wrong arguments; an exit status keeps the low 8 bits, hence 255.
constexpr int kArgumentError = 255;

RunResult Vidprobe(const std::vector<std::string>& args) { return RunProgram(kelvo::test::BinDir() / "vidprobe", args); }

// Runs ffmpeg quietly with `args`; fails the test when it fails.
std::string Ffmpeg(std::vector<std::string> args) {
  // Placed before the caller's arguments; -nostdin keeps ffmpeg off the test's own input and -y
  // lets it overwrite a file without asking.
  args.insert(args.begin(), {"-v", "error", "-nostdin", "-y"});
  const RunResult run = RunProgram("/usr/bin/ffmpeg", args);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  return run.out;
}

// Answers the bare values, one a line, without their names.
std::string Probe(const fs::path& file, const std::string& entries) {
  const RunResult run = RunProgram("/usr/bin/ffprobe", {"-v", "error", "-show_entries", entries, "-of",
                                                        "default=noprint_wrappers=1:nokey=1", file.string()});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  return run.out;
}

// Builds the value from the highest byte down: 44 AC 00 00 gives 0xAC44 = 44100. The cast to
// uint8_t keeps bytes from 0x80 up from being sign-extended. The caller makes sure that four bytes
// lie at `at`.
uint32_t Le32(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | uint8_t(bytes[at + i]);
  return value;
}

uint16_t Le16(const std::string& bytes, size_t at) { return uint16_t(uint8_t(bytes[at]) | uint8_t(bytes[at + 1]) << 8); }

class VidprobeTest : public ::testing::Test {
 protected:
  fs::path dir_ = kelvo::test::MakeTempDir("vidprobe");
};

TEST_F(VidprobeTest, WrongArgumentsAreToldAndAnUnknownSwitchDoesNothing) {
  const fs::path sound = dir_ / "tone.wav";
  Ffmpeg({"-f", "lavfi", "-i", "sine=frequency=440:duration=0.5", sound.string()});
  struct Case {
    std::vector<std::string> args;
    int exit_code;
    std::string err;
  };
  // The number of arguments is checked before any switch is read, so two valid switches with a
  // file are still too many. "-tt" shows that a switch must match whole, not by its beginning.
  const Case cases[] = {
      {{}, kArgumentError, "Too few arguments!\n"},
      {{"-t", "-T", sound.string()}, kArgumentError, "Too many arguments!\n"},
      {{"-x", sound.string()}, 0, ""},
      {{"-tt", sound.string()}, 0, ""},
  };
  for (const Case& c : cases) {
    const RunResult run = Vidprobe(c.args);
    EXPECT_EQ(run.exit_code, c.exit_code) << c.args.size();
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.out, "");
  }
}

// Each file's WAV stream: the header of its PCM with both lengths unknown, then exactly the
// samples ffmpeg decodes from it (a step of one at most); ffprobe and sox read the stream as such a WAV,
// "-T" prints the PCM bytes over the byte rate and "-t" the container's duration.
TEST_F(VidprobeTest, TheStreamHoldsTheFilesSoundAndTheLengthsAgreeWithFfprobe) {
  struct Case {
    const char* name;
    std::vector<std::string> make;
    uint16_t channels;
    uint32_t rate;
  };
  const Case cases[] = {
      {"stereo.wav", {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=1.5", "-ac", "2"}, 2, 44100},
      {"mono.mp3", {"-f", "lavfi", "-i", "sine=frequency=300:sample_rate=22050:duration=2.2", "-c:a", "libmp3lame"}, 1, 22050},
      {"stereo.ogg", {"-f", "lavfi", "-i", "sine=frequency=500:sample_rate=48000:duration=1.25", "-ac", "2", "-c:a", "libvorbis"}, 2,
       48000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = dir_ / c.name;
    std::vector<std::string> make = c.make;
    make.push_back(file.string());
    Ffmpeg(make);

    const RunResult run = Vidprobe({file.string()});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // Fatal, because the header reads below need all 44 bytes, and a stream with a header but no
    // samples would prove nothing.
    ASSERT_GT(run.out.size(), 44u);
    EXPECT_EQ(run.out.substr(0, 4), "RIFF");
    EXPECT_EQ(Le32(run.out, 4), 0xFFFFFFFFu);
    EXPECT_EQ(run.out.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(Le32(run.out, 16), 16u);
    EXPECT_EQ(Le16(run.out, 20), 1u);
    EXPECT_EQ(Le16(run.out, 22), c.channels);
    EXPECT_EQ(Le32(run.out, 24), c.rate);
    // Rate times channels times two bytes: 44100 * 2 * 2 = 176400 for the first case.
    EXPECT_EQ(Le32(run.out, 28), c.rate * c.channels * 2);
    EXPECT_EQ(Le16(run.out, 32), c.channels * 2);
    EXPECT_EQ(Le16(run.out, 34), 16u);
    EXPECT_EQ(run.out.substr(36, 4), "data");
    EXPECT_EQ(Le32(run.out, 40), 0xFFFFFFFFu);

    const std::string pcm = run.out.substr(44);
    // No rate or channel count is asked for, so ffmpeg keeps the file's own, as vidprobe is
    // expected to.
    const std::string reference = Ffmpeg({"-i", file.string(), "-f", "s16le", "-"});
    // Fatal, since the loop below reads both strings at the same offsets.
    ASSERT_EQ(pcm.size(), reference.size());
    int worst = 0;
    for (size_t i = 0; i + 1 < pcm.size(); i += 2) {
      // Read as unsigned, then made signed, then widened to int, so that even the difference of
      // opposite extremes (65535) fits.
      const int ours = int16_t(Le16(pcm, i)), theirs = int16_t(Le16(reference, i));
      worst = std::max(worst, std::abs(ours - theirs));
    }
    EXPECT_LE(worst, 1);

    const fs::path written = dir_ / (std::string(c.name) + ".out.wav");
    kelvo::test::WriteFileBytes(written, run.out);
    EXPECT_EQ(Probe(written, "stream=codec_name,sample_rate,channels"),
              "pcm_s16le\n" + std::to_string(c.rate) + "\n" + std::to_string(c.channels) + "\n");
    EXPECT_EQ(RunProgram("/usr/bin/soxi", {"-r", written.string()}).out, std::to_string(c.rate) + "\n");
    EXPECT_EQ(RunProgram("/usr/bin/soxi", {"-c", written.string()}).out, std::to_string(c.channels) + "\n");

    char expected[32];
    // Rounded with the program's own "%.4f": 1.5 s of stereo at 44100 Hz are 264600 bytes, and
    // 264600 / 176400 prints as 1.5000.
    std::snprintf(expected, sizeof expected, "%.4f\n", double(pcm.size()) / (c.rate * c.channels * 2));
    const RunResult length = Vidprobe({"-T", file.string()});
    EXPECT_EQ(length.exit_code, 0);
    EXPECT_EQ(length.out, expected);

    const RunResult duration = Vidprobe({"-t", file.string()});
    EXPECT_EQ(duration.exit_code, 0) << duration.err;
    // Exactly four decimals and a line end: in "1.5000\n" the point is at 1 and the size is 1 + 6
    // = 7.
    ASSERT_EQ(duration.out.size(), duration.out.find('.') + 6) << duration.out;
    // The allowance covers the rounding to four decimals.
    EXPECT_NEAR(std::stod(duration.out), std::stod(Probe(file, "format=duration")), 1e-4);
  }
}

TEST_F(VidprobeTest, FilesWithoutDecodableSoundWriteNothingAndEndWithZero) {
  const fs::path video = dir_ / "silent-film.mp4";
  Ffmpeg({"-f", "lavfi", "-i", "testsrc=size=64x48:duration=0.5", "-c:v", "mpeg4", video.string()});
  const fs::path missing = dir_ / "gone.mp3";
  struct Case {
    fs::path file;
    const char* code;
  };
  // A film without a sound stream and a file that cannot be opened are told apart by their codes.
  for (const Case& c : {Case{video, "Graph error 0x80040217:\n\n"}, Case{missing, "Graph error 0x80004005:\n\n"}}) {
    // The empty mode stands for a call without a switch, so no argument is added for it.
    for (const char* mode : {"", "-T"}) {
      std::vector<std::string> args{c.file.string()};
      if (*mode) args.insert(args.begin(), mode);
      const RunResult run = Vidprobe(args);
      EXPECT_EQ(run.exit_code, 0) << c.file << mode;
      EXPECT_EQ(run.out, "");
      // rfind from position 0 finds the code only at the very start of the message.
      EXPECT_EQ(run.err.rfind(c.code, 0), 0u) << run.err;
      // The number after these words is not compared, because it moves with edits to vidprobe.cpp.
      EXPECT_NE(run.err.find("In 'vidprobe.cpp' at line "), std::string::npos);
    }
  }
}

// A sound stream that holds no sample: no header either, and a length of 0.
TEST_F(VidprobeTest, ASoundWithoutSamplesWritesNotEvenTheHeader) {
  const fs::path empty = dir_ / "empty.wav";
  Ffmpeg({"-f", "lavfi", "-i", "anullsrc=r=44100:cl=stereo", "-t", "0", empty.string()});
  const RunResult run = Vidprobe({empty.string()});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, "");
  // No piece reaches the renderer, so its byte rate stays 0 and the program prints 0 instead of
  // dividing by it.
  EXPECT_EQ(Vidprobe({"-T", empty.string()}).out, "0.0000\n");
}

}  // namespace
