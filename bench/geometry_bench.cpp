// SPDX-License-Identifier: GPL-3.0-or-later
// Turns, perspective, resizing by rule and text beside their peers in the same run, on a
// 6000x4000 photo in memory: a quarter turn (libvips' rot), a 7 degree turn (libvips' rotate,
// and ImageMagick's scale-rotate-translate distortion, whose time includes reading and writing
// its files), the editor's 7 degree turn cut to the largest upright rectangle inside it (libvips'
// rotate and extract_area of the same rectangle, sampled alike; both medians and their ratio end
// the run), a perspective warp (OpenCV's warpPerspective), the fit into 2048 pixels
// (libvips' thumbnail of an image in memory) and three lines of 200-pixel text (ImageMagick's
// annotate, with its files). Run from the optimised build: build-release/bench/geometry_bench.
#include <vips/vips.h>

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>

#include "bench/bench_images.h"
#include "bench/bench_main.h"
#include "bench/median_times.h"
#include "bench/reference_tools.h"
#include "kba/imageops/ipl/perspective.h"
#include "kba/imageops/kim/batch_resize.h"
#include "kba/imageops/kim/image_rotation.h"
#include "kba/imageops/kim/picture_overlays.h"
#include "kba/image_crop.h"
#include "kba/kim.h"

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

struct Photo {
  HIMAGE image = MakeGradientImage(kWidth, kHeight);
  ~Photo() { KIMDeleteImage(image); }
};

VipsImage* VipsPhoto(const Photo& photo) {
  return vips_image_new_from_memory(KIMGetBits(photo.image), KIMSizeImage(photo.image), kWidth, kHeight, 3,
                                    VIPS_FORMAT_UCHAR);
}

// Runs a libvips pipeline into an image in memory.
void Materialise(VipsImage* out) {
  VipsImage* memory = vips_image_new_memory();
  vips_image_write(out, memory);
  benchmark::DoNotOptimize(memory);
  g_object_unref(memory);
  g_object_unref(out);
}

// The photo as a file for the command-line peers, written once.
const std::string& PhotoFile() {
  static const std::string path = [] {
    const auto file = BenchFolder() / "photo.ppm";
    WritePhotoPpm(file, kWidth, kHeight);
    return file.string();
  }();
  return path;
}

void OursQuarterTurn(benchmark::State& state) {
  const Photo photo;
  for (auto _ : state) KIMDeleteImage(KIMRotateImage(photo.image, 90, 0, nullptr));
}

void VipsQuarterTurn(benchmark::State& state) {
  const Photo photo;
  VipsImage* in = VipsPhoto(photo);
  for (auto _ : state) {
    VipsImage* out = nullptr;
    vips_rot(in, &out, VIPS_ANGLE_D90, nullptr);
    Materialise(out);
  }
  g_object_unref(in);
}

// Nearest (fast) and cubic with smooth edges.
void OursRotate7(benchmark::State& state) {
  const Photo photo;
  for (auto _ : state) KIMDeleteImage(KIMRotateImageEx(photo.image, 7.0, 0xFFFFFF, static_cast<int>(state.range(0))));
}

void VipsRotate7(benchmark::State& state) {
  const Photo photo;
  VipsImage* in = VipsPhoto(photo);
  for (auto _ : state) {
    VipsImage* out = nullptr;
    vips_rotate(in, &out, 7.0, nullptr);
    Materialise(out);
  }
  g_object_unref(in);
}

// The editor's turn with the crop: onto the whole turned canvas, then cut to the largest
// upright rectangle inside the turned picture. Nearest (fast) and cubic with smooth edges, the
// editor's own.
constexpr double kCropAngle = 7.0;
// The sides' names by the fast flag.
const char* const kOursCropSides[] = {"Kelvo cubic", "Kelvo nearest"};
const char* const kVipsCropSides[] = {"libvips bicubic", "libvips nearest"};

// Runs the work once per iteration, keeping each time under the side's name.
template <typename Work>
void TimeSide(benchmark::State& state, const char* side, Work work) {
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    work();
    SideTimes(side).push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
}

void OursRotateCrop7(benchmark::State& state) {
  const Photo photo;
  const int fast = static_cast<int>(state.range(0));
  TimeSide(state, kOursCropSides[fast], [&] {
    const HIMAGE turned = KIMRotateImageEx(photo.image, kCropAngle, 0xFFFFFF, fast);
    const HIMAGE cropped = KimAutoCropRotatedImage(turned, kCropAngle, kWidth, kHeight);
    if (!cropped) state.SkipWithError("the turn with the crop failed");
    KIMDeleteImage(cropped);
    KIMDeleteImage(turned);
  });
}

// libvips' turn of the same photo, cut to the same rectangle (edges included), held within its
// canvas should that differ from ours by a pixel.
void VipsRotateCrop7(benchmark::State& state) {
  const Photo photo;
  VipsImage* in = VipsPhoto(photo);
  const int nearest = static_cast<int>(state.range(0));
  VipsInterpolate* sampling = vips_interpolate_new(nearest ? "nearest" : "bicubic");
  const RECT rect = KimGetAutoCropRectForRotated(kCropAngle, kWidth, kHeight);
  TimeSide(state, kVipsCropSides[nearest], [&] {
    VipsImage* turned = nullptr;
    if (vips_rotate(in, &turned, kCropAngle, "interpolate", sampling, nullptr) != 0) {
      state.SkipWithError("libvips' turn failed");
      return;
    }
    const int left = std::max<int>(rect.left, 0), top = std::max<int>(rect.top, 0);
    const int width = std::min<int>(rect.right + 1, turned->Xsize) - left;
    const int height = std::min<int>(rect.bottom + 1, turned->Ysize) - top;
    VipsImage* cropped = nullptr;
    if (vips_extract_area(turned, &cropped, left, top, width, height, nullptr) != 0) {
      state.SkipWithError("libvips' crop failed");
    } else {
      Materialise(cropped);
    }
    g_object_unref(turned);
  });
  g_object_unref(sampling);
  g_object_unref(in);
}

void PrintRotateCropRatios() {
  for (int fast = 0; fast < 2; ++fast) {
    const std::string what = std::string("7 degree turn with the crop, 6000x4000, ") + kOursCropSides[fast];
    PrintMedianRatio(what.c_str(), kOursCropSides[fast], kVipsCropSides[fast]);
  }
}

void MagickRotate7(benchmark::State& state) {
  const std::string out = Quoted(BenchFolder() / "srt.ppm");
  for (auto _ : state) RunReference("convert " + Quoted(PhotoFile()) + " +distort SRT 7 " + out);
}

const POINT kCorners[4] = {{400, 150}, {5700, 500}, {5400, 3800}, {200, 3500}};

void OursPerspective(benchmark::State& state) {
  const Photo photo;
  const HIMAGE target = KIMCreateImage(kWidth, kHeight, 24);
  for (auto _ : state) IPLWarpPerspectiveQ(photo.image, target, 0, kCorners, 1);
  KIMDeleteImage(target);
}

void OpenCvPerspective(benchmark::State& state) {
  const Photo photo;
  const cv::Mat in(kHeight, kWidth, CV_8UC3, KIMGetBits(photo.image));
  cv::Mat out(kHeight, kWidth, CV_8UC3);
  const cv::Point2f from[4] = {{0, 0}, {kWidth - 1, 0}, {kWidth - 1, kHeight - 1}, {0, kHeight - 1}};
  cv::Point2f to[4];
  for (int i = 0; i < 4; ++i) to[i] = cv::Point2f(kCorners[i].x, kCorners[i].y);
  const cv::Mat m = cv::getPerspectiveTransform(from, to);
  for (auto _ : state) cv::warpPerspective(in, out, m, out.size(), cv::INTER_LINEAR, cv::BORDER_TRANSPARENT);
}

void OursFit2048(benchmark::State& state) {
  const Photo photo;
  for (auto _ : state) {
    uint32_t w = 2048, h = 2048;
    KimConvertResize(photo.image, 0, w, h, 1, 3, 0, 0);
    const HIMAGE target = KIMCreateImage(static_cast<int>(w), static_cast<int>(h), 24);
    KimConvertResize(photo.image, target, w, h, 1, 3, 0, 0);
    KIMDeleteImage(target);
  }
}

void VipsFit2048(benchmark::State& state) {
  const Photo photo;
  VipsImage* in = VipsPhoto(photo);
  for (auto _ : state) {
    VipsImage* out = nullptr;
    vips_thumbnail_image(in, &out, 2048, nullptr);
    Materialise(out);
  }
  g_object_unref(in);
}

constexpr wchar_t kLines[] = L"Kelvo batch text\r\nthree lines of it\r\nat two hundred pixels";

void OursText(benchmark::State& state) {
  LOGFONTW font{};
  font.lfHeight = -200;
  const wchar_t face[] = L"DejaVu Sans";
  for (int i = 0; face[i]; ++i) font.lfFaceName[i] = face[i];
  const Photo photo;
  for (auto _ : state) {
    KimConvertAddOverlayText(photo.image, 0, kLines, &font, 100, 0, 0, 0, 0, 0xFFFFFF, 1, 1, 0, 0, 0, 1.0f, nullptr,
                             nullptr);
  }
}

void MagickText(benchmark::State& state) {
  const std::string out = Quoted(BenchFolder() / "text.ppm");
  for (auto _ : state) {
    RunReference("convert " + Quoted(PhotoFile()) +
                 " -font DejaVu-Sans -pointsize 200 -fill white -gravity center -annotate +0+0 "
                 "'Kelvo batch text\nthree lines of it\nat two hundred pixels' " + out);
  }
}

void MagickRead(benchmark::State& state) {
  const std::string out = Quoted(BenchFolder() / "copy.ppm");
  for (auto _ : state) RunReference("convert " + Quoted(PhotoFile()) + " " + out);
}

BENCHMARK(OursQuarterTurn)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(VipsQuarterTurn)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(OursRotate7)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(VipsRotate7)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(OursRotateCrop7)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(VipsRotateCrop7)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(MagickRotate7)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(BenchIterations(2));
BENCHMARK(OursPerspective)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(OpenCvPerspective)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(OursFit2048)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(VipsFit2048)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(OursText)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(MagickText)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(BenchIterations(2));
BENCHMARK(MagickRead)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(BenchIterations(2));

}  // namespace

int main(int argc, char** argv) { return RunLibraryBenchmarks(argc, argv, nullptr, PrintRotateCropRatios); }
