// SPDX-License-Identifier: GPL-3.0-or-later
// The disc list's test for clashing names over 20,000 names beside "sort | uniq -di" on the same
// names, both as whole processes reading the same file and writing the clashing names to a
// file, alternating, and prints the best time of each and their ratio. The list tests each name
// in constant time; a walk of the whole list per name would take seconds here.
// Usage: disc_list_bench [rounds]; "disc_list_bench --clashes <names> <out>" is our process.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/bench_main.h"
#include "bench/bench_smoke.h"
#include "bench/bench_spawn.h"
#include "klu/acquire/disc/data_disc_list.h"
#include "platform/win/text.h"

namespace fs = std::filesystem;

namespace {

const int kNames = BenchWork(20000, 200);

// Photo names of a few cameras over many days: every tenth repeats an earlier name, every
// twentieth another's in capitals.
void WriteNames(const fs::path& file) {
  std::ofstream out(file);
  for (int i = 0; i < kNames; ++i) {
    const int number = i % 10 == 9 ? i / 2 : i;
    out << "/Day " << number % 97 << "/" << (i % 20 == 19 ? "IMG_" : "img_") << number << ".jpg\n";
  }
}

// Our process: each name made unique against the list as the disc list does; the names that
// clashed are written out.
int WriteClashes(const char* namesFile, const char* outFile) {
  std::ifstream in(namesFile);
  std::ofstream out(outFile);
  CDataDiscList list;
  for (std::string line; std::getline(in, line);) {
    const std::wstring name = kp::Utf8ToWide(line);
    const std::wstring unique = list.UniqueName(name);
    if (unique != name) out << line << '\n';
    SCDFile entry{};
    std::wcsncpy(entry.source, name.c_str(), MAX_PATH - 1);
    std::wcsncpy(entry.name, unique.c_str(), MAX_PATH - 1);
    list.Append(entry);
  }
  return out ? 0 : 1;
}

double TimeShell(const std::string& command) {
  const auto start = std::chrono::steady_clock::now();
  if (SpawnAndWait({"sh", "-c", command}, false) != 0) std::fprintf(stderr, "failed: %s\n", command.c_str());
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--clashes") == 0) return WriteClashes(argv[2], argv[3]);
  const int rounds = argc > 1 ? std::atoi(argv[1]) : BenchWork(5, 1);
  const fs::path work = BenchFolder();
  const fs::path names = work / "names", ours = work / "ours", peer = work / "peer";
  WriteNames(names);
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  double best = 1e9, bestPeer = 1e9;
  for (int round = 0; round < rounds; ++round) {
    best = std::min(best, TimeShell(Quoted(self) + " --clashes " + Quoted(names) + " " + Quoted(ours)));
    bestPeer = std::min(bestPeer, TimeShell("sort " + Quoted(names) + " | uniq -di > " + Quoted(peer)));
  }
  std::printf("clashing names among %d disc names, whole processes, best of %d\n", kNames, rounds);
  std::printf("ours              %.3f s\n", best);
  std::printf("sort | uniq -di   %.3f s\n", bestPeer);
  std::printf("ours/peer %.3f\n", best / bestPeer);
  fs::remove_all(work);
  return 0;
}
