// SPDX-License-Identifier: GPL-3.0-or-later
// Painting a transparent picture that fills a full-HD view again, as each scroll step or
// exposure of an unchanged view does: the zoomed-image painter laid over the transparency
// chessboard from a cache built once, beside Qt's QPainter drawing the same premultiplied
// picture over a chessboard brush into an image of the view's size, in the same run. Run from
// the optimised build: build-rel/bench/zoomed_paint_bench.
#include <QBrush>
#include <QImage>
#include <QPainter>
#include <cstdint>

#include "bench/bench_main.h"
#include "bench/bench_surface.h"
#include "kba/kim.h"
#include "klu/browser/zoom/zoomed_image.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"

namespace {

constexpr RECT kView{0, 0, kScreenWidth - 1, kScreenHeight - 1};

// A picture with smooth colours and an opacity that runs from clear to opaque across it.
struct Picture {
  Picture()
      : colour(KIMCreateImage(kScreenWidth, kScreenHeight, 24)), alpha(KIMCreateImage(kScreenWidth, kScreenHeight, 8)) {
    const int colourStride = KIMGetScanBytes(colour), alphaStride = KIMGetScanBytes(alpha);
    BYTE* const colourBits = KIMGetBits(colour);
    BYTE* const alphaBits = KIMGetBits(alpha);
    for (int y = 0; y < kScreenHeight; ++y) {
      for (int x = 0; x < kScreenWidth; ++x) {
        BYTE* const p = colourBits + y * colourStride + x * 3;
        p[0] = BYTE(x), p[1] = BYTE(y), p[2] = BYTE(x + y);
        alphaBits[y * alphaStride + x] = BYTE(x * 255 / (kScreenWidth - 1));
      }
    }
  }
  ~Picture() {
    KIMDeleteImage(alpha);
    KIMDeleteImage(colour);
  }
  HIMAGE colour, alpha;
};

void ZoomedPainterRepaint(benchmark::State& state) {
  const Picture picture;
  BackingSurface surface;
  const HBRUSH margin = CreateSolidBrush(RGB(60, 60, 70));
  HIMAGE cache = 0;
  RECT drawn{};
  klu::zoom::DrawZoomedImageAlpha(surface.dc(), picture.colour, picture.alpha, margin, kView, kView, &cache, &drawn,
                                  TRUE, 0, 0, FALSE, FALSE, klu::zoom::kBackgroundChessboard);
  for (auto _ : state) {
    klu::zoom::DrawZoomedImageAlpha(surface.dc(), picture.colour, picture.alpha, margin, kView, kView, &cache, &drawn,
                                    FALSE, 0, 0, FALSE, FALSE, klu::zoom::kBackgroundChessboard);
  }
  KIMDeleteImage(cache);
  DeleteObject(margin);
}

void QtPainterRepaint(benchmark::State& state) {
  QImage source(kScreenWidth, kScreenHeight, QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < kScreenHeight; ++y) {
    auto* const row = reinterpret_cast<uint32_t*>(source.scanLine(y));
    for (int x = 0; x < kScreenWidth; ++x) {
      const uint32_t a = uint32_t(x * 255 / (kScreenWidth - 1));
      row[x] = qPremultiply(qRgba(uint8_t(x + y), uint8_t(y), uint8_t(x), int(a)));
    }
  }
  QImage cell(16, 16, QImage::Format_RGB32);
  cell.fill(QColor(255, 255, 255));
  QPainter(&cell).fillRect(0, 0, 8, 8, QColor(204, 204, 204));
  QPainter(&cell).fillRect(8, 8, 8, 8, QColor(204, 204, 204));
  QImage view(kScreenWidth, kScreenHeight, QImage::Format_RGB32);
  for (auto _ : state) {
    QPainter painter(&view);
    painter.fillRect(view.rect(), QBrush(cell));
    painter.drawImage(0, 0, source);
  }
  benchmark::DoNotOptimize(view.bits());
}

}  // namespace

BENCHMARK(ZoomedPainterRepaint)->Unit(benchmark::kMillisecond);
BENCHMARK(QtPainterRepaint)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return RunLibraryBenchmarksOffScreen(argc, argv); }
