// SPDX-License-Identifier: GPL-3.0-or-later
// Decodes a 60-minute MP3 to a WAV stream with vidprobe and with ffmpeg, each as a whole
// process on the same file writing to /dev/null, alternating, and prints the best time of
// each and their ratio. Usage: vidprobe_bench [rounds].
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_smoke.h"
#include "bench/bench_spawn.h"

namespace fs = std::filesystem;

namespace {

const int kSeconds = BenchWork(3600, 20);

double SecondsOf(const std::vector<std::string>& command) {
  const auto start = std::chrono::steady_clock::now();
  if (SpawnAndWait(command, true) != 0) {
    std::fprintf(stderr, "vidprobe_bench: %s failed\n", command.front().c_str());
    std::exit(1);
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : BenchWork(3, 1);
  const fs::path folder = fs::temp_directory_path() / ("kelvo-vidprobe-bench-" + std::to_string(getpid()));
  fs::create_directories(folder);
  const std::string mp3 = (folder / "hour.mp3").string();
  // A tone that sweeps, in stereo at 44.1 kHz and 192 kbit/s: what a long sound track holds.
  if (!RunReference({"ffmpeg", "-v", "error", "-nostdin", "-y", "-f", "lavfi", "-i",
                     "aevalsrc=sin(2*PI*(200+100*sin(t/7))*t)|cos(2*PI*330*t):s=44100:d=" + std::to_string(kSeconds),
                     "-c:a", "libmp3lame", "-b:a", "192k", mp3})) {
    std::fprintf(stderr, "vidprobe_bench: ffmpeg could not make the MP3\n");
    return 1;
  }
  double ours = 1e9, theirs = 1e9;
  for (int round = 0; round < rounds; ++round) {
    ours = std::min(ours, SecondsOf({KELVO_VIDPROBE, mp3}));
    theirs = std::min(theirs, SecondsOf({"ffmpeg", "-v", "error", "-nostdin", "-i", mp3, "-f", "wav", "-"}));
  }
  std::printf("%d s MP3 to WAV on standard output, best of %d: vidprobe %.3f s, ffmpeg %.3f s, ratio %.2f\n",
              kSeconds, rounds, ours, theirs, ours / theirs);
  fs::remove_all(folder);
  return 0;
}
