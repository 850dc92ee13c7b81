// SPDX-License-Identifier: GPL-3.0-or-later
// The sort wizard's engine beside the usual tools, alternating in the same run, best of the
// rounds: the scan of a tree of 100,000 files beside "find | wc -l"; the sort of 2,000 dated
// photos into year / month / day folders (scan, count and copy) beside exiftool's own date
// sort of the same tree; and the copy throughput of a sort of 100 photos of 5 MB beside
// "cp -r", each written to disk (sync). The results of the two date sorts are compared with
// "diff -r" before the figures are printed.
// Usage: sort_engine_bench [folder on the disk to measure] [rounds]; the bench works in a
// "sort_engine_bench.work" folder of its own inside it and removes only that.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/bench_run.h"
#include "bench/bench_smoke.h"
#include "bench/bench_spawn.h"
#include "bench/random_files.h"
#include "kba/media_context.h"
#include "kba/media_formats.h"
#include "klu/wizards/sort/sort_files.h"
#include "klu/wizards/sort/sort_folder_tree.h"

namespace fs = std::filesystem;

namespace {

const int kScanFolders = BenchWork(1000, 2), kScanFilesEach = BenchWork(100, 2);
const int kDays = BenchWork(20, 2), kPhotosEach = BenchWork(100, 2);
const int kLargePhotos = BenchWork(100, 2);
constexpr size_t kLargeBytes = 5 << 20;
constexpr wchar_t kTemplate[] = L"{Y}/{M}/{Y}-{M}-{D}";

class QuietObserver : public SortObserver {
 public:
  SortAnswer AskFolder(const std::wstring&) override { return SortAnswer::kAbort; }
  SortAnswer AskCopy(const std::wstring&) override { return SortAnswer::kAbort; }
  BOOL Step(const std::wstring&, int, int) override { return FALSE; }
};

double Seconds(const std::chrono::steady_clock::time_point& start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void MakeScanTree(const fs::path& root) {
  for (int folder = 0; folder < kScanFolders; ++folder) {
    const fs::path at = root / std::to_string(folder / 100) / std::to_string(folder);
    fs::create_directories(at);
    for (int file = 0; file < kScanFilesEach; ++file) std::ofstream(at / ("IMG_" + std::to_string(file) + ".JPG"));
  }
}

// Photos of one small JPEG, a day a folder, each day's capture date written by exiftool.
bool MakeDatedPhotos(const fs::path& root) {
  const fs::path model = root.parent_path() / "model.jpg";
  if (!RunReference({"convert", "-size", "64x48", "gradient:white-blue", model.string()})) return false;
  for (int day = 0; day < kDays; ++day) {
    const fs::path folder = root / ("day" + std::to_string(day));
    fs::create_directories(folder);
    for (int k = 0; k < kPhotosEach; ++k) {
      fs::copy_file(model, folder / ("IMG_" + std::to_string(day * kPhotosEach + k) + ".JPG"));
    }
    char date[32];
    std::snprintf(date, sizeof date, "2010:%02d:%02d 12:00:00", 1 + day % 12, 1 + day % 28);
    if (!RunReference({"exiftool", "-q", "-overwrite_original", std::string("-DateTimeOriginal=") + date,
                       folder.string()})) {
      return false;
    }
  }
  return true;
}

// Our sort, as the wizard runs it: the whole scan, the count under the JPEG filter, the copy.
double TimeOurSort(const fs::path& source, const fs::path& target, bool toDisk) {
  fs::remove_all(target);
  if (toDisk) ::sync();
  const auto start = std::chrono::steady_clock::now();
  KdaExtFilter* extensions = KdaFormatCreateExtFilterFrom(L"*.jpg;");
  const SortFilter filter{.extensions = extensions, .sizeLimited = FALSE, .minimumSize = 0};
  SortFolderTree tree;
  BuildSortFolderTree(source.wstring(), target.wstring(), TRUE, 0, {}, &tree, nullptr);
  ApplySortFilter(&tree, filter, {});
  QuietObserver observer;
  const SortJob job{.target = target.wstring(), .folderTemplate = kTemplate, .filter = filter, .context = nullptr};
  if (FAILED(SortFiles(tree, job, observer, nullptr))) std::fprintf(stderr, "our sort failed\n");
  FreeSortFolderTree(&tree);
  KdaFormatDeleteExtFilter(extensions);
  if (toDisk) ::sync();
  return Seconds(start);
}

double TimePeer(const std::string& command, const fs::path& target, bool toDisk) {
  fs::remove_all(target);
  if (toDisk) ::sync();
  const auto start = std::chrono::steady_clock::now();
  if (!RunReference({"sh", "-c", command})) std::fprintf(stderr, "the peer failed: %s\n", command.c_str());
  if (toDisk) ::sync();
  return Seconds(start);
}

std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }

}  // namespace

int main(int argc, char** argv) {
  const fs::path work = (argc > 1 ? fs::path(argv[1]) : fs::current_path()) / "sort_engine_bench.work";
  const int rounds = argc > 2 ? std::atoi(argv[2]) : BenchWork(5, 1);
  BenchFolder();
  fs::remove_all(work);
  const fs::path scan = work / "scan", photos = work / "photos", large = work / "large";
  MakeScanTree(scan);
  if (!MakeDatedPhotos(photos)) {
    std::fprintf(stderr, "the dated photos could not be made\n");
    return 1;
  }
  WriteRandomFiles(large, kLargePhotos, kLargeBytes, 1000, 95);
  ::sync();

  double scanOurs = 1e9, scanPeer = 1e9, sortOurs = 1e9, sortPeer = 1e9, copyOurs = 1e9, copyPeer = 1e9;
  const std::string findCommand = "find " + Quoted(scan) + " | wc -l > /dev/null";
  const std::string exiftoolCommand = "exiftool -q -o . '-Directory<DateTimeOriginal' -d " +
                                      Quoted(work / "peer_sorted") + "/%Y/%m/%Y-%m-%d -r " + Quoted(photos);
  const std::string cpCommand = "cp -r " + Quoted(large) + " " + Quoted(work / "peer_copy");
  for (int round = 0; round < rounds; ++round) {
    scanOurs = std::min(scanOurs, BestOfMs(1, [&] {
      SortFolderTree tree;
      BuildSortFolderTree(scan.wstring(), (work / "none").wstring(), TRUE, 0, {}, &tree, nullptr);
      FreeSortFolderTree(&tree);
    }));
    scanPeer = std::min(scanPeer, BestOfMs(1, [&] { RunReference({"sh", "-c", findCommand}); }));
    sortOurs = std::min(sortOurs, TimeOurSort(photos, work / "ours_sorted", false));
    sortPeer = std::min(sortPeer, TimePeer(exiftoolCommand, work / "peer_sorted", false));
    copyOurs = std::min(copyOurs, TimeOurSort(large, work / "ours_copy", true));
    copyPeer = std::min(copyPeer, TimePeer(cpCommand, work / "peer_copy", true));
  }
  const bool same = RunReference({"diff", "-r", (work / "ours_sorted").string(), (work / "peer_sorted").string()});
  const double megabytes = static_cast<double>(kLargePhotos) * kLargeBytes / (1 << 20);
  std::printf("best of %d rounds, alternating\n", rounds);
  std::printf("scan of %d files: ours %.1f ms, find | wc -l %.1f ms, ours/peer %.2f\n", kScanFolders * kScanFilesEach,
              scanOurs, scanPeer, scanOurs / scanPeer);
  std::printf("sort of %d photos: ours %.3f s, exiftool %.3f s, ours/peer %.3f; the trees %s\n", kDays * kPhotosEach,
              sortOurs, sortPeer, sortOurs / sortPeer, same ? "agree (diff -r)" : "DIFFER");
  std::printf("copy of %d photos, %.0f MB, to disk: ours %.3f s %.0f MB/s, cp -r %.3f s %.0f MB/s, ours/peer %.3f\n",
              kLargePhotos, megabytes, copyOurs, megabytes / copyOurs, copyPeer, megabytes / copyPeer,
              copyOurs / copyPeer);
  fs::remove_all(work);
  return same ? 0 : 1;
}
