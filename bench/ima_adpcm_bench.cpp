// SPDX-License-Identifier: GPL-3.0-or-later
// IMA ADPCM encoding of ten minutes of sound, file to file, beside FFmpeg's encoder with the
// same block size: reading the PCM file, encoding and writing the compressed file.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <utility>

#include "bench/bench_run.h"
#include "kba/kim_streams.h"
#include "kbadlgs/voice/voice_files.h"
#include "kbadlgs/voice/wave_file_text.h"

namespace {

constexpr int kSeconds = 600;

// The block size of a voice note's compressed file: 256 bytes per channel and 11025 Hz.
int BlockAlign(int rate, int channels) { return 256 * channels * std::max(1, rate / 11025); }

// Ten minutes of pink noise in 16-bit PCM, made once per layout.
const std::string& Source(int rate, int channels) {
  static std::map<std::pair<int, int>, std::string> made;
  std::string& path = made[{rate, channels}];
  if (path.empty()) {
    path = (BenchFolder() / ("source_" + std::to_string(rate) + "_" + std::to_string(channels) + ".wav")).string();
    if (SpawnAndWait({"ffmpeg", "-y", "-f", "lavfi", "-i",
                      "anoisesrc=c=pink:a=0.3:r=" + std::to_string(rate) + ":d=" + std::to_string(kSeconds), "-ac",
                      std::to_string(channels), "-c:a", "pcm_s16le", path},
                     true) != 0)
      std::abort();
  }
  return path;
}

void EncodeImaAdpcm(benchmark::State& state) {
  const int rate = static_cast<int>(state.range(0));
  const int channels = static_cast<int>(state.range(1));
  const std::string& source = Source(rate, channels);
  const std::string target = (BenchFolder() / "ours.wav").string();
  for (auto _ : state) {
    CWaveFileText sound;
    tagSTREAMCB in{};
    if (!OpenFileStreamA(source.c_str(), "rb", &in, TRUE) || !sound.Read(&in)) std::abort();
    CloseFileStream(&in, TRUE);
    sound.SetCompressed(true);
    tagSTREAMCB out{};
    if (!OpenFileStreamA(target.c_str(), "wb", &out, TRUE) || !sound.Write(&out)) std::abort();
    CloseFileStream(&out, TRUE);
  }
}

void FfmpegImaAdpcm(benchmark::State& state) {
  const int rate = static_cast<int>(state.range(0));
  const int channels = static_cast<int>(state.range(1));
  const std::string& source = Source(rate, channels);
  const std::string target = (BenchFolder() / "ffmpeg.wav").string();
  for (auto _ : state) {
    if (!RunReference({"ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-i", source, "-c:a", "adpcm_ima_wav",
                       "-block_size", std::to_string(BlockAlign(rate, channels)), target}))
      state.SkipWithError("ffmpeg failed");
  }
}

// Rates and channels: a mono voice note and a stereo one at CD rate.
void Layouts(benchmark::internal::Benchmark* bench) {
  bench->Args({22050, 1})->Args({44100, 2})->ArgNames({"rate", "channels"});
  bench->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(BenchMinTime(3));
}

}  // namespace

BENCHMARK(EncodeImaAdpcm)->Apply(Layouts);
BENCHMARK(FfmpegImaAdpcm)->Apply(Layouts);

BENCHMARK_MAIN();
