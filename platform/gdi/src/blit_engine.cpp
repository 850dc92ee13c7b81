// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/gdi/blit.h"
#include "platform/gdi/src/blit.h"
#include "platform/gdi/src/rop3.h"
#include "platform/gdi/src/widen_rows.h"

namespace kp::gdi {
namespace {

// The pixels an extent names, as a start and a positive count, without overflow.
struct Span {
  int64_t start;
  int64_t count;
};

Span SpanOf(Extent extent) {
  const int64_t start = extent.start;
  const int64_t size = extent.size;
  return size < 0 ? Span{start + size, -size} : Span{start, size};
}

// The destination indexes [lo, hi) of a span that fall inside the window.
std::pair<int64_t, int64_t> Visible(const Span& d, AxisWindow window) {
  const int64_t lo = std::max<int64_t>(0, window.lo - d.start);
  const int64_t hi = std::min<int64_t>(d.count, window.hi - d.start);
  return {lo, std::max(lo, hi)};
}


// One run of destination pixels: a row and its columns [x0, x1).
struct RowRun {
  LONG line;
  LONG x0;
  LONG x1;
};

// Calls copy(y, x0, x1) for the runs of `area` that take their pixels from `dx` columns and
// `dy` rows further on the same bitmap, in an order that reads every source pixel before it
// is overwritten: rows from the side the pixels move to, and runs within a row likewise
// when they move sideways only (each run is one overlapping move within its row).
template <typename Copy>
void CopyInPlace(const Region& area, LONG dx, LONG dy, Copy&& copy) {
  std::vector<RowRun> runs;
  ForEachRun(area, [&](LONG line, LONG x0, LONG x1) { runs.push_back(RowRun{line, x0, x1}); });
  std::sort(runs.begin(), runs.end(), [&](const RowRun& a, const RowRun& b) {
    if (a.line != b.line) return dy < 0 ? a.line > b.line : a.line < b.line;
    return dx < 0 ? a.x0 > b.x0 : a.x0 < b.x0;
  });
  for (const auto& [line, x0, x1] : runs) copy(line, x0, x1);
}

// Runs below this count are transferred on the calling thread.
constexpr size_t kMinParallelRuns = 256;

// Calls band(begin, end) for consecutive bands of [0, count) on up to eight threads and
// waits for them; nothing for a count of 0. A thread that cannot be started leaves its band
// to the calling thread; a band that fails fails the whole call once every band has ended.
template <typename Band>
void RunInBands(size_t count, Band&& band) {
  if (count == 0) return;
  const size_t threads = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 8);
  const size_t size = (count + threads - 1) / threads;
  std::atomic<bool> failed{false};
  const auto guarded = [&band, &failed](size_t begin, size_t end) {
    try {
      band(begin, end);
    } catch (...) {
      failed = true;
    }
  };
  std::vector<std::thread> workers;
  for (size_t begin = size; begin < count; begin += size) {
    const size_t end = std::min(count, begin + size);
    try {
      workers.emplace_back(guarded, begin, end);
    } catch (const std::system_error&) {
      guarded(begin, end);
    }
  }
  guarded(0, std::min(count, size));
  for (std::thread& worker : workers) worker.join();
  if (failed) throw std::bad_alloc();
}


}  // namespace

AxisMap::AxisMap(Extent dest, Extent source, LONG limit, bool box, AxisWindow window) {
  const Span d = SpanOf(dest);
  const Span s = SpanOf(source);
  const bool mirror = (dest.size < 0) != (source.size < 0);
  const auto [lo, hi] = Visible(d, window);
  origin_ = static_cast<LONG>(d.start + lo);
  shrinks_ = s.count > d.count;
  straight_ = s.count == d.count && !mirror;
  if (straight_) {
    // Destination pixel d.start + i takes source pixel s.start + i where that lies in [0, limit).
    const int64_t first = std::max<int64_t>(lo, -s.start);
    const int64_t end = std::min<int64_t>(hi, int64_t{limit} - s.start);
    begin_ = end_ = origin_;
    if (first < end) {
      shift_ = static_cast<LONG>(s.start - d.start);  // both ends of a used pixel are on a surface
      begin_ = static_cast<LONG>(d.start + first);
      end_ = static_cast<LONG>(d.start + end);
    }
    return;
  }
  first_.resize(static_cast<size_t>(hi - lo));
  last_.resize(static_cast<size_t>(hi - lo));
  begin_ = static_cast<LONG>(d.start + hi);
  end_ = origin_;
  for (int64_t i = lo; i < hi; ++i) {
    const int64_t k0 = i * s.count / d.count;
    const int64_t k1 = box ? std::max(k0 + 1, (i + 1) * s.count / d.count) : k0 + 1;
    const int64_t first = std::max<int64_t>(mirror ? s.start + s.count - k1 : s.start + k0, 0);
    const int64_t last = std::min<int64_t>(mirror ? s.start + s.count - k0 : s.start + k1, limit);
    first_[static_cast<size_t>(i - lo)] = static_cast<LONG>(std::min<int64_t>(first, limit));
    last_[static_cast<size_t>(i - lo)] = static_cast<LONG>(std::max<int64_t>(last, 0));
    if (first >= last) continue;
    begin_ = std::min(begin_, static_cast<LONG>(d.start + i));
    end_ = std::max(end_, static_cast<LONG>(d.start + i + 1));
  }
  if (begin_ >= end_) begin_ = end_ = origin_;  // no pixel has a source
}

AxisMap::AxisMap(Extent dest, AxisWindow window) {
  const Span d = SpanOf(dest);
  const auto [lo, hi] = Visible(d, window);
  origin_ = static_cast<LONG>(d.start + lo);
  begin_ = origin_;
  end_ = static_cast<LONG>(d.start + hi);
}

ColorConverter::ColorConverter(const Surface& source, const Surface& dest, const std::optional<DeviceColors>& device)
    : source_(source), dest_(dest), same_(source.SameFormat(dest)) {
  if (same_) return;
  if (device && source.mono_device && !dest.mono_device) {
    table_ = {NativeOf(dest, ColorRefToRgb(device->dest_text)), NativeOf(dest, ColorRefToRgb(device->dest_bk))};
    return;
  }
  if (device && dest.bit_count == 1) {
    to_mono_ = true;
    source_bk_rgb_ = ColorRefToRgb(device->source_bk);
    mono_bk_ = dest.mono_device ? 1 : NativeOf(dest, source_bk_rgb_);
  }
  if (source.Paletted()) {
    std::vector<uint32_t> table(size_t{1} << source.bit_count);
    for (uint32_t i = 0; i < table.size(); ++i) table[i] = Convert(i);
    table_ = std::move(table);
  }
}

uint32_t ColorConverter::One(uint32_t value) const {
  if (same_) return value;
  if (!table_.empty() && value < table_.size()) return table_[value];
  return Convert(value);
}

uint32_t ColorConverter::Convert(uint32_t value) const {
  const uint32_t rgb = RgbOf(source_, value);
  if (to_mono_) return rgb == source_bk_rgb_ ? mono_bk_ : mono_bk_ ^ 1;
  return NativeOf(dest_, rgb);
}

void ColorConverter::Row(const uint32_t* in, uint32_t* out, LONG count) const {
  if (same_) {
    std::copy_n(in, count, out);
    return;
  }
  if (!table_.empty()) {
    for (LONG i = 0; i < count; ++i) out[i] = table_[in[i] & (table_.size() - 1)];
    return;
  }
  if (to_mono_) {
    for (LONG i = 0; i < count; ++i) out[i] = Convert(in[i]);
    return;
  }
  NativeToRgb(source_, in, out, count);
  RgbToNative(dest_, out, out, count);
}

LONG ReadSourceSpan(const Surface& source, const AxisMap& xs, LONG row, LONG x0, LONG x1, std::vector<uint32_t>& line) {
  LONG lo = xs.First(x0);
  LONG hi = xs.Last(x0);
  for (const LONG x : {x0, x1 - 1}) {
    lo = std::min(lo, xs.First(x));
    hi = std::max(hi, xs.Last(x));
  }
  line.resize(static_cast<size_t>(hi - lo));
  ReadNative(source, lo, row, hi - lo, line.data());
  return lo;
}

void SampleNearest(const Surface& source, const AxisMap& xs, LONG row, LONG x0, LONG x1, std::vector<uint32_t>& line,
                   uint32_t* out) {
  if (xs.Straight()) {
    ReadNative(source, xs.First(x0), row, x1 - x0, out);
    return;
  }
  const LONG lo = ReadSourceSpan(source, xs, row, x0, x1, line);
  for (LONG x = x0; x < x1; ++x) out[x - x0] = line[static_cast<size_t>(xs.First(x) - lo)];
}

namespace {

// Produces the source row of each destination row, already in destination values.
class SourceSampler {
 public:
  SourceSampler(const BlitSource& source, const Surface& dest, const AxisMap& xs, const AxisMap& ys,
                const DcState& state, int stretch_mode)
      : surface_(source.surface),
        dest_(dest),
        xs_(xs),
        ys_(ys),
        converter_(source.surface, dest, DeviceColors{source.bk_color, state.text_color, state.bk_color}),
        mode_(stretch_mode),
        box_(stretch_mode != COLORONCOLOR && (xs.Shrinks() || ys.Shrinks())) {}

  // Destination values for the run [x0, x1) of destination row `y`.
  const uint32_t* Row(LONG y, LONG x0, LONG x1) {
    const LONG count = x1 - x0;
    out_.resize(static_cast<size_t>(count));
    if (box_) {
      BoxRow(y, x0, x1);
    } else {
      SampleNearest(surface_, xs_, ys_.First(y), x0, x1, line_, out_.data());
      converter_.Row(out_.data(), out_.data(), count);
    }
    return out_.data();
  }

 private:
  // HALFTONE averages the covered pixels' colours; BLACKONWHITE and WHITEONBLACK combine
  // their values with AND and OR.
  void BoxRow(LONG y, LONG x0, LONG x1) {
    const LONG count = x1 - x0;
    const bool average = mode_ == HALFTONE;
    sums_.assign(static_cast<size_t>(count) * 3, 0);
    std::vector<uint32_t> counts(static_cast<size_t>(count), 0);
    bool first_row = true;
    for (LONG row = ys_.First(y); row < ys_.Last(y); ++row) {
      const LONG lo = ReadSourceSpan(surface_, xs_, row, x0, x1, line_);
      if (average) NativeToRgb(surface_, line_.data(), line_.data(), static_cast<LONG>(line_.size()));
      for (LONG x = x0; x < x1; ++x) {
        const auto i = static_cast<size_t>(x - x0);
        for (LONG sx = xs_.First(x); sx < xs_.Last(x); ++sx) {
          const uint32_t v = line_[static_cast<size_t>(sx - lo)];
          if (average) {
            sums_[3 * i] += (v >> 16) & 0xFF;
            sums_[3 * i + 1] += (v >> 8) & 0xFF;
            sums_[3 * i + 2] += v & 0xFF;
            ++counts[i];
          } else {
            const bool start = first_row && sx == xs_.First(x);
            out_[i] = start ? v : (mode_ == WHITEONBLACK ? out_[i] | v : out_[i] & v);
          }
        }
      }
      first_row = false;
    }
    if (!average) {
      converter_.Row(out_.data(), out_.data(), count);
      return;
    }
    for (size_t i = 0; i < static_cast<size_t>(count); ++i) {
      const uint32_t n = counts[i];
      const auto channel = [&](size_t c) { return (sums_[3 * i + c] + n / 2) / n; };
      out_[i] = (channel(0) << 16) | (channel(1) << 8) | channel(2);
    }
    RgbToNative(dest_, out_.data(), out_.data(), count);
  }

  const Surface& surface_;
  const Surface& dest_;
  const AxisMap& xs_;
  const AxisMap& ys_;
  ColorConverter converter_;
  int mode_;
  bool box_;
  std::vector<uint32_t> line_;
  std::vector<uint32_t> out_;
  std::vector<uint32_t> sums_;
};

}  // namespace

namespace {

// Copies `count` pixels of a row from the 24-bit layout to the 32-bit 0x00RRGGBB one, or back.
void CopyBetweenLayouts(const Surface& from, LONG from_x, LONG from_y, const Surface& to, LONG to_x, LONG to_y,
                        LONG count) {
  const size_t in_step = from.bit_count / 8, out_step = to.bit_count / 8;
  const BYTE* in = from.Row(from_y) + in_step * static_cast<size_t>(from_x);
  BYTE* out = to.Row(to_y) + out_step * static_cast<size_t>(to_x);
  if (out_step == 4) {
    WidenBgrRow(in, out, static_cast<size_t>(count));
    return;
  }
  for (LONG i = 0; i < count; ++i, in += in_step, out += out_step) std::memcpy(out, in, 3);
}

}  // namespace

bool Transfer(const DeviceContext& dc, Extent x, Extent y, const BlitSource* source, Extent source_x,
              Extent source_y, DWORD rop, int stretch_mode) {
  const uint8_t index = Rop3Index(rop);
  if (Rop3UsesSource(index) && !source) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  const bool uses_pattern = Rop3UsesPattern(index);
  const std::shared_ptr<BrushBase> brush = uses_pattern ? dc.Brush() : nullptr;
  if (uses_pattern && (!brush || brush->Hollow())) return true;
  const POINT brush_origin = BrushOrigin(dc);
  const Surface dest = dc.Pixels();
  const bool with_source = source && Rop3UsesSource(index);
  const bool box = with_source && stretch_mode != COLORONCOLOR;
  const RECT bounds = dc.Clip().Bounds();
  const AxisWindow columns{bounds.left, bounds.right};
  const AxisWindow rows{bounds.top, bounds.bottom};
  const AxisMap xs = with_source ? AxisMap(x, source_x, source->surface.width, box, columns) : AxisMap(x, columns);
  const AxisMap ys = with_source ? AxisMap(y, source_y, source->surface.height, box, rows) : AxisMap(y, rows);
  const RECT reach{xs.Begin(), ys.Begin(), xs.End(), ys.End()};

  // Whole-byte pixels copied unscaled into the same format need no conversion: each run is
  // one copy from the source row.
  const bool as_they_are = with_source && index == Rop3Index(SRCCOPY) && xs.Straight() && ys.Straight() &&
                           dest.bit_count >= 8 && source->surface.SameFormat(dest);
  const auto copy_run = [&](LONG line, LONG x0, LONG x1) {
    const size_t bytes = dest.bit_count / 8;
    std::memmove(dest.Row(line) + bytes * static_cast<size_t>(x0),
                 source->surface.Row(ys.First(line)) + bytes * static_cast<size_t>(xs.First(x0)),
                 bytes * static_cast<size_t>(x1 - x0));
  };
  if (as_they_are && !source->in_place) {
    // The usual block transfer: each clip rectangle's part is copied row by row, with nothing
    // allocated.
    ForEachRunWithin(dc.Clip(), reach, copy_run);
    return true;
  }
  const Region area = dc.Clip().Intersected(reach);
  if (area.Empty()) return true;
  if (as_they_are) {
    CopyInPlace(area, xs.First(xs.Begin()) - xs.Begin(), ys.First(ys.Begin()) - ys.Begin(), copy_run);
    return true;
  }
  // Unscaled copies between 24-bit pixels and 32-bit 0x00RRGGBB pixels only move the colour
  // bytes.
  const bool between_layouts = with_source && index == Rop3Index(SRCCOPY) && xs.Straight() && ys.Straight() &&
                               !dest.mono_device && !source->surface.mono_device && DefaultLayout(dest) &&
                               DefaultLayout(source->surface);
  if (between_layouts) {
    std::vector<RowRun> runs;
    ForEachRun(area, [&](LONG line, LONG x0, LONG x1) { runs.push_back(RowRun{line, x0, x1}); });
    // Source rows are read in the order they lie in memory.
    if (source->surface.stride < 0) std::reverse(runs.begin(), runs.end());
    for (const auto& [line, x0, x1] : runs) {
      CopyBetweenLayouts(source->surface, xs.First(x0), ys.First(line), dest, x0, line, x1 - x0);
    }
    return true;
  }

  // One band of runs with its own sampler and buffers, so that bands can run on several cores.
  const auto transfer_runs = [&](const std::vector<RowRun>& runs, size_t begin, size_t end) {
    std::optional<SourceSampler> sampler;
    if (with_source) sampler.emplace(*source, dest, xs, ys, dc.State(), stretch_mode);
    std::vector<uint32_t> pattern;
    std::vector<uint32_t> row;
    for (size_t i = begin; i < end; ++i) {
      const auto [line, x0, x1] = runs[i];
      const LONG count = x1 - x0;
      pattern.resize(static_cast<size_t>(count));
      row.resize(static_cast<size_t>(count));
      const uint32_t* src = sampler ? sampler->Row(line, x0, x1) : nullptr;
      if (uses_pattern) {
        brush->PatternRow(dc.State(), brush_origin, x0, line, count, pattern.data());
        RgbToNative(dest, pattern.data(), pattern.data(), count);
      }
      if (index == Rop3Index(SRCCOPY)) {
        WriteNative(dest, x0, line, count, src);
        continue;
      }
      if (Rop3UsesDest(index)) ReadNative(dest, x0, line, count, row.data());
      SurfaceRop3Row(dest, index, pattern.data(), src, row.data(), count);
      WriteNative(dest, x0, line, count, row.data());
    }
  };
  std::vector<RowRun> runs;
  ForEachRun(area, [&](LONG line, LONG x0, LONG x1) { runs.push_back(RowRun{line, x0, x1}); });
  // Averaging shrinks read every covered source pixel: large ones are split into bands of
  // destination rows (each run is written by exactly one band).
  const bool parallel = box && xs.Shrinks() && ys.Shrinks() && runs.size() >= kMinParallelRuns;
  RunInBands(parallel ? runs.size() : 0, [&](size_t begin, size_t end) { transfer_runs(runs, begin, end); });
  if (!parallel) transfer_runs(runs, 0, runs.size());
  return true;
}

}  // namespace kp::gdi
