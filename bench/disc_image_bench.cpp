// SPDX-License-Identifier: GPL-3.0-or-later
// The burner's image mode on a 2 GB tree of photos (400 files of 5 MB in 20 folders) against
// "xorriso -as mkisofs -J" on the same tree, each a whole process writing an ISO 9660 image
// with Joliet names into a file, alternating; the image is removed after each run. Prints the
// best time of each and ours/xorriso; the goal is at most 1.2. Usage: disc_image_bench [rounds].
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_smoke.h"
#include "bench/bench_spawn.h"
#include "klu/utils/burn_project.h"
#include "platform/win/text.h"

namespace fs = std::filesystem;

namespace {

const int kFolders = BenchWork(20, 2);
const int kFilesPerFolder = BenchWork(20, 2);
const size_t kFileBytes = BenchWork<size_t>(5 << 20, 1 << 20);

// The tree below `root`, and the project of all its files at the same places on the disc.
BurnDataJob MakeTree(const fs::path& root) {
  std::vector<char> bytes(kFileBytes);
  uint32_t state = 12345;
  for (char& byte : bytes) byte = static_cast<char>((state = state * 1103515245u + 12345u) >> 24);
  BurnDataJob job;
  job.strVolumeLabel = L"PHOTOS";
  for (int folder = 0; folder < kFolders; ++folder) {
    const std::string name = "Trip " + std::to_string(folder);
    fs::create_directories(root / name);
    for (int file = 0; file < kFilesPerFolder; ++file) {
      const std::string photo = "IMG_" + std::to_string(folder * 100 + file) + ".JPG";
      bytes[0] = static_cast<char>(file);  // no two files alike
      std::ofstream(root / name / photo, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
      BurnFileEntry entry{};
      kp::Utf8ToWide((root / name / photo).string()).copy(entry.szSourcePath, MAX_PATH - 1);
      kp::Utf8ToWide("\\" + name + "\\" + photo).copy(entry.szName, MAX_PATH - 1);
      job.entries.push_back(entry);
    }
  }
  return job;
}

// The time of the command, which must leave an image at least as large as the files it holds.
double SecondsOf(const std::vector<std::string>& command, const fs::path& image, uintmax_t contents) {
  const auto start = std::chrono::steady_clock::now();
  std::error_code error;
  if (SpawnAndWait(command, true) != 0 || fs::file_size(image, error) < contents || error) {
    std::fprintf(stderr, "disc_image_bench: %s failed\n", command.front().c_str());
    std::exit(1);
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  fs::remove(image);
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : BenchWork(3, 1);
  const fs::path folder = fs::temp_directory_path() / ("kelvo-disc-image-bench-" + std::to_string(getpid()));
  const fs::path tree = folder / "tree", project = folder / "project.xml", image = folder / "out.iso";
  const BurnDataJob job = MakeTree(tree);
  if (!WriteBurnProjectFile(kp::Utf8ToWide(project.string()), BuildBurnProjectXml(&job, BurnVideoJob{}))) {
    std::fprintf(stderr, "disc_image_bench: the project could not be written\n");
    return 1;
  }
  const uintmax_t contents = kFileBytes * job.entries.size();
  double ours = 1e9, theirs = 1e9;
  for (int round = 0; round < rounds; ++round) {
    ours = std::min(ours, SecondsOf({KELVO_DISC_IMAGE_TOOL, project.string(), image.string()}, image, contents));
    theirs = std::min(theirs, SecondsOf({"xorriso", "-as", "mkisofs", "-J", "-V", "PHOTOS", "-o", image.string(),
                                         tree.string()},
                                        image, contents));
  }
  const double megabytes = static_cast<double>(contents) / (1 << 20);
  std::printf("%.0f MB in %zu files to an ISO image, best of %d: kdisc %.3f s, xorriso %.3f s, ratio %.2f\n",
              megabytes, job.entries.size(), rounds, ours, theirs, ours / theirs);
  fs::remove_all(folder);
  return 0;
}
