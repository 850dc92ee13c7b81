// SPDX-License-Identifier: GPL-3.0-or-later
// The folder of 10,000 camera-size JPEGs that the browser's benchmarks open: made once with
// ImageMagick (tagged by exiftool as a camera would) under the build tree and kept for later
// runs. A few dozen distinct pictures are made; the other names are hard links to them, so the
// folder costs the disk a few hundred megabytes, while every name is a file of its own to the
// browser and to the peers.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_spawn.h"

constexpr int kBrowserPhotos = 10000;
constexpr int kBrowserDistinctPhotos = 24;
constexpr int kBrowserPhotoWidth = 4000, kBrowserPhotoHeight = 3000;

// The photo of index `i` (0 to kBrowserPhotos - 1) in the folder.
inline std::filesystem::path BrowserPhotoPath(const std::filesystem::path& folder, int i) {
  char name[32];
  std::snprintf(name, sizeof(name), "IMG_%05d.jpg", i + 1);
  return folder / name;
}

// The folder of the distinct pictures behind the photos' names.
inline std::filesystem::path BrowserPictureFolder(const std::filesystem::path& folder) {
  return folder.parent_path() / "browser-photos-pictures";
}

// Asks the kernel to forget the photos' pages, so that the next reader finds them on the disk
// only: every name is a hard link to one of the distinct pictures, whose pages are theirs. A
// benchmark without root can do no more for a cold start; false when a picture would not open.
inline bool ForgetBrowserPhotoPages(const std::filesystem::path& folder) {
  bool forgotten = true;
  for (const auto& entry : std::filesystem::directory_iterator(BrowserPictureFolder(folder))) {
    const int fd = open(entry.path().c_str(), O_RDONLY);
    if (fd < 0) {
      forgotten = false;
      continue;
    }
    fdatasync(fd);
    if (posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) != 0) forgotten = false;
    close(fd);
  }
  return forgotten;
}

// The folder (<build>/bench/browser-photos), made on first use; empty when it could not be made.
inline std::filesystem::path BrowserPhotoFolder() {
  namespace fs = std::filesystem;
  const fs::path folder = fs::read_symlink("/proc/self/exe").parent_path() / "browser-photos";
  const fs::path done = folder.parent_path() / "browser-photos.done";
  if (fs::exists(done)) return folder;
  std::fprintf(stderr, "making %d photos of %dx%d in %s (once)\n", kBrowserPhotos, kBrowserPhotoWidth,
               kBrowserPhotoHeight, folder.c_str());
  std::error_code ignored;
  fs::remove_all(folder, ignored);
  fs::create_directories(folder);
  const fs::path pictures = BrowserPictureFolder(folder);
  fs::create_directories(pictures);
  // Eight pictures at a time: plasma at this size takes ImageMagick seconds each.
  std::vector<fs::path> distinct;
  bool failed = false;  // a picture that did not start or did not end well spoils the set
  for (int first = 0; first < kBrowserDistinctPhotos; first += 8) {
    std::vector<pid_t> running;
    for (int i = first; i < first + 8 && i < kBrowserDistinctPhotos; ++i) {
      distinct.push_back(pictures / ("picture" + std::to_string(i) + ".jpg"));
      running.push_back(SpawnProgram({"convert", "-seed", std::to_string(i + 1), "-size",
                                      std::to_string(kBrowserPhotoWidth) + "x" + std::to_string(kBrowserPhotoHeight),
                                      "plasma:", "-quality", "90", distinct.back().string()}));
    }
    for (const pid_t child : running) {
      int status = 0;
      if (child == 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        failed = true;
      }
    }
  }
  if (failed) return {};
  std::vector<std::string> tags = {"exiftool", "-q", "-overwrite_original", "-Make=Kelvo Test", "-Model=K1",
                                   "-ExposureTime=1/125", "-FNumber=5.6", "-ISO=200",
                                   "-DateTimeOriginal=2026:12:19 10:00:00"};
  for (const fs::path& picture : distinct) {
    if (!fs::exists(picture)) return {};
    tags.push_back(picture.string());
  }
  if (!RunReference(tags)) return {};
  for (int i = 0; i < kBrowserPhotos; ++i) {
    fs::create_hard_link(distinct[static_cast<size_t>(i % kBrowserDistinctPhotos)], BrowserPhotoPath(folder, i));
  }
  std::ofstream(done) << kBrowserPhotos << "\n";
  return folder;
}
