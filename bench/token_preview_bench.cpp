// SPDX-License-Identifier: GPL-3.0-or-later
// Token previews of a template of 20 tokens (file, picture, camera, exposure and position
// values) over 1,000 small JPEG photos tagged by exiftool at the start of the run: the
// expansion that the information token dialog's preview calls, one preview a photo from its
// path. Timed twice: in process, each preview on its own (the goal: each under one 60 Hz frame,
// 16.7 ms), and as a whole process (this program started again to fill the template for every
// photo of a list and write one line a photo), beside one exiftool -p run with the same
// template's tags over the same list into a file of the same form. Prints the times, the
// slowest preview and the ratio of the two processes. Run from the optimised build:
// build-release/bench/token_preview_bench.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_main.h"
#include "bench/bench_spawn.h"
#include "bench/reference_tools.h"
#include "kba/media_context.h"
#include "kba/text_templates.h"
#include "platform/win/text.h"

namespace {

namespace fs = std::filesystem;

// The child's command: fill the template for every path of the list (one a line) into the file.
constexpr char kExpandCommand[] = "--expand-list";
constexpr size_t kPreviewCapacity = 4096;

// The 20 tokens, and the tags exiftool prints for them, in the same order.
constexpr wchar_t kTemplate[] =
    L"{NAMEEXT}|{PATH}|{EXT}|{FS}|{W}x{H}|{BPP}|{TC}|{CAM_CAMHWMAKER}|{CAM_CAMHWMODEL}|{CAM_CAMERASW}|"
    L"{F}|{ET}|{ISO}|{FL}|{FLASH}|{CAM_ORIENTATION}|{CAM_WHITEBALANCE}|{A}|{CAM_LATITUDE}|{CAM_LONGITUDE}";
constexpr char kExiftoolTemplate[] =
    "$FileName|$Directory|$FileTypeExtension|$FileSize|${ImageWidth}x$ImageHeight|$BitsPerSample|"
    "$DateTimeOriginal|$Make|$Model|$Software|$FNumber|$ExposureTime|$ISO|$FocalLength|$Flash|$Orientation|"
    "$WhiteBalance|$Artist|$GPSLatitude|$GPSLongitude";

const int kPhotos = static_cast<int>(BenchWork<int64_t>(1000, 3));

// The photos and the list that names them, made once: one small JPEG tagged by exiftool, copied.
const fs::path& PhotoList() {
  static const fs::path list = [] {
    const fs::path folder = BenchFolder() / "photos", first = folder / "photo_0000.jpg";
    fs::create_directories(folder);
    RunReference({"convert", "-size", "64x48", "gradient:navy-orange", first.string()});
    RunReference({"exiftool", "-q", "-overwrite_original", "-Make=Kelvo Bench", "-Model=Model 20",
                  "-Software=bench 1.0", "-Artist=Bench Artist", "-DateTimeOriginal=2024:05:17 08:30:15",
                  "-FNumber=5.6", "-ExposureTime=1/250", "-ISO=200", "-FocalLength=35", "-Flash=Fired",
                  "-Orientation#=1", "-WhiteBalance=Auto", "-GPSLatitude=50.0866", "-GPSLatitudeRef=N",
                  "-GPSLongitude=14.4166", "-GPSLongitudeRef=E", first.string()});
    const fs::path path = BenchFolder() / "photos.txt";
    std::ofstream out(path);
    out << first.string() << '\n';
    for (int i = 1; i < kPhotos; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "photo_%04d.jpg", i);
      fs::copy_file(first, folder / name, fs::copy_options::overwrite_existing);
      out << (folder / name).string() << '\n';
    }
    return path;
  }();
  return list;
}

std::vector<std::wstring> ReadList(const fs::path& list) {
  std::vector<std::wstring> paths;
  std::ifstream in(list);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) paths.push_back(kp::Utf8ToWide(line));
  return paths;
}

// The template filled for the photo, as the dialog's preview fills it; empty when it failed.
std::wstring Preview(tagKdaContext* context, const std::wstring& path) {
  std::vector<wchar_t> buffer(kPreviewCapacity);
  const wchar_t* source = kTemplate;
  wchar_t* output = buffer.data();
  const size_t capacity = buffer.size();
  if (Kda::ReplaceExifInStringsW(context, path.c_str(), 1, &source, &output, &capacity, 0, nullptr, 0, 0, nullptr) != 1)
    return {};
  return buffer.data();
}

// The child process: every photo's preview, one line a photo; status 1 when one failed.
int ExpandList(const char* list, const char* into) {
  KbaInit();
  KdaInit();
  tagKdaContext* context = KdaContextCreate_V6W(0, 0);
  std::ofstream out(into);
  int status = 0;
  for (const std::wstring& path : ReadList(list)) {
    const std::wstring line = Preview(context, path);
    if (line.empty()) status = 1;
    out << kp::WideToUtf8(line) << '\n';
  }
  KdaContextClose(context);
  KdaDone();
  KbaDone();
  return status;
}

size_t LineCount(const fs::path& file) {
  std::ifstream in(file);
  size_t lines = 0;
  for (std::string line; std::getline(in, line);) lines += !line.empty();
  return lines;
}

// The slowest in-process preview and the whole process's time, for the peer's ratio.
struct SuiteFigures {
  double processSeconds = 0;
};
SuiteFigures& Figures() {
  static SuiteFigures figures;
  return figures;
}

void PreviewEach(benchmark::State& state) {
  const std::vector<std::wstring> paths = ReadList(PhotoList());
  KdaInit();
  tagKdaContext* context = KdaContextCreate_V6W(0, 0);
  double slowest = 0;
  size_t next = 0;
  bool filled = true;
  for (auto _ : state) {
    const std::wstring& path = paths[next++ % paths.size()];
    const auto start = std::chrono::steady_clock::now();
    filled = !Preview(context, path).empty() && filled;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    slowest = std::max(slowest, seconds);
    state.SetIterationTime(seconds);
  }
  KdaContextClose(context);
  KdaDone();
  if (!filled) state.SkipWithError("a preview came back empty");
  state.counters["photos"] = static_cast<double>(paths.size());
  state.counters["slowest_ms"] = slowest * 1e3;
  state.counters["frame_ms"] = 1e3 / 60;
}

// Times one whole process writing one line a photo into `out`.
void TimeProcess(benchmark::State& state, const std::vector<std::string>& command, const fs::path& out) {
  double total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const bool ran = RunReference(command);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(seconds);
    total += seconds;
    if (!ran || LineCount(out) != static_cast<size_t>(kPhotos)) {
      state.SkipWithError("the process failed or wrote a line short");
      return;
    }
  }
  state.counters["photos"] = kPhotos;
  state.counters["per_photo_ms"] = total / static_cast<double>(state.iterations()) / kPhotos * 1e3;
  Figures().processSeconds = total / static_cast<double>(state.iterations());
}

void PreviewProcess(benchmark::State& state) {
  const fs::path out = BenchFolder() / "suite.txt";
  char self[4096] = {};
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) {
    state.SkipWithError("the program's own path is unknown");
    return;
  }
  TimeProcess(state, {self, kExpandCommand, PhotoList().string(), out.string()}, out);
}

void ExiftoolProcess(benchmark::State& state) {
  const double suite = Figures().processSeconds;
  const fs::path out = BenchFolder() / "exiftool.txt";
  const std::string command = "exiftool -q -q -p " + std::string("'") + kExiftoolTemplate + "' -@ " +
                              Quoted(PhotoList()) + " > " + Quoted(out);
  TimeProcess(state, {"/bin/sh", "-c", command}, out);
  const double exiftool = Figures().processSeconds;
  state.counters["suite_ms"] = suite * 1e3;
  state.counters["ratio"] = exiftool > 0 ? suite / exiftool : 0;
}

BENCHMARK(PreviewEach)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(1000))->UseManualTime();
BENCHMARK(PreviewProcess)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(5))->UseManualTime();
BENCHMARK(ExiftoolProcess)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(5))->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], kExpandCommand) == 0) return ExpandList(argv[2], argv[3]);
  return RunLibraryBenchmarks(argc, argv);
}
