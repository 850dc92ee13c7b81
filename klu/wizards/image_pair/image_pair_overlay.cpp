// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/wizards/image_pair/image_pair_overlay.h"

#include <algorithm>

#include "platform/win/mul_div.h"

namespace {

// Lays two 24-bit images over each other on a new canvas in two passes: the first image is written
// dimmed, then the second is added to what the canvas holds by then. The second pass reads back
// the first one's output, so the two cannot trade places. Rows are addressed from the top although
// the images store them bottom-up. Each pass counts its own progress.
BYTE Clamped(int value) { return static_cast<BYTE>(std::clamp(value, 0, 255)); }

// Row y (counted from the top) of a bottom-up image.
BYTE* RowFromTop(HIMAGE image, int y) {
  return KIMGetBits(image) + static_cast<size_t>(KIMHeight(image) - 1 - y) * KIMGetScanBytes(image);
}

// Tells of each new tenth of the pass's rows.
class PassProgress {
 public:
  PassProgress(PairProgressCallback callback, void* user, int rows) : callback_(callback), user_(user), rows_(rows) {}
  void RowDone(int done) {
    if (!callback_) return;
    // With 50 rows, row 5 gives 10 percent and so tenth 1; with 4 rows the calls come at tenths 2,
    // 5, 7 and 10.
    const int tenth = MulDiv(done, 100, rows_) / 10;
    if (tenth > last_) {
      last_ = tenth;
      callback_(user_, -1);
    }
  }

 private:
  PairProgressCallback callback_;
  void* user_;
  int rows_;
  int last_ = 0;
};

}  // namespace

HIMAGE BlendImagePair(HIMAGE first, HIMAGE second, int offsetX, int offsetY, int percent,
                      PairProgressCallback progress, void* user) {
  // An offsetX of -30 gives firstX 30 and secondX 0, so neither start is negative and both images
  // lie inside the canvas.
  const int firstX = offsetX > 0 ? 0 : -offsetX, secondX = offsetX > 0 ? offsetX : 0;
  const int firstY = offsetY > 0 ? 0 : -offsetY, secondY = offsetY > 0 ? offsetY : 0;
  const int w1 = KIMWidth(first), h1 = KIMHeight(first), w2 = KIMWidth(second), h2 = KIMHeight(second);
  const HIMAGE canvas = KIMCreateImage(std::max(firstX + w1, secondX + w2), std::max(firstY + h1, secondY + h2), 24);
  if (!canvas) return 0;
  const int keep = 100 - percent;
  PassProgress firstPass(progress, user, h1);
  for (int y = 0; y < h1; ++y) {
    const BYTE* in = RowFromTop(first, y);
    BYTE* out = RowFromTop(canvas, firstY + y) + 3 * firstX;
    for (int i = 0; i < 3 * w1; ++i) out[i] = Clamped(MulDiv(in[i], keep, 100));
    firstPass.RowDone(y + 1);
  }
  PassProgress secondPass(progress, user, h2);
  for (int y = 0; y < h2; ++y) {
    const BYTE* in = RowFromTop(second, y);
    BYTE* out = RowFromTop(canvas, secondY + y) + 3 * secondX;
    // With percent 40, a first value of 200 was stored as 120; a second value of 100 then gives 72
    // + 40 = 112.
    for (int i = 0; i < 3 * w2; ++i) out[i] = Clamped(MulDiv(out[i], keep, 100) + MulDiv(in[i], percent, 100));
    secondPass.RowDone(y + 1);
  }
  return canvas;
}
