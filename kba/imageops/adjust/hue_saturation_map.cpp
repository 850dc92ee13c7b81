// SPDX-License-Identifier: GPL-3.0-or-later
// The hue and saturation map: the key colours' adjustments spread over a 360 x 21 grid of hue
// by saturation by natural-neighbour weights (how many cells a grid point would take from each
// key colour if it were added) with a raised-cosine falloff, smoothed, and read per pixel by
// bilinear interpolation in HSV inside a linear working space reached through ICC transforms.
#include "kba/imageops/adjust/hue_saturation_map.h"

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include "kba/kim/icm/builtin_profiles.h"
#include "kba/kim_icm.h"

namespace {

constexpr int kReach = 95;                       // hue offsets -95..94 of the distance table
constexpr int kSpan = 2 * kReach;                // 190
constexpr double kFar = 9801.000000000004;       // just above 99 squared: out of reach
constexpr uint8_t kNoOwner = 255;
constexpr int kMaxThreads = 8;
constexpr int kCells = kHSMapHues * kHSMapSaturations;
constexpr float kSixtieth = 0.016666668f;

// Corrects by a single turn, which is enough for a hue from 0 to 360 plus an offset within kReach:
// 350 + 20 becomes 10.
int WrapHue(int hue) {
  if (hue < 0) return hue + kHSMapHues;
  return hue >= kHSMapHues ? hue - kHSMapHues : hue;
}

// The per-thread buffers are sized by this number and indexed by thread number, so each parallel
// loop must be given the same count as its buffers.
int Threads() { return std::min(omp_get_max_threads(), kMaxThreads); }

// D[a][b] = a^2 + (5 b)^2 for hue offset a and saturation offset b, capped at kFar.
class DistanceTable {
 public:
  DistanceTable() : table_(kSpan * kSpan) {
    for (int a = -kReach; a < kReach; ++a) {
      for (int b = -kReach; b < kReach; ++b) {
        // One saturation step counts as much as five degrees of hue. Offsets (30, 4) give 900 +
        // 400 = 1300, while (60, 16) would give 10000 and is capped.
        table_[(a + kReach) * kSpan + b + kReach] = std::min(kFar, double(a) * a + 25.0 * b * b);
      }
    }
  }
  // There is no range check: both offsets must lie in -95..94.
  double operator()(int a, int b) const { return table_[(a + kReach) * kSpan + b + kReach]; }

 private:
  std::vector<double> table_;
};

// The nearest entry of every grid cell and its distance; 255 where none lies within reach.
struct Owners {
  // Distances start at kFar, and a claim needs a strictly smaller one, so capped distances never
  // win a cell.
  std::vector<double> distance = std::vector<double>(kCells, kFar);
  std::vector<uint8_t> owner = std::vector<uint8_t>(kCells, kNoOwner);
};

int RoundHalfAway(float value) { return static_cast<int>(std::round(value)); }

// Gives every cell within reach to its nearest entry; on a tie the earlier entry keeps it. Entry
// numbers are stored in a byte where 255 means no owner, so n must not exceed 255.
void HSMapAssignOwners(const sHSMapEntry* entries, int n, const DistanceTable& d, Owners& owners) {
  for (int k = 0; k < n; ++k) {
    const int hue = RoundHalfAway(entries[k].hue), saturation = RoundHalfAway(entries[k].saturation);
    for (int a = -kReach; a < kReach; ++a) {
      const int column = WrapHue(hue + a);
      for (int s = 0; s < kHSMapSaturations; ++s) {
        const double distance = d(a, s - saturation);
        // Cells are laid out hue by hue, with the saturations of one hue side by side; the other
        // passes index them the same way.
        const int cell = column * kHSMapSaturations + s;
        if (distance < owners.distance[cell]) {
          owners.distance[cell] = distance;
          owners.owner[cell] = static_cast<uint8_t>(k);
        }
      }
    }
  }
}

// The cells that the point (hue, saturation) would take if it were added as an entry.
void HSMapMarkTaken(int hue, int saturation, const DistanceTable& d, const Owners& owners, std::vector<uint8_t>& taken) {
  // The buffer is reused for one grid point after another on a thread, so the marks of the
  // previous point must go first.
  std::fill(taken.begin(), taken.end(), 0);
  for (int a = -kReach; a < kReach; ++a) {
    const int column = WrapHue(hue + a);
    for (int s = 0; s < kHSMapSaturations; ++s) {
      const double distance = d(a, s - saturation);
      const int cell = column * kHSMapSaturations + s;
      // Ties go to the added point, unlike in HSMapAssignOwners, so a point that falls on an entry
      // takes over that entry's cells. The test against kFar is needed because unowned cells also
      // hold kFar and would otherwise count as ties.
      if (distance <= owners.distance[cell] && distance < kFar) taken[cell] = 1;
    }
  }
}

// One cell's adjustment from the shares of the cells it would take from each entry.
HSMapCell CellAdjustment(const sHSMapEntry* entries, int n, int hue, int saturation, const Owners& owners,
                         const std::vector<uint8_t>& taken, std::vector<int>& perOwner) {
  std::fill(perOwner.begin(), perOwner.end(), 0);
  int total = 0, free = 0;
  // Only taken cells up to 90 degrees of hue to either side enter the shares.
  for (int a = -90; a <= 90; ++a) {
    const int column = WrapHue(hue + a) * kHSMapSaturations;
    for (int s = 0; s < kHSMapSaturations; ++s) {
      if (!taken[column + s]) continue;
      ++total;
      const uint8_t owner = owners.owner[column + s];
      if (owner == kNoOwner) {
        // Taken cells without an owner are counted apart and later pull the result towards no
        // change.
        ++free;
      } else {
        ++perOwner[owner];
      }
    }
  }
  double shift = 0, satf = 0, lightf = 0, weight = 0;
  for (int k = 0; k < n; ++k) {
    if (perOwner[k] == 0) continue;
    float dh = std::fabs(static_cast<float>(hue) - entries[k].hue);
    // Takes the shorter way round the circle: hues 350 and 10 are 20 degrees apart, not 340.
    if (dh > 180) dh = 360 - dh;
    // Turns saturation steps of 0 to 20 into percent, so one step weighs 5, as in the distance
    // table.
    const double ds = (saturation - entries[k].saturation) * 100.0 / 20.0;
    // u is the squared distance over 90 squared; from a distance of 90 on, an entry has no
    // influence.
    const double u = (ds * ds + double(dh) * dh) / 8100.0;
    // v falls smoothly from 1 at the entry itself to 0 at the limit. A hue 45 degrees away at
    // equal saturation has u = 0.25 and v of about 0.85.
    const double v = 1 - (std::cos((1 - std::min(u, 1.0)) * M_PI) + 1) / 2;
    // total is at least 1: a grid point has distance 0 to its own cell and therefore takes it.
    const double c = double(perOwner[k]) / total;
    shift += c * v * entries[k].hueShift;
    // The factors fade to 1 and the shift to 0, their neutral values: a factor of 1.4 at v = 0.5
    // acts as 1.2.
    satf += c * (v * entries[k].saturationFactor + 1 - v);
    lightf += c * (v * entries[k].lightnessFactor + 1 - v);
    weight += c;
  }
  // Unowned cells contribute a factor of 1 and no shift. With 60 cells from an entry of factor 1.5
  // at v = 1 and 40 free ones, the result is 0.6 * 1.5 + 0.4 = 1.3.
  if (free > 0) {
    const double c = double(free) / total;
    satf += c;
    lightf += c;
    weight += c;
  }
  if (weight > 0) {
    shift /= weight;
    satf /= weight;
    lightf /= weight;
  }
  HSMapCell cell{static_cast<float>(shift), static_cast<float>(satf), static_cast<float>(lightf)};
  if (cell.saturation == 0) cell.saturation = 1;
  if (cell.lightness == 0) cell.lightness = 1;
  // The darkest cells lean the slightest bit towards unchanged lightness.
  if (saturation < 6 && cell.lightness != 1) {
    // The weight shrinks from 6/66000 at saturation index 0 to 1/66000 at index 5.
    const float w = static_cast<float>(6 - saturation) / 660.0f / 100.0f;
    cell.lightness = (1 - w) * cell.lightness + w;
  }
  return cell;
}

// ---- The image side: working space, transforms and the passes ----

using Profile = std::unique_ptr<BYTE[]>;

// Owns both transforms and frees them on every way out of MapImage. It has to be passed by
// reference, since a copy would free the same handles a second time.
struct Transforms {
  sKICMTransform* forward = nullptr;
  sKICMTransform* reverse = nullptr;
  ~Transforms() {
    KimICMFreeKICMTransform(forward);
    KimICMFreeKICMTransform(reverse);
  }
};

bool IsStandardSRGB(const BYTE* profile, int size) {
  int standardSize = 0;
  const Profile standard(KimICMGetProfilesRGB(standardSize));
  // The sizes are compared first, so memcmp stays inside both blocks. Only a byte-for-byte equal
  // profile counts as standard.
  return standard && standardSize == size && std::memcmp(standard.get(), profile, size) == 0;
}

// The linear space the pixels are changed in: linear sRGB for sRGB images, else linear ProPhoto.
Profile WorkingProfile(const BYTE* imageProfile, int imageSize, int& size) {
  // An image without a profile is treated as sRGB here.
  if (!imageProfile || IsStandardSRGB(imageProfile, imageSize)) return Profile(KimICMGetLinearSRGBProfileData(size));
  return Profile(KimICMGetLinearProPhotoProfileData(size));
}

void CopyPixels(HIMAGE source, HIMAGE destination) {
  if (source == destination) return;
  const int64_t from = KIMGetScanBytes(source), to = KIMGetScanBytes(destination);
  // The strides may differ, so only the bytes both rows have are copied.
  const size_t bytes = static_cast<size_t>(std::min(from, to));
  for (int y = 0; y < KIMHeight(source); ++y) {
    std::memcpy(KIMGetBits(destination) + y * to, KIMGetBits(source) + y * from, bytes);
  }
}

bool ChangesNothing(const sHSMapEntry* entries, int count) {
  return std::all_of(entries, entries + count, [](const sHSMapEntry& e) {
    return e.hueShift == 0 && e.saturationFactor == 1 && e.lightnessFactor == 1;
  });
}

// A key channel as given: the stored ints are clamped to a byte.
float KeyChannel(int32_t value) { return static_cast<float>(std::clamp(value, 0, 255)); }

// Stores the key in grid units: hue in degrees, saturation on the 0 to 20 scale, value in percent.
// Pure red becomes 0, 20 and 100.
void StoreDerived(sHSMapEntry& entry, float r, float g, float b) {
  float h = 0, s = 0, v = 0;
  HSMapRGBToHSV(r, g, b, h, s, v);
  entry.hue = h * 60;
  entry.saturation = s * 20;
  entry.value = v * 100;
}

// Monitor key colours through the monitor-to-working transform; false when it cannot be made.
bool MonitorKeys(sHSMapEntry* entries, int n, const BYTE* working, int workingSize) {
  int monitorSize = 0;
  const BYTE* monitor = KimICMGetMonitorProfile(monitorSize);
  sKICMTransform* transform =
      KimICMCreateKICMTransform(monitor, monitorSize, working, workingSize, nullptr, 0, 1, LCS_GM_GRAPHICS);
  if (!transform) return false;
  // The keys are passed to the transform as an image one row high and n pixels wide, blue first.
  std::vector<BYTE> keys(3 * static_cast<size_t>(n));
  std::vector<uint16_t> linear(3 * static_cast<size_t>(n));
  for (int k = 0; k < n; ++k) {
    keys[3 * k] = static_cast<BYTE>(entries[k].blue);
    keys[3 * k + 1] = static_cast<BYTE>(entries[k].green);
    keys[3 * k + 2] = static_cast<BYTE>(entries[k].red);
  }
  sRGBImageBits4ICM in{keys.data(), n, 1, 3 * n, 24, 0, nullptr, 0};
  sRGBImageBits4ICM out{linear.data(), n, 1, 6 * n, 48, 0, nullptr, 0};
  const int done = KimICMTransformImageBits(transform, &in, &out);
  KimICMFreeKICMTransform(transform);
  // Nothing has been stored in the entries up to here, so after a failure PlainKeys can still
  // derive them all.
  if (!done) return false;
  for (int k = 0; k < n; ++k) {
    StoreDerived(entries[k], linear[3 * k + 2] / 65535.0f, linear[3 * k + 1] / 65535.0f, linear[3 * k] / 65535.0f);
  }
  return true;
}

void PlainKeys(sHSMapEntry* entries, int n) {
  const double exponent = 2.2f;
  // A plain power law stands in for a profile: a channel of 128 becomes about 0.22.
  const auto linear = [exponent](int32_t c) { return static_cast<float>(std::pow(KeyChannel(c) / 255.0, exponent)); };
  for (int k = 0; k < n; ++k) {
    StoreDerived(entries[k], linear(entries[k].red), linear(entries[k].green), linear(entries[k].blue));
  }
}

// Every row: forward into the thread's words, the map, and back into the destination.
void ApplyPixels(HIMAGE source, HIMAGE destination, const HSMapGrid& grid, const Transforms& t, int threads,
                 ParallelRowProgress& rows) {
  const int width = KIMWidth(source), height = KIMHeight(source);
  const DWORD bits = static_cast<DWORD>(KIMbpp(source));
  std::vector<std::vector<uint16_t>> buffers;
  try {
    // Allocated before the parallel loop, because an exception must not leave a parallel region.
    buffers.assign(threads, std::vector<uint16_t>(3 * static_cast<size_t>(width)));
  } catch (const std::bad_alloc&) {
    return;
  }
  const int32_t from = static_cast<int32_t>(KIMGetScanBytes(source)), to = static_cast<int32_t>(KIMGetScanBytes(destination));
#pragma omp parallel for schedule(dynamic, 1) num_threads(threads)
  for (int y = 0; y < height; ++y) {
    // An OpenMP loop cannot be left with break, so after a stop the remaining rows are passed over
    // one by one.
    if (!rows.BeginRow()) continue;
    uint16_t* words = buffers[omp_get_thread_num()].data();
    sRGBImageBits4ICM in{KIMGetBits(source) + static_cast<int64_t>(y) * from, width, 1, from, bits, 0, nullptr, 0};
    sRGBImageBits4ICM work{words, width, 1, 6 * width, 48, 0, nullptr, 0};
    sRGBImageBits4ICM out{KIMGetBits(destination) + static_cast<int64_t>(y) * to, width, 1, to, bits, 0, nullptr, 0};
    // The map works on 48-bit words in the linear space, so it has to sit between the two
    // transforms, whatever the depth of the image.
    KimICMTransformImageBits(t.forward, &in, &work);
    HSMapApplyRow(grid, words, width);
    KimICMTransformImageBits(t.reverse, &work, &out);
  }
}

void MapImage(HIMAGE source, HIMAGE destination, sHSMapEntry* entries, int count, int keysAsMonitor,
              KimProgressCallback progress, void* user) {
  if (!source || !destination || !KIMGetBits(source) || !KIMGetBits(destination) ||
      KIMbpp(source) != KIMbpp(destination) || KIMWidth(source) != KIMWidth(destination) ||
      KIMHeight(source) != KIMHeight(destination)) {
    return;
  }
  // Without entries, or with neutral ones only, the pixels are copied as they are and avoid a
  // round trip through the transforms.
  if (!entries || count < 1 || ChangesNothing(entries, count)) return CopyPixels(source, destination);
  int imageSize = 0;
  const BYTE* imageProfile =
      KimICMGetImageColorspace(source) == KIM_ICM_EMBEDDED ? KimICMGetImageICCProfile(source, imageSize) : nullptr;
  if (imageProfile && imageSize <= 0) imageProfile = nullptr;
  int workingSize = 0;
  const Profile working = WorkingProfile(imageProfile, imageSize, workingSize);
  Transforms t;
  if (working) {
    t.forward = KimICMCreateKICMTransform(imageProfile, imageSize, working.get(), workingSize, nullptr, 0, 1,
                                          LCS_GM_GRAPHICS);
    t.reverse = KimICMCreateKICMTransform(working.get(), workingSize, imageProfile, imageSize, nullptr, 0, 1,
                                          LCS_GM_GRAPHICS);
  }
  // A missing reverse transform is accepted only when colour management is on and there is a
  // working profile to attach to the result; otherwise the image is copied unchanged.
  if (!t.forward || (!t.reverse && !(KimICMGetUseICM() && working && workingSize > 0))) {
    return CopyPixels(source, destination);
  }
  const int n = std::min(count, kHSMapMaxEntries);
  // This must come before the grid is computed, which reads the derived hue and saturation. Plain
  // keys also step in when the monitor transform fails.
  if (!keysAsMonitor || !MonitorKeys(entries, n, working.get(), workingSize)) PlainKeys(entries, n);

  const int height = KIMHeight(source), bits = KIMbpp(source);
  std::unique_ptr<HSMapGrid> grid;
  try {
    grid = std::make_unique<HSMapGrid>();
  } catch (const std::bad_alloc&) {
    return CopyPixels(source, destination);
  }
  // Both phases report against one total: an image of 1000 rows has 1360 steps, and the pixel
  // phase is given the 360 columns already done as its start.
  ParallelRowProgress columns(progress, user, height + kHSMapHues, 32);
  bool stopped = false;
  try {
    stopped = !HSMapComputeGrid(entries, n, *grid, columns);
  } catch (const std::bad_alloc&) {
    return CopyPixels(source, destination);
  }
  // A stopped grid has columns that were never computed, so it is neither smoothed nor applied.
  if (!stopped && (bits == 24 || bits == 48)) {
    HSMapSmooth(*grid);
    ParallelRowProgress rows(progress, user, height + kHSMapHues, 64, kHSMapHues);
    ApplyPixels(source, destination, *grid, t, Threads(), rows);
  }
  // Without a way back the pixels stay in the working space, and say so.
  if (!t.reverse && (bits == 24 || bits == 48)) {
    KimICMSetImageICCProfile(destination, KIM_ICM_EMBEDDED, working.get(), workingSize, 1);
  }
}

}  // namespace

// The hue is returned in sixths of a turn, from 0 to 6, so callers multiply by 60 for degrees. Red
// 1, green 0.5, blue 0 gives h = 0.5, s = 1 and v = 1.
void HSMapRGBToHSV(float r, float g, float b, float& h, float& s, float& v) {
  const float max = std::max({r, g, b}), min = std::min({r, g, b});
  const float delta = max - min;
  v = max;
  // Greys have no hue and get 0. Black ends here too, which keeps max above 0 for the division at
  // the end.
  if (!(delta > 0)) {
    h = 0;
    s = 0;
    return;
  }
  if (r == max) {
    h = (g - b) / delta;
    // Hues between magenta and red come out negative, and -0.5 becomes 5.5.
    if (h < 0) h += 6;
  } else if (g == max) {
    h = (b - r) / delta + 2;
  } else {
    h = (r - g) / delta + 4;
  }
  s = delta / max;
}

// Takes the hue in sixths of a turn and corrects it by one turn at most. When it answers false,
// the outputs have not been written.
bool HSMapHSVToRGB(float h, float s, float v, float& r, float& g, float& b) {
  if (!(s > 0)) {
    r = g = b = v;
    return true;
  }
  if (h < 0) h += 6;
  // Must follow the step above: a tiny negative hue plus 6 can round to exactly 6, which this
  // brings back to 0.
  if (h >= 6) h -= 6;
  // Written so that a NaN hue fails as well, before it is converted to an int.
  if (!(h >= 0 && h < 6)) return false;
  const int k = static_cast<int>(h);
  // p is the lowest channel, q the falling one and t the rising one within the sector. For h =
  // 0.5, s = 1, v = 1 they give red 1, green 0.5, blue 0.
  const float f = h - k, p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
  switch (k) {
    case 0: r = v, g = t, b = p; break;
    case 1: r = q, g = v, b = p; break;
    case 2: r = p, g = v, b = t; break;
    case 3: r = p, g = q, b = v; break;
    case 4: r = t, g = p, b = v; break;
    default: r = v, g = p, b = q; break;
  }
  return true;
}

bool HSMapComputeGrid(const sHSMapEntry* entries, int n, HSMapGrid& grid, ParallelRowProgress& phase) {
  const DistanceTable d;
  Owners owners;
  // The owners are finished before the threads start and are only read from then on, so they need
  // no lock.
  HSMapAssignOwners(entries, n, d, owners);
  const int threads = Threads();
  // Each thread has its own scratch buffers, and each hue is written by one thread only.
  std::vector<std::vector<uint8_t>> taken(threads, std::vector<uint8_t>(kCells));
  std::vector<std::vector<int>> perOwner(threads, std::vector<int>(std::max(n, 1)));
#pragma omp parallel for schedule(dynamic, 1) num_threads(threads)
  for (int g = 0; g < kHSMapHues; ++g) {
    if (!phase.BeginRow()) continue;
    const int thread = omp_get_thread_num();
    for (int i = 0; i < kHSMapSaturations; ++i) {
      HSMapMarkTaken(g, i, d, owners, taken[thread]);
      grid.At(g, i) = CellAdjustment(entries, n, g, i, owners, taken[thread], perOwner[thread]);
    }
  }
  return !phase.Stopped();
}

// Replaces each cell by the mean of a 5 x 5 block, in place, hue by hue in rising order.
void HSMapSmooth(HSMapGrid& grid) {
  // Rows g - 2, g - 1 (already smoothed) and g (not yet) are read from copies while row g is
  // rewritten; the rows above g are read unsmoothed from the grid.
  std::vector<HSMapCell> aside(3 * kHSMapSaturations);
  const auto clampHue = [](int g) { return std::clamp(g, 0, kHSMapHues - 1); };
  for (int g = 0; g < kHSMapHues; ++g) {
    for (int r = 0; r < 3; ++r) {
      std::copy_n(&grid.At(clampHue(g - 2 + r), 0), kHSMapSaturations, aside.begin() + r * kHSMapSaturations);
    }
    const auto row = [&](int dg) -> const HSMapCell* {
      if (dg <= 0) return &aside[(dg + 2) * kHSMapSaturations];
      const int hue = clampHue(g + dg);
      // Near the last hue the clamped row can be g itself, which is being rewritten, so its copy
      // is read instead.
      return hue == g ? &aside[2 * kHSMapSaturations] : &grid.At(hue, 0);
    };
    for (int i = 0; i < kHSMapSaturations; ++i) {
      float shift = 0, satf = 0, lightf = 0;
      for (int dg = -2; dg <= 2; ++dg) {
        const HSMapCell* cells = row(dg);
        for (int di = -2; di <= 2; ++di) {
          // Cells beyond an edge repeat the edge cell, so every sum has 25 terms and the division
          // below holds everywhere.
          const HSMapCell& c = cells[std::clamp(i + di, 0, kHSMapSaturations - 1)];
          shift += c.shift;
          satf += c.saturation;
          lightf += c.lightness;
        }
      }
      grid.At(g, i) = {shift / 25, satf / 25, lightf / 25};
    }
  }
}

namespace {

uint16_t ToWord(float value) {
  const float scaled = value * 65535;
  // Catches NaN as well as zero and negative values, none of which would pass the comparison.
  // Other values are cut, not rounded: 0.5 gives 32767.
  if (!(scaled > 0)) return 0;
  return static_cast<uint16_t>(std::min(scaled, 65535.0f));
}

}  // namespace

void HSMapApplyRow(const HSMapGrid& grid, uint16_t* bgr, int width) {
  for (int x = 0; x < width; ++x, bgr += 3) {
    const float r = bgr[2] / 65535.0f, g = bgr[1] / 65535.0f, b = bgr[0] / 65535.0f;
    float h = 0, s = 0, v = 0;
    HSMapRGBToHSV(r, g, b, h, s, v);
    // The whole part selects the cell and the fraction the blend: a hue of 150.6 degrees gives hc
    // = 150 and fh = 0.6.
    int hc = static_cast<int>(std::floor(h * 60));
    const float fh = h * 60 - hc;
    if (hc >= kHSMapHues) hc -= kHSMapHues;  // a hue that rounded up to a full turn
    const int sc = static_cast<int>(std::floor(s * 20));
    const float fs = s * 20 - sc;
    // Hue is circular, so 359 is followed by 0; saturation ends at its last index, where s = 1 has
    // the fraction 0.
    const int hn = (hc + 1) % kHSMapHues, sn = std::min(sc + 1, kHSMapSaturations - 1);
    // The four weights add up to 1. Fractions of 0.6 in both directions give 0.16, 0.24, 0.24 and
    // 0.36.
    const float w00 = (1 - fh) * (1 - fs), w10 = fh * (1 - fs), w01 = (1 - fh) * fs, w11 = fh * fs;
    const HSMapCell &c00 = grid.At(hc, sc), &c10 = grid.At(hn, sc), &c01 = grid.At(hc, sn), &c11 = grid.At(hn, sn);
    const float shift = w00 * c00.shift + w10 * c10.shift + w01 * c01.shift + w11 * c11.shift;
    const float satf = w00 * c00.saturation + w10 * c10.saturation + w01 * c01.saturation + w11 * c11.saturation;
    const float lightf = w00 * c00.lightness + w10 * c10.lightness + w01 * c01.lightness + w11 * c11.lightness;
    const float newS = std::min(satf * s, 1.0f), newV = std::min(lightf * v, 1.0f);
    // Starts from the old colour, which is kept if HSMapHSVToRGB refuses the hue.
    float outR = r, outG = g, outB = b;
    // Shifts are held in degrees and the hue in sixths of a turn, so a shift of 90 adds 1.5.
    HSMapHSVToRGB(h + shift * kSixtieth, newS, newV, outR, outG, outB);
    bgr[0] = ToWord(outB);
    bgr[1] = ToWord(outG);
    bgr[2] = ToWord(outR);
  }
}

// The entries are also written to: their hue, saturation and value are derived anew in the
// caller's array, so calls running at the same time must not share one.
void KimHueSatMap(HIMAGE source, HIMAGE destination, sHSMapEntry* entries, int count, int keysAsMonitor,
                  KimProgressCallback progress, void* user) {
  GuardedFilter([&] { MapImage(source, destination, entries, count, keysAsMonitor, progress, user); });
}
