// SPDX-License-Identifier: GPL-3.0-or-later
// A Windows metafile of 100,000 records (rectangles, ellipses, poly-lines, curves, polygons and
// texts with their pens, brushes and a font, from the platform's recorder) played by the vector
// pack's metafile object record by record onto a 1000 x 1000 bitmap, beside libwmf's wmf2svg
// converting the same file to SVG, in the same run. Like for like, both are whole processes
// with the same input file and each writes its output file: this program started again with
// --play reads the file, plays it through the object (with a colour plate, so that every
// record is mapped and recoloured by the object itself, not handed to the device whole) and
// writes the bitmap's pixels. Run from the optimised build:
// build-release/bench/metafile_object_play_bench.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/bench_main.h"
#include "bench/bench_spawn.h"
#include "bench/metafile_drawings.h"
#include "platform/gdi/bitmap.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/metafile.h"
#include "platform/gdi/objects.h"
#include "vexport/objects/wmf_object.h"
#include "vexport/view/mapper.h"
#include "vexport/view/shape_renderer.h"

namespace {

using namespace vexport;

constexpr int kSide = 1000;  // pixels of the bitmap, units of the metafile's window

const std::filesystem::path& MetafileFile() {
  static const std::filesystem::path file = BenchFolder() / "records.wmf";
  return file;
}

// The placeable header over the window, 1000 units an inch, then the records.
std::vector<BYTE> Placeable(const std::vector<BYTE>& bits) {
  std::vector<WORD> header = {0xCDD7, 0x9AC6, 0, 0, 0, kSide, kSide, kSide, 0, 0};
  WORD sum = 0;
  for (WORD w : header) sum ^= w;
  header.push_back(sum);
  std::vector<BYTE> out(reinterpret_cast<BYTE*>(header.data()), reinterpret_cast<BYTE*>(header.data() + header.size()));
  out.insert(out.end(), bits.begin(), bits.end());
  return out;
}

// Records drawings until the metafile holds about `records` records.
void WriteMetafile(uint32_t records) {
  HDC dc = CreateMetaFileW(nullptr);
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowOrgEx(dc, 0, 0, nullptr);
  SetWindowExtEx(dc, kSide, kSide, nullptr);
  // Each round draws five shapes and a text, changing pen and brush: about twelve records.
  HFONT font = DrawRecordRounds(dc, records / 12 + 1);
  HMETAFILE metafile = CloseMetaFile(dc);
  DeleteObject(font);
  std::vector<BYTE> bits(GetMetaFileBitsEx(metafile, 0, nullptr));
  GetMetaFileBitsEx(metafile, static_cast<UINT>(bits.size()), bits.data());
  DeleteMetaFile(metafile);
  const std::vector<BYTE> file = Placeable(bits);
  std::ofstream(MetafileFile(), std::ios::binary)
      .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
}

// The records of the file after its placeable and standard headers.
uint32_t RecordCount() {
  std::ifstream in(MetafileFile(), std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  uint32_t count = 0;
  for (size_t at = 22 + 18; at + 6 <= bytes.size(); ++count) {
    uint32_t size = 0;
    std::memcpy(&size, bytes.data() + at, 4);
    if (size < 3) break;
    at += static_cast<size_t>(size) * 2;
  }
  return count;
}

// The child's work: the file played through a metafile object onto a bitmap whose pixels are
// written to `out`.
int PlayFile(const char* file, const char* out) {
  std::ifstream in(file, std::ios::binary);
  const std::vector<BYTE> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.size() <= 22) return 1;
  HMETAFILE metafile = SetMetaFileBitsEx(static_cast<UINT>(bytes.size() - 22), bytes.data() + 22);
  if (metafile == nullptr) return 1;
  HDC dc = CreateCompatibleDC(nullptr);
  BITMAPINFOHEADER header{sizeof(BITMAPINFOHEADER), kSide, -kSide, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  BITMAPINFO info{};
  info.bmiHeader = header;
  void* pixels = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
  const size_t size = static_cast<size_t>(kSide * 3) * kSide;
  std::memset(pixels, 0xFF, size);
  HGDIOBJ previous = SelectObject(dc, bitmap);
  CSheetUnit sheet;
  sheet.page = {0, 0, 210000, 297000};
  tagUNIT unit{0, nullptr, nullptr, 1, 1, 0};
  auto* mapper = new view::CScrMapper;
  const RECT client{0, 0, kSide, kSide};
  mapper->OInit(&sheet, &unit, &client);
  mapper->ZoomSet(254, 10, 0);
  RECT view{0, 0, kSide * 1000, kSide * 1000};
  mapper->SetView(&view);
  auto* object = new CWmfObj;
  const POINT corners[4] = {{0, 0}, {kSide * 1000, 0}, {kSide * 1000, kSide * 1000}, {0, kSide * 1000}};
  object->SetCorners(corners, nullptr);
  const int32_t window[4] = {0, 0, kSide, kSide};
  object->SetMetafile(metafile, window);
  view::ShapeContext context;
  context.device_kind = 1;
  context.colour_mode = 5;  // the black plate: every record mapped and recoloured by the object
  context.quality = 5;
  const RECT all{0, 0, kSide * 1000, kSide * 1000};
  const int32_t drawn = object->DrawContent(dc, mapper, &all, &context, 0);
  std::ofstream(out, std::ios::binary).write(static_cast<const char*>(pixels), static_cast<std::streamsize>(size));
  object->Release();
  mapper->Release();
  SelectObject(dc, previous);
  DeleteObject(bitmap);
  DeleteDC(dc);
  return drawn == 1 ? 0 : 1;
}

std::string Self() { return std::filesystem::read_symlink("/proc/self/exe").string(); }

void PlayedByTheObject(benchmark::State& state) {
  TimeProgramRuns(state, {Self(), "--play", MetafileFile().string(), (BenchFolder() / "records.rgb").string()},
                  "play failed");
  state.counters["records"] = RecordCount();
}

void ConvertedByWmf2svg(benchmark::State& state) {
  TimeProgramRuns(state, {"/usr/bin/wmf2svg", "-o", (BenchFolder() / "records.svg").string(), MetafileFile().string()},
                  "wmf2svg failed");
  state.counters["records"] = RecordCount();
}

BENCHMARK(PlayedByTheObject)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(BenchMinTime(2.0));
BENCHMARK(ConvertedByWmf2svg)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(BenchMinTime(2.0));

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--play") == 0) {
    KbaInit();
    const int result = PlayFile(argv[2], argv[3]);
    KbaDone();
    return result;
  }
  return RunLibraryBenchmarks(argc, argv, [] { WriteMetafile(BenchWork<uint32_t>(100000, 500)); });
}
