// SPDX-License-Identifier: GPL-3.0-or-later
// Encodes a 24-megapixel photo-like picture as a quality-90 JPEG with 4:2:0 chroma, the
// accurate integer transform and the standard Huffman tables: in this process through the
// stream writer beside a plain libjpeg loop over the same rows (both into a block of memory
// made once), and as whole processes: this program started again to read the PPM file and
// write the JPEG file, beside cjpeg doing the same with the same files.
// Run from the optimised build: build-release/bench/jpeg_encode_bench.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "bench/bench_images.h"
#include "bench/bench_run.h"
#include "kba/formats/jpeg_writer.h"
#include "kba/formats/pnm_codec.h"
#include "kba/kim.h"
#include "kba/kim_metadata.h"
#include "kba/kim_streams.h"

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;  // 24 megapixels
constexpr int kQuality = 90;
constexpr int kSubsampling420 = 0;  // the writer's code for 2 x 2 chroma
constexpr size_t kOutputRoom = size_t{32} << 20;
constexpr char kEncodeFlag[] = "--encode-to";

const std::filesystem::path& PhotoFile() { return PhotoPpmFile(BenchFolder(), kWidth, kHeight); }

// The photo read through the PNM reader.
HIMAGE LoadPhoto(const std::filesystem::path& path) {
  tagSTREAMCB stream{};
  if (!KimOpenFileStream(path.wstring().c_str(), L"rb", 0, &stream, 1)) return 0;
  tagKimLoadContext context{};
  context.flags = KIMLOAD_PIXELS;
  const bool loaded = KimLoadPNMFromStream(&stream, &context, nullptr, nullptr) == 0;
  KimCloseFileStream(&stream, 1);
  return loaded ? context.image : 0;
}

struct Photo {
  HIMAGE image = LoadPhoto(PhotoFile());
  ~Photo() { KIMDeleteImage(image); }
};

void OursInProcess(benchmark::State& state) {
  const Photo photo;
  std::vector<BYTE> block(kOutputRoom);
  for (auto _ : state) {
    tagSTREAMCB stream{};
    KimOpenMemoryStream(block.data(), static_cast<uint32_t>(block.size()), &stream, 0);
    if (KimSaveJPEGToStream(&stream, photo.image, kQuality, 0, 0, 0, kSubsampling420, nullptr, nullptr) != 0) {
      state.SkipWithError("encode failed");
    }
    KimCloseMemoryStream(&stream);
  }
}

// The peer: libjpeg over the same bottom-up rows, blue-green-red, with the same settings.
void LibjpegInProcess(benchmark::State& state) {
  const Photo photo;
  std::vector<BYTE> block(kOutputRoom);
  const BYTE* bits = KIMGetBits(photo.image);
  const int64_t stride = KIMGetScanBytes(photo.image);
  std::vector<JSAMPROW> rows(kHeight);
  for (int y = 0; y < kHeight; ++y) rows[y] = const_cast<JSAMPROW>(bits + (kHeight - 1 - y) * stride);
  for (auto _ : state) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr errors{};
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* out = block.data();
    unsigned long size = block.size();
    jpeg_mem_dest(&cinfo, &out, &size);
    cinfo.image_width = kWidth;
    cinfo.image_height = kHeight;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, kQuality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
      jpeg_write_scanlines(&cinfo, rows.data() + cinfo.next_scanline, cinfo.image_height - cinfo.next_scanline);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    benchmark::DoNotOptimize(size);
  }
}

// This program's side of the whole-process pair: the PPM file read, the JPEG file written.
bool EncodeFile(const char* input, const char* output) {
  const HIMAGE image = LoadPhoto(input);
  if (!image) return false;
  tagSTREAMCB stream{};
  bool written = false;
  if (KimOpenFileStream(std::filesystem::path(output).wstring().c_str(), L"wb", 0, &stream, 1)) {
    written = KimSaveJPEGToStream(&stream, image, kQuality, 0, 0, 0, kSubsampling420, nullptr, nullptr) == 0;
    KimCloseFileStream(&stream, 1);
  }
  KIMDeleteImage(image);
  return written;
}

void OursProcess(benchmark::State& state) {
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  const std::string input = PhotoFile().string();
  const std::string output = (BenchFolder() / "ours.jpg").string();
  for (auto _ : state) {
    if (SpawnAndWait({self, kEncodeFlag, input, output}, false) != 0) state.SkipWithError("encode process failed");
  }
}

void CjpegProcess(benchmark::State& state) {
  const std::string input = PhotoFile().string();
  const std::string output = (BenchFolder() / "cjpeg.jpg").string();
  for (auto _ : state) {
    if (!RunReference({"cjpeg", "-quality", std::to_string(kQuality), "-sample", "2x2", "-dct", "int", "-outfile",
                       output, input})) {
      state.SkipWithError("cjpeg failed");
    }
  }
}

BENCHMARK(OursInProcess)->Unit(benchmark::kMillisecond)->MinTime(BenchMinTime(2));
BENCHMARK(LibjpegInProcess)->Unit(benchmark::kMillisecond)->MinTime(BenchMinTime(2));
BENCHMARK(OursProcess)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(BenchMinTime(2));
BENCHMARK(CjpegProcess)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(BenchMinTime(2));

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], kEncodeFlag) == 0) return EncodeFile(argv[2], argv[3]) ? 0 : 1;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
