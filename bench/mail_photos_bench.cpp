// SPDX-License-Identifier: GPL-3.0-or-later
// Fifty 24 MP photos (JPEG files ImageMagick makes from five fine-grained pictures) converted to
// JPEG, reduced into 800 x 800 and zipped for mail by the e-mail dialog (klu_net_tool mail),
// against vipsthumbnail reducing the same photos into the same box at the same JPEG quality and
// zip packing them. Both are whole processes reading the fifty photos and leaving one archive of
// the reduced photos; the dialog's archive reaches a stand-in xdg-email that copies it out. Each
// reports its time, its peak resident memory and the archive's size. Run from the optimised
// build: build-release/bench/mail_photos_bench.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_main.h"
#include "bench/bench_spawn.h"

namespace {

namespace fs = std::filesystem;

const int kPhotos = BenchWork(50, 2);
const int kKinds = BenchWork(5, 1);
const std::string kSize = BenchWork<std::string>("6000x4000", "300x200");

const std::vector<std::string>& Photos() {
  static const std::vector<std::string> files = [] {
    std::vector<std::string> kinds, made;
    for (int i = 0; i < kKinds; ++i) {
      kinds.push_back((BenchFolder() / ("kind" + std::to_string(i) + ".jpg")).string());
      if (!RunReference({"convert", "-size", kSize, "-seed", std::to_string(11 + i), "plasma:fractal", "-quality",
                         "92", kinds.back()}))
        std::abort();
    }
    fs::create_directories(BenchFolder() / "photos");
    for (int i = 0; i < kPhotos; ++i) {
      made.push_back((BenchFolder() / "photos" / ("photo" + std::to_string(i) + ".jpg")).string());
      fs::copy_file(kinds[i % kKinds], made.back());
    }
    return made;
  }();
  return files;
}

// The mail program's stand-in: xdg-email first on PATH, copying the attachment to the run's
// folder.
std::string StandInArchive() {
  static const std::string archive = [] {
    const fs::path bin = BenchFolder() / "bin";
    fs::create_directories(bin);
    const fs::path out = BenchFolder() / "ours.zip";
    FILE* script = std::fopen((bin / "xdg-email").c_str(), "w");
    std::fprintf(script,
                 "#!/bin/sh\nwhile [ $# -gt 0 ]; do\n  if [ \"$1\" = --attach ]; then cp \"$2\" '%s'; shift; fi\n"
                 "  shift\ndone\n",
                 out.c_str());
    std::fclose(script);
    fs::permissions(bin / "xdg-email", fs::perms::owner_all);
    setenv("PATH", (bin.string() + ":" + std::getenv("PATH")).c_str(), 1);
    return out.string();
  }();
  return archive;
}

void Run(benchmark::State& state, const std::vector<std::string>& command, const std::string& archive) {
  std::error_code ignored;
  fs::remove(archive, ignored);
  TimeProgramRuns(state, command, "the run failed");
  if (!fs::exists(archive)) state.SkipWithError("no archive");
  else state.counters["zip_MiB"] = static_cast<double>(fs::file_size(archive)) / (1024.0 * 1024.0);
}

void BM_MailDialog(benchmark::State& state) {
  std::vector<std::string> command{ProgramBeside("klu_net_tool"), "mail"};
  for (const std::string& photo : Photos()) command.push_back(photo);
  Run(state, command, StandInArchive());
}

void BM_VipsthumbnailZipPeer(benchmark::State& state) {
  const std::string reduced = (BenchFolder() / "reduced").string(), archive = (BenchFolder() / "peer.zip").string();
  std::vector<std::string> command{"sh", "-c",
                                   "rm -rf '" + reduced + "' '" + archive + "' && mkdir '" + reduced +
                                       "' && vipsthumbnail --size '800x800>' -o '" + reduced +
                                       "/%s.jpg[Q=75]' \"$@\" && zip -q -j '" + archive + "' '" + reduced + "'/*.jpg",
                                   "sh"};
  for (const std::string& photo : Photos()) command.push_back(photo);
  Run(state, command, archive);
}

// The children run outside this process's CPU time: both are timed by the clock.
BENCHMARK(BM_MailDialog)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3))->UseRealTime();
BENCHMARK(BM_VipsthumbnailZipPeer)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3))->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return RunLibraryBenchmarks(argc, argv); }
