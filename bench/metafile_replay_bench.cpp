// SPDX-License-Identifier: GPL-3.0-or-later
// An enhanced metafile of 50,000 records (rectangles, ellipses, polylines, curves and texts with
// their pens, brushes and fonts, from the platform's recorder) replayed into engine records,
// beside emf2svg-conv converting the same file to SVG, in the same run. Like for like, both are
// whole processes with the same input file and each writes its output file: this program
// started again with --replay plays the file into a side that numbers the styles and writes the
// count of records it got. Run from the optimised build: build-release/bench/metafile_replay_bench.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/bench_spawn.h"
#include "bench/metafile_drawings.h"
#include "bench/page_engine_bench_main.h"
#include "kba/vector/fuzz/counting_side.h"
#include "kba/vector/metafile/xmf_replay.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/metafile.h"

namespace {

const std::filesystem::path& MetafileFile() {
  static const std::filesystem::path file = BenchFolder() / "records.emf";
  return file;
}

// Records drawings until the metafile holds `records` records.
void WriteMetafile(uint32_t records) {
  HDC dc = CreateEnhMetaFileW(nullptr, MetafileFile().wstring().c_str(), nullptr, nullptr);
  // Each round draws five shapes and a text, changing pen and brush: about twelve records.
  HFONT font = DrawRecordRounds(dc, records / 12 + 1);
  DeleteEnhMetaFile(CloseEnhMetaFile(dc));
  DeleteObject(font);
}

uint32_t RecordCount() {
  std::ifstream in(MetafileFile(), std::ios::binary);
  std::vector<char> header(88);
  in.read(header.data(), static_cast<std::streamsize>(header.size()));
  uint32_t count = 0;
  std::memcpy(&count, header.data() + 52, 4);
  return count;
}

// The child's work: the file replayed into a counting side, the count written to `out`.
int ReplayFile(const char* file, const char* out) {
  std::ifstream in(file, std::ios::binary);
  const std::vector<BYTE> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  HENHMETAFILE metafile = SetEnhMetaFileBits(static_cast<UINT>(bytes.size()), bytes.data());
  if (!metafile) return 1;
  tagORVMETAFILE_RT record{};
  record.header = {sizeof record, kRecordMetafile, 0, 0, 0, 0, kNoRecordId};
  record.frame[1] = {100000, 0};
  record.frame[2] = {100000, 100000};
  record.frame[3] = {0, 100000};
  record.enhanced = 1;
  record.metafile = reinterpret_cast<uintptr_t>(metafile);
  CountingSide side;
  if (xmfPlayEnhMetaFile(&record, &side, 0, nullptr) != S_OK) return 1;
  std::ofstream(out) << side.records << "\n";
  return 0;
}

std::string Self() { return std::filesystem::read_symlink("/proc/self/exe").string(); }

void Replayed(benchmark::State& state) {
  TimeProgramRuns(state, {Self(), "--replay", MetafileFile().string(), (BenchFolder() / "records.txt").string()},
                  "replay failed");
  state.counters["records"] = RecordCount();
}

void ConvertedToSvg(benchmark::State& state) {
  TimeProgramRuns(state, {"emf2svg-conv", "-i", MetafileFile().string(), "-o", (BenchFolder() / "records.svg").string()},
                  "emf2svg-conv failed");
  state.counters["records"] = RecordCount();
}

BENCHMARK(Replayed)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(BenchMinTime(2.0));
BENCHMARK(ConvertedToSvg)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(BenchMinTime(2.0));

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--replay") == 0) {
    KbaInit();
    KvdInit(kKvdThreadScreenDC, nullptr, nullptr);
    const int result = ReplayFile(argv[2], argv[3]);
    KvdDone(0);
    KbaDone();
    return result;
  }
  return RunLibraryBenchmarks(
      argc, argv,
      [] {
        KvdInit(kKvdThreadScreenDC, nullptr, nullptr);
        WriteMetafile(BenchWork<uint32_t>(50000, 500));
      },
      [] { KvdDone(0); });
}
