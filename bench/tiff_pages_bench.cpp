// SPDX-License-Identifier: GPL-3.0-or-later
// 100 photo pages joined into one multipage TIFF file beside "tiffcp", and that file split into
// files of its pages beside "tiffsplit", all as whole processes on the same input writing the
// same kind of output (uncompressed RGB TIFF), alternating; prints the best time of each and
// the ratios. The join holds every page in memory until the one write, as the dialog does.
// Usage: tiff_pages_bench [rounds]; "--join <out> <files...>" and "--split <file> <prefix>"
// are our processes.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_main.h"
#include "bench/bench_smoke.h"
#include "bench/bench_spawn.h"
#include "kba/kim_loading.h"
#include "kba/kim_pages.h"
#include "kba/runtime.h"
#include "klu/acquire/tiff/tiff_page_files.h"
#include "platform/win/text.h"

namespace fs = std::filesystem;

namespace {

const int kPages = BenchWork(100, 4);
constexpr int kNoCompression = 0;

// Our join: every file's pages appended, the whole written once.
int Join(int argc, char** argv) {
  std::vector<std::wstring> files;
  for (int i = 3; i < argc; ++i) files.push_back(kp::Utf8ToWide(argv[i]));
  const JoinedPages joined = JoinImagePages(files, nullptr);
  if (!*joined.document || !joined.unreadable.empty()) return 1;
  return SaveImageReplacing(kp::Utf8ToWide(argv[2]), joined.document->Get(),
                            TiffAssemblySettings(kNoCompression, 0))
             ? 0
             : 1;
}

// Our split: the file loaded with all its pages, each page written as a TIFF file of its own.
int Split(const char* file, const char* prefix) {
  const KimImageRef image(KIMLoadImageW(nullptr, kp::Utf8ToWide(file).c_str(), nullptr, 0, 0));
  const int count = image ? KimGetPageCount(image.Get()) : 0;
  const tagKbaFormatInfo settings = TiffAssemblySettings(kNoCompression, 0);
  for (int page = 1; page <= count; ++page) {
    const std::wstring path = SplitPageName(kp::Utf8ToWide(prefix), page, 3) + L".tif";
    if (!SaveImageReplacing(path, KimGetPage(image.Get(), page), settings)) return 1;
  }
  return count > 0 ? 0 : 1;
}

double Time(std::vector<std::string> command) {
  const auto start = std::chrono::steady_clock::now();
  if (SpawnAndWait(command, true) != 0) std::fprintf(stderr, "failed: %s\n", command.front().c_str());
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The pages: photo-like 1024 x 768 plasma pictures, each an uncompressed TIFF file.
std::vector<std::string> MakePages(const fs::path& folder) {
  std::vector<std::string> pages;
  for (int i = 0; i < kPages; ++i) {
    const fs::path page = folder / ("page" + std::to_string(1000 + i) + ".tif");
    if (i < 4) {
      RunReference({"convert", "-size", "1024x768", "-seed", std::to_string(i), "plasma:fractal", "-blur", "0x2",
                    "-depth", "8", "-type", "TrueColor", "-compress", "None", page.string()});
    } else {
      fs::copy_file(pages[i % 4], page);
    }
    pages.push_back(page.string());
  }
  return pages;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 4 && std::strcmp(argv[1], "--join") == 0) return KbaInit(), Join(argc, argv);
  if (argc == 4 && std::strcmp(argv[1], "--split") == 0) return KbaInit(), Split(argv[2], argv[3]);
  const int rounds = argc > 1 ? std::atoi(argv[1]) : BenchWork(3, 1);
  const fs::path work = BenchFolder();
  const std::vector<std::string> pages = MakePages(work);
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  const fs::path ours = work / "ours.tif", peer = work / "peer.tif";
  fs::create_directories(work / "split-ours");
  fs::create_directories(work / "split-peer");
  double join = 1e9, joinPeer = 1e9, split = 1e9, splitPeer = 1e9;
  for (int round = 0; round < rounds; ++round) {
    std::vector<std::string> ourJoin = {self, "--join", ours.string()}, peerJoin = {"tiffcp", "-c", "none"};
    ourJoin.insert(ourJoin.end(), pages.begin(), pages.end());
    peerJoin.insert(peerJoin.end(), pages.begin(), pages.end());
    peerJoin.push_back(peer.string());
    fs::remove(ours);
    fs::remove(peer);
    join = std::min(join, Time(ourJoin));
    joinPeer = std::min(joinPeer, Time(peerJoin));
    split = std::min(split, Time({self, "--split", peer.string(), (work / "split-ours" / "page").string()}));
    splitPeer = std::min(splitPeer, Time({"tiffsplit", peer.string(), (work / "split-peer" / "page").string()}));
  }
  const double megabytes = static_cast<double>(fs::file_size(peer)) / 1e6;
  std::printf("%d TIFF pages of 1024x768 RGB (%.0f MB), whole processes, best of %d\n", kPages, megabytes, rounds);
  std::printf("join:  ours %.3f s   tiffcp    %.3f s   ours/peer %.2f\n", join, joinPeer, join / joinPeer);
  std::printf("split: ours %.3f s   tiffsplit %.3f s   ours/peer %.2f\n", split, splitPeer, split / splitPeer);
  fs::remove_all(work);
  return 0;
}
