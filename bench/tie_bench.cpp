// SPDX-License-Identifier: GPL-3.0-or-later
// The tiled image engine at photo sizes: an undo copy of a 100-megapixel image, a full blend of
// a 24-megapixel two-layer document beside libvips' composite, the first zoom of it to
// 1920 × 1280 beside libvips' resize, a re-zoom after one changed tile, the resident memory
// of an idle 100-megapixel document, brush dabs shown on screen one by one, the commit of a
// whole-document filter result, the healing of a 256 × 256 stroke, and a 4000 × 3000 paste
// warped onto the 24-megapixel document beside OpenCV's perspective warp with as many threads.
#include <vips/vips.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/vips_bench_main.h"
#include "kba/tie/document.h"
#include "kba/tie/document_blender.h"
#include "kba/tie/heal.h"
#include "kba/tie/memory_manager.h"
#include "kba/tie/warper.h"
#include "kba/tie/zoomer.h"

namespace {

// In BGR8, at three bytes a pixel, the smaller size takes 72,000,000 bytes and the larger, of
// 100,008,000 pixels, 300,024,000.
constexpr int kWidth24 = 6000, kHeight24 = 4000;
constexpr int kWidth100 = 12000, kHeight100 = 8334;

// The process's resident memory in MiB.
double ResidentMiB() {
  // Linux reports the figure as text in kB, as in "VmRSS:   2048 kB". Dropping the six characters
  // of the label leaves a number that std::stod reads up to the unit, and dividing by 1024 gives
  // 2.0 MiB. Where the file or the line is absent the result is 0, so a difference of two readings
  // is 0 too.
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  }
  return 0;
}

// A picture with some structure: every pixel different from its neighbours.
std::vector<uint8_t> Photo(int width, int height, int channels) {
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * channels);
  // Takes bits 24 to 31 of the product, so bytes 0, 1, 2 and 3 are 0, 158, 60 and 218. The value
  // depends on the index alone: two calls with the same arguments give identical pictures, and
  // runs can be compared with one another.
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>((i * 2654435761u) >> 24);
  return pixels;
}

// Holds one reference to each manager and gives it up in the destructor. Pass it by reference,
// since a copied Engine would release both a second time. The members are initialised in the order
// they are declared, and the tile manager is built from the memory manager, so `memory` has to
// stay first.
struct Engine {
  CTIEMemoryManager* memory = CTIEMemoryManager::Create(BenchFolder().wstring().c_str(), nullptr, 0);
  CTIETileManager* tiles = new CTIETileManager(memory, nullptr, nullptr, 0);
  // The reverse of the order of creation: the tile manager was built on the memory manager and
  // goes before it.
  ~Engine() {
    tiles->Release();
    memory->Release();
  }
  STIEManagers Managers() { return STIEManagers{memory, tiles}; }
};

// Makes a tiled image and fills it from tightly packed rows, so the stride is the width times the
// bytes per pixel (12000 * 3 = 36000 for the large photo). The caller gets the creator's reference
// and has to release it before the Engine goes.
CTIEImage* ImageOf(Engine& engine, std::vector<uint8_t>& pixels, int width, int height, TIEImageBufferType type) {
  auto* image = new CTIEImage(engine.Managers(), width, height, type, nullptr, 0);
  STIEImageDataBufferEx buffer =
      TIEDescribeBuffer(pixels.data(), width * TIEBytesPerPixel(type), width, height, type, POINT{0, 0});
  buffer.CopyToTiled(image);
  return image;
}

void UndoCopyOf100MP(benchmark::State& state) {
  Engine engine;
  std::vector<uint8_t> pixels = Photo(kWidth100, kHeight100, 3);
  CTIEImage* image = ImageOf(engine, pixels, kWidth100, kHeight100, TIEImageBufferType_BGR8);
  pixels = {};
  // The copy alone is timed; its release (one reference less per tile) is counted apart.
  double release_us = 0;
  for (auto _ : state) {
    ITIEImage* copy = nullptr;
    image->QueryCopy(&copy, 1, nullptr, 0);
    state.PauseTiming();
    // The benchmark's own timer is paused here, so the release is timed by a separate clock.
    // Releasing within the iteration also keeps copies from piling up over the run.
    const auto start = std::chrono::steady_clock::now();
    copy->Release();
    release_us += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    state.ResumeTiming();
  }
  // The sum becomes a mean: 30 us over 3 iterations is reported as 10. The sum is local, so it
  // starts at zero whenever the library calls the function again with another iteration count.
  state.counters["release_us"] = release_us / static_cast<double>(state.iterations());
  image->Release();
}
BENCHMARK(UndoCopyOf100MP)->Unit(benchmark::kMicrosecond);

// Two layers: an opaque background and a half-transparent layer above it.
struct TwoLayers {
  // Declared first so that it is built before the layers that take its managers and destroyed
  // after the destructor below has released them.
  Engine engine;
  std::vector<uint8_t> bottom = Photo(kWidth24, kHeight24, 3);
  std::vector<uint8_t> top = Photo(kWidth24, kHeight24, 3);
  // An alpha of 128 out of 255 is about 50%, so neither layer hides the other and both have to be
  // read for every pixel.
  std::vector<uint8_t> alpha = std::vector<uint8_t>(static_cast<size_t>(kWidth24) * kHeight24, 128);
  CTIELayer_Background* lower = new CTIELayer_Background(nullptr, engine.memory, engine.tiles, nullptr);
  CTIELayer_Background* upper = new CTIELayer_Background(nullptr, engine.memory, engine.tiles, nullptr);

  TwoLayers() {
    lower->pImage = ImageOf(engine, bottom, kWidth24, kHeight24, TIEImageBufferType_BGR8);
    upper->pImage = ImageOf(engine, top, kWidth24, kHeight24, TIEImageBufferType_BGR8);
    auto* mask = new CTIEAlpha(engine.Managers(), kWidth24, kHeight24, TIEImageBufferType_Gray8, nullptr, 0);
    STIEImageDataBufferEx buffer =
        TIEDescribeBuffer(alpha.data(), kWidth24, kWidth24, kHeight24, TIEImageBufferType_Gray8, POINT{0, 0});
    buffer.CopyToTiled(mask);
    upper->pAlpha = mask;
    for (CTIELayer_Background* layer : {lower, upper}) layer->SetSize(SIZE{kWidth24, kHeight24});
  }
  ~TwoLayers() {
    // The image and the alpha are reached through the layer, so they are released before it. The
    // null check is needed for the lower layer, which has no alpha.
    for (CTIELayer_Background* layer : {lower, upper}) {
      if (layer->pImage) layer->pImage->Release();
      if (layer->pAlpha) layer->pAlpha->Release();
      layer->Release();
    }
  }
};

void BlendOf24MP(benchmark::State& state) {
  TwoLayers layers;
  // Made once, outside the timed loop, and written again by each blend.
  CTIELinearBuffer* out = CTIELinearBuffer::New(layers.engine.memory, layers.engine.tiles->SparseTileManager(),
                                                kWidth24, kHeight24, TIEImageBufferType_BGR8, true, nullptr, 0);
  ITIEBlendableLayer* list[2] = {layers.lower, layers.upper};
  for (auto _ : state) {
    // Each iteration gets a new blender, so nothing a blender may keep from one blend can shorten
    // the next. Its creation and release are part of the measured time.
    auto* blender = new CTIEDocumentBlender(out, nullptr, nullptr, 1);
    // The rectangle's right and bottom are the last pixels themselves, 5999 and 3999, not one past
    // them. The list runs from the bottom layer up, and the count has to match its length.
    blender->Blend(RECT{0, 0, kWidth24 - 1, kHeight24 - 1}, list, 2, nullptr, nullptr, -1, nullptr);
    blender->Release();
  }
  out->Release();
}
// Wall-clock time, because the library's default CPU time covers the calling thread only and would
// miss work done on other threads.
BENCHMARK(BlendOf24MP)->Unit(benchmark::kMillisecond)->UseRealTime();

void VipsCompositeOf24MP(benchmark::State& state) {
  const std::vector<uint8_t> bottom = Photo(kWidth24, kHeight24, 3);
  std::vector<uint8_t> top(static_cast<size_t>(kWidth24) * kHeight24 * 4);
  // Widens three channels to four with a constant alpha. Byte 5 is channel 1 of pixel 1 and comes
  // from bottom[1 * 3 + 1], that is bottom[4]; byte 7 is that pixel's alpha, 128. The colours
  // equal those below, as they do in TwoLayers.
  for (size_t i = 0; i < top.size(); ++i) top[i] = i % 4 == 3 ? 128 : bottom[(i / 4) * 3 + i % 4];
  for (auto _ : state) {
    // libvips does not copy the pixels here but refers to them, so both vectors have to outlive
    // the images and stay unchanged while they are in use.
    VipsImage* base = vips_image_new_from_memory(bottom.data(), bottom.size(), kWidth24, kHeight24, 3,
                                                 VIPS_FORMAT_UCHAR);
    VipsImage* over = vips_image_new_from_memory(top.data(), top.size(), kWidth24, kHeight24, 4, VIPS_FORMAT_UCHAR);
    // Memory images come as plain bands; composing needs to know they are colour.
    base->Type = over->Type = VIPS_INTERPRETATION_sRGB;
    VipsImage* result = nullptr;
    if (vips_composite2(base, over, &result, VIPS_BLEND_MODE_OVER, nullptr) != 0) {
      state.SkipWithError(vips_error_buffer());
      for (VipsImage* image : {over, base}) g_object_unref(image);
      break;
    }
    size_t size = 0;
    // libvips works on demand: the call above only sets up the operation, and the pixels are
    // computed here. Without this write the loop would time little more than the set-up. The block
    // belongs to the caller and is freed with g_free.
    void* bytes = vips_image_write_to_memory(result, &size);
    benchmark::DoNotOptimize(bytes);
    g_free(bytes);
    for (VipsImage* image : {result, over, base}) g_object_unref(image);
  }
}
BENCHMARK(VipsCompositeOf24MP)->Unit(benchmark::kMillisecond)->UseRealTime();

// A 24-megapixel blended buffer and its zoomer at 1920 × 1280.
struct Zooming {
  Engine engine;
  CTIELinearBuffer* blended = CTIELinearBuffer::New(engine.memory, engine.tiles->SparseTileManager(), kWidth24,
                                                    kHeight24, TIEImageBufferType_BGR8, true, nullptr, 0);
  CTIEImage* zoomed = new CTIEImage(engine.Managers(), 1920, 1280, TIEImageBufferType_BGR8, nullptr, 0);
  CTIEZoomerA* zoomer = new CTIEZoomerA(engine.memory);

  Zooming() {
    std::vector<uint8_t> pixels = Photo(kWidth24, kHeight24, 3);
    STIEImageDataBufferEx buffer =
        TIEDescribeBuffer(pixels.data(), kWidth24 * 3, kWidth24, kHeight24, TIEImageBufferType_BGR8, POINT{0, 0});
    // The source pixels are local to the constructor and gone when it ends; later updates read the
    // buffer's own tiles.
    buffer.CopyToTiled(blended);
  }
  ~Zooming() {
    zoomer->Release();
    zoomed->Release();
    blended->Release();
  }
  void Update() {
    // Both axes shrink by the same factor, 1920 / 6000 = 1280 / 4000 = 0.32. The arguments are the
    // same in every call, so a first zoom and a repeated one differ only in what the zoomer and
    // the buffer hold. The rectangles include their last pixels.
    zoomer->Update(blended, nullptr, nullptr, 0, SIZE{kWidth24, kHeight24}, RECT{0, 0, kWidth24 - 1, kHeight24 - 1},
                   zoomed, nullptr, SIZE{1920, 1280}, RECT{0, 0, 1919, 1279}, TIEInterpolation_Box, nullptr, nullptr,
                   nullptr);
  }
};

void FirstZoomOf24MP(benchmark::State& state) {
  Zooming zooming;
  for (auto _ : state) {
    state.PauseTiming();
    // A new zoomer for each iteration makes every timed update a first one. The replacement goes
    // into the same field, so the destructor releases whichever zoomer is the last.
    zooming.zoomer->Release();
    zooming.zoomer = new CTIEZoomerA(zooming.engine.memory);
    state.ResumeTiming();
    zooming.Update();
  }
}
BENCHMARK(FirstZoomOf24MP)->Unit(benchmark::kMillisecond)->UseRealTime();

void ReZoomAfterOneTile(benchmark::State& state) {
  Zooming zooming;
  // The full zoom is done once before the timing, so the loop measures only updates that follow
  // it.
  zooming.Update();
  for (auto _ : state) {
    STIETileBuffer tile;
    // Locking the tile for modification and releasing it stands in for an edit; no pixel is
    // written. The tile is released before the zoomer reads the buffer.
    zooming.blended->LockTileBuffer(40, 30, tile, TIEAccess_Modify);
    zooming.blended->ReleaseTileBuffer(tile);
    zooming.Update();
  }
}
BENCHMARK(ReZoomAfterOneTile)->Unit(benchmark::kMillisecond)->UseRealTime();

void VipsResizeOf24MP(benchmark::State& state) {
  const std::vector<uint8_t> pixels = Photo(kWidth24, kHeight24, 3);
  for (auto _ : state) {
    VipsImage* in =
        vips_image_new_from_memory(pixels.data(), pixels.size(), kWidth24, kHeight24, 3, VIPS_FORMAT_UCHAR);
    VipsImage* out = nullptr;
    // The scale is 0.32, which gives 1920 × 1280 as in Zooming. The literal has to be a double:
    // 1920 / 6000 in integers is 0.
    if (vips_resize(in, &out, 1920.0 / kWidth24, "kernel", VIPS_KERNEL_LINEAR, nullptr) != 0) {
      state.SkipWithError(vips_error_buffer());
      g_object_unref(in);
      break;
    }
    size_t size = 0;
    void* bytes = vips_image_write_to_memory(out, &size);
    benchmark::DoNotOptimize(bytes);
    g_free(bytes);
    g_object_unref(out);
    g_object_unref(in);
  }
}
BENCHMARK(VipsResizeOf24MP)->Unit(benchmark::kMillisecond)->UseRealTime();

// An opened 100-megapixel document left idle: what stays resident once the idle thread has
// had its chance to unmap (the views are unmapped after five seconds without a lock).
void IdleDocumentOf100MP(benchmark::State& state) {
  // Read before the document exists, so that the difference taken below covers all it adds.
  const double before = ResidentMiB();
  CTIEDocument* document = CTIEDocument::New(BenchFolder().wstring().c_str(), nullptr, 0);
  {
    // The inner scope frees the 300,024,000 source bytes, about 286 MiB, before the memory is read
    // again; otherwise they would count as the document's.
    std::vector<uint8_t> pixels = Photo(kWidth100, kHeight100, 3);
    STIEImageDataBufferEx buffer = TIEDescribeBuffer(pixels.data(), kWidth100 * 3, kWidth100, kHeight100,
                                                     TIEImageBufferType_BGR8, POINT{0, 0});
    document->Document_Open(&buffer, nullptr);
  }
  std::this_thread::sleep_for(std::chrono::seconds(6));
  // The loop is there because the library needs one. The result of this benchmark is the counter
  // below, not the time.
  for (auto _ : state) benchmark::DoNotOptimize(document->Document_EstimateUndoBytes());
  state.counters["resident_MiB"] = ResidentMiB() - before;
  document->Document_Close();
  document->Release();
}
BENCHMARK(IdleDocumentOf100MP)->Iterations(BenchIterations(1))->Unit(benchmark::kMillisecond);

// A 24-megapixel document shown at 1920 × 1280.
struct OpenDocument {
  CTIEDocument* document = CTIEDocument::New(BenchFolder().wstring().c_str(), nullptr, 0);
  std::vector<uint8_t> pixels = Photo(kWidth24, kHeight24, 3);

  OpenDocument() {
    // Set before the document is opened, so that it is already in place for a size change reported
    // during the opening. It answers by writing the zoomed size into the caller's structure.
    document->Document_SetCallback(
        [](ETIECallbackReason reason, void* data, void*) {
          if (reason == TIECallback_SizeChanged) static_cast<STIESizeChange*>(data)->zoom = SIZE{1920, 1280};
        },
        nullptr);
    STIEImageDataBufferEx buffer = TIEDescribeBuffer(pixels.data(), kWidth24 * 3, kWidth24, kHeight24,
                                                     TIEImageBufferType_BGR8, POINT{0, 0});
    document->Document_Open(&buffer, nullptr);
  }
  ~OpenDocument() {
    document->Document_Close();
    document->Release();
  }
};

// One soft 100-pixel dab a call, each blended and re-zoomed before the next, as a stroke is
// drawn: the time of one is the time until it is on screen (the goal is 16 ms).
void BrushDabOn24MP(benchmark::State& state) {
  OpenDocument open;
  // The layer is started once and takes all the dabs, as in one long stroke. It is discarded at
  // the end, before the document is closed.
  open.document->TemporaryLayer_InitAsBrushTool(STIEBrushToolConfig{TIEBrushTool_Color, 0x2040C0, 0, 0, 0});
  int step = 0;
  for (auto _ : state) {
    // Steps over the picture and wraps: step 0 is at (200, 200), step 1 at (237, 223), and step
    // 152 has x back at 224. The largest corner is (5799, 3799), so with the 99 added below a dab
    // ends at (5898, 3898) at most and is never clipped by the edge.
    const int x = 200 + (step * 37) % (kWidth24 - 400), y = 200 + (step * 23) % (kHeight24 - 400);
    const STIEBrushDrawer_DrawCircles_Circle dab{x, y, x + 99, y + 99, 0.5f, 1.0f, 1.0f, 0.3f};
    open.document->TemporaryLayer_DrawCirclesIntoAlpha(TIEBrushShape_Disc, &dab, 1, 0);
    ++step;
  }
  open.document->TemporaryLayer_Discard();
}
BENCHMARK(BrushDabOn24MP)->Iterations(BenchIterations(1000))->Unit(benchmark::kMillisecond)->UseRealTime();

// A filter result as large as the document, handed over and committed into the background.
void FilterResultCommitOf24MP(benchmark::State& state) {
  OpenDocument open;
  std::vector<uint8_t> result = Photo(kWidth24, kHeight24, 3);
  // 255 - v never equals v for a whole number, so every byte of the result differs from the
  // document as it was opened.
  for (uint8_t& v : result) v = static_cast<uint8_t>(255 - v);
  for (auto _ : state) {
    STIEImageDataBufferEx buffer = TIEDescribeBuffer(result.data(), kWidth24 * 3, kWidth24, kHeight24,
                                                     TIEImageBufferType_BGR8, POINT{0, 0});
    // The three layer calls depend on their order, set up, fill, commit, and each begin is paired
    // with its end within the iteration.
    open.document->Document_BeginUpdate();
    open.document->TemporaryLayer_InitAsFilterResult();
    open.document->TemporaryLayer_UpdateImageAndAlpha(&buffer, nullptr);
    open.document->TemporaryLayer_Commit();
    open.document->Document_EndUpdate();
  }
}
BENCHMARK(FilterResultCommitOf24MP)->Unit(benchmark::kMillisecond)->UseRealTime();

// The healing solve of a 256 × 256 stroke (a disc) in colour.
void HealingOf256Stroke(benchmark::State& state) {
  // The disc below has its centre at 160 and a radius of 128, so it covers 32 to 288. That leaves
  // at least 31 unmasked pixels on each side, from which the solve can take its boundary.
  constexpr int kSide = 320;
  const std::vector<uint8_t> source = Photo(kSide, kSide, 3);
  std::vector<uint8_t> destination(source.size()), mask(static_cast<size_t>(kSide) * kSide, 0), output(source.size());
  // A smooth ramp from left to right, equal in the three channels: column 0 is 80, column 4 is 81
  // and column 319 is 80 + 79 = 159.
  for (size_t i = 0; i < destination.size(); ++i) destination[i] = static_cast<uint8_t>(80 + (i / 3) % kSide / 4);
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      if ((x - 160) * (x - 160) + (y - 160) * (y - 160) <= 128 * 128) mask[y * kSide + x] = 255;
    }
  }
  for (auto _ : state) {
    // Fresh copies give each solve the same input even if the last one wrote to its buffers. The
    // two copies, 307,200 bytes each, are inside the measured time.
    std::vector<uint8_t> work = destination, copy = source;
    STIEImageDataBufferEx out = TIEDescribeBuffer(output.data(), kSide * 3, kSide, kSide, TIEImageBufferType_BGR8, {});
    STIEImageDataBufferEx dst = TIEDescribeBuffer(work.data(), kSide * 3, kSide, kSide, TIEImageBufferType_BGR8, {});
    STIEImageDataBufferEx src = TIEDescribeBuffer(copy.data(), kSide * 3, kSide, kSide, TIEImageBufferType_BGR8, {});
    STIEImageDataBufferEx msk = TIEDescribeBuffer(mask.data(), kSide, kSide, kSide, TIEImageBufferType_Gray8, {});
    TIEHeal(&out, &dst, nullptr, &src, &msk);
    benchmark::DoNotOptimize(output.data());
  }
}
BENCHMARK(HealingOf256Stroke)->Unit(benchmark::kMillisecond)->UseRealTime();

// The paste's corners on the document: turned and foreshortened.
constexpr double kPasteCorners[4][2] = {{700, 300}, {5200, 800}, {4900, 3700}, {1000, 3300}};
constexpr int kPasteWidth = 4000, kPasteHeight = 3000;

void WarpOfPasteOnto24MP(benchmark::State& state) {
  Engine engine;
  std::vector<uint8_t> paste = Photo(kPasteWidth, kPasteHeight, 3);
  const STIEImageDataBufferEx source = TIEDescribeBuffer(paste.data(), kPasteWidth * 3, kPasteWidth, kPasteHeight,
                                                         TIEImageBufferType_BGR8, POINT{0, 0});
  auto* target = new CTIEImage(engine.Managers(), kWidth24, kHeight24, TIEImageBufferType_BGR8, nullptr, 0);
  auto* warper = new CTIEWarper();
  STIEDoublePoint quad[4];
  // The corners run clockwise from the top left, the order in which the OpenCV benchmark lists the
  // paste's corners.
  for (int i = 0; i < 4; ++i) quad[i] = STIEDoublePoint(kPasteCorners[i][0], kPasteCorners[i][1]);
  const RECT all{0, 0, kWidth24 - 1, kHeight24 - 1};
  // The benchmark's argument goes straight to the warper. The OpenCV counterpart maps the same
  // numbers to its own filters, 1 to linear and 2 to cubic, so both have to be changed together.
  for (auto _ : state) warper->Warp(&source, target, &all, quad, 0, static_cast<int32_t>(state.range(0)));
  warper->Release();
  target->Release();
}
BENCHMARK(WarpOfPasteOnto24MP)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// OpenCV on the same pixels with eight threads, as many as the engine's pool has at most.
void OpenCvWarpOfPasteOnto24MP(benchmark::State& state) {
  cv::setNumThreads(8);
  std::vector<uint8_t> paste = Photo(kPasteWidth, kPasteHeight, 3);
  // The matrix refers to the vector's memory without copying it, so `paste` has to live until the
  // last warp.
  const cv::Mat in(kPasteHeight, kPasteWidth, CV_8UC3, paste.data());
  cv::Mat out(kHeight24, kWidth24, CV_8UC3);
  const cv::Point2f from[4] = {
      {0, 0}, {kPasteWidth - 1, 0}, {kPasteWidth - 1, kPasteHeight - 1}, {0, kPasteHeight - 1}};
  cv::Point2f to[4];
  for (int i = 0; i < 4; ++i) {
    to[i] = cv::Point2f(static_cast<float>(kPasteCorners[i][0]), static_cast<float>(kPasteCorners[i][1]));
  }
  // Computed once, outside the loop. `out` already has the size and type of the result, so OpenCV
  // reuses its memory and the loop times the warp without an allocation of the output.
  const cv::Mat m = cv::getPerspectiveTransform(from, to);
  const int interpolation = state.range(0) == 1 ? cv::INTER_LINEAR : cv::INTER_CUBIC;
  for (auto _ : state) cv::warpPerspective(in, out, m, out.size(), interpolation, cv::BORDER_CONSTANT);
}
BENCHMARK(OpenCvWarpOfPasteOnto24MP)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return RunLibraryBenchmarksWithVips(argc, argv); }
