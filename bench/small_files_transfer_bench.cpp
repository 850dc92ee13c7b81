// SPDX-License-Identifier: GPL-3.0-or-later
// Copies a folder of 10,000 files of 100 KB with the browser's own transfer and with "cp -r",
// and moves the 10,000 files to another folder of the same disk with it and with "mv": each
// side a whole process started by this program with the same arguments, alternating, best
// time of each and their ratio. This program is its own side too: started with --copy or
// --move it does that one transfer and ends.
// Usage: small_files_transfer_bench [folder on the disk to measure] [rounds]; it works in a
// "small_files_transfer_bench.work" folder of its own inside it and removes only that.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_smoke.h"
#include "bench/bench_spawn.h"
#include "bench/random_files.h"
#include "klu/browser/fileops/file_transfer.h"

namespace fs = std::filesystem;

namespace {

const int kFiles = BenchWork(10000, 20);
constexpr size_t kFileBytes = 100 << 10;

// The other side of the measure: "--copy FROM TO" copies a folder as "cp -r FROM TO" does,
// "--move FILE... FOLDER" moves the files into the folder as "mv" does.
int Transfer(int argc, char** argv) {
  const bool move = std::strcmp(argv[1], "--move") == 0;
  std::vector<fs::path> sources, targets;
  const fs::path last = argv[argc - 1];
  for (int i = 2; i < argc - 1; ++i) {
    sources.emplace_back(argv[i]);
    targets.push_back(move ? last / sources.back().filename() : last);
  }
  CFileTransfer transfer(move, false, nullptr);
  return transfer.Run(sources, targets) ? 0 : 1;
}

// The seconds the command took, started on a disk with nothing left to write.
double Time(std::vector<std::string> command) {
  ::sync();
  const auto start = std::chrono::steady_clock::now();
  if (!RunReference(command)) std::fprintf(stderr, "%s failed\n", command.front().c_str());
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::vector<std::string> FilesIn(const fs::path& folder) {
  std::vector<std::string> files;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) files.push_back(entry.path().string());
  return files;
}

// Moves every file of `from` into a new `to`, with the command's words before the files.
double TimeMove(const std::vector<std::string>& words, const fs::path& from, const fs::path& to) {
  fs::create_directories(to);
  std::vector<std::string> command = words;
  for (std::string& file : FilesIn(from)) command.push_back(std::move(file));
  command.push_back(to.string());
  return Time(command);
}

void Report(const char* what, double ours, const char* peer, double theirs) {
  std::printf("%-34s ours %.3f s  %-6s %.3f s  ours/peer %.3f\n", what, ours, peer, theirs, ours / theirs);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 3 && (std::strcmp(argv[1], "--copy") == 0 || std::strcmp(argv[1], "--move") == 0)) {
    return Transfer(argc, argv);
  }
  const std::string self = fs::canonical("/proc/self/exe").string();
  const fs::path work = (argc > 1 ? fs::path(argv[1]) : fs::current_path()) / "small_files_transfer_bench.work";
  const int rounds = argc > 2 ? std::atoi(argv[2]) : BenchWork(3, 1);
  const fs::path files = work / "files", ours = work / "ours", peer = work / "peer";
  fs::remove_all(work);
  WriteRandomFiles(files, kFiles, kFileBytes, 10000, 71);
  double copy = 1e9, cp = 1e9, move = 1e9, mv = 1e9;
  for (int round = 0; round < rounds; ++round) {
    fs::remove_all(ours);
    fs::remove_all(peer);
    copy = std::min(copy, Time({self, "--copy", files.string(), ours.string()}));
    cp = std::min(cp, Time({"cp", "-r", files.string(), peer.string()}));
    // Each side moves its own copy's files to a folder beside it, and back for the next round.
    move = std::min(move, TimeMove({self, "--move"}, ours, work / "ours-moved"));
    mv = std::min(mv, TimeMove({"mv"}, peer, work / "peer-moved"));
    fs::remove_all(work / "ours-moved");
    fs::remove_all(work / "peer-moved");
  }
  std::printf("%d files of %zu KB, whole processes, best of %d\n", kFiles, kFileBytes >> 10, rounds);
  Report("copy of the folder", copy, "cp -r", cp);
  Report("move of each file on one disk", move, "mv", mv);
  fs::remove_all(work);
  return 0;
}
