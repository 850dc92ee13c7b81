// SPDX-License-Identifier: GPL-3.0-or-later
// Copies a folder of 1 GB of photo-sized files with the browser's own copy and with
// "cp -a" on the same disk, alternating, and prints the best time of each and their ratio.
// Usage: file_copy_bench [folder on the disk to measure] [rounds]; the bench works in a
// "file_copy_bench.work" folder of its own inside it and removes only that.
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_smoke.h"
#include "bench/bench_spawn.h"
#include "bench/random_files.h"
#include "klu/browser/fileops/file_transfer.h"

namespace fs = std::filesystem;

namespace {

const int kPhotos = BenchWork(200, 2);
constexpr size_t kPhotoBytes = 5 << 20;  // camera JPEGs are incompressible like these bytes

void MakePhotos(const fs::path& folder) {
  WriteRandomFiles(folder, kPhotos, kPhotoBytes, 1000, 44);
  ::sync();
}

double Seconds(const std::chrono::steady_clock::time_point& start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double TimeOurs(const fs::path& from, const fs::path& to) {
  fs::remove_all(to);
  ::sync();
  const auto start = std::chrono::steady_clock::now();
  CFileTransfer copy(false, false, [](uint64_t, uint64_t) { return true; });
  if (!copy.Run({from}, {to})) std::fprintf(stderr, "our copy failed\n");
  ::sync();
  return Seconds(start);
}

double TimePeer(const fs::path& from, const fs::path& to) {
  fs::remove_all(to);
  ::sync();
  const auto start = std::chrono::steady_clock::now();
  if (!RunReference({"cp", "-a", from.string(), to.string()})) std::fprintf(stderr, "cp -a failed\n");
  ::sync();
  return Seconds(start);
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path work = (argc > 1 ? fs::path(argv[1]) : fs::current_path()) / "file_copy_bench.work";
  const int rounds = argc > 2 ? std::atoi(argv[2]) : BenchWork(3, 1);
  const fs::path photos = work / "photos", ours = work / "ours", peer = work / "peer";
  fs::remove_all(work);
  MakePhotos(photos);
  double best = 1e9, bestPeer = 1e9;
  for (int round = 0; round < rounds; ++round) {
    best = std::min(best, TimeOurs(photos, ours));
    bestPeer = std::min(bestPeer, TimePeer(photos, peer));
  }
  const double megabytes = static_cast<double>(kPhotos) * kPhotoBytes / (1 << 20);
  std::printf("copy of %d photos, %.0f MB, each time to disk (sync), best of %d\n", kPhotos, megabytes, rounds);
  std::printf("ours   %.3f s  %.0f MB/s\n", best, megabytes / best);
  std::printf("cp -a  %.3f s  %.0f MB/s\n", bestPeer, megabytes / bestPeer);
  std::printf("ours/peer %.3f\n", best / bestPeer);
  fs::remove_all(work);
  return 0;
}
