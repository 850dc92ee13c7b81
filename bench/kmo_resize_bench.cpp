// SPDX-License-Identifier: GPL-3.0-or-later
// The slideshow resampler's frame draw, a window of a photo into a frame, with vector and
// plain kernels, beside libswscale's area scaler and libvips' reduce on the same sizes; and
// the engine's RGB to BT.601 studio-range YUV conversion beside libswscale's rgb24 to yuv444p.
// All in this process.
extern "C" {
#include <libswscale/swscale.h>
#include <libavutil/pixfmt.h>
}

#include <benchmark/benchmark.h>
#include <kba/kim.h>
#include <kba/kim_settings.h>
#include <vips/vips.h>

#include <new>
#include <vector>

#include "bench/vips_bench_main.h"
#include "kmo/engine/fast_image_sizer.h"
#include "kmo/engine/image_conversion.h"

namespace {

// One resize job, shared by the three resizers so that their times compare the same geometry. The
// window lies in picture pixels with right and bottom exclusive: {100, 200, 3100, 2200} is 3000 x
// 2000 pixels and must stay inside the picture, since the libswscale side crops by pointer
// arithmetic alone.
struct Work {
  int picture_width, picture_height;
  CSlideshowRect<double> window;
  int frame_width, frame_height;
};

// Transitions draw two of these a frame: a 3000 x 2000 window into a PAL-wide frame, and a
// whole 12-megapixel photo into a full-HD frame.
const Work kWorks[] = {
    {3200, 2400, {100, 200, 3100, 2200}, 1024, 576},
    {4000, 3000, {0, 0, 4000, 3000}, 1920, 1080},
};

// A photo-like 24-bit picture: ramps and a checker pattern.
HIMAGE MakePhoto(int width, int height) {
  // The caller owns the returned image and frees it with KIMDeleteImage.
  const HIMAGE image = KIMCreateImage(width, height, 24);
  const int stride = KIMGetScanBytes(image);
  BYTE* bits = KIMGetBits(image);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Rows are stepped by the library's stride, not by width * 3, so any padding at a row's end
      // is skipped.
      BYTE* p = bits + static_cast<size_t>(y) * stride + x * 3;
      // Bytes lie in the order blue, green, red, which the AV_PIX_FMT_BGR24 contexts below rely
      // on. The ramps stay under 255: at width 4000 the last column gives 3999 * 255 / 4000 = 254.
      p[0] = static_cast<BYTE>(x * 255 / width);
      p[1] = static_cast<BYTE>(y * 255 / height);
      // Cells are 7 pixels wide and 5 high: (7, 0) sums to 1 and gives 200, (7, 5) sums to 2 and
      // gives 40.
      p[2] = static_cast<BYTE>(((x / 7 + y / 5) & 1) ? 200 : 40);
    }
  }
  return image;
}

// Owns a zeroed float buffer that starts on a 16-byte boundary, which a plain vector of floats
// does not promise.
struct AlignedFloats {
  explicit AlignedFloats(size_t count)
      : data(static_cast<float*>(::operator new(count * sizeof(float), std::align_val_t(16)))), count(count) {
    // Writing every float here also touches the memory's pages before a timed loop first uses
    // them.
    std::fill(data, data + count, 0.0f);
  }
  // Memory from the aligned operator new must go back through the aligned delete with the same
  // alignment.
  ~AlignedFloats() { ::operator delete(data, std::align_val_t(16)); }
  float* data;
  size_t count;
};

// Arg 0 chooses the work, arg 1 the vector (1) or plain (0) kernels.
void OursResize(benchmark::State& state) {
  const Work& work = kWorks[state.range(0)];
  // The switch outlives this function, so it is set before the work and put back to 1 at the end;
  // otherwise a plain-kernel run would decide the kernels of the benchmarks after it.
  KimEnableCpuAccel(static_cast<int>(state.range(1)));
  const HIMAGE photo = MakePhoto(work.picture_width, work.picture_height);
  CFastImageSizer sizer;
  sizer.SetSourceImage(photo, CM_YUV);
  // Four floats for each pixel of the frame.
  AlignedFloats frame(static_cast<size_t>(work.frame_width) * work.frame_height * 4);
  const SizerFrame out{frame.data, work.frame_width, work.frame_height};
  // The destination names the last column and row, not the size: 1023 and 575 for the 1024 x 576
  // frame.
  const RECT destination{0, 0, work.frame_width - 1, work.frame_height - 1};
  for (auto _ : state) {
    sizer.Resize(work.window, destination, out, 1, nullptr, 1, 1);
    benchmark::DoNotOptimize(frame.data[0]);
  }
  KimEnableCpuAccel(1);
  KIMDeleteImage(photo);
}

// Scales the same window to the same frame size, but from and to 8-bit BGR, where OursResize fills
// four floats a pixel. The context is made once, outside the timed loop.
void SwscaleAreaResize(benchmark::State& state) {
  const Work& work = kWorks[state.range(0)];
  const int window_width = static_cast<int>(work.window.right - work.window.left);
  const int window_height = static_cast<int>(work.window.bottom - work.window.top);
  const HIMAGE photo = MakePhoto(work.picture_width, work.picture_height);
  const int stride = KIMGetScanBytes(photo);
  // The crop is only a moved start: for the first work, 200 rows down and 100 * 3 = 300 bytes in.
  // The whole picture's stride, passed with it, then carries each step to the window's next row.
  const uint8_t* window = KIMGetBits(photo) + static_cast<size_t>(work.window.top) * stride +
                          static_cast<size_t>(work.window.left) * 3;
  SwsContext* context = sws_getContext(window_width, window_height, AV_PIX_FMT_BGR24, work.frame_width,
                                       work.frame_height, AV_PIX_FMT_BGR24, SWS_AREA, nullptr, nullptr, nullptr);
  std::vector<uint8_t> frame(static_cast<size_t>(work.frame_width) * work.frame_height * 3);
  const int out_stride = work.frame_width * 3;
  uint8_t* out_planes[] = {frame.data()};
  for (auto _ : state) {
    const uint8_t* in_planes[] = {window};
    sws_scale(context, in_planes, &stride, 0, window_height, out_planes, &out_stride);
    benchmark::DoNotOptimize(frame[0]);
  }
  sws_freeContext(context);
  KIMDeleteImage(photo);
}

void VipsReduceResize(benchmark::State& state) {
  const Work& work = kWorks[state.range(0)];
  const HIMAGE photo = MakePhoto(work.picture_width, work.picture_height);
  // libvips takes no stride here, so rows must follow each other without padding; 3200 and 4000
  // pixels make rows of 9600 and 12000 bytes, both multiples of four. It also reads the pixels in
  // place without copying them, so the photo is deleted only after this image is released.
  VipsImage* picture = vips_image_new_from_memory(KIMGetBits(photo), KIMSizeImage(photo), work.picture_width,
                                                  work.picture_height, 3, VIPS_FORMAT_UCHAR);
  // Shrink factors are source over destination, so above 1 when reducing: 3000 / 1024 is about
  // 2.93 across and 2000 / 576 about 3.47 down.
  const double shrink_x = (work.window.right - work.window.left) / work.frame_width;
  const double shrink_y = (work.window.bottom - work.window.top) / work.frame_height;
  for (auto _ : state) {
    VipsImage* window = nullptr;
    VipsImage* reduced = nullptr;
    vips_extract_area(picture, &window, static_cast<int>(work.window.left), static_cast<int>(work.window.top),
                      static_cast<int>(work.window.right - work.window.left),
                      static_cast<int>(work.window.bottom - work.window.top), nullptr);
    vips_reduce(window, &reduced, shrink_x, shrink_y, nullptr);
    VipsImage* memory = vips_image_new_memory();
    // libvips evaluates lazily: the calls above only set up the pipeline, and this write into
    // memory makes the pixels be computed. Without it the loop would time almost no scaling.
    vips_image_write(reduced, memory);
    benchmark::DoNotOptimize(memory);
    g_object_unref(memory);
    g_object_unref(reduced);
    g_object_unref(window);
  }
  g_object_unref(picture);
  KIMDeleteImage(photo);
}

constexpr int kConvertWidth = 1920, kConvertHeight = 1080;

void OursRgbToYuvFloat(benchmark::State& state) {
  const HIMAGE photo = MakePhoto(kConvertWidth, kConvertHeight);
  // 1920 * 1080 * 4 floats, about 33 MB, allocated once so that the loop times the conversion
  // alone.
  AlignedFloats frame(static_cast<size_t>(kConvertWidth) * kConvertHeight * 4);
  for (auto _ : state) {
    KmoConvertHIMAGEToYUVFloat(photo, frame.data, 255);
    benchmark::DoNotOptimize(frame.data[0]);
  }
  KIMDeleteImage(photo);
}

void SwscaleRgbToYuv444(benchmark::State& state) {
  const HIMAGE photo = MakePhoto(kConvertWidth, kConvertHeight);
  // Source and destination sizes are equal, so only the format changes. No colour details are set,
  // which leaves libswscale's defaults, BT.601 with studio-range YUV.
  SwsContext* context = sws_getContext(kConvertWidth, kConvertHeight, AV_PIX_FMT_BGR24, kConvertWidth,
                                       kConvertHeight, AV_PIX_FMT_YUV444P, SWS_POINT, nullptr, nullptr, nullptr);
  const size_t plane = static_cast<size_t>(kConvertWidth) * kConvertHeight;
  std::vector<uint8_t> yuv(plane * 3);
  // 4:4:4 keeps chroma at full size, so the three planes are equal, 2,073,600 bytes each, and lie
  // one after another in the buffer.
  uint8_t* planes[] = {yuv.data(), yuv.data() + plane, yuv.data() + 2 * plane};
  const int strides[] = {kConvertWidth, kConvertWidth, kConvertWidth};
  const int in_stride = KIMGetScanBytes(photo);
  for (auto _ : state) {
    const uint8_t* in[] = {KIMGetBits(photo)};
    sws_scale(context, in, &in_stride, 0, kConvertHeight, planes, strides);
    benchmark::DoNotOptimize(yuv[0]);
  }
  sws_freeContext(context);
  KIMDeleteImage(photo);
}

// Runs both works with both kernel settings, four runs in all; the peers below take only the
// work's index.
BENCHMARK(OursResize)->ArgsProduct({{0, 1}, {1, 0}})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(SwscaleAreaResize)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(VipsReduceResize)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(OursRgbToYuvFloat)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(SwscaleRgbToYuv444)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // Holds libvips to one worker thread, so that its time is not shortened by spreading the reduce
  // over several cores.
  vips_concurrency_set(1);
  return RunLibraryBenchmarksWithVips(argc, argv);
}
