// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/editor/mesh_warp_renderer.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

#include "kba/media_util.h"

namespace klu::editor {

namespace {

template <typename T>
T Load(const uint8_t* at) {
  T value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

template <typename T>
void Store(uint8_t* at, T value) {
  std::memcpy(at, &value, sizeof value);
}

// The nearest index of a position along an axis of `count` pixels, edges repeated; a position
// that is no number takes the first pixel.
int NearestIndex(float position, int count) {
  const float shifted = position + 0.5f;
  if (!(shifted >= 0)) return 0;
  if (shifted >= static_cast<float>(count - 1)) return count - 1;
  return static_cast<int>(shifted);
}

// Reads the bottom-up snapshot by image rows (row 0 at the top) and samples it between pixels.
template <typename Sample, int Channels>
class Snapshot {
 public:
  Snapshot(const QIMAGE& source, int height) : source_(source), height_(height) {}

  // The channels at (sx, sy) into `out`: bilinear inside, the nearest pixel near and beyond the
  // right and bottom edges and outside.
  void SampleAt(float sx, float sy, uint8_t* out) const {
    if (sx >= 0 && sy >= 0 && sx <= static_cast<float>(source_.width - 2) && sy <= static_cast<float>(height_ - 2)) {
      Bilinear(sx, sy, out);
      return;
    }
    std::memcpy(out, Pixel(NearestIndex(sx, source_.width), NearestIndex(sy, height_)), kPixelBytes);
  }

  static constexpr int kPixelBytes = static_cast<int>(sizeof(Sample)) * Channels;

 private:
  const uint8_t* Pixel(int x, int y) const {
    return source_.bits + static_cast<ptrdiff_t>(height_ - 1 - y) * source_.stride + x * kPixelBytes;
  }

  void Bilinear(float sx, float sy, uint8_t* out) const {
    const int x = static_cast<int>(sx), y = static_cast<int>(sy);
    const float fx = sx - static_cast<float>(x), fy = sy - static_cast<float>(y);
    const uint8_t *p00 = Pixel(x, y), *p01 = Pixel(x, y + 1);
    for (int c = 0; c < Channels; ++c) {
      const int at = c * static_cast<int>(sizeof(Sample));
      const float v00 = Load<Sample>(p00 + at), v10 = Load<Sample>(p00 + kPixelBytes + at);
      const float v01 = Load<Sample>(p01 + at), v11 = Load<Sample>(p01 + kPixelBytes + at);
      const float a = v00 + (v10 - v00) * fx, b = v01 + (v11 - v01) * fx;
      Store<Sample>(out + at, static_cast<Sample>(a + (b - a) * fy + 0.5f));
    }
  }

  const QIMAGE& source_;
  const int height_;
};

constexpr int kLargestBlock = 16;

// Blocks of 4 pixels where the tile centre moves more than 6 pixels, 8 beyond 2, else 16.
int BlockSize(const TPS_Morpher& model, const WarpTile& tile) {
  const tagFPOINT centre{static_cast<float>(tile.x + tile.width / 2), static_cast<float>(tile.y + tile.height / 2)};
  tagFPOINT image = centre;
  model.Morph(image);
  const float distance = std::hypot(image.x - centre.x, image.y - centre.y);
  return distance > 6 ? 4 : distance > 2 ? 8 : kLargestBlock;
}

// One block: its four corners mapped in one call, the pixels between them interpolated.
template <typename Sample, int Channels>
void WarpBlock(const Snapshot<Sample, Channels>& snapshot, WarpJob& job, const WarpTile& tile, int bx, int by,
               int bw, int bh) {
  const float x0 = static_cast<float>(bx), y0 = static_cast<float>(by);
  const float x1 = static_cast<float>(bx + bw), y1 = static_cast<float>(by + bh);
  job.corners.assign({{x0, y0}, {x1, y0}, {x0, y1}, {x1, y1}});
  job.model->Morph(job.corners);
  const tagFPOINT p00 = job.corners[0], p10 = job.corners[1], p01 = job.corners[2], p11 = job.corners[3];
  // The top and bottom edge points of each column, the same for every row of the block.
  tagFPOINT top[kLargestBlock], bottom[kLargestBlock];
  for (int i = 0; i < bw; ++i) {
    top[i] = {p00.x + (p10.x - p00.x) * i / bw, p00.y + (p10.y - p00.y) * i / bw};
    bottom[i] = {p01.x + (p11.x - p01.x) * i / bw, p01.y + (p11.y - p01.y) * i / bw};
  }
  for (int j = 0; j < bh; ++j) {
    uint8_t* out = tile.pixels + static_cast<ptrdiff_t>(by - tile.y + j) * tile.stride +
                   (bx - tile.x) * Snapshot<Sample, Channels>::kPixelBytes;
    for (int i = 0; i < bw; ++i, out += Snapshot<Sample, Channels>::kPixelBytes) {
      snapshot.SampleAt(top[i].x + (bottom[i].x - top[i].x) * j / bh, top[i].y + (bottom[i].y - top[i].y) * j / bh,
                        out);
    }
  }
}

template <typename Sample, int Channels>
int WarpTiles(WarpJob* job) {
  const Snapshot<Sample, Channels> snapshot(job->source, job->destinationHeight);
  for (int t = 0; t < job->tileCount; ++t) {
    const WarpTile& tile = job->tiles[t];
    const int size = BlockSize(*job->model, tile);
    for (int by = tile.y; by < tile.y + tile.height; by += size) {
      for (int bx = tile.x; bx < tile.x + tile.width; bx += size) {
        WarpBlock(snapshot, *job, tile, bx, by, std::min(size, tile.x + tile.width - bx),
                  std::min(size, tile.y + tile.height - by));
      }
    }
  }
  return 0;
}

using WarpWorker = int (*)(WarpJob*);

WarpWorker WorkerFor(int bitsPerPixel) {
  switch (bitsPerPixel) {
    case 48: return WarpTilesRgb48;
    case 24: return WarpTilesRgb24;
    case 16: return WarpTilesGray16;
    case 8: return WarpTilesGray8;
    default: return nullptr;
  }
}

// The slots whose threads have ended, told to the waiting caller in the order they ended.
class EndedSlots {
 public:
  void Ended(int slot) {
    const std::lock_guard<std::mutex> hold(lock_);
    ended_.push_back(slot);
    changed_.notify_one();
  }
  int WaitAny() {
    std::unique_lock<std::mutex> hold(lock_);
    changed_.wait(hold, [&] { return !ended_.empty(); });
    const int slot = ended_.front();
    ended_.pop_front();
    return slot;
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  std::deque<int> ended_;
};

struct WarpSlot {
  WarpJob job;
  std::thread thread;
};

// Hands the destination's tiles out in order, a batch at a time, locking them on the caller.
class TileBatches {
 public:
  explicit TileBatches(WarpDestination& destination)
      : destination_(destination),
        across_(destination.TilesAcross()),
        total_(destination.TilesAcross() * destination.TilesDown()) {}

  int Total() const { return total_; }
  bool Remaining() const { return next_ < total_; }

  // Locks up to a batch of the next tiles into the job, skipping those whose lock fails.
  void Fill(WarpJob& job) {
    job.tileCount = 0;
    for (; next_ < total_ && job.tileCount < kWarpBatchTiles; ++next_) {
      WarpTile& tile = job.tiles[job.tileCount];
      tile = WarpTile{};
      tile.column = next_ % across_;
      tile.row = next_ / across_;
      if (destination_.LockTile(tile.column, tile.row, tile)) ++job.tileCount;
    }
  }
  void Unlock(WarpJob& job) {
    for (int t = 0; t < job.tileCount; ++t) destination_.UnlockTile(job.tiles[t]);
    job.tileCount = 0;
  }

 private:
  WarpDestination& destination_;
  const int across_, total_;
  int next_ = 0;
};

// Runs the slot's batch on a thread of its own, or on the caller when no thread can start.
void Start(WarpSlot& slot, int index, WarpWorker worker, EndedSlots& ended) {
  const auto run = [&slot, index, worker, &ended] {
    worker(&slot.job);
    ended.Ended(index);
  };
  try {
    slot.thread = std::thread(run);
  } catch (const std::system_error&) {
    run();
  }
}

void Join(WarpSlot& slot) {
  if (slot.thread.joinable()) slot.thread.join();
}

}  // namespace

int WarpSlotCount(int tiles, int processors) {
  const int batches = (std::max(tiles, 0) + kWarpBatchTiles - 1) / kWarpBatchTiles;
  return std::min(batches, std::max(processors, 1));
}

void RenderWarp(const QIMAGE& source, WarpDestination& destination, const TPS_Morpher& model) {
  const WarpWorker worker = WorkerFor(source.bits_per_pixel);
  if (!worker) return;
  TileBatches batches(destination);
  std::vector<WarpSlot> slots(static_cast<size_t>(WarpSlotCount(batches.Total(), KdaUtilGetProcessorCount(FALSE))));
  EndedSlots ended;
  for (size_t i = 0; i < slots.size(); ++i) {
    WarpJob& job = slots[i].job;
    job.source = source;
    job.model = &model;
    job.corners.reserve(4);
    job.destinationHeight = destination.Height();
    batches.Fill(job);
    Start(slots[i], static_cast<int>(i), worker, ended);
  }
  while (batches.Remaining()) {
    WarpSlot& slot = slots[static_cast<size_t>(ended.WaitAny())];
    Join(slot);
    batches.Unlock(slot.job);
    batches.Fill(slot.job);
    Start(slot, static_cast<int>(&slot - slots.data()), worker, ended);
  }
  for (WarpSlot& slot : slots) {
    Join(slot);
    batches.Unlock(slot.job);
  }
}

int WarpTilesRgb48(WarpJob* job) { return WarpTiles<uint16_t, 3>(job); }
int WarpTilesRgb24(WarpJob* job) { return WarpTiles<uint8_t, 3>(job); }
int WarpTilesGray16(WarpJob* job) { return WarpTiles<uint16_t, 1>(job); }
int WarpTilesGray8(WarpJob* job) { return WarpTiles<uint8_t, 1>(job); }

}  // namespace klu::editor
