// SPDX-License-Identifier: GPL-3.0-or-later
// Reads every information item of 1,000 camera JPEGs (copies of the reference tool's camera
// files) through the metadata reader, beside `exiv2 -pa` printing every tag of the same files
// (one child process for the whole batch, timed whole). Both report the time per file.
// Run from the optimised build: build-release/bench/metadata_read_bench.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "kba/formats/codec_contract.h"
#include "kba/kim.h"
#include "kba/kim_info.h"
#include "kba/kim_loading.h"
#include "kba/runtime.h"

extern char** environ;

namespace {

constexpr int kFileCount = 1000;
constexpr uint32_t kLastItem = 181;

// The corpora: KELVO_CORPORA_DIR, else the "shared/corpora" folder beside the source tree of
// the build that holds this program (<source>/<build>/bench/<program>).
std::filesystem::path CorporaDir() {
  if (const char* corpora = std::getenv("KELVO_CORPORA_DIR")) return corpora;
  const std::filesystem::path program = std::filesystem::canonical("/proc/self/exe");
  return program.parent_path().parent_path().parent_path().parent_path() / "shared" / "corpora";
}

// The support library, started for the whole run, and the run's folder of copies, removed at
// its end.
struct RunScope {
  std::filesystem::path folder;
  std::vector<std::filesystem::path> files;

  RunScope() {
    KbaInit();
    std::string pattern = (std::filesystem::temp_directory_path() / "kelvo-bench-XXXXXX").string();
    folder = mkdtemp(pattern.data());
    CopyCameraFiles();
  }
  ~RunScope() {
    KbaDone();
    std::filesystem::remove_all(folder);
  }

  // kFileCount copies of the corpus's camera JPEGs, taken in turn.
  void CopyCameraFiles() {
    const std::filesystem::path source = CorporaDir() / "exiftool-images";
    std::vector<std::filesystem::path> cameras;
    for (const auto& entry : std::filesystem::directory_iterator(source))
      if (entry.path().extension() == ".jpg") cameras.push_back(entry.path());
    if (cameras.empty()) std::abort();
    std::sort(cameras.begin(), cameras.end());
    for (int i = 0; i < kFileCount; ++i) {
      files.push_back(folder / ("photo" + std::to_string(i) + ".jpg"));
      std::filesystem::copy_file(cameras[static_cast<size_t>(i) % cameras.size()], files.back());
    }
  }
};

const RunScope& Run() {
  static const RunScope scope;
  return scope;
}

// The time per file of an iteration that handles every copy once.
benchmark::Counter PerFile() {
  return benchmark::Counter(static_cast<double>(kFileCount),
                            benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Reads every item of the image, values in a buffer included; answers the items present.
int ReadAllItems(HIMAGE image, std::vector<BYTE>& buffer) {
  int present = 0;
  for (uint32_t id = 1; id <= kLastItem; ++id) {
    InfoItemDetails details{};
    details.id = id;
    if (!KimInfoGetDataValue(image, nullptr, &details)) continue;
    ++present;
    if (details.size == 0) continue;
    buffer.resize(std::max<size_t>(buffer.size(), details.size));
    KimInfoGetDataValue(image, buffer.data(), &details);
  }
  return present;
}

void MetadataReader(benchmark::State& state) {
  const RunScope& run = Run();
  std::vector<std::wstring> paths;
  for (const std::filesystem::path& file : run.files) paths.push_back(file.wstring());
  std::vector<BYTE> buffer;
  int64_t items = 0;
  for (auto _ : state) {
    for (const std::wstring& path : paths) {
      const HIMAGE image = KimLoadImageFromFileW(path.c_str(), 0, 0, KIMLOAD_METADATA, nullptr, nullptr, nullptr);
      if (!image) {
        state.SkipWithError("load failed");
        return;
      }
      items += ReadAllItems(image, buffer);
      KIMDeleteImage(image);
    }
  }
  state.counters["items_per_file"] =
      benchmark::Counter(static_cast<double>(items) / kFileCount, benchmark::Counter::kAvgIterations);
  state.counters["per_file"] = PerFile();
}

// The reference: one exiv2 process prints every tag of all the files to /dev/null.
void Exiv2PrintAll(benchmark::State& state) {
  const RunScope& run = Run();
  std::vector<std::string> args = {"exiv2", "-q", "-pa"};
  for (const std::filesystem::path& file : run.files) args.push_back(file.string());
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  for (auto _ : state) {
    pid_t child = 0;
    int status = 0;
    if (posix_spawnp(&child, "exiv2", &actions, nullptr, argv.data(), environ) != 0 ||
        waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
      state.SkipWithError("exiv2 failed");
    }
  }
  posix_spawn_file_actions_destroy(&actions);
  state.counters["per_file"] = PerFile();
}

// The child process runs outside this process's CPU time: both are timed by the clock.
BENCHMARK(MetadataReader)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();
BENCHMARK(Exiv2PrintAll)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
