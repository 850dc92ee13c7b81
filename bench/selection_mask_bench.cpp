// SPDX-License-Identifier: GPL-3.0-or-later
// The mask a lasso's polygon becomes at its release on a 24-megapixel photo: a star of 2,000
// vertices drawn into the document-sized mask as the selection tools draw it (sharp, and
// anti-aliased in four quadrant passes at twice the size), against ImageMagick's convert
// drawing the same polygon into an image of the same size in the same run (a process of its
// own, its start included, as a user of it meets it). Best of five; prints milliseconds and
// ours/peer. The goal is under 100 ms for the sharp mask. Run from the optimised build:
// build-release/bench/selection_mask_bench.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_run.h"
#include "kba/kim.h"
#include "klu/editor/selection_tools.h"
#include "platform/ui/host_null.h"

namespace {

const int kWidth = BenchWork(6000, 600);
const int kHeight = BenchWork(4000, 400);
const int kRounds = BenchWork(5, 1);
constexpr int kVertices = 2000;

// A star whose points reach out and in by turns, crossing nothing, over most of the photo.
std::vector<POINT> Star() {
  std::vector<POINT> points;
  for (int i = 0; i < kVertices; ++i) {
    const double a = 2 * M_PI * i / kVertices, r = (i % 2 == 0 ? 0.48 : 0.30) * kHeight;
    points.push_back(POINT{static_cast<LONG>(kWidth / 2 + 1.4 * r * std::cos(a)),
                           static_cast<LONG>(kHeight / 2 + r * std::sin(a))});
  }
  return points;
}

double Ours(const std::vector<POINT>& star, bool antialias) {
  std::vector<POINT> doubled(star.size());
  return BestOfMs(kRounds, [&] {
    const HIMAGE mask = KIMCreateGrayScaleImage(kWidth, kHeight);
    if (!antialias) {
      DrawInWhite(mask, [&](HDC dc) { FillWhitePolygon(dc, star.data(), static_cast<int>(star.size())); });
    } else {
      DrawSupersampled(mask, [&](HDC dc, POINT o, POINT d) {
        for (size_t i = 0; i < star.size(); ++i) {
          doubled[i] = POINT{2 * star[i].x + d.x - 2 * o.x, 2 * star[i].y + d.y - 2 * o.y};
        }
        FillWhitePolygon(dc, doubled.data(), static_cast<int>(doubled.size()));
      });
    }
    KIMDeleteImage(mask);
  });
}

double Peer(const std::vector<POINT>& star) {
  std::string polygon = "polygon";
  for (const POINT& p : star) polygon += " " + std::to_string(p.x) + "," + std::to_string(p.y);
  const std::string command = "convert -size " + std::to_string(kWidth) + "x" + std::to_string(kHeight) +
                              " xc:black +antialias -fill white -stroke white -draw '" + polygon +
                              "' -depth 8 gray:/dev/null";
  return BestOfMs(kRounds, [&] {
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "selection_mask_bench: convert failed\n");
  });
}

}  // namespace

int main() {
  BenchFolder();  // starts the library for the run
  kp::ui::null_host::Scope host;
  const std::vector<POINT> star = Star();
  const double sharp = Ours(star, false), smooth = Ours(star, true), peer = Peer(star);
  std::printf("selection mask %dx%d, %d vertices: sharp %.1f ms, anti-aliased %.1f ms, convert -draw %.1f ms, "
              "sharp/peer %.2f\n",
              kWidth, kHeight, kVertices, sharp, smooth, peer, sharp / peer);
  return 0;
}
