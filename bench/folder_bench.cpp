// SPDX-License-Identifier: GPL-3.0-or-later
// A folder of 10,000 files: bound and listed by the folder model (KdaFolderOpenFromPathW, a
// full listing), listed again warm, and sorted by name, modification time and size, against
// `ls -l -v` on the same folder (its output thrown away). One run; prints the milliseconds of
// each step (best of five) and the ratios to ls. Run from the optimised build:
// build-release/bench/folder_bench.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "bench/bench_run.h"
#include "kba/folder_api.h"
#include "kba/media_context.h"
#include "kba/media_events.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFiles = 10000;
constexpr int kRounds = 5;

using Clock = std::chrono::steady_clock;

// The best of the rounds, in milliseconds.
double BestMs(const std::function<void()>& work) {
  double best = 1e30;
  for (int round = 0; round < kRounds; ++round) {
    const auto start = Clock::now();
    work();
    best = std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  return best;
}

// Files of varied names, sizes and times, as a camera folder has them.
void MakeFolder(const fs::path& folder) {
  fs::create_directories(folder);
  const auto now = fs::file_time_type::clock::now();
  for (int i = 0; i < kFiles; ++i) {
    const fs::path file = folder / ("IMG_" + std::to_string((i * 7919) % kFiles) + (i % 5 ? ".jpg" : ".png"));
    std::ofstream(file) << std::string(static_cast<size_t>(i % 97) + 1, 'x');
    fs::last_write_time(file, now - std::chrono::minutes((i * 31) % 5000));
  }
}

void ListAgain(IUnknown* folder) {
  KdaFolderForceRescan(folder);
  kp::ComPtr<IKdaFolder> object;
  folder->QueryInterface(IID_IKdaFolder, object.PutVoid());
  object->CheckForEvents();
}

}  // namespace

int main() {
  const fs::path folder = BenchFolder() / "photos";
  MakeFolder(folder);
  KdaInit();
  tagKdaContext* context = KdaContextCreate_V6W(0, 0);
  const std::wstring path = folder.wstring();

  const double ls = BestMs([&] { RunReference({"sh", "-c", "ls -l -v '" + folder.string() + "' > /dev/null"}); });
  const double bind = BestMs([&] {
    IUnknown* opened = KdaFolderOpenFromPathW(context, path.c_str());
    ListAgain(opened);
    KdaFolderClose(opened);
  });
  IUnknown* opened = KdaFolderOpenFromPathW(context, path.c_str());
  ListAgain(opened);
  const double warm = BestMs([&] { ListAgain(opened); });
  kp::ComPtr<IKdaFolder> object;
  opened->QueryInterface(IID_IKdaFolder, object.PutVoid());
  auto sortMs = [&](int32_t mode) {
    return BestMs([&] {
      object->SetSortMode(0);
      object->SetSortMode(mode);
    });
  };
  const double byName = sortMs(2);
  const double byDate = sortMs(6);
  const double bySize = sortMs(3);
  const int count = KdaFolderGetItemCount(opened);
  object.Reset();
  KdaFolderClose(opened);
  KdaContextClose(context);
  KdaDone();

  std::printf("folder of %d files (%d listed), best of %d, milliseconds\n", kFiles, count, kRounds);
  std::printf("  ls -l -v                 %8.1f\n", ls);
  std::printf("  bind and list            %8.1f  (%.2f x ls)\n", bind, bind / ls);
  std::printf("  list again (warm)        %8.1f  (%.2f x ls)\n", warm, warm / ls);
  std::printf("  sort by name             %8.1f  (%.2f x ls)\n", byName, byName / ls);
  std::printf("  sort by modification     %8.1f  (%.2f x ls)\n", byDate, byDate / ls);
  std::printf("  sort by size             %8.1f  (%.2f x ls)\n", bySize, bySize / ls);
  return 0;
}
