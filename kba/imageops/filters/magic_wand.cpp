// SPDX-License-Identifier: GPL-3.0-or-later
// The magic wand. The reader of the image's depth, the transparency reader, the colour test of
// the method and the mask writer are chosen once per call; the contiguous fill walks an explicit
// stack sized to the image, the whole-image selection shares rows among the OpenMP threads.
#include "kba/kim_magic_wand.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <new>
#include <numbers>
#include <string>
#include <vector>

#include "kba/imageops/ipl/hls_hsv.h"
#include "kba/kim_depth.h"
#include "kba/kim_transparency.h"
#include "platform/win/debug_output.h"

namespace {

using ColourReader = DWORD (*)(HIMAGE image, const BYTE* row, int x);
using AlphaReader = int (*)(const BYTE* row, int x);
using MaskWriter = void (*)(BYTE* row, int x, DWORD value);

// Colours travel through this code as DWORDs with red in the low byte, then green, then blue. Bits
// 24 to 31 hold the alpha in a reference colour, and these helpers ignore them.
int Red(DWORD c) { return static_cast<int>(c & 0xFF); }
int Green(DWORD c) { return static_cast<int>((c >> 8) & 0xFF); }
int Blue(DWORD c) { return static_cast<int>((c >> 16) & 0xFF); }
DWORD Word(int red, int green, int blue) { return DWORD(red) | DWORD(green) << 8 | DWORD(blue) << 16; }

// The leftmost pixel is the highest bit of its byte, so x = 0 tests bit 7 and x = 9 tests bit 6 of
// the second byte. A set bit counts as white without asking the palette.
DWORD Read1(HIMAGE, const BYTE* row, int x) { return (row[x / 8] >> (7 - x % 8)) & 1 ? 0xFFFFFF : 0; }
DWORD Read4(HIMAGE image, const BYTE* row, int x) {
  // Two pixels share a byte, the even column in the high four bits: for 0xA3, x = 0 gives index 10
  // and x = 1 gives index 3.
  const BYTE pair = row[x / 2];
  return KIMGetColorFromPalette(image, x % 2 ? pair & 0x0F : pair >> 4) & 0xFFFFFF;
}
DWORD Read8(HIMAGE image, const BYTE* row, int x) { return KIMGetColorFromPalette(image, row[x]) & 0xFFFFFF; }
// The high byte of the little-endian sample is repeated in all three channels, so a sample of
// 0x80FF becomes the grey 0x808080.
DWORD Read16(HIMAGE, const BYTE* row, int x) { return row[2 * x + 1] * 0x010101u; }
DWORD Read24(HIMAGE, const BYTE* row, int x) { return Word(row[3 * x + 2], row[3 * x + 1], row[3 * x]); }
// Samples are stored blue, green, red with 16 bits each. Taking the high byte of each brings them
// to the 0 to 255 scale that the tolerance uses.
DWORD Read48(HIMAGE, const BYTE* row, int x) { return Word(row[6 * x + 5], row[6 * x + 3], row[6 * x + 1]); }
// The hue, saturation and value copies hold H, S, V in memory order: H in the low byte.
DWORD ReadHsv24(HIMAGE, const BYTE* row, int x) { return Word(row[3 * x], row[3 * x + 1], row[3 * x + 2]); }
DWORD ReadHsv48(HIMAGE, const BYTE* row, int x) { return Word(row[6 * x + 1], row[6 * x + 3], row[6 * x + 5]); }

// A null result also serves as the test for an unsupported depth, in KimMagicWand, in
// KimAntiAliasMagicWand and through WandView::Valid.
ColourReader ReaderFor(int bits) {
  switch (bits) {
    case 1: return Read1;
    case 4: return Read4;
    case 8: return Read8;
    case 16: return Read16;
    case 24: return Read24;
    case 48: return Read48;
    default: return nullptr;
  }
}

int Alpha1(const BYTE* row, int x) { return (row[x / 8] >> (7 - x % 8)) & 1 ? 255 : 0; }
int Alpha8(const BYTE* row, int x) { return row[x]; }
int Alpha16(const BYTE* row, int x) { return row[2 * x + 1]; }
int Opaque(const BYTE*, int) { return 255; }

void Write8(BYTE* row, int x, DWORD value) { row[x] = static_cast<BYTE>(value); }
// Sets the bit for a nonzero value and leaves it as it was for zero, so a 1-bit mask can gain
// pixels here but not lose them. Write8 stores the low byte of the value, zero included.
void Write1(BYTE* row, int x, DWORD value) {
  if (value) row[x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
}

// The rows of an image by picture row (y downwards), its layout looked up once.
class PictureRows {
 public:
  PictureRows() = default;
  explicit PictureRows(HIMAGE image)
      : bits_(KIMGetBits(image)), scan_(KIMGetScanBytes(image)), height_(KIMHeight(image)) {}
  // Rows lie bottom-up in memory: with a height of 10, picture row 0 is memory row 9. The widening
  // to size_t keeps the offset of a large image from overflowing an int.
  BYTE* operator[](int y) const { return bits_ + static_cast<size_t>(height_ - 1 - y) * scan_; }

 private:
  BYTE* bits_ = nullptr;
  size_t scan_ = 0;
  int height_ = 0;
};


// The weights add up to 1, so the result stays within 0 to 255 and can be compared directly with
// the tolerance.
double Luminance(DWORD c) { return 0.299 * Red(c) + 0.587 * Green(c) + 0.114 * Blue(c); }

// A point of the hue, saturation and value cylinder.
struct CylinderPoint {
  double x, y, z;
};

// Hue becomes an angle and saturation a radius, so hues on both sides of the wrap are close
// together: bytes 0 and 255 give the same direction. At zero saturation the hue has no effect.
CylinderPoint InCylinder(DWORD hsv) {
  const double hue = Red(hsv) / 255.0 * 2 * std::numbers::pi, saturation = Green(hsv) / 255.0;
  return {saturation * std::cos(hue), saturation * std::sin(hue), Blue(hsv) / 255.0};
}

// What one call compares against, and how.
class Matcher {
 public:
  // For the HSV method the reference must already be converted, because cylinder_ is computed from
  // it here. That initialiser also relies on reference_ being declared before cylinder_.
  Matcher(HIMAGE image, DWORD reference, int tolerance, wandCompareMethod method)
      : reference_(reference & 0xFFFFFF), tolerance_(tolerance), method_(method), cylinder_(InCylinder(reference_)) {
    const HIMAGE alpha = KIMGetImageTransparentImageEx(image);
    // A transparency image of another size is ignored. Then every pixel counts as opaque and the
    // reference alpha stays 255, whatever the top byte of the reference says.
    if (alpha && KIMWidth(alpha) == KIMWidth(image) && KIMHeight(alpha) == KIMHeight(image)) {
      alpha_image_ = alpha;
      alpha_rows_ = PictureRows(alpha);
      alpha_reader_ = KIMbpp(alpha) == 1 ? Alpha1 : KIMbpp(alpha) == 8 ? Alpha8 : KIMbpp(alpha) == 16 ? Alpha16 : Opaque;
      reference_alpha_ = static_cast<int>(reference >> 24);
    }
  }

  bool HasAlpha() const { return alpha_image_ != 0; }
  int AlphaAt(int x, int y) const { return alpha_image_ ? alpha_reader_(alpha_rows_[y], x) : 255; }

  // Transparency is decided before colour. A fully transparent reference selects the fully
  // transparent pixels whatever their colour, and any other reference rejects them. Partial alpha,
  // such as 1 or 128, is treated like 255.
  bool Matches(DWORD colour, int alpha) const {
    if (reference_alpha_ == 0) return alpha == 0;
    if (alpha == 0) return false;
    switch (method_) {
      case wandCompareLuminance: return std::abs(Luminance(colour) - Luminance(reference_)) <= tolerance_;
      case wandCompareHSV: {
        const CylinderPoint p = InCylinder(colour);
        const double d = std::hypot(p.x - cylinder_.x, p.y - cylinder_.y, p.z - cylinder_.z);
        // The farthest two points can be apart is a diameter of 2 across and a height of 1, which
        // is the square root of 5. Dividing by it puts the distance on the scale 0 to 1: a
        // tolerance of 51 gives 0.2 and accepts distances up to about 0.447.
        return tolerance_ / 255.0 >= d / std::sqrt(5.0);
      }
      default: return KimTestColor(reference_, colour, tolerance_) != 0;
    }
  }

 private:
  DWORD reference_;
  int tolerance_;
  wandCompareMethod method_;
  CylinderPoint cylinder_;
  HIMAGE alpha_image_ = 0;
  PictureRows alpha_rows_;
  AlphaReader alpha_reader_ = Opaque;
  int reference_alpha_ = 255;
};

// The picture the readers read: the image itself, or for the HSV method its hue, saturation and
// value copy (freed with this view). Invalid when the copy cannot be made.
class WandView {
 public:
  // With the HSV method the caller's reference is converted as well, so that it matches what
  // ColourAt returns. The view must therefore be built before the Matcher that takes the same
  // variable.
  WandView(HIMAGE image, DWORD& reference, wandCompareMethod method) : image_(image), reader_(ReaderFor(KIMbpp(image))) {
    rows_ = PictureRows(image);
    if (method != wandCompareHSV) return;
    copy_ = KIMCreateImage(KIMWidth(image), KIMHeight(image), KIMbpp(image));
    if (!copy_ || !IPPRGB2HSV(image, copy_)) {
      // A null reader is what Valid reports as failure. A copy that was created but not filled is
      // still freed by the destructor.
      reader_ = nullptr;
      return;
    }
    image_ = copy_;
    rows_ = PictureRows(copy_);
    // The depth asked for is that of the original image. Depths up to 16 bits do not arrive here
    // with the HSV method, because EffectiveMethod has turned it into RGB for them.
    reader_ = KIMbpp(image) == 24 ? ReadHsv24 : ReadHsv48;
    IPPRGB2HSVSingle(reference, reference);
  }
  ~WandView() {
    if (copy_) KIMDeleteImage(copy_);
  }
  // The view owns copy_, so a copied view would delete the same image twice.
  WandView(const WandView&) = delete;
  WandView& operator=(const WandView&) = delete;

  bool Valid() const { return reader_ != nullptr; }
  DWORD ColourAt(int x, int y) const { return reader_(image_, rows_[y], x); }
  DWORD ColourIn(const BYTE* row, int x) const { return reader_(image_, row, x); }
  const PictureRows& Rows() const { return rows_; }

 private:
  HIMAGE image_;
  HIMAGE copy_ = 0;
  ColourReader reader_;
  PictureRows rows_;
};

// Must be applied before a WandView is built, since the view chooses its HSV readers by the method
// it is given.
wandCompareMethod EffectiveMethod(HIMAGE image, wandCompareMethod method) {
  return method == wandCompareHSV && KIMbpp(image) <= 16 ? wandCompareRGB : method;
}

MaskWriter WriterFor(HIMAGE mask) { return KIMbpp(mask) == 8 ? Write8 : Write1; }

void ReportTicks(std::chrono::steady_clock::time_point started) {
  const auto ticks =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
  OutputDebugStringA(("mf:" + std::to_string(ticks) + "\n").c_str());
}

// Every matching pixel of the image, rows shared among the threads one at a time.
void SelectEverywhere(HIMAGE image, HIMAGE mask, DWORD reference, DWORD maskValue, int tolerance,
                      wandCompareMethod method) {
  const auto started = std::chrono::steady_clock::now();
  const WandView view(image, reference, method);
  if (!view.Valid()) return;
  const Matcher matcher(image, reference, tolerance, method);
  const MaskWriter write = WriterFor(mask);
  const int width = KIMWidth(image), height = KIMHeight(image);
  // The common case of a 24-bit image without transparency and an 8-bit mask skips the calls
  // through function pointers. Its test gives the same answer as KimTestColor, so both paths
  // select the same pixels.
  const bool direct = KIMbpp(image) == 24 && KIMbpp(mask) == 8 && !matcher.HasAlpha() && method == wandCompareRGB;
  const int red = Red(reference), green = Green(reference), blue = Blue(reference);
  const PictureRows mask_rows(mask);
#pragma omp parallel for schedule(dynamic, 1)
  // The view and the matcher are only read here, and one thread handles a whole row. This matters
  // for a 1-bit mask, where Write1 reads and rewrites a byte shared by eight neighbouring pixels.
  for (int y = 0; y < height; ++y) {
    const BYTE* in = view.Rows()[y];
    BYTE* out = mask_rows[y];
    if (direct) {
      for (int x = 0; x < width; ++x, in += 3) {
        // Pixels are stored blue, green, red, hence red at index 2. Pixels that fail are not
        // written, so the mask keeps what it held there.
        if (std::abs(in[2] - red) <= tolerance && std::abs(in[1] - green) <= tolerance &&
            std::abs(in[0] - blue) <= tolerance) {
          out[x] = static_cast<BYTE>(maskValue);
        }
      }
      continue;
    }
    for (int x = 0; x < width; ++x) {
      if (matcher.Matches(view.ColourIn(in, x), matcher.AlphaAt(x, y))) write(out, x, maskValue);
    }
  }
  ReportTicks(started);
}

}  // namespace

// Both ends of the range are included and each channel is tested on its own: with a tolerance of
// 10, a red of 100 matches 110 but not 111. The top byte is ignored.
extern "C" KBA_API int KimTestColor(DWORD colour1, DWORD colour2, int tolerance) {
  const auto within = [tolerance](int a, int b) { return b >= a - tolerance && b <= a + tolerance; };
  return within(Red(colour1), Red(colour2)) && within(Green(colour1), Green(colour2)) &&
         within(Blue(colour1), Blue(colour2));
}

// Fills from the point through pixels that touch by a side, adding to what the mask already holds.
// The point must lie inside the image because it indexes visited directly; KimMagicWand checks
// this beforehand.
extern "C" KBA_API void KimSeed(HIMAGE image, HIMAGE mask, POINT point, DWORD referenceColour, DWORD maskValue,
                                int tolerance, wandCompareMethod method) {
  const auto started = std::chrono::steady_clock::now();
  method = EffectiveMethod(image, method);
  const WandView view(image, referenceColour, method);
  if (!view.Valid()) return;
  const Matcher matcher(image, referenceColour, tolerance, method);
  const MaskWriter write = WriterFor(mask);
  const int width = KIMWidth(image), height = KIMHeight(image);
  const size_t pixels = static_cast<size_t>(width) * height;
  std::vector<POINT> stack;
  std::vector<BYTE> visited;
  try {
    // A pixel is pushed at most once, so room for every pixel means the stack does not grow inside
    // the loop. All memory is obtained before the first write, and a failure here leaves the mask
    // unchanged.
    stack.reserve(pixels);
    visited.assign(pixels, 0);
  } catch (const std::bad_alloc&) {
    return;
  }
  const auto matches = [&](int x, int y) { return matcher.Matches(view.ColourAt(x, y), matcher.AlphaAt(x, y)); };
  const auto seen = [&](int x, int y) -> BYTE& { return visited[static_cast<size_t>(y) * width + x]; };
  const PictureRows mask_rows(mask);
  const auto mark = [&](int x, int y) { write(mask_rows[y], x, maskValue); };
  stack.push_back(point);
  while (!stack.empty()) {
    const POINT p = stack.back();
    // Only the starting point can be on the stack unseen. It is marked if it matches, stays on the
    // stack, and is popped on the next turn to spread. Its neighbours are examined even if it did
    // not match.
    if (!seen(p.x, p.y)) {
      if (matches(p.x, p.y)) mark(p.x, p.y);
      seen(p.x, p.y) = 1;
      continue;
    }
    stack.pop_back();
    const POINT neighbours[] = {{p.x + 1, p.y}, {p.x, p.y + 1}, {p.x - 1, p.y}, {p.x, p.y - 1}};
    for (const POINT& n : neighbours) {
      // The bounds come first because seen and matches index with these coordinates. A neighbour
      // that fails the colour test is not recorded as seen, so it may be tested again from another
      // side.
      if (n.x < 0 || n.y < 0 || n.x >= width || n.y >= height || seen(n.x, n.y) || !matches(n.x, n.y)) continue;
      stack.push_back(n);
      mark(n.x, n.y);
      // Set when the pixel is pushed rather than when it is popped, otherwise two neighbours could
      // both push it and the stack could outgrow its reserve.
      seen(n.x, n.y) = 1;
    }
  }
  ReportTicks(started);
}

// Softens the edge by giving unselected pixels next to full ones a partial value. The colour
// comparison is done in RGB on the image itself, whichever method made the selection, so the
// reference must be an RGB colour.
extern "C" KBA_API void KimAntiAliasMagicWand(HIMAGE image, HIMAGE mask, DWORD referenceColour, int tolerance) {
  if (!image || !mask || KIMbpp(mask) != 8 || KIMWidth(mask) != KIMWidth(image) ||
      KIMHeight(mask) != KIMHeight(image)) {
    return;
  }
  const ColourReader read = ReaderFor(KIMbpp(image));
  if (!read) return;
  const int width = KIMWidth(image), height = KIMHeight(image);
  const BYTE* bits = KIMGetBits(mask);
  const size_t scan = KIMGetScanBytes(mask);
  // The current row as it was before the pass; the row before holds this pass's values.
  std::vector<BYTE> current(width);
  for (int r = 0; r < height; ++r) {
    BYTE* row = KIMGetBits(mask) + r * scan;
    std::copy(row, row + width, current.begin());
    // At the first and last row the current row stands in for the missing one. Rows are taken in
    // memory order, which suits both images since their heights are equal.
    const BYTE* rows[3] = {r > 0 ? bits + (r - 1) * scan : current.data(), current.data(),
                           r + 1 < height ? bits + (r + 1) * scan : current.data()};
    const BYTE* picture = KIMGetBits(image) + r * static_cast<size_t>(KIMGetScanBytes(image));
    for (int x = 0; x < width; ++x) {
      if (current[x] != 0) continue;
      int n = 0;
      for (const BYTE* window : rows) {
        // Only the value 255 counts as selected, so a mask filled with another value gets no soft
        // edge from its own pixels. Columns beyond the edge repeat the edge pixel.
        for (int dx = -1; dx <= 1; ++dx) n += window[std::clamp(x + dx, 0, width - 1)] == 255;
      }
      if (n == 0) continue;
      const DWORD c = read(image, picture, x);
      const auto off = [tolerance](int a, int b) { return std::max(0, std::abs(a - b) - tolerance); };
      // Each full neighbour contributes 64, less the amount by which the channels exceed the
      // tolerance. Three neighbours and a red 10 beyond it give 3 * 54 = 162; four neighbours with
      // no excess give 256, stored as 255. A total excess of 64 or more leaves the pixel at 0.
      const int value = n * (64 - off(Red(c), Red(referenceColour)) - off(Green(c), Green(referenceColour)) -
                             off(Blue(c), Blue(referenceColour)));
      if (value > 0) row[x] = static_cast<BYTE>(std::min(value, 255));
    }
  }
}

// Halves an 8-bit image into a rectangle whose right and bottom edges are included. The source is
// read from its top left corner, which lands on the corner of the clipped rectangle.
extern "C" KBA_API void KimDownsizeToRect(HIMAGE source, HIMAGE destination, RECT rect) {
  if (!source || !destination || KIMbpp(source) != 8 || KIMbpp(destination) != 8) return;
  rect.left = std::max(rect.left, 0);
  rect.top = std::max(rect.top, 0);
  rect.right = std::min(rect.right, KIMWidth(destination) - 1);
  rect.bottom = std::min(rect.bottom, KIMHeight(destination) - 1);
  if (rect.right < rect.left || rect.bottom < rect.top) return;
  // Each destination pixel needs a block of two by two: columns 0 to 9 are 10 pixels and need a
  // source at least 20 wide. A smaller source leaves the destination unchanged.
  if (KIMWidth(source) < 2 * (rect.right - rect.left) + 2 || KIMHeight(source) < 2 * (rect.bottom - rect.top + 1)) {
    return;
  }
  const PictureRows from(source), to(destination);
  for (int k = 0; k <= rect.bottom - rect.top; ++k) {
    const BYTE* upper = from[2 * k];
    const BYTE* lower = from[2 * k + 1];
    BYTE* out = to[rect.top + k];
    for (int i = 0; i <= rect.right - rect.left; ++i) {
      out[rect.left + i] =
          static_cast<BYTE>((upper[2 * i] + upper[2 * i + 1] + lower[2 * i] + lower[2 * i + 1]) / 4);
    }
  }
}

extern "C" KBA_API int KimMagicWand(HIMAGE image, HIMAGE mask, DWORD maskValue, POINT point, int tolerance,
                                    int contiguous, int antiAlias, wandCompareMethod method) {
  if (!image || !mask || !KIMGetBits(image) || !KIMGetBits(mask) || KIMWidth(mask) != KIMWidth(image) ||
      KIMHeight(mask) != KIMHeight(image) || !ReaderFor(KIMbpp(image)) || method < wandCompareRGB ||
      method > wandCompareHSV || point.x < 0 || point.y < 0 || point.x >= KIMWidth(image) ||
      point.y >= KIMHeight(image)) {
    return 0;
  }
  // Built only for its AlphaAt, which gives 255 when there is no transparency image of the same
  // size. The colour and tolerance passed here are not used.
  const Matcher probe(image, 0, 0, wandCompareRGB);
  const DWORD reference = ReaderFor(KIMbpp(image))(image, PictureRows(image)[point.y], point.x) |
                          DWORD(probe.AlphaAt(point.x, point.y)) << 24;
  method = EffectiveMethod(image, method);
  if (contiguous) {
    // The reference goes by value, so the HSV conversion inside does not reach this variable and
    // the smoothing below still gets the RGB colour.
    KimSeed(image, mask, point, reference, maskValue, tolerance, method);
  } else {
    SelectEverywhere(image, mask, reference, maskValue, tolerance, method);
  }
  if (antiAlias) KimAntiAliasMagicWand(image, mask, reference, tolerance);
  return 1;
}
