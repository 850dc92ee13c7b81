// SPDX-License-Identifier: GPL-3.0-or-later
// Encodes a 24-megapixel photo-like picture as a quality 90 JPEG with 2 x 2 chroma into memory, in
// this process: through the stream writer, beside a plain libjpeg loop over the same rows (blue,
// green, red triples, bottom row first, one scanline per call) into the same kind of growing
// buffer. Also as whole processes on both sides: the encoding child beside this program
// (bench/peers/jpeg_encode_child.cpp, which links the support library and what it needs) encodes
// the picture's PPM file into a JPEG file through the row-by-row path saver, each row read from the
// PPM as the saver asks for it, beside cjpeg doing the same with the same file, each writing into
// the same folder; both sides' files are compared once before they are timed.
// The process rows go by the wall clock: their work is in the children.
// Run from the optimised build: build-release/bench/jpeg_encode_bench.
#include <benchmark/benchmark.h>
#include <jpeglib.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_images.h"
#include "bench/bench_main.h"
#include "bench/bench_smoke.h"
#include "bench/bench_spawn.h"
#include "bench/decode_process.h"
#include "kba/formats/jpeg_writer.h"
#include "kba/kim.h"
#include "kba/kim_streams.h"

namespace {

const int kWidth = BenchWork(6000, 600);
const int kHeight = BenchWork(4000, 400);
constexpr int kQuality = 90;

// The photo of one benchmark.
struct Photo {
  HIMAGE image = MakePhotoImage(kWidth, kHeight);
  Photo() = default;
  ~Photo() { KIMDeleteImage(image); }
  Photo(const Photo&) = delete;
  Photo& operator=(const Photo&) = delete;
};

// A write-only stream into a byte vector that keeps its room from one encoding to the next.
struct VectorStream {
  tagSTREAMCB record{};
  std::vector<BYTE> bytes;

  VectorStream() {
    record.write = [](tagSTREAMCB* stream, const void* data, int32_t count) -> int32_t {
      if (count <= 0) return 0;
      auto& bytes = static_cast<VectorStream*>(stream->handle)->bytes;
      const auto* first = static_cast<const BYTE*>(data);
      bytes.insert(bytes.end(), first, first + count);
      return count;
    };
    record.tell = [](tagSTREAMCB* stream) {
      return static_cast<uint32_t>(static_cast<VectorStream*>(stream->handle)->bytes.size());
    };
    record.handle = this;
  }
};

void OursEncode(benchmark::State& state) {
  const Photo photo;
  VectorStream stream;
  for (auto _ : state) {
    stream.bytes.clear();
    if (KimSaveJPEGToStream(&stream.record, photo.image, kQuality, 0, 0, 0, kKimJpegSubsampling420, nullptr, nullptr) !=
        kKbaOk) {
      state.SkipWithError("the stream writer failed");
    }
    benchmark::DoNotOptimize(stream.bytes.data());
  }
  state.counters["bytes"] = static_cast<double>(stream.bytes.size());
}

// libjpeg's destination into a byte vector through a buffer of the stream writer's size.
struct VectorDestination {
  jpeg_destination_mgr pub{};
  std::vector<BYTE>* bytes = nullptr;
  BYTE buffer[4096];

  explicit VectorDestination(std::vector<BYTE>& out) : bytes(&out) {
    pub.init_destination = [](j_compress_ptr info) {
      auto* self = reinterpret_cast<VectorDestination*>(info->dest);
      self->pub.next_output_byte = self->buffer;
      self->pub.free_in_buffer = sizeof self->buffer;
    };
    pub.empty_output_buffer = [](j_compress_ptr info) -> boolean {
      auto* self = reinterpret_cast<VectorDestination*>(info->dest);
      self->bytes->insert(self->bytes->end(), self->buffer, self->buffer + sizeof self->buffer);
      self->pub.next_output_byte = self->buffer;
      self->pub.free_in_buffer = sizeof self->buffer;
      return TRUE;
    };
    pub.term_destination = [](j_compress_ptr info) {
      auto* self = reinterpret_cast<VectorDestination*>(info->dest);
      const size_t used = sizeof self->buffer - self->pub.free_in_buffer;
      self->bytes->insert(self->bytes->end(), self->buffer, self->buffer + used);
    };
  }
};

void LibjpegEncode(benchmark::State& state) {
  const Photo photo;
  const BYTE* bits = KIMGetBits(photo.image);
  const int64_t stride = KIMGetScanBytes(photo.image);
  std::vector<BYTE> bytes;
  for (auto _ : state) {
    bytes.clear();
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    VectorDestination destination(bytes);
    info.dest = &destination.pub;
    info.image_width = kWidth;
    info.image_height = kHeight;
    info.input_components = 3;
    info.in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, kQuality, TRUE);
    jpeg_start_compress(&info, TRUE);
    for (int y = 0; y < kHeight; ++y) {
      JSAMPROW row = const_cast<JSAMPROW>(bits + (kHeight - 1 - y) * stride);
      jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    benchmark::DoNotOptimize(bytes.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes.size());
}

const std::filesystem::path& PhotoFile() { return PhotoPpmFile(BenchFolder(), kWidth, kHeight); }

std::vector<std::string> OursCommand(const std::filesystem::path& output) {
  return {ProgramBeside("jpeg_encode_child"), std::to_string(kQuality), PhotoFile().string(), output.string()};
}

std::vector<std::string> CjpegCommand(const std::filesystem::path& output) {
  return {"cjpeg", "-quality", std::to_string(kQuality), "-outfile", output.string(), PhotoFile().string()};
}

// Both sides write the same JPEG file: checked once before either is timed.
bool SameFileAsCjpeg() {
  const auto ours = BenchFolder() / "ours-check.jpg";
  const auto theirs = BenchFolder() / "cjpeg-check.jpg";
  const bool same = RunReference(OursCommand(ours)) && RunReference(CjpegCommand(theirs)) &&
                    SameFileBytes(ours, theirs);
  std::filesystem::remove(ours);
  std::filesystem::remove(theirs);
  return same;
}

void RunProcess(benchmark::State& state, const std::vector<std::string>& command) {
  static const bool same = SameFileAsCjpeg();
  if (!same) {
    state.SkipWithError("not the file cjpeg writes");
    return;
  }
  for (auto _ : state) {
    if (!RunReference(command)) state.SkipWithError("the encoding process failed");
  }
}

void OursEncodeProcess(benchmark::State& state) { RunProcess(state, OursCommand(BenchFolder() / "ours.jpg")); }
void CjpegProcess(benchmark::State& state) { RunProcess(state, CjpegCommand(BenchFolder() / "cjpeg.jpg")); }

BENCHMARK(OursEncode)->Unit(benchmark::kMillisecond)->MinTime(BenchMinTime(2));
BENCHMARK(LibjpegEncode)->Unit(benchmark::kMillisecond)->MinTime(BenchMinTime(2));
BENCHMARK(OursEncodeProcess)->Unit(benchmark::kMillisecond)->MinTime(BenchMinTime(2))->UseRealTime();
BENCHMARK(CjpegProcess)->Unit(benchmark::kMillisecond)->MinTime(BenchMinTime(2))->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return RunLibraryBenchmarks(argc, argv); }
