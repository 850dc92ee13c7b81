// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/editor/editor_zoom.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

// Relies on kZoomSteps being in ascending order. The comparison is strict, so a factor equal to a
// step moves on: 0.5 gives 0.667, and so does 0.6. At 128 it stays there.
float ZoomStepAbove(float factor) {
  for (float step : kZoomSteps) {
    if (step > factor) return step;
  }
  return kZoomSteps[kZoomStepCount - 1];
}

float ZoomStepBelow(float factor) {
  for (int i = kZoomStepCount - 1; i >= 0; --i) {
    if (kZoomSteps[i] < factor) return kZoomSteps[i];
  }
  return kZoomSteps[0];
}

int ZoomStepIndex(float factor) {
  for (int i = 0; i < kZoomStepCount; ++i) {
    // Neighbouring steps are at least about 0.003 apart, so no more than one can match.
    if (std::fabs(kZoomSteps[i] - factor) < 0.001f) return i;
  }
  return -1;
}

std::wstring ZoomStepText(float step) {
  const double p = step * 100.0;
  // Gives "200 %" for 2.0, "33.3 %" for 0.333 and "6.25 %" for 0.0625.
  const char* format = p >= 100 ? "%.0f %%" : p >= 10 ? "%#2.1f %%" : "%#2.2f %%";
  char text[32];
  std::snprintf(text, sizeof text, format, p);
  return std::wstring(text, text + std::char_traits<char>::length(text));
}

int FitZoom(int mode, SIZE image, SIZE client, float* zoom) {
  const int w = image.cx, h = image.cy, W = client.cx, H = client.cy;
  if (w <= W && h <= H) {
    *zoom = 1.0f;
    return 0;
  }
  // The tighter direction decides: 2000 x 1000 in 1000 x 800 has the ratios 2 and 1.25, so the
  // factor is 0.5.
  if (mode == kZoomFit) {
    *zoom = 1.0f / std::max(static_cast<float>(w) / W, static_cast<float>(h) / H);
    return 1;
  }
  // The image's shorter side is fitted and the longer one may scroll: 2000 x 1000 in 1000 x 800
  // gives 0.8, with a width of 1600.
  if (mode == kZoomFitSmaller) {
    if (w < h) {
      *zoom = w < W ? 1.0f : static_cast<float>(W) / w;
    } else {
      *zoom = h < H ? 1.0f : static_cast<float>(H) / h;
    }
    return 1;
  }
  return 0;
}

namespace {

// One direction of a manual or fit-smaller placement: [start, end) and the offset.
void PlaceAxis(int extent, float zoom, int clientStart, int clientExtent, int* offset, int* start, int* end) {
  // An extent that fits is centred and its offset set to -1, which ZoomOrigin later tells apart
  // from a scroll position of 0.
  const double s = extent * static_cast<double>(zoom);
  const int S = RoundHalfUp(s);
  if (S > clientExtent) {
    *offset = std::max(*offset, 0);
    // Keeps the far edge from coming inside the client area: a size of 2000 in 800 with offset
    // 1500 is cut back to 1200.
    if (s < clientExtent + *offset) *offset = S - clientExtent;
    *start = clientStart - *offset;
    *end = clientStart + S - *offset;
    return;
  }
  *start = clientStart + RoundHalfUp((clientExtent - s) * 0.5);
  *end = *start + S;
  *offset = -1;
}

}  // namespace

RECT PlaceImage(int mode, float zoom, SIZE image, const RECT& client, int* offsetX, int* offsetY) {
  const int W = client.right - client.left, H = client.bottom - client.top;
  const int w = image.cx, h = image.cy;
  RECT r{};
  // kZoomFit uses neither `zoom` nor the offsets and leaves the offsets as they were.
  if (mode != kZoomFit) {
    int left = 0, right = 0, top = 0, bottom = 0;
    PlaceAxis(w, zoom, client.left, W, offsetX, &left, &right);
    PlaceAxis(h, zoom, client.top, H, offsetY, &top, &bottom);
    return RECT{left, top, right, bottom};
  }
  if (w <= W && h <= H) {
    r.left = client.left + RoundHalfUp((W - w) * 0.5);
    r.top = client.top + RoundHalfUp((H - h) * 0.5);
    return RECT{r.left, r.top, r.left + w, r.top + h};
  }
  const double rx = static_cast<double>(w) / W, ry = static_cast<double>(h) / H;
  // The tighter direction takes the client's edges exactly, and the other is scaled and centred.
  // For 2000 x 1000 in 1000 x 800, the height is 500 and the top lies at 150.
  if (rx >= ry) {
    const int m = RoundHalfUp(h / rx);
    r.left = client.left;
    r.right = client.right;
    r.top = client.top + RoundHalfUp((H - m) * 0.5);
    r.bottom = r.top + m;
  } else {
    const int m = RoundHalfUp(w / ry);
    r.top = client.top;
    r.bottom = client.bottom;
    r.left = client.left + RoundHalfUp((W - m) * 0.5);
    r.right = r.left + m;
  }
  return r;
}

void DecideScrollBars(SIZE zoomed, SIZE area, int vBarWidth, int hBarHeight, bool* horizontal, bool* vertical) {
  bool h = zoomed.cx > area.cx;
  bool v = zoomed.cy > area.cy;
  // One bar takes room from the other direction: 1100 x 790 in 1000 x 800 needs a horizontal bar,
  // and if that is 17 high, only 783 remain, so both are needed. One pass is enough, since a
  // second bar leaves nothing to decide.
  if (h && !v) v = zoomed.cy > area.cy - hBarHeight;
  if (v && !h) h = zoomed.cx > area.cx - vBarWidth;
  *horizontal = h;
  *vertical = v;
}

namespace {

// One direction of a manual zoom's new origin.
int ManualOrigin(int offset, const int* anchor, int clientExtent, int extent, double b, double x, int barSize) {
  const double u = clientExtent * 0.5;
  if (anchor != nullptr && offset != -1) {
    // Finds the document pixel under the anchor and brings it to the client's middle: offset 100,
    // anchor 300, scale 1 to 2 and client 800 give 400 * 2 - 400 = 400.
    return RoundHalfUp(RoundHalfUp((offset + *anchor) / b) * x - u);
  }
  if (anchor != nullptr) {
    // A centred image has a margin instead of an offset, so that is taken off the anchor first:
    // extent 400 at scale 1 in 800 has a margin of 200, and anchor 300 is pixel 100.
    return RoundHalfUp(barSize * 0.5) +
           static_cast<int>(RoundHalfUp((*anchor - (clientExtent - extent * b) * 0.5) / b) * x - u + 0.5);
  }
  // Without an anchor, the pixel in the client's middle stays there.
  if (offset != -1) return RoundHalfUp(RoundHalfUp((offset + RoundHalfUp(u)) / b) * x - u);
  return RoundHalfUp((barSize + (extent * x - clientExtent)) * 0.5);
}

// The scrolled direction of a fit-smaller zoom's new origin.
int FitSmallerOrigin(int offset, int clientExtent, int otherClient, int extent, int otherExtent, double b,
                     double f, int barSize) {
  const double v = clientExtent * 0.5;
  // A direction centred until now starts in the middle of its new range. The other direction's fit
  // gives the new extent: 2000 * 800 / 1000 = 1600.
  if (offset == -1) {
    return RoundHalfUp((RoundHalfUp(static_cast<double>(extent) * otherClient / otherExtent) - clientExtent - barSize) *
                       0.5);
  }
  return RoundHalfUp(RoundHalfUp((RoundHalfUp(v) + offset) / b) * f - v);
}

}  // namespace

void ZoomOrigin(const SZoomChange& c, int* originX, int* originY) {
  *originX = *originY = -1;
  const int W = c.client.cx, H = c.client.cy, w = c.image.cx, h = c.image.cy;
  if (c.mode == kZoomFit) return;
  if (c.mode == kZoomFitSmaller) {
    // An image that fits has nothing to scroll, so both origins stay -1. Otherwise only the longer
    // side gets an origin.
    if (!(W < w || H < h)) return;
    if (w < h) {
      *originY = FitSmallerOrigin(c.offsetY, H, W, h, w, c.oldScale, c.fitFactor, c.hBarHeight);
    } else {
      *originX = FitSmallerOrigin(c.offsetX, W, H, w, h, c.oldScale, c.fitFactor, c.vBarWidth);
    }
    return;
  }
  const int* ax = c.anchor != nullptr ? &c.anchor->x : nullptr;
  const int* ay = c.anchor != nullptr ? &c.anchor->y : nullptr;
  *originX = ManualOrigin(c.offsetX, ax, W, w, c.oldScale, c.newFactor, c.vBarWidth);
  *originY = ManualOrigin(c.offsetY, ay, H, h, c.oldScale, c.newFactor, c.hBarHeight);
}

int ClampScroll(int position, int delta, int extent, int page) {
  // The outer max wins when the extent is smaller than the page, so the result is then 0 and not
  // negative.
  return std::max(0, std::min(std::max(0, position + delta), extent - page));
}

// Each band is a twentieth of the client: with a width of 800, x below 40 scrolls left and x from
// 760 scrolls right. A pointer outside the client also scrolls.
POINT AutoScrollDelta(POINT p, const RECT& client) {
  const int bandX = std::abs(client.right - client.left) / 20;
  const int bandY = std::abs(client.bottom - client.top) / 20;
  POINT d{};
  if (p.x < client.left + bandX) d.x = -15;
  if (p.x >= client.right - bandX) d.x = 15;
  if (p.y < client.top + bandY) d.y = -15;
  if (p.y >= client.bottom - bandY) d.y = 15;
  return d;
}

// A span of 0 to 100 becomes 0 to 99. An empty span is left alone, as lowering its end would turn
// it round.
RECT InclusiveRect(RECT r) {
  if (r.left > r.right) std::swap(r.left, r.right);
  if (r.top > r.bottom) std::swap(r.top, r.bottom);
  if (r.right > r.left) --r.right;
  if (r.bottom > r.top) --r.bottom;
  return r;
}

WheelAction WheelActionFor(int delta, bool ctrl, bool shift, bool wheelBrowsesFiles) {
  const bool down = delta < 0;
  // The pair of modifiers is tested first, otherwise the Ctrl case would take it. A delta of 0
  // counts as up.
  if (ctrl && shift) return down ? WheelAction::kZoomOut : WheelAction::kZoomIn;
  if (ctrl) return down ? WheelAction::kLineDown : WheelAction::kLineUp;
  if (shift) return down ? WheelAction::kLineRight : WheelAction::kLineLeft;
  if (wheelBrowsesFiles) return down ? WheelAction::kNextFile : WheelAction::kPreviousFile;
  return down ? WheelAction::kZoomOut : WheelAction::kZoomIn;
}
