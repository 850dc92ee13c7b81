// SPDX-License-Identifier: GPL-3.0-or-later
// Transfers the files of a camera, libgphoto2's directory camera over a folder of photo-sized
// files, with the import's camera transfer and with "gphoto2 --get-all-files", both as whole
// processes with the same camera and an empty destination folder each time, alternating, and
// prints the best time of each and their ratio. This program is also the process of ours: run
// as "camera_transfer_bench --transfer <camera folder> <destination>".
// Usage: camera_transfer_bench [folder on the disk to measure] [rounds]; the bench works in a
// "camera_transfer_bench.work" folder of its own inside it and removes only that.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "bench/bench_smoke.h"
#include "bench/bench_spawn.h"
#include "bench/random_files.h"
#include "klu/acquire/import/disk_device_engine.h"
#include "klu/acquire/import/wia_camera.h"
#include "klu/controls/lists/ext_list_ctrl.h"
#include "platform/win/text.h"

namespace fs = std::filesystem;

namespace {

const int kPhotos = BenchWork(100, 2);
constexpr size_t kPhotoBytes = 5 << 20;  // camera JPEGs are incompressible like these bytes
constexpr wchar_t kCamera[] = L"Directory Browse";

// Our process: the camera listed into the import's list and every file transferred.
int TransferAsImport(const fs::path& camera, const fs::path& destination) {
  CWiaCamera::AddCamera(kCamera, L"disk:" + camera.wstring());
  CDiskDeviceEngine engine;
  engine.SetSource(kCamera);
  CExtListCtrl list;
  if (engine.LoadList(nullptr, &list, nullptr, FALSE, FALSE) != kImportDone) return 1;
  const std::wstring target = destination.wstring();
  DiskDeviceTransfer request;
  request.source = kCamera;
  request.destination = target.c_str();
  request.list = &list;
  return engine.Transfer(&request) == kImportDone ? 0 : 1;
}

double Seconds(const std::chrono::steady_clock::time_point& start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double TimeRun(const std::vector<std::string>& command, const fs::path& destination, const char* what) {
  fs::remove_all(destination);
  fs::create_directories(destination);
  ::sync();
  const auto start = std::chrono::steady_clock::now();
  if (!RunReference(command)) std::fprintf(stderr, "%s failed\n", what);
  ::sync();
  const double seconds = Seconds(start);
  const auto copied = std::distance(fs::directory_iterator(destination), fs::directory_iterator());
  if (copied != kPhotos) std::fprintf(stderr, "%s wrote %ld files of %d\n", what, static_cast<long>(copied), kPhotos);
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--transfer") == 0) return TransferAsImport(argv[2], argv[3]);
  const fs::path work = (argc > 1 ? fs::path(argv[1]) : fs::current_path()) / "camera_transfer_bench.work";
  const int rounds = argc > 2 ? std::atoi(argv[2]) : BenchWork(3, 1);
  const fs::path camera = work / "camera", ours = work / "ours", peer = work / "peer";
  fs::remove_all(work);
  WriteRandomFiles(camera / "DCIM" / "100BENCH", kPhotos, kPhotoBytes, 1, 71);
  ::sync();
  const std::string self = fs::canonical("/proc/self/exe").string();
  double best = 1e9, bestPeer = 1e9;
  for (int round = 0; round < rounds; ++round) {
    best = std::min(best, TimeRun({self, "--transfer", camera.string(), ours.string()}, ours, "our transfer"));
    bestPeer =
        std::min(bestPeer, TimeRun({"gphoto2", "--camera", "Directory Browse", "--port", "disk:" + camera.string(),
                                    "--get-all-files", "--filename", peer.string() + "/%f.%C"},
                                   peer, "gphoto2 --get-all-files"));
  }
  const double megabytes = static_cast<double>(kPhotos) * kPhotoBytes / (1 << 20);
  std::printf("camera transfer of %d files, %.0f MB, whole processes, each time to disk (sync), best of %d\n", kPhotos,
              megabytes, rounds);
  std::printf("ours     %.3f s  %.0f MB/s\n", best, megabytes / best);
  std::printf("gphoto2  %.3f s  %.0f MB/s\n", bestPeer, megabytes / bestPeer);
  std::printf("ours/peer %.3f\n", best / bestPeer);
  fs::remove_all(work);
  return 0;
}
