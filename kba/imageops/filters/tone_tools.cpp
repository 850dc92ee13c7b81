// SPDX-License-Identifier: GPL-3.0-or-later
// Deinterlacing, lookup-table tone curves, YIQ and luminosity transfer, and film grain.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "kba/imageops/filters/filter_frame.h"
#include "kba/kim/image_object.h"
#include "kba/kim_depth.h"
#include "kba/kim_tone_tools.h"
#include "kba/tie/mersenne_twister.h"

namespace {

// The reports of one tool: the opening pair, one per step and the closing call.
class StepReports {
 public:
  // Answers to these two calls are ignored; a stop can be heard only through Step.
  StepReports(KimProgressCallbackEx progress, void* user, int range) : progress_(progress), user_(user), range_(range) {
    Call(1, 0, range_);
    Call(0, 0, range_);
  }
  // Closing from the destructor covers every way out of a tool, early returns and exceptions
  // included.
  ~StepReports() { Call(range_, 0, 0); }
  StepReports(const StepReports&) = delete;
  StepReports& operator=(const StepReports&) = delete;
  // False when the callback answered negative.
  bool Step() { return Call(0, ++steps_, range_) >= 0; }

 private:
  // Without a callback the answer is 0, which Step reads as permission to go on.
  int Call(int code, int position, int range) { return progress_ ? progress_(user_, code, position, range) : 0; }
  KimProgressCallbackEx progress_;
  void* user_;
  int range_;
  int steps_ = 0;
};

// Picture line `line` (counted from the top) of a 24-bit image.
BYTE* Line(HIMAGE image, int line) {
  return KIMGetBits(image) + static_cast<int64_t>(KIMHeight(image) - 1 - line) * KIMGetScanBytes(image);
}

// A 24-bit source: the picture itself, or a converted copy held by `converted`.
HIMAGE AsTrueColour(HIMAGE source, KimImageRef& converted) {
  // The caller must keep `converted` alive for as long as it uses the returned handle, because a
  // converted copy belongs to that reference. A source already at 24 bits is returned without a
  // copy and must not be written to.
  if (!source || !KIMGetBits(source)) return 0;
  if (KIMbpp(source) == 24) return source;
  converted.Reset(KIMColorConvert(source, 24, 0, 0, 0, nullptr, nullptr));
  return converted.Get();
}

// Rounds down: 10 and 13 give 11. The bytes are added as ints, so the sum cannot wrap.
void Average(const BYTE* a, const BYTE* b, BYTE* out, size_t bytes) {
  for (size_t i = 0; i < bytes; ++i) out[i] = static_cast<BYTE>((a[i] + b[i]) / 2);
}

// The weights add up to 32768, so white gives exactly 255 and the result fits a byte.
int Luma(const BYTE* bgr) { return ((bgr[2] * 9798 + bgr[1] * 19234 + bgr[0] * 3736) / 32768) & 0xFF; }

// Whether pixel c combs against u above and d below it.
bool Combs(const BYTE* u, const BYTE* c, const BYTE* d, int64_t limit, bool useLuma) {
  // The product is large and positive only when both neighbours differ from c in the same
  // direction, as they do on a combed line. With limit 400, c = 100 between 130 and 125 gives 30 *
  // 25 = 750 and combs; between 130 and 70 it gives -900, a plain slope, and does not.
  if (useLuma) return int64_t{Luma(u) - Luma(c)} * (Luma(d) - Luma(c)) > limit;
  for (int ch = 0; ch < 3; ++ch) {
    if (int64_t{u[ch] - c[ch]} * (d[ch] - c[ch]) > limit) return true;
  }
  return false;
}

// Borrows both images, which must outlive it. Line numbers count from the top of the picture, and
// rowBytes covers the pixels without the row padding.
struct Fields {
  HIMAGE source;
  HIMAGE result;
  int height;
  size_t rowBytes;
  int kept;  // 0: lines 0, 2, 4... are kept; 1: lines 1, 3, 5...
  bool Kept(int line) const { return line % 2 == kept; }
  bool Exists(int line) const { return line >= 0 && line < height; }
  void Copy(int from, int to) const { std::memcpy(Line(result, to), Line(source, from), rowBytes); }
};

// The line of the other field from its neighbours: their average, or the one neighbour at an edge.
void Interpolate(const Fields& f, HIMAGE into, int line) {
  const bool above = f.Exists(line - 1), below = f.Exists(line + 1);
  if (above && below) return Average(Line(f.source, line - 1), Line(f.source, line + 1), Line(into, line), f.rowBytes);
  // A picture of a single line has no neighbour at all, and the line is copied from itself.
  std::memcpy(Line(into, line), Line(f.source, above ? line - 1 : below ? line + 1 : line), f.rowBytes);
}

// Keeps the other field's own pixels where they fit and replaces only the combed ones with the
// mean of the lines above and below, so still areas retain full detail. All reading is from the
// source, so lines already rebuilt do not influence later ones.
void Adaptive(const Fields& f, int line, int64_t limit, bool useLuma) {
  if (!f.Exists(line - 1) || !f.Exists(line + 1)) return Interpolate(f, f.result, line);
  const BYTE *u = Line(f.source, line - 1), *c = Line(f.source, line), *d = Line(f.source, line + 1);
  BYTE* out = Line(f.result, line);
  for (size_t x = 0; x < f.rowBytes; x += 3) {
    if (Combs(u + x, c + x, d + x, limit, useLuma)) {
      Average(u + x, d + x, out + x, 3);
    } else {
      std::memcpy(out + x, c + x, 3);
    }
  }
}

void Double(const Fields& f, int line) {
  const int neighbour = f.kept == 0 ? line - 1 : line + 1;
  if (f.Exists(neighbour)) return f.Copy(neighbour, line);
  f.Copy(f.Exists(line - 1) ? line - 1 : line, line);
}

// Methods 0, 2, 3 and 5 line by line, a report after each pair of lines.
void RebuildLines(const Fields& f, int method, int64_t limit, bool useLuma, StepReports& reports) {
  for (int line = 0; line < f.height; ++line) {
    if (method == 5) {
      // Swaps the two lines of each pair: 0, 1, 2, 3, 4 become 1, 0, 3, 2, 4, the last one staying
      // put for want of a partner.
      const int partner = line % 2 == 0 ? line + 1 : line - 1;
      f.Copy(f.Exists(partner) ? partner : line, line);
    } else if (f.Kept(line)) {
      f.Copy(line, line);
    } else if (method == 0) {
      Adaptive(f, line, limit, useLuma);
    } else if (method == 2) {
      Interpolate(f, f.result, line);
    } else {
      Double(f, line);
    }
    // One report per pair makes height / 2 in all, the range that Deinterlace announced.
    if (line % 2 == 1) reports.Step();
  }
}

// Method 1: both fields interpolated, then averaged; reports after every even memory row of
// each pass. False when a work image cannot be made.
bool Blend(const Fields& f, StepReports& reports) {
  const int width = KIMWidth(f.source);
  const KimImageRef first(KimCreateImageEx(width, f.height, 24, 1, 0)), second(KimCreateImageEx(width, f.height, 24, 1, 0));
  if (!first.Get() || !second.Get()) return false;
  // The first image keeps the even lines and the second the odd ones, each filling its gaps from
  // neighbours in the source. Both are owned by references, so they are released on every return.
  for (const auto& [into, kept] : {std::pair{first.Get(), 0}, std::pair{second.Get(), 1}}) {
    for (int row = 0; row < f.height; ++row) {
      const int line = f.height - 1 - row;
      if (line % 2 == kept) {
        std::memcpy(Line(into, line), Line(f.source, line), f.rowBytes);
      } else {
        Interpolate(f, into, line);
      }
      if (row % 2 == 0) reports.Step();
    }
  }
  for (int row = 0; row < f.height; ++row) {
    const int line = f.height - 1 - row;
    // Each line meets its own interpolation here: a value of 40 between 10 and 20 is 40 in one
    // image and 15 in the other, and ends as 27.
    Average(Line(first.Get(), line), Line(second.Get(), line), Line(f.result, line), f.rowBytes);
    if (row % 2 == 0) reports.Step();
  }
  return true;
}

// Keeps one field and halves the width to match, giving a picture without interpolated lines. The
// caller owns the result.
HIMAGE HalfSize(HIMAGE source, int preserveOdd, StepReports& reports) {
  const int width = KIMWidth(source), height = KIMHeight(source);
  const HIMAGE result = KimCreateImageEx(width / 2, height / 2, 24, 1, 0);
  if (!result) return 0;
  const int first = preserveOdd ? (height % 2 == 0 ? 1 : 0) : height % 2;
  for (int k = 0; k < height / 2; ++k) {
    const BYTE* in = KIMGetBits(source) + static_cast<int64_t>(first + 2 * k) * KIMGetScanBytes(source);
    BYTE* out = KIMGetBits(result) + static_cast<int64_t>(k) * KIMGetScanBytes(result);
    // Each output pixel is the mean of two side by side, six source bytes for three; the last
    // column of an odd width is dropped.
    for (int x = 0; x < width / 2; ++x) Average(in + 6 * x, in + 6 * x + 3, out + 3 * x, 3);
    reports.Step();
  }
  return result;
}

HIMAGE Deinterlace(HIMAGE picture, int method, int preserveOdd, int threshold, int useLuma,
                   KimProgressCallbackEx progress, void* user) {
  KimImageRef converted;
  const HIMAGE source = AsTrueColour(picture, converted);
  if (!source) return 0;
  const int width = KIMWidth(source), height = KIMHeight(source);
  // Declared after the source check, so a refused picture makes no calls, and before the methods
  // branch, so each of them ends with the closing call.
  StepReports reports(progress, user, method == 1 ? height : height / 2);
  if (method == 4) return HalfSize(source, preserveOdd, reports);
  KimImageRef result(KimCreateImageEx(width, height, 24, 1, 0));
  if (!result.Get()) return 0;
  const Fields fields{source, result.Get(), height, static_cast<size_t>(width) * 3, preserveOdd ? 0 : 1};
  // Squared because Combs compares it with a product of two differences; a threshold of 20 becomes
  // 400.
  const int64_t limit = int64_t{threshold} * threshold;
  if (method == 1) {
    if (!Blend(fields, reports)) return 0;
  } else if (method == 0 || method == 2 || method == 3 || method == 5) {
    RebuildLines(fields, method, limit, useLuma != 0, reports);
  }
  // Detaching passes the image to the caller; on the earlier returns the reference still owns it
  // and releases it.
  return result.Detach();
}

// Sample fixes both the depth and the table size: BYTE means 24-bit images and 256 entries, WORD
// 48-bit images and 65536. Images that differ in size or have another depth are left untouched.
template <typename Sample>
void ModifyUsingTables(HIMAGE source, HIMAGE destination, const Sample* master, const Sample* red, const Sample* green,
                       const Sample* blue, KimProgressCallbackEx progress, void* user) {
  constexpr int kBits = 24 * sizeof(Sample);
  if (!source || !destination || !KIMGetBits(source) || !KIMGetBits(destination) || KIMbpp(source) != kBits ||
      KIMbpp(destination) != kBits || KIMWidth(source) != KIMWidth(destination) ||
      KIMHeight(source) != KIMHeight(destination)) {
    return;
  }
  const int width = KIMWidth(source), height = KIMHeight(source);
  StepReports reports(progress, user, height / 100);
  const size_t rowBytes = static_cast<size_t>(width) * 3 * sizeof(Sample);
  const Sample* tables[3] = {blue, green, red};
  const bool none = !master && !red && !green && !blue;
  for (int row = 0; row < height; ++row) {
    const auto* in = reinterpret_cast<const Sample*>(KIMGetBits(source) + static_cast<int64_t>(row) * KIMGetScanBytes(source));
    auto* out = reinterpret_cast<Sample*>(KIMGetBits(destination) + static_cast<int64_t>(row) * KIMGetScanBytes(destination));
    if (none) {
      // memmove allows source and destination to be the same image.
      std::memmove(out, in, rowBytes);
      continue;
    }
    for (int i = 0; i < 3 * width; ++i) {
      Sample v = in[i];
      // The channel's table comes first and master works on its result: if red turns 10 into 20
      // and master turns 20 into 35, the pixel gets 35. The order matters, since the two tables
      // need not commute.
      if (tables[i % 3]) v = tables[i % 3][v];
      out[i] = master ? master[v] : v;
    }
    if (row % 100 == 0) reports.Step();
  }
}

// The grain grids: (F + 1) x (R + 1) values each, with a zero tail that the interpolation may
// touch at weight 0 on the last row and column.
struct Grain {
  int columns, rows;  // F + 1 and R + 1
  std::vector<int8_t> grids[3];
  double At(int grid, double fx, double fy) const {
    const int x = static_cast<int>(fx), y = static_cast<int>(fy);
    const size_t t = static_cast<size_t>(x) + static_cast<size_t>(columns) * y;
    const std::vector<int8_t>& g = grids[grid];
    const double wx = fx - x, wy = fy - y;
    const double top = g[t] + wx * (g[t + 1] - g[t]);
    const double bottom = g[t + columns] + wx * (g[t + columns + 1] - g[t + columns]);
    return std::nearbyint(top + wy * (bottom - top));
  }
};

// Draws one signed value per grid point, or three for coloured grain. The divisor g must not be
// zero: any nonzero amount gives at least 1 in size, and AddGrain deals with 0 beforehand.
Grain MakeGrain(int width, int height, int cell, int amount, int colour) {
  const int f = width / cell, r = height / cell, g = amount * 127 / 100;
  Grain grain{f + 1, r + 1, {}};
  const int count = colour ? 3 : 1;
  const size_t values = static_cast<size_t>(f + 1) * (r + 1);
  // A cell taller than the picture makes r 0 and leaves a single grid row; the row that At reads
  // below it then falls in this zero tail.
  for (int c = 0; c < count; ++c) grain.grids[c].assign(values + f + 3, 0);
  CMersenneTwister twister;
  for (size_t i = 0; i < values; ++i) {
    for (int c = 0; c < count; ++c) {
      // The low byte is read as signed and the remainder keeps its sign, so values lie strictly
      // between -g and g. With amount 50, g is 63, and a byte of -100 gives -37. Channels draw in
      // turn at each point, so reordering the loops would change the pattern.
      grain.grids[c][i] = static_cast<int8_t>(static_cast<int8_t>(twister.GetNext() & 0xFF) % g);
    }
  }
  return grain;
}

HIMAGE AddGrain(HIMAGE picture, int cell, int amount, int colour, KimProgressCallbackEx progress, void* user) {
  if (amount == 0) return KIMCreateImageFrom(picture, 0);
  KimImageRef converted;
  const HIMAGE source = AsTrueColour(picture, converted);
  if (!source || cell < 1) return 0;
  const int width = KIMWidth(source), height = KIMHeight(source);
  KimImageRef result(KimCreateImageEx(width, height, 24, 1, 0));
  if (!result.Get()) return 0;
  const Grain grain = MakeGrain(width, height, cell, amount, colour);
  StepReports reports(progress, user, height / 50 + 1);
  const int f = grain.columns - 1, r = grain.rows - 1;
  for (int y = 0; y < height; ++y) {
    const BYTE* in = KIMGetBits(source) + static_cast<int64_t>(y) * KIMGetScanBytes(source);
    BYTE* out = KIMGetBits(result.Get()) + static_cast<int64_t>(y) * KIMGetScanBytes(result.Get());
    // Stretches the grid over the whole height even when it is no multiple of the cell: at height
    // 100 and cell 30 there are 3 cells, and row 50 falls at 1.5.
    const double fy = double(y) * r / height;
    for (int x = 0; x < width; ++x) {
      const double fx = double(x) * f / width;
      if (colour) {
        for (int c = 0; c < 3; ++c) {
          // Grids are drawn red, green, blue; pixels are stored blue, green, red.
          out[3 * x + c] = static_cast<BYTE>(std::clamp(in[3 * x + c] + grain.At(2 - c, fx, fy), 0.0, 255.0));
        }
      } else {
        const double v = grain.At(0, fx, fy);
        for (int c = 0; c < 3; ++c) out[3 * x + c] = static_cast<BYTE>(std::clamp(in[3 * x + c] + v, 0.0, 255.0));
      }
    }
    // A negative answer ends the work after the current row, yet the picture is still returned
    // with the grain added so far.
    if (y % 50 == 0 && !reports.Step()) break;
  }
  return result.Detach();
}

template <typename Sample>
void TransferPixels(HIMAGE from, HIMAGE target) {
  constexpr double kTop = sizeof(Sample) == 1 ? 255 : 65535;
  const int width = KIMWidth(target), height = KIMHeight(target);
  for (int row = 0; row < height; ++row) {
    const auto* l = reinterpret_cast<const Sample*>(KIMGetBits(from) + static_cast<int64_t>(row) * KIMGetScanBytes(from));
    auto* t = reinterpret_cast<Sample*>(KIMGetBits(target) + static_cast<int64_t>(row) * KIMGetScanBytes(target));
    for (int x = 0; x < width; ++x, l += 3, t += 3) {
      // Luminance comes from one image and the two colour components from the other. The
      // conversions take references throughout, so even the values not wanted need variables.
      double r = l[2], g = l[1], b = l[0], y, i, q, unusedI, unusedQ;
      RGB2YIQ(r, g, b, y, unusedI, unusedQ);
      r = t[2], g = t[1], b = t[0];
      double unusedY;
      RGB2YIQ(r, g, b, unusedY, i, q);
      YIQ2RGB(y, i, q, r, g, b);
      // Clamped because the mixed parts need not form a displayable colour: white's luminance on
      // pure red gives a red of about 434, stored as 255.
      t[2] = static_cast<Sample>(std::clamp(std::nearbyint(r), 0.0, kTop));
      t[1] = static_cast<Sample>(std::clamp(std::nearbyint(g), 0.0, kTop));
      t[0] = static_cast<Sample>(std::clamp(std::nearbyint(b), 0.0, kTop));
    }
  }
}

}  // namespace

HIMAGE KIMDeinterlace(HIMAGE source, int method, int preserveOdd, int threshold, int useLuma,
                      KimProgressCallbackEx progress, void* user) {
  // Starts at 0, so the caller gets no image if the work ends before assigning one.
  HIMAGE result = 0;
  GuardedFilter([&] { result = Deinterlace(source, method, preserveOdd, threshold, useLuma, progress, user); });
  return result;
}

void KIMModifyImageUsingTables(HIMAGE source, HIMAGE destination, BYTE* master, BYTE* red, BYTE* green, BYTE* blue,
                               KimProgressCallbackEx progress, void* user) {
  GuardedFilter([&] { ModifyUsingTables<BYTE>(source, destination, master, red, green, blue, progress, user); });
}

void KIMModifyImageUsingTables(HIMAGE source, HIMAGE destination, WORD* master, WORD* red, WORD* green, WORD* blue,
                               KimProgressCallbackEx progress, void* user) {
  GuardedFilter([&] { ModifyUsingTables<WORD>(source, destination, master, red, green, blue, progress, user); });
}

HIMAGE KIMModifyImageUsingTables(HIMAGE source, BYTE* master, BYTE* red, BYTE* green, BYTE* blue,
                                 KimProgressCallbackEx progress, void* user) {
  if (!source) return 0;
  // Without tables the copy is made before the depth check, so the 24-bit rule applies only when
  // there is something to map.
  if (!master && !red && !green && !blue) return KIMCreateImageFrom(source, 0);
  if (KIMbpp(source) != 24) return 0;
  const HIMAGE result = KimCreateImageEx(KIMWidth(source), KIMHeight(source), 24, 1, 0);
  if (result) KIMModifyImageUsingTables(source, result, master, red, green, blue, progress, user);
  return result;
}

void RGB2YIQ(double& r, double& g, double& b, double& y, double& i, double& q) {
  // These weights add up to 1 and those of i and q nearly cancel, so a grey keeps its level in y
  // and has almost no colour part.
  y = 0.299 * r + 0.587 * g + 0.114 * b;
  i = 0.5957 * r - 0.2744 * g - 0.3212 * b;
  q = 0.2114 * r - 0.5226 * g + 0.3111 * b;
}

// Undoes RGB2YIQ only approximately, as the coefficients are rounded; callers must round and clamp
// what they store.
void YIQ2RGB(double& y, double& i, double& q, double& r, double& g, double& b) {
  r = y + 0.9563 * i + 0.621 * q;
  g = y - 0.2721 * i - 0.6473 * q;
  b = y - 1.107 * i + 1.7046 * q;
}

int TransferLuminosity(HIMAGE luminositySource, HIMAGE target) {
  const int bits = KIMbpp(target);
  if (!luminositySource || !target || !KIMGetBits(luminositySource) || !KIMGetBits(target) ||
      KIMbpp(luminositySource) != bits || (bits != 24 && bits != 48) ||
      KIMWidth(luminositySource) != KIMWidth(target) || KIMHeight(luminositySource) != KIMHeight(target)) {
    return 0;
  }
  if (bits == 24) {
    TransferPixels<uint8_t>(luminositySource, target);
  } else {
    TransferPixels<uint16_t>(luminositySource, target);
  }
  // The target has been changed in place; the luminosity source is only read.
  return 1;
}

HIMAGE KIMAddGrain(HIMAGE source, int cell, int amount, int colour, KimProgressCallbackEx progress, void* user) {
  HIMAGE result = 0;
  GuardedFilter([&] { result = AddGrain(source, cell, amount, colour, progress, user); });
  return result;
}
