// SPDX-License-Identifier: GPL-3.0-or-later
#include "kdrk/develop/median_filters.h"

#include <omp.h>
#include <sched.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "kdrk/develop/debug_timer.h"

namespace kdrk {
namespace {

// Runs two 3 x 3 medians in place over bottom-up bitmaps. Each entry point lets Readable turn the
// image handle into a Picture, and the depth then selects uint8_t or uint16_t code. The row loops
// read from a RowRing of three copied rows and write to the image, so a row must be copied before
// it is overwritten. The lightness filter shares the pixels of a row among OpenMP threads, the
// colour filter shares bands of rows among std::thread objects, both up to this limit.
constexpr int kMaxThreads = 4;

// A view that does not own the pixels. With a height of 3, Row(0) starts 2 strides after bits and
// Row(2) at bits itself.
struct Picture {
  BYTE* bits;
  int width, height, stride, bits_per_pixel;

  // Rows are stored bottom-up; y counts from the top.
  BYTE* Row(int y) const { return bits + static_cast<size_t>(height - 1 - y) * stride; }
};

// The minimum of 3 x 3 is a precondition of the loops: MedianOfChannel reads columns 0, 1 and 2
// without a test.
bool Readable(HIMAGE image, Picture* picture) {
  const int bpp = KIMbpp(image);
  if (bpp != 24 && bpp != 48) return false;
  *picture = {KIMGetBits(image), KIMWidth(image), KIMHeight(image), KIMGetScanBytes(image), bpp};
  return picture->bits && picture->width >= 3 && picture->height >= 3;
}

// The three row copies a filter reads from; rotating moves the window one row down.
class RowRing {
 public:
  RowRing(const Picture& picture, size_t row_bytes) : picture_(picture), row_bytes_(row_bytes) {
    for (auto& row : rows_) row.resize(row_bytes);
  }
  void Copy(int slot, int y) { std::memcpy(rows_[slot].data(), picture_.Row(y), row_bytes_); }
  void CopyFrom(int slot, const BYTE* source) { std::memcpy(rows_[slot].data(), source, row_bytes_); }
  void Duplicate(int slot, int from) { rows_[slot] = rows_[from]; }
  // Only the buffers change places: the current row becomes the previous one, the next becomes the
  // current, and the oldest lands in kNext to be overwritten.
  void Rotate() { std::rotate(rows_.begin(), rows_.begin() + 1, rows_.end()); }
  template <typename T>
  const T* At(int slot) const { return reinterpret_cast<const T*>(rows_[slot].data()); }

  static constexpr int kPrevious = 0, kCurrent = 1, kNext = 2;

 private:
  const Picture& picture_;
  size_t row_bytes_;
  // The 3 is a count here, giving three empty rows that the constructor sizes.
  std::vector<std::vector<BYTE>> rows_{3};
};

template <typename T>
void Sort3(T& a, T& b, T& c) {
  // The third comparison is needed: 3, 2, 1 becomes 2, 3, 1, then 2, 1, 3, and only then 1, 2, 3.
  if (a > b) std::swap(a, b);
  if (b > c) std::swap(b, c);
  if (a > b) std::swap(a, b);
}

// The median of nine values given as three sorted columns: the median of the columns' lows'
// maximum, middles' median and highs' minimum.
template <typename T>
T MedianOfSortedColumns(const T (&a)[3], const T (&b)[3], const T (&c)[3]) {
  // With the columns 1 5 9, 2 3 4 and 6 7 8, low is 6, the middle of 5, 3, 7 is 5 and high is 4;
  // the median of 6, 5, 4 is 5, as it is for all nine values.
  T low = std::max({a[0], b[0], c[0]});
  T mid[3] = {a[1], b[1], c[1]};
  Sort3(mid[0], mid[1], mid[2]);
  T high = std::min({a[2], b[2], c[2]});
  T middle = mid[1];
  Sort3(low, middle, high);
  return middle;
}

int FilterThreads() { return std::min(omp_get_max_threads(), kMaxThreads); }

// One row's channel of the window: the column of three values at x, sorted.
template <typename T>
void SortedColumn(const T* const (&rows)[3], int x, int channel, T (&column)[3]) {
  column[0] = rows[0][x * 3 + channel];
  column[1] = rows[1][x * 3 + channel];
  column[2] = rows[2][x * 3 + channel];
  Sort3(column[0], column[1], column[2]);
}

template <typename T>
void SoftMedianRows(const Picture& picture) {
  const size_t row_bytes = static_cast<size_t>(picture.width) * 3 * sizeof(T);
  RowRing ring(picture, row_bytes);
  ring.Copy(RowRing::kPrevious, 0);
  ring.Copy(RowRing::kCurrent, 0);
  const int threads = FilterThreads();
  for (int y = 0; y < picture.height; ++y) {
    if (y + 1 < picture.height) {
      ring.Copy(RowRing::kNext, y + 1);
    } else {
      ring.Duplicate(RowRing::kNext, RowRing::kCurrent);
    }
    // The pointers are fetched again for each row because Rotate exchanges the buffers behind the
    // slots.
    const T* const rows[3] = {ring.At<T>(0), ring.At<T>(1), ring.At<T>(2)};
    T* out = reinterpret_cast<T*>(picture.Row(y));
#pragma omp parallel for schedule(static) num_threads(threads)
    for (int x = 1; x < picture.width - 1; ++x) {
      T columns[3][3];
      uint32_t sum = 0;
      for (int dx = 0; dx < 3; ++dx) {
        SortedColumn(rows, x - 1 + dx, 0, columns[dx]);
        sum += columns[dx][0] + columns[dx][1] + columns[dx][2];
      }
      const uint32_t median = MedianOfSortedColumns(columns[0], columns[1], columns[2]);
      const uint32_t mean = sum / 9, centre = rows[1][x * 3];
      // Eight values of 10 around a 200 give mean 31 and median 10: only the centre is above the
      // mean, so 200 stays. A centre of 12 among five 10s and three 100s gives mean 40 and median
      // 10, both on the lower side, so 10 is written. A value equal to the mean counts as lower.
      if ((centre > mean) == (median > mean)) out[x * 3] = static_cast<T>(median);
    }
    ring.Rotate();
  }
}

template <typename T>
void MedianOfChannel(const T* const (&rows)[3], int width, int channel, T* out) {
  T left[3], centre[3], right[3];
  SortedColumn(rows, 0, channel, left);
  SortedColumn(rows, 1, channel, centre);
  // Moving on by one pixel needs only the right column to be sorted; the other two are taken over
  // from the step before.
  for (int x = 1; x < width - 1; ++x) {
    SortedColumn(rows, x + 1, channel, right);
    out[x * 3 + channel] = MedianOfSortedColumns(left, centre, right);
    std::copy(std::begin(centre), std::end(centre), left);
    std::copy(std::begin(right), std::end(right), centre);
  }
}

// Filters the rows of one band. `above` and `below` are the rows outside the band as they
// were before filtering began, or null where the band meets the image's edge.
template <typename T>
void ArtifactRows(const Picture& picture, int first, int count, const BYTE* above, const BYTE* below) {
  const size_t row_bytes = static_cast<size_t>(picture.width) * 3 * sizeof(T);
  RowRing ring(picture, row_bytes);
  if (above) {
    ring.CopyFrom(RowRing::kPrevious, above);
  } else {
    ring.Copy(RowRing::kPrevious, first);
  }
  ring.Copy(RowRing::kCurrent, first);
  const int last = first + count - 1;
  for (int y = first; y <= last; ++y) {
    if (y < last) {
      // Row y + 1 is copied while still unfiltered; it is written only in the next pass of the
      // loop.
      ring.Copy(RowRing::kNext, y + 1);
    } else if (below) {
      ring.CopyFrom(RowRing::kNext, below);
    } else {
      ring.Duplicate(RowRing::kNext, RowRing::kCurrent);
    }
    const T* const rows[3] = {ring.At<T>(0), ring.At<T>(1), ring.At<T>(2)};
    T* out = reinterpret_cast<T*>(picture.Row(y));
    MedianOfChannel(rows, picture.width, 1, out);
    MedianOfChannel(rows, picture.width, 2, out);
    ring.Rotate();
  }
}

void ArtifactBand(const Picture& picture, int first, int count, const BYTE* above, const BYTE* below) {
  if (picture.bits_per_pixel == 24) {
    ArtifactRows<uint8_t>(picture, first, count, above, below);
  } else {
    ArtifactRows<uint16_t>(picture, first, count, above, below);
  }
}

int AffinityProcessors() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof(set), &set) != 0) return 1;
  return std::max(CPU_COUNT(&set), 1);
}

}  // namespace

void SoftMedian3x3(HIMAGE image) {
  Picture picture{};
  if (!Readable(image, &picture)) return;
  const DebugTimer timed("softmedian3x3: %.4f\n");
  if (picture.bits_per_pixel == 24) {
    SoftMedianRows<uint8_t>(picture);
  } else {
    SoftMedianRows<uint16_t>(picture);
  }
}

void RemoveArtifactsBand(HIMAGE image, int first_row, int rows) {
  Picture picture{};
  if (!Readable(image, &picture)) return;
  if (first_row < 0 || first_row >= picture.height || rows < 0 || rows > picture.height) return;
  rows = std::min(rows, picture.height - first_row);
  if (rows == 0) return;
  // These point into the image itself, which works because this call writes only rows inside the
  // band.
  const BYTE* above = first_row > 0 ? picture.Row(first_row - 1) : nullptr;
  const BYTE* below = first_row + rows < picture.height ? picture.Row(first_row + rows) : nullptr;
  ArtifactBand(picture, first_row, rows, above, below);
}

void RemoveArtifacts(HIMAGE image) {
  Picture picture{};
  if (!Readable(image, &picture)) return;
  const DebugTimer timed("artifact: %.4f sec\n");
  const int bands = picture.bits_per_pixel == 48 ? std::min(AffinityProcessors(), kMaxThreads) : 1;
  if (bands <= 1 || picture.height < bands) {
    ArtifactBand(picture, 0, picture.height, nullptr, nullptr);
    return;
  }
  // Each band's outside rows are copied before any band starts, so every band reads the
  // rows of its neighbours unfiltered and the result equals one band over the whole image.
  const size_t row_bytes = static_cast<size_t>(picture.width) * 6;
  const int band_rows = picture.height / bands;
  std::vector<std::vector<BYTE>> above(bands), below(bands);
  for (int i = 0; i < bands; ++i) {
    const int first = i * band_rows;
    // The last band takes the remainder: 10 rows in 4 bands give 2, 2, 2 and 4.
    const int count = i == bands - 1 ? picture.height - first : band_rows;
    if (first > 0) above[i].assign(picture.Row(first - 1), picture.Row(first - 1) + row_bytes);
    if (first + count < picture.height) below[i].assign(picture.Row(first + count), picture.Row(first + count) + row_bytes);
  }
  std::vector<std::thread> threads;
  for (int i = 0; i < bands; ++i) {
    const int first = i * band_rows;
    const int count = i == bands - 1 ? picture.height - first : band_rows;
    const BYTE* before = above[i].empty() ? nullptr : above[i].data();
    const BYTE* after = below[i].empty() ? nullptr : below[i].data();
    try {
      // The threads hold a reference to picture and pointers into above and below, so these must
      // not change or go away before the joins at the end.
      threads.emplace_back(ArtifactBand, std::cref(picture), first, count, before, after);
    } catch (const std::system_error&) {
      // When a thread cannot be started, the band is filtered here with the same result, since it
      // too reads the saved neighbour rows.
      ArtifactBand(picture, first, count, before, after);
    }
  }
  for (std::thread& thread : threads) thread.join();
}

}  // namespace kdrk
