// SPDX-License-Identifier: GPL-3.0-or-later
// The sonorel program on sound files ffmpeg makes: lengths against ffprobe, the mixed track
// against ffmpeg's own PCM of the same files (frame count, level, the fade against ffmpeg's
// afade), silence, a file it cannot decode, and a stop through "break"; the mix list's lines.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "helpers/sonorel/mix_list.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

// Runs the built sonorel binary as a child process and judges it by exit code, output bytes and
// error text; only the MixList test calls ParseMixList in this process. Sounds and UTF-16 mix
// lists are made in a temporary directory, and the returned bytes are compared as interleaved
// 16-bit samples. Sizes are in bytes, Rms ranges in samples and times in frames, so most offsets
// carry a conversion. The last test needs environ because it spawns the program itself to hold
// both ends of its pipes.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using kelvo::test::RunProgram;
using kelvo::test::RunResult;
using sonorel::MixLine;
using sonorel::ParseMixList;

// Two channels of two bytes each, so one second of track is 48000 * 4 = 192000 bytes.
constexpr int kFrameBytes = 4;

fs::path Sonorel() { return kelvo::test::BinDir() / "sonorel"; }

// A failing ffmpeg marks the test as failed but does not end it; the caller still gets whatever
// was printed.
std::string Ffmpeg(std::vector<std::string> args) {
  args.insert(args.begin(), {"-v", "error", "-nostdin", "-y"});
  const RunResult run = RunProgram("/usr/bin/ffmpeg", args);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  return run.out;
}

// A stereo sound of `seconds` at `rate`: a 440 Hz tone left, 660 Hz right.
fs::path Tone(const fs::path& file, double seconds, int rate, const std::vector<std::string>& codec = {}) {
  std::vector<std::string> args = {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=" + std::to_string(rate),
                                   "-f", "lavfi", "-i", "sine=frequency=660:sample_rate=" + std::to_string(rate),
                                   "-filter_complex", "[0][1]amerge=inputs=2", "-t", std::to_string(seconds)};
  // Options placed after the inputs and before the output name apply to the output; with none
  // given, ffmpeg picks the codec from the file's extension.
  args.insert(args.end(), codec.begin(), codec.end());
  args.push_back(file.string());
  Ffmpeg(args);
  return file;
}

// ffmpeg's PCM of a file in the track's format, through `filters` when given.
std::string FfmpegTrack(const fs::path& file, const std::string& filters = {}) {
  std::vector<std::string> args = {"-i", file.string()};
  if (!filters.empty()) args.insert(args.end(), {"-af", filters});
  args.insert(args.end(), {"-ar", "48000", "-ac", "2", "-f", "s16le", "-"});
  return Ffmpeg(args);
}

std::string ProbedDuration(const fs::path& file) {
  return RunProgram("/usr/bin/ffprobe", {"-v", "error", "-show_entries", "format=duration", "-of",
                                         "default=noprint_wrappers=1:nokey=1", file.string()})
      .out;
}

fs::path WriteList(const fs::path& file, const std::wstring& text) {
  // The temporary stream closes at the end of this statement, so the list is complete on disk
  // before a program is started on it.
  std::ofstream(file, std::ios::binary) << kp::WideToUtf16LEBytes(L"\xFEFF" + text, false);
  return file;
}

// Times are written to hundredths of a second, so only a length that is a multiple of 0.01 s (480
// frames) reaches the program exactly. The decimal point must be a point: ParseMixList refuses
// commas.
std::wstring SoundLine(double fade, double length, const fs::path& path) {
  wchar_t numbers[64];
  std::swprintf(numbers, 64, L"0.00 %.2f 0.00 %.2f \"", fade, length);
  return numbers + path.wstring() + L"\"\r\n";
}

// `index` counts samples, not bytes or frames: even ones are left, odd ones right.
int16_t Sample(const std::string& pcm, size_t index) {
  int16_t value;
  std::memcpy(&value, pcm.data() + index * 2, 2);
  return value;
}

// The root mean square of the samples in [first, end) (sample indices), and of their difference
// to another track's when given.
double Rms(const std::string& pcm, size_t first, size_t end, const std::string* other = nullptr) {
  double sum = 0;
  for (size_t i = first; i < end; ++i) {
    const double value = Sample(pcm, i) - (other ? Sample(*other, i) : 0);
    sum += value * value;
  }
  // An empty range gives 0 instead of a division by zero.
  return end > first ? std::sqrt(sum / double(end - first)) : 0;
}

class SonorelTest : public ::testing::Test {
 protected:
  fs::path dir_ = kelvo::test::MakeTempDir("sonorel");
};

TEST(MixList, ReadsTheLinesTheSlideshowMakerWrites) {
  const auto bytes = [](const std::wstring& text) { return kp::WideToUtf16LEBytes(text, false); };
  const auto lines = ParseMixList(bytes(L"\xFEFF" L"0.00 3.00 0.00 20.50 \"/m/a \"b\" c.mp3\"\r\n"
                                        L"0.00 0.00 0.00 0.00 \"\"\r\n\r\n"
                                        L"12.25\r\n"));
  ASSERT_TRUE(lines);
  // The blank line makes no entry, so four lines give three.
  ASSERT_EQ(lines->size(), 3u);
  // Quotes inside the path are kept: it runs from the first quote of the line to the last.
  EXPECT_EQ((*lines)[0].path, "/m/a \"b\" c.mp3");
  EXPECT_DOUBLE_EQ((*lines)[0].fade_out, 3.0);
  EXPECT_DOUBLE_EQ((*lines)[0].length, 20.5);
  EXPECT_FALSE((*lines)[0].silence);
  EXPECT_EQ((*lines)[1].path, "");
  EXPECT_TRUE((*lines)[2].silence);
  EXPECT_DOUBLE_EQ((*lines)[2].length, 12.25);
  EXPECT_TRUE(ParseMixList(bytes(L"5.00")));  // no byte-order mark, no line end
  // Decimal commas, a missing number, a negative time, numbers without a path, an unclosed quote,
  // text after the closing quote, a value too large for a double, and not-a-number: each makes the
  // whole parse fail.
  for (const wchar_t* bad : {L"0,00 3,00 0,00 20,50 \"a\"", L"0.00 3.00 20.00 \"a\"", L"-1.00", L"1.00 2.00",
                             L"0.00 0.00 0.00 1.00 \"a", L"0.00 0.00 0.00 1.00 \"a\" x", L"1e400", L"nan"}) {
    EXPECT_FALSE(ParseMixList(bytes(bad))) << kp::WideToUtf8(bad);
  }
  EXPECT_FALSE(ParseMixList("\xFF\xFE\x35"));  // half a character
}

TEST_F(SonorelTest, LengthsAgreeWithFfprobe) {
  const std::vector<std::pair<std::string, std::vector<std::string>>> kinds = {
      {"wav", {}}, {"mp3", {"-c:a", "libmp3lame"}}, {"ogg", {"-c:a", "libvorbis"}}, {"wma", {"-c:a", "wmav2"}}};
  for (const auto& [extension, codec] : kinds) {
    const fs::path file = Tone(dir_ / ("tone." + extension), 2.3, 44100, codec);
    for (const char* flag : {"-T", "-t"}) {
      const RunResult run = RunProgram(Sonorel(), {flag, file.string()});
      ASSERT_EQ(run.exit_code, 0) << run.err;
      // std::stod stops at the line end both programs print after the number.
      EXPECT_NEAR(std::stod(run.out), std::stod(ProbedDuration(file)), 1e-3) << extension << " " << flag;
    }
  }
  const RunResult missing = RunProgram(Sonorel(), {"-T", (dir_ / "none.mp3").string()});
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_EQ(missing.out, "");
}

TEST_F(SonorelTest, TrackMatchesFfmpegsPcmOfTheSameFiles) {
  // Resampled from 44.1 kHz, played whole; then one at 48 kHz cut at 5 s with a 3 s fade.
  const fs::path first = Tone(dir_ / "first.ogg", 2.5, 44100, {"-c:a", "libvorbis"});
  const fs::path second = Tone(dir_ / "second.wav", 8, 48000);
  const std::string first_pcm = FfmpegTrack(first);
  // The same cut and fade as SoundLine(3, 5, second): the fade starts at 5 - 3 = 2 s.
  const std::string second_pcm = FfmpegTrack(second, "atrim=end=5,afade=t=out:st=2:d=3");
  // Whole frames over the rate: 480000 bytes are 120000 frames, 2.5 s, which the list's two
  // decimals hold exactly.
  const double first_length = double(first_pcm.size() / kFrameBytes) / 48000;
  const fs::path list = WriteList(dir_ / "show.cfg", SoundLine(0, first_length, first) + SoundLine(3, 5, second) +
                                                         L"1.50\r\n");
  const RunResult run = RunProgram(Sonorel(), {"-p", list.string()});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // These are sample indices, hence bytes / 2 and two samples a frame. With 480000 bytes of first
  // sound, split is 240000, fade is 240000 + 192000 = 432000, and end is 720000 for a second sound
  // of 5 s.
  const size_t split = first_pcm.size() / 2, fade = split + 2 * 48000 * 2, end = split + second_pcm.size() / 2;
  // The last term is the 1.5 s silence line: 72000 frames, 288000 bytes.
  ASSERT_EQ(run.out.size(), first_pcm.size() + second_pcm.size() + 48000 * 3 / 2 * kFrameBytes);
  // The resampled sound may differ by 1 % of its own level; the 48 kHz one below needs no rate
  // change and is held to less than one sample step.
  EXPECT_LT(Rms(run.out, 0, split, &first_pcm), 0.01 * Rms(first_pcm, 0, split));
  const std::string second_out = run.out.substr(first_pcm.size(), second_pcm.size());
  EXPECT_LT(Rms(second_out, 0, fade - split, &second_pcm), 1.0);
  EXPECT_LT(Rms(second_out, fade - split, end - split, &second_pcm), 1.0);  // the fade, as afade makes it
  // Two silent tracks would also agree, so the first half second (48000 samples) must be loud.
  EXPECT_GT(Rms(second_out, 0, 48000), 1000.0);
  EXPECT_EQ(Rms(run.out, end, run.out.size() / 2), 0.0);  // the silence line
}

TEST_F(SonorelTest, AFileThatCannotBeDecodedKeepsItsTimeAsSilence) {
  std::ofstream(dir_ / "broken.mp3") << "not a sound";
  const fs::path tone = Tone(dir_ / "tone.wav", 1, 48000);
  const fs::path list = WriteList(dir_ / "show.cfg", SoundLine(0, 2, dir_ / "broken.mp3") + SoundLine(0, 1, tone));
  const RunResult run = RunProgram(Sonorel(), {"-p", list.string()});
  // One failed sound turns the exit code to 1 although the whole track is still written.
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.err.find("broken.mp3"), std::string::npos) << run.err;
  ASSERT_EQ(run.out.size(), 3u * 48000 * kFrameBytes);
  // The first 2 s, as 2 * 48000 frames of two samples, must be exact zeros.
  EXPECT_EQ(Rms(run.out, 0, 2 * 48000 * 2), 0.0);
  EXPECT_GT(Rms(run.out, 2 * 48000 * 2, run.out.size() / 2), 1000.0);

  const RunResult unreadable = RunProgram(Sonorel(), {"-p", (dir_ / "none.cfg").string()});
  // A list that cannot be read has its own code, apart from the 1 of a sound that failed.
  EXPECT_EQ(unreadable.exit_code, 2);
  EXPECT_EQ(unreadable.out, "");
}

// "break" on the input ends a long track early: the reader keeps reading to the end.
TEST_F(SonorelTest, BreakOnTheInputStopsTheTrack) {
  // 600 s are 115200000 bytes, far more than a pipe holds, so the program cannot finish before
  // "break" is sent.
  const fs::path list = WriteList(dir_ / "long.cfg", L"600.00\r\n");
  int input[2], output[2];
  // Close-on-exec leaves the child only the ends duplicated onto 0 and 1 below; duplicating clears
  // the flag.
  ASSERT_EQ(pipe2(input, O_CLOEXEC), 0);
  ASSERT_EQ(pipe2(output, O_CLOEXEC), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input[0], 0);
  posix_spawn_file_actions_adddup2(&actions, output[1], 1);
  std::string program = Sonorel().string(), flag = "-p", path = list.string();
  char* argv[] = {program.data(), flag.data(), path.data(), nullptr};
  pid_t pid = -1;
  ASSERT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  close(input[0]);
  // While this process held a write end, the reading loop below would never see the end of the
  // output.
  close(output[1]);
  std::vector<char> chunk(65536);
  uint64_t total = 0;
  // The first bytes prove that the track had begun before it is told to stop.
  ssize_t got = read(output[0], chunk.data(), chunk.size());
  ASSERT_GT(got, 0);
  ASSERT_EQ(write(input[1], "break", 5), 5);
  // The pipe must be drained before waitpid: a child blocked on a full pipe could neither notice
  // the stop nor exit.
  for (total = uint64_t(got); (got = read(output[0], chunk.data(), chunk.size())) > 0;) total += uint64_t(got);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  // Kept open until the child has ended, so that "break" and not the end of the input is what
  // stopped it.
  close(input[1]);
  close(output[0]);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << status;
  EXPECT_LT(total, 600ull * 48000 * kFrameBytes);
}

}  // namespace
