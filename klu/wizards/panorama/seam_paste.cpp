// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/wizards/panorama/seam_paste.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "klu/wizards/panorama/empty_pixel_marker.h"
#include "klu/wizards/panorama/rounding.h"
#include "platform/win/mul_div.h"

namespace {

using panorama_rounding::RoundHalfAway;

// Corrections in pixel order: blue, green, red.
struct SeamAt {
  int position;
  // Already in sample units: At has multiplied the 8-bit values by the scale.
  int correction[3];
};

// Walks a cut line along the pasting direction (rows side by side, columns stacked); the
// lookups advance monotonically, so each line is walked once per photo.
class SeamCursor {
 public:
  // Only the pointer is kept, so the points must outlive the cursor.
  SeamCursor(const SeamPoint* line, int count, bool stacked) : line_(line), count_(count), stacked_(stacked) {}

  // Has to be asked before At, which reads a record without checking that there is one.
  bool Empty() const { return count_ <= 0 || !line_; }

  // The seam at position k along the line: interpolated between the records around k.
  SeamAt At(int k, int scale) {
    while (next_ < count_ - 1 && Along(line_[next_]) < k) ++next_;
    // b is the first record at or beyond k, or the last record if there is none; a is the one
    // before it.
    const SeamPoint& b = line_[next_];
    const SeamPoint& a = line_[next_ > 0 ? next_ - 1 : 0];
    const int ka = Along(a), kb = Along(b);
    const int ca[3] = {a.blue, a.green, a.red}, cb[3] = {b.blue, b.green, b.red};
    SeamAt seam{};
    // Holds when k is not past the first record, where a and b are the same, and when two records
    // share a row, as scaling down can cause. It also keeps the division below from dividing by
    // zero.
    if (ka == kb) {
      seam.position = (Across(a) + Across(b)) / 2;
      for (int c = 0; c < 3; ++c) seam.correction[c] = scale * ca[c];
      return seam;
    }
    // Records at rows 10 and 20 with positions 100 and 105 give t = 0.4 and position 102 for k =
    // 14. Past the last record t exceeds 1 and the last segment's slope continues.
    const double t = static_cast<double>(k - ka) / (kb - ka);
    seam.position = Across(a) + RoundHalfAway((Across(b) - Across(a)) * t);
    // Scaling before rounding keeps fractions at 48 bits: halfway between corrections 0 and 1 the
    // result is 128.
    for (int c = 0; c < 3; ++c) seam.correction[c] = scale * ca[c] + RoundHalfAway(scale * (cb[c] - ca[c]) * t);
    return seam;
  }

 private:
  int Along(const SeamPoint& p) const { return stacked_ ? p.x : p.y; }
  int Across(const SeamPoint& p) const { return stacked_ ? p.y : p.x; }

  const SeamPoint* line_;
  int count_;
  bool stacked_;
  // Never moves back, so k must not decrease between calls and another paste needs a fresh cursor.
  int next_ = 0;
};

struct PasteJob {
  HIMAGE panorama, image;
  int ox, oy, defaultSeam;
  SeamCursor first, second;  // the line shared with the previous photo, and with the next
  int brightness, featherWidth;
  bool stacked;
};

template <typename Sample>
Sample* PixelAt(HIMAGE image, int x, int y) {
  // Rows are stored bottom up: in an image 100 high, y = 0 is the row at index 99. The offset is
  // computed in 64 bits so that large images do not overflow it.
  BYTE* row = KIMGetBits(image) + static_cast<int64_t>(KIMHeight(image) - 1 - y) * KIMGetScanBytes(image);
  return reinterpret_cast<Sample*>(row) + 3 * x;
}

template <typename Sample>
Sample Clamped(int value) {
  constexpr int kMax = std::numeric_limits<Sample>::max();
  return static_cast<Sample>(value < 0 ? 0 : value > kMax ? kMax : value);
}

template <typename Sample>
void Paste(PasteJob& job) {
  const int scale = sizeof(Sample) == 1 ? 1 : 256;
  const int W = KIMWidth(job.panorama), H = KIMHeight(job.panorama);
  // Cuts the photo at the panorama's right and bottom edges: width 300 at ox 900 in a panorama
  // 1000 wide leaves 100. Negative offsets are handled by the checks inside the loops.
  const int pw = std::min(KIMWidth(job.image), W - job.ox), ph = std::min(KIMHeight(job.image), H - job.oy);
  if (job.ox + pw < 0 || job.ox >= W || job.oy + ph < 0 || job.oy >= H) return;
  // Lines run along the pasting direction ("along": rows side by side); the seams lie across it.
  const int alongCount = job.stacked ? pw : ph, acrossCount = job.stacked ? ph : pw;
  const int alongOrigin = job.stacked ? job.ox : job.oy, acrossOrigin = job.stacked ? job.oy : job.ox;
  const int alongLimit = job.stacked ? W : H, acrossLimit = job.stacked ? H : W;
  const int F = job.featherWidth;
  for (int k = 0; k < alongCount; ++k) {
    if (alongOrigin + k < 0 || alongOrigin + k >= alongLimit) continue;
    const SeamAt first = job.first.Empty() ? SeamAt{job.defaultSeam, {0, 0, 0}} : job.first.At(k, scale);
    // Without a next photo the far edge stands in for the seam, so the first line's correction
    // fades to 0 there.
    const SeamAt second = job.second.Empty() ? SeamAt{acrossCount, {0, 0, 0}} : job.second.At(k, scale);
    // Near the photo's edge the band loses only the part that would fall outside. With F = 40 and
    // the seam at 8 it is 28 wide and starts at 0, so it still ends 20 pixels past the seam.
    const int band = first.position < F / 2 ? first.position + F - F / 2 : F;
    const int start = std::max(first.position - band / 2, 0);
    for (int x = start; x < acrossCount; ++x) {
      if (acrossOrigin + x < 0 || acrossOrigin + x >= acrossLimit) continue;
      const int ix = job.stacked ? k : x, iy = job.stacked ? x : k;
      const Sample* source = PixelAt<Sample>(job.image, ix, iy);
      // Uncovered photo pixels leave the panorama as it is.
      if (IsEmptyMarker(source)) continue;
      Sample* target = PixelAt<Sample>(job.panorama, job.ox + ix, job.oy + iy);
      const int j = x - start;
      // Where the panorama is still empty the photo goes in at full strength; blending would mix
      // the marker's colour into the picture.
      const bool fade = job.defaultSeam != 0 && j < band && !IsEmptyMarker(target);
      Sample result[3];
      for (int c = 0; c < 3; ++c) {
        int correction = first.correction[c];
        // Between the seams the correction is linear: from 4 at 100 to -6 at 300, x = 200 gets -1.
        // The ramp is reached only when x lies strictly between them, so its divisor is positive.
        if (x >= second.position) {
          correction = second.correction[c];
        } else if (x > first.position) {
          const float ramp = static_cast<float>(second.correction[c] - first.correction[c]) *
                             static_cast<float>(x - first.position) /
                             static_cast<float>(second.position - first.position);
          correction += static_cast<int>(ramp);
        }
        int value = Clamped<Sample>(source[c] + scale * job.brightness + correction);
        // The weights add up to band: for a band of 4 the photo counts 1/4 at j = 0 and 4/4 at j =
        // 3. The two products are rounded separately, so 255 and 255 at j = 1 give 128 + 128 =
        // 256, which the clamp below brings back to 255.
        if (fade) value = MulDiv(target[c], band - 1 - j, band) + MulDiv(value, j + 1, band);
        result[c] = Clamped<Sample>(value);
      }
      RaiseGreenIfMarker(result);
      for (int c = 0; c < 3; ++c) target[c] = result[c];
    }
  }
}

int PasteAlongSeam(PasteJob job) {
  // A null handle gives depth 0 and so ends in the early return, before any pixel access.
  const int depth = job.panorama && job.image ? KIMbpp(job.panorama) : 0;
  // Both are read with the same pixel size: photos of another depth than the panorama's are not pasted.
  if (!depth || KIMbpp(job.image) != depth || !KIMGetBits(job.panorama) || !KIMGetBits(job.image)) return 1;
  // Any depth other than 48 is read as three 8-bit samples per pixel.
  if (depth == 48)
    Paste<uint16_t>(job);
  else
    Paste<uint8_t>(job);
  return 1;
}

}  // namespace

int PasteAlongSeamH(HIMAGE panorama, HIMAGE image, int ox, int oy, int defaultSeam, const SeamPoint* leftLine,
                    int leftCount, const SeamPoint* rightLine, int rightCount, int brightness, int featherWidth) {
  return PasteAlongSeam({panorama, image, ox, oy, defaultSeam, SeamCursor(leftLine, leftCount, false),
                         SeamCursor(rightLine, rightCount, false), brightness, featherWidth, false});
}

int PasteAlongSeamV(HIMAGE panorama, HIMAGE image, int ox, int oy, int defaultSeam, const SeamPoint* upperLine,
                    int upperCount, const SeamPoint* lowerLine, int lowerCount, int brightness, int featherWidth) {
  const int even = featherWidth % 2 ? featherWidth + 1 : featherWidth;
  return PasteAlongSeam({panorama, image, ox, oy, defaultSeam, SeamCursor(upperLine, upperCount, true),
                         SeamCursor(lowerLine, lowerCount, true), brightness, even, true});
}
