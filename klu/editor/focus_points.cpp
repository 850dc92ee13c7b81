// SPDX-License-Identifier: GPL-3.0-or-later
// Each layout gives every point its width and height and the distances of its left edge from
// the image's left edge and of its lower edge from the image's bottom edge, in the record's
// image units; the view's scale turns them into client rectangles, turned a quarter when the
// photo stands upright and the record describes it lying.
#include "klu/editor/focus_points.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The placing of the points: not turned, turned as EXIF orientation 6, or as 8.
enum class Turn { kNone, kSix, kEight };

struct Point {
  double pw, ph, d, e;
};

class Record {
 public:
  explicit Record(const std::vector<BYTE>& bytes) : bytes_(bytes) {}
  size_t size() const { return bytes_.size(); }
  uint16_t U16(size_t at) const { return static_cast<uint16_t>(bytes_[at] | bytes_[at + 1] << 8); }
  int16_t S16(size_t at) const { return static_cast<int16_t>(U16(at)); }
  bool Bit(size_t first, size_t index) const {
    const size_t at = first + index / 8;
    return at < bytes_.size() && (bytes_[at] >> (index % 8) & 1) != 0;
  }

 private:
  const std::vector<BYTE>& bytes_;
};

// Halves away from zero.
LONG Round(double value) { return static_cast<LONG>(value > 0 ? value + 0.5 : value - 0.5); }

// The orientation that turns a record: the EXIF value, else the camera's own when the EXIF one
// is missing or says upright.
std::optional<Turn> OrientationTurn(const SFocusPointRecords& records, bool cameraToo) {
  std::optional<int> value = records.exifOrientation;
  if (cameraToo && (!value || *value == 0 || *value == 1)) value = records.cameraOrientation;
  if (value == 6) return Turn::kSix;
  if (value == 8) return Turn::kEight;
  return std::nullopt;
}

class Placer {
 public:
  Placer(const RECT& image, Turn turn, double aw, double ah) : image_(image), turn_(turn) {
    scale_ = (image.right - image.left + 1) / (turn == Turn::kNone ? aw : ah);
  }
  RECT Place(const Point& p) const {
    const double s = scale_;
    RECT r{};
    if (turn_ == Turn::kNone) {
      r.left = Round(image_.left + s * p.d);
      r.top = Round(image_.bottom - s * p.e - s * p.ph);
      r.right = Round(r.left + s * p.pw);
      r.bottom = Round(r.top + s * p.ph);
    } else if (turn_ == Turn::kSix) {
      r.left = Round(image_.left + s * p.e);
      r.top = Round(image_.top + s * p.d);
      r.right = Round(r.left + s * p.ph);
      r.bottom = Round(r.top + s * p.pw);
    } else {
      r.left = Round(image_.right - s * p.e - s * p.ph);
      r.top = Round(image_.bottom - s * p.d - s * p.pw);
      r.right = Round(r.left + s * p.ph);
      r.bottom = Round(r.top + s * p.pw);
    }
    return r;
  }

 private:
  RECT image_;
  Turn turn_;
  double scale_;
};

bool Same(const SFocusPointRecords& r, int aw, int ah, int bw, int bh) {
  return (r.width == aw && r.height == ah) || (r.width == bw && r.height == bh);
}
bool Lying(const SFocusPointRecords& r, int aw, int ah, int bw, int bh) {
  return (r.width == ah && r.height == aw) || (r.width == bh && r.height == bw);
}

// The newer record: point count at 6, the image and autofocus sizes, then the widths, heights,
// centres and in-focus bits of every point. Nothing when it does not apply.
std::optional<std::vector<SFocusPointRect>> FromNewer(const SFocusPointRecords& records, const RECT& image) {
  const Record record(records.newer);
  constexpr size_t kHeader = 16;
  if (record.size() < kHeader) return std::nullopt;
  const size_t n = record.U16(6);
  const int aw = record.U16(8), ah = record.U16(10), bw = record.U16(12), bh = record.U16(14);
  const bool upright = Same(records, aw, ah, bw, bh) || records.width >= records.height;
  Turn turn = Turn::kNone;
  if (records.height > records.width) {
    if (std::optional<Turn> oriented = OrientationTurn(records, true)) turn = *oriented;
    else if (Lying(records, aw, ah, bw, bh)) turn = Turn::kEight;
  }
  const size_t needed = kHeader + 8 * n + (n + 7) / 8;
  if (!(upright || turn != Turn::kNone || records.raw) || record.size() < needed || aw <= 0 || ah <= 0)
    return std::nullopt;
  std::vector<SFocusPointRect> rects;
  const double ky = static_cast<double>(bh) / ah, kx = static_cast<double>(bw) / aw;
  if (ky <= 0 || kx <= 0) return rects;
  const Placer placer(image, turn, aw, ah);
  for (size_t i = 0; i < n; ++i) {
    double pw = record.S16(kHeader + 2 * i) / kx;
    double ph = record.S16(kHeader + 2 * (n + i)) / ky;
    if (ph == 0) ph = pw;
    if (pw == 0) pw = ph;
    const double e = ah / 2 - ph * 0.5 + record.S16(kHeader + 2 * (3 * n + i)) / ky;
    const double d = aw / 2 - pw * 0.5 + record.S16(kHeader + 2 * (2 * n + i)) / kx;
    rects.push_back({placer.Place({pw, ph, d, e}), record.Bit(kHeader + 8 * n, i)});
  }
  return rects;
}

// The older record: at most 16 points of one size, their centres and in-focus bits.
std::optional<std::vector<SFocusPointRect>> FromOlder(const SFocusPointRecords& records, const RECT& image) {
  const Record record(records.older);
  constexpr size_t kHeader = 16;
  if (record.size() < kHeader) return std::nullopt;
  const size_t n = record.U16(0);
  int aw = record.U16(4), ah = record.U16(6);
  const int bw = record.U16(8), bh = record.U16(10), pointW = record.U16(12), pointH = record.U16(14);
  // Every field named lies inside the record; an empty autofocus space would place nothing.
  if (n > 16 || record.size() / 2 < 2 * n + 10 || aw == 0 || ah == 0 || bw == 0 || bh == 0) return std::nullopt;
  const int w = records.width, h = records.height;
  const bool upright = Same(records, aw, ah, bw, bh) || w >= h;
  Turn turn = Turn::kNone;
  if (w < h) {
    if (std::optional<Turn> oriented = OrientationTurn(records, true)) turn = *oriented;
    else if (Lying(records, aw, ah, bw, bh) || aw * 100 / std::max(ah, 1) == h * 100 / std::max(w, 1))
      turn = Turn::kEight;
  }
  if (!(upright || turn != Turn::kNone || records.raw)) return std::nullopt;
  if (bh < bw && aw < ah) std::swap(aw, ah);
  const Placer placer(image, turn, aw, ah);
  std::vector<SFocusPointRect> rects;
  for (size_t i = 0; i < n; ++i) {
    const int x = record.S16(kHeader + 2 * i), y = record.S16(kHeader + 2 * (n + i));
    if (x == -1 && y == -1) continue;
    const double pw = static_cast<double>(pointW) / bw * aw, ph = static_cast<double>(pointH) / bh * ah;
    const double d = ((bw - pointW) * 0.5 + x) * (static_cast<double>(aw) / bw);
    const double e = ((bh - pointH) * 0.5 + y) * (static_cast<double>(ah) / bh);
    rects.push_back({placer.Place({pw, ph, d, e}), record.Bit(kHeader + 4 * n, i)});
  }
  return rects;
}

// The fixed layout of 45 points in five rows, in 53 entries of which 8 are empty.
constexpr int kFixedCount = 53, kFixedWidth = 3504, kFixedHeight = 2336, kFixedPointW = 118, kFixedPointH = 164;
constexpr int kRowOf7[] = {-584, -386, -188, 0, 188, 386, 584};
constexpr int kRowOf10[] = {-846, -658, -470, -282, -94, 94, 282, 470, 658, 846};
constexpr int kRowOf11[] = {-940, -752, -564, -376, -188, 0, 188, 376, 564, 752, 940};

// The centre of an entry; false for an empty one.
bool FixedEntry(int i, int* x, int* y) {
  if (i >= 2 && i <= 8) *x = kRowOf7[i - 2], *y = 494;
  else if (i >= 11 && i <= 20) *x = kRowOf10[i - 11], *y = 247;
  else if (i >= 21 && i <= 31) *x = kRowOf11[i - 21], *y = 0;
  else if (i >= 32 && i <= 41) *x = kRowOf10[i - 32], *y = -247;
  else if (i >= 44 && i <= 50) *x = kRowOf7[i - 44], *y = -494;
  else return false;
  return true;
}

std::optional<std::vector<SFocusPointRect>> FromFixed(const SFocusPointRecords& records, const RECT& image) {
  const Record record(records.fixed45);
  if (record.size() < 8) return std::nullopt;
  Turn turn = Turn::kNone;
  if (records.width < records.height) turn = OrientationTurn(records, false).value_or(Turn::kEight);
  const Placer placer(image, turn, kFixedWidth, kFixedHeight);
  std::vector<SFocusPointRect> rects;
  for (int i = 0; i < kFixedCount; ++i) {
    int x = 0, y = 0;
    if (!FixedEntry(i, &x, &y)) continue;
    const Point point{kFixedPointW, kFixedPointH, x + (kFixedWidth - kFixedPointW) / 2.0,
                      y + (kFixedHeight - kFixedPointH) / 2.0};
    rects.push_back({placer.Place(point), record.Bit(1, static_cast<size_t>(i))});
  }
  return rects;
}

}  // namespace

std::vector<SFocusPointRect> LayoutFocusPoints(const SFocusPointRecords& records, const RECT& image) {
  if (std::optional<std::vector<SFocusPointRect>> rects = FromNewer(records, image)) return *rects;
  if (std::optional<std::vector<SFocusPointRect>> rects = FromOlder(records, image)) return *rects;
  if (std::optional<std::vector<SFocusPointRect>> rects = FromFixed(records, image)) return *rects;
  return {};
}
