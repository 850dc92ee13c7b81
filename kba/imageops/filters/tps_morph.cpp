// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "kba/imageops/filters/float_matrix.h"
#include "kba/kim_morph.h"
#include "kba/media_util.h"
#include "kba/metadata/morph_points.h"

namespace {

// The spline's kernel of the squared distance: r² ln(r²) / (2 ln 10), that is r² log10 r.
float Kernel(float squared) { return squared == 0 ? 0.0f : squared * std::log(squared) * 0.21714725f; }

float SquaredDistance(float ax, float ay, float bx, float by) {
  const float dx = ax - bx, dy = ay - by;
  return dx * dx + dy * dy;
}

// The weights solving the spline's system for the pairs' displacements. A singular system (all
// control points on one line, say) leaves the right-hand side as the weights.
std::vector<float> SolveWeights(const std::vector<CoordDiffF>& pairs) {
  const int n = static_cast<int>(pairs.size()), size = n + 3;
  CFloatMatrix system(size, size), sides(size, 2);
  for (int i = 0; i < n; ++i) {
    const CoordDiffF& a = pairs[i];
    for (int j = 0; j < n; ++j) {
      if (j != i) system[i][j] = Kernel(SquaredDistance(a.sourceX, a.sourceY, pairs[j].sourceX, pairs[j].sourceY));
    }
    system[i][n] = system[n][i] = 1;
    system[i][n + 1] = system[n + 1][i] = a.sourceX;
    system[i][n + 2] = system[n + 2][i] = a.sourceY;
    sides[i][0] = a.dx;
    sides[i][1] = a.dy;
  }
  CFloatMatrix solved = CFloatLU(system).Solve(sides);
  const CFloatMatrix& weights = solved.Empty() ? sides : solved;
  std::vector<float> flat(static_cast<size_t>(size) * 2);
  for (int i = 0; i < size; ++i) {
    flat[2 * i] = weights[i][0];
    flat[2 * i + 1] = weights[i][1];
  }
  return flat;
}

struct Warp {
  const TPS_Morpher* model;
  QIMAGE source, destination;
};

// Maps and samples the destination's memory rows first .. first + count - 1.
void WarpRows(const Warp& warp, int first, int count) {
  std::vector<tagFPOINT> points(static_cast<size_t>(warp.destination.width));
  for (int row = first; row < first + count; ++row) {
    for (int x = 0; x < warp.destination.width; ++x) points[x] = {static_cast<float>(x), static_cast<float>(row)};
    warp.model->Morph(points);
    BYTE* out = warp.destination.bits + static_cast<size_t>(row) * warp.destination.stride;
    for (int x = 0; x < warp.destination.width; ++x) {
      tagRGBTRIPLE colour;
      GetPointFromImage(warp.source, points[x], &colour, 0);
      out[3 * x] = colour.blue;
      out[3 * x + 1] = colour.green;
      out[3 * x + 2] = colour.red;
    }
  }
}

// Blocks of rows handed out in order to the workers, who tell the waiting caller as each ends.
class Blocks {
 public:
  Blocks(int rows, int size) : rows_(rows), size_(size), count_((rows + size - 1) / size) {}

  // Takes the next block for a worker; false when none is left or the run was stopped.
  bool Take(int& first, int& count) {
    const int block = next_.fetch_add(1);
    if (stopped_.load() || block >= count_) return false;
    first = block * size_;
    count = std::min(size_, rows_ - first);
    return true;
  }
  void Ended() {
    const std::lock_guard<std::mutex> hold(lock_);
    ++ended_;
    changed_.notify_one();
  }
  void WorkerLeft() {
    const std::lock_guard<std::mutex> hold(lock_);
    ++left_;
    changed_.notify_one();
  }
  // Waits until another block has ended (true) or every worker has left (false).
  bool WaitForEnd(int workers) {
    std::unique_lock<std::mutex> hold(lock_);
    changed_.wait(hold, [&] { return ended_ > heard_ || left_ == workers; });
    if (ended_ == heard_) return false;
    ++heard_;
    return true;
  }
  void Stop() { stopped_.store(true); }

 private:
  const int rows_, size_, count_;
  std::atomic<int> next_{0};
  std::atomic<bool> stopped_{false};
  std::mutex lock_;
  std::condition_variable changed_;
  int ended_ = 0, heard_ = 0, left_ = 0;
};

void RunWorker(const Warp& warp, Blocks& blocks) {
  int first = 0, count = 0;
  try {
    while (blocks.Take(first, count)) {
      WarpRows(warp, first, count);
      blocks.Ended();
    }
  } catch (const std::bad_alloc&) {
    blocks.Stop();
  }
  blocks.WorkerLeft();
}

// One worker per processor, the caller telling progress as each block ends. Workers that cannot
// start leave their share to the others; on one processor, or with no worker, the caller warps
// the blocks itself.
void WarpInBlocks(const Warp& warp, int processors, int blockRows, KimProgressCallbackEx progress, void* user) {
  Blocks blocks(warp.destination.height, blockRows);
  const auto ended = [&] {
    if (progress && progress(user, 0, 0, 0) < 0) blocks.Stop();
  };
  std::vector<std::thread> workers;
  for (int i = 0; i < processors && processors > 1; ++i) {
    try {
      workers.emplace_back(RunWorker, std::cref(warp), std::ref(blocks));
    } catch (const std::system_error&) {
      break;
    }
  }
  if (workers.empty()) {
    int first = 0, count = 0;
    while (blocks.Take(first, count)) {
      WarpRows(warp, first, count);
      ended();
    }
    return;
  }
  while (blocks.WaitForEnd(static_cast<int>(workers.size()))) ended();
  for (std::thread& worker : workers) worker.join();
}

}  // namespace

TPS_Morpher::TPS_Morpher(std::vector<CoordDiffF>* pairs, bool relative, bool invert)
    : pairs_(pairs ? pairs : new std::vector<CoordDiffF>) {
  for (CoordDiffF& pair : *pairs_) {
    if (relative) {
      pair.dx -= pair.sourceX;
      pair.dy -= pair.sourceY;
    }
    if (invert) pair = {pair.sourceX + pair.dx, pair.sourceY + pair.dy, -pair.dx, -pair.dy};
  }
  SeparateCoincidentMorphPoints(*pairs_);
  weights_ = SolveWeights(*pairs_);
}

TPS_Morpher::~TPS_Morpher() = default;

void TPS_Morpher::Morph(std::vector<tagFPOINT>& points) const {
  const size_t n = pairs_->size();
  const float* w = weights_.data();
  for (tagFPOINT& p : points) {
    float fx = w[2 * n] + w[2 * (n + 1)] * p.x + w[2 * (n + 2)] * p.y;
    float fy = w[2 * n + 1] + w[2 * (n + 1) + 1] * p.x + w[2 * (n + 2) + 1] * p.y;
    for (size_t i = 0; i < n; ++i) {
      const CoordDiffF& s = (*pairs_)[i];
      const float u = Kernel(SquaredDistance(s.sourceX, s.sourceY, p.x, p.y));
      fx += u * w[2 * i];
      fy += u * w[2 * i + 1];
    }
    p = {p.x + fx, p.y + fy};
  }
}

void TPS_Morpher::Morph(tagFPOINT& point) const {
  std::vector<tagFPOINT> one{point};
  Morph(one);
  point = one[0];
}

TPS_Morpher* KimExportMorpher(std::vector<CoordDiffF>* pairs, bool relative, bool invert) {
  std::unique_ptr<std::vector<CoordDiffF>> owned(pairs);
  try {
    return new TPS_Morpher(owned.release(), relative, invert);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// A picture of one column or one row has no neighbour to blend with: its samples repeat.
void GetPointFromImage(const QIMAGE& image, tagFPOINT position, tagRGBTRIPLE* colour, int /*unused*/) {
  const float x = std::clamp(position.x, 0.0f, static_cast<float>(std::max(0, image.width - 2)));
  const float y = std::clamp(position.y, 0.0f, static_cast<float>(std::max(0, image.height - 2)));
  const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  const int x1 = std::min(x0 + 1, image.width - 1), y1 = std::min(y0 + 1, image.height - 1);
  const float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
  const BYTE* low = image.bits + static_cast<size_t>(y0) * image.stride;
  const BYTE* high = image.bits + static_cast<size_t>(y1) * image.stride;
  BYTE* out[3] = {&colour->blue, &colour->green, &colour->red};
  for (int c = 0; c < 3; ++c) {
    const float top = low[3 * x0 + c] + (low[3 * x1 + c] - low[3 * x0 + c]) * fx;
    const float bottom = high[3 * x0 + c] + (high[3 * x1 + c] - high[3 * x0 + c]) * fx;
    *out[c] = static_cast<BYTE>(top + (bottom - top) * fy + 0.5f);
  }
}

void KimMorfPicture(HIMAGE source, HIMAGE destination, const CoordDiff* entries, int count,
                    KimProgressCallbackEx progress, void* user) {
  if (!source || !destination || source == destination || KIMbpp(source) != 24 || KIMbpp(destination) != 24 ||
      count < 0 || (count > 0 && !entries)) {
    return;
  }
  try {
    auto pairs = std::make_unique<std::vector<CoordDiffF>>();
    for (int i = 0; i < count; ++i) {
      pairs->push_back({static_cast<float>(entries[i].sourceX), static_cast<float>(entries[i].sourceY), 0, 0});
    }
    const TPS_Morpher model(pairs.release(), false, false);
    const Warp warp{&model, HIMAGE2QIMAGE(source), HIMAGE2QIMAGE(destination)};
    const int rows = warp.destination.height, processors = std::max(1, KdaUtilGetProcessorCount(FALSE));
    // Blocks of at most 100 rows, so that a stop is heard soon; at least one row each.
    const int blockRows = processors == 1 ? 1 : std::clamp(rows / processors, 1, 100);
    const int blocks = rows / blockRows;
    bool stopped = false;
    if (progress) {
      progress(user, 1, 0, blocks);
      stopped = progress(user, 0, 0, 0) < 0;
    }
    if (!stopped) WarpInBlocks(warp, processors, blockRows, progress, user);
    if (progress) progress(user, blocks, 0, 0);
  } catch (const std::bad_alloc&) {
  }
}
