// SPDX-License-Identifier: GPL-3.0-or-later
// A page of 10,000 rectangles (plain and rounded) and 1,000 closed curves, each filled and
// outlined with a 1-pixel pen, drawn onto a 1920 x 1080 bitmap: by the drawing objects through a
// draw context on a memory device context over a 32-bit DIB section, and by cairo filling and
// stroking the same outlines (read back from the objects' curve records) on a 32-bit image
// surface without anti-aliasing, like for like. Run from the optimised build:
// build-release/bench/shape_page_bench.
#include <cairo.h>

#include <random>
#include <vector>

#include "bench/bench_main.h"
#include "bench/draw_context_loop.h"
#include "kba/style_create.h"
#include "kba/vector/tests/cairo_outline.h"
#include "kba/vector/tests/shape_document.h"
#include "kba/vector/tests/shape_outline.h"
#include "kba/vector/tests/shape_records.h"

namespace {

using kelvo::test::AsRecord;
using kelvo::test::NewObject;
using kelvo::test::ObjectRecordBytes;
using kelvo::test::OutlineLine;
using kelvo::test::PackedBlock;

constexpr int kWidth = 1920, kHeight = 1080;
// Object coordinates are in hundredths of a pixel: a side of 500 to 8000 units is 5 to 80 pixels,
// and the pen's width of kUnitsPerPixel is one pixel.
constexpr int kUnitsPerPixel = 100;

// The scene holds one reference to the document and one to each object, given back in Finish.
// outlines[i] belongs to objects[i].
struct Scene {
  kelvo::test::ShapeDocument* document = nullptr;
  std::vector<IOrvObject*> objects;
  std::vector<std::vector<OutlineLine>> outlines;
};

// Built on the first call and then shared, so both benchmarks draw the same shapes in the same
// order.
Scene& TheScene() {
  static Scene scene = [] {
    Scene s;
    s.document = new kelvo::test::ShapeDocument;
    s.document->AddRef();
    uint32_t fill = 0, pen = 0;
    styleCreateSolidFill(&fill, s.document->Styles(), RGB(200, 120, 40), kRecordFill, 0);
    styleCreatePen(&pen, s.document->Styles(), kNoStyle, kNoStyle, kUnitsPerPixel, RGB(255, 255, 255), 2, 0, 2, 0, 0,
                   1, kNoStyle, kNoStyle, 0);
    const std::vector<std::pair<uint32_t, uint32_t>> styles{{fill, 1}, {pen, 2}};
    // The fixed seed keeps the page the same from run to run, so that times can be compared.
    std::mt19937 random(30102);
    // The range stops one largest side short of the edge: left is at most 192000 - 8000 = 184000,
    // so left + w never passes 192000, the page's width.
    std::uniform_int_distribution<int> x(0, kWidth * kUnitsPerPixel - 8000), y(0, kHeight * kUnitsPerPixel - 8000);
    std::uniform_int_distribution<int> side(500, 8000);
    for (int i = 0; i < 11000; ++i) {
      const int left = x(random), top = y(random), w = side(random), h = side(random);
      const POINT frame[4] = {{left, top}, {left + w, top}, {left + w, top + h}, {left, top + h}};
      std::vector<uint8_t> record;
      if (i < 10000) {
        record = ObjectRecordBytes(50, w, h, frame).Put<uint32_t>(i % 2 ? 2 : 1).Put(0.4f).Finish(styles);
      } else {
        // Seven points with one type value for each; the last point repeats the first, so the
        // curve ends where it began.
        const std::vector<uint8_t> block = PackedBlock(
            {{{{left, top + h / 2}, {left, top}, {left + w, top}, {left + w, top + h / 2}, {left + w, top + h},
               {left + w / 3, top + h}, {left, top + h / 2}},
              {2, 3, 4, 2, 3, 4, 100},
              true}});
        record = ObjectRecordBytes(54, w, h, frame).PutBytes(block.data(), block.size()).Finish(styles);
      }
      IOrvObject* object = NewObject(i < 10000 ? CLSID_RectObj : CLSID_CurveObj, s.document);
      object->ApplyRecord(AsRecord(record));
      s.objects.push_back(object);
      // Read only after ApplyRecord, since the outline comes from the object itself and not from
      // the record bytes.
      s.outlines.push_back(kelvo::test::OutlineOf(object));
    }
    return s;
  }();
  return scene;
}

void OursPage(benchmark::State& state) {
  Scene& scene = TheScene();
  DrawThroughContexts(state, scene.document, kWidth, kHeight, kUnitsPerPixel, [&](IOrvDrawContext* context) {
    for (IOrvObject* object : scene.objects) object->Draw(context);
  });
}

void CairoPage(benchmark::State& state) {
  const Scene& scene = TheScene();
  // Made once, outside the timed loop; each iteration paints over the one before.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
  cairo_t* cr = cairo_create(surface);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_set_line_width(cr, 1);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_BEVEL);
  for (auto _ : state) {
    for (const std::vector<OutlineLine>& outline : scene.outlines) {
      kelvo::test::AddCairoPath(cr, outline, kUnitsPerPixel, 0.5);
      cairo_set_source_rgb(cr, 200 / 255.0, 120 / 255.0, 40 / 255.0);
      // The fill keeps the path for the stroke, which then clears it, so the next outline starts
      // from an empty path.
      cairo_fill_preserve(cr);
      cairo_set_source_rgb(cr, 1, 1, 1);
      cairo_stroke(cr);
    }
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

// Leaves the shared scene with released pointers, so it may run only after the last benchmark. If
// a filter skipped both benchmarks, the call to TheScene builds the scene here first.
void Finish() {
  Scene& scene = TheScene();
  for (IOrvObject* object : scene.objects) object->Release();
  scene.document->Release();
}

}  // namespace

// Both are measured by wall-clock time, not by the CPU time of the main thread.
BENCHMARK(OursPage)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(CairoPage)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) { return RunLibraryBenchmarks(argc, argv, nullptr, Finish); }
