// SPDX-License-Identifier: GPL-3.0-or-later
#include "kdrk/preview/preview_geometry.h"

#include <algorithm>
#include <cmath>

namespace kdrk {

namespace {

// Works out where a picture lies in the client area for a given zoom and scroll, and how these
// change. Zoom 0 stands for fitted: a larger picture is shrunk, a smaller one keeps its size. A
// scroll offset counts the zoomed pixels hidden before the window's edge, and -1 marks a centred
// axis. PreviewImageRect also corrects the offsets in the view it is given, so calling it can
// change the view. A new zoom goes through PreviewZoomTarget for its limits and then to
// PreviewApplyZoom.
bool Fits(float zoom) { return std::fabs(zoom) < 0.001f; }

int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

// One axis of a zoomed view: the image's start and end, the offset clamped or -1 (centred).
void ZoomedAxis(int shown, int client, float zoom, int& offset, LONG& start, LONG& end) {
  const int zoomed = Rounded(shown * static_cast<double>(zoom));
  if (client < zoomed) {
    offset = std::max(offset, 0);
    // Stops at the picture's end: 1000 pixels at zoom 2 in an 800 pixel window with offset 1500
    // would end at 500, so the offset becomes 1200.
    if (shown * static_cast<double>(zoom) < client + offset) offset = zoomed - client;
    start = -offset;
    end = zoomed - offset;
    return;
  }
  start = Rounded((client - shown * static_cast<double>(zoom)) * 0.5);
  end = start + zoomed;
  offset = -1;
}

}  // namespace

int Rounded(double value) { return static_cast<int>(value + 0.5); }

RECT PreviewImageRect(PreviewView& view) {
  const RECT& c = view.client;
  const int cw = Width(c), ch = Height(c), w = view.width, h = view.height;
  RECT image{};
  if (w <= 0 || h <= 0 || cw <= 0 || ch <= 0) return image;
  if (Fits(view.zoom)) {
    if (cw < w || ch < h) {
      // The side that must shrink more fills the window, the other is centred. For 3000 by 2000 in
      // 1000 by 800 the factors are 3 and 2.5, so the width fills and the height is 667, from 67
      // to 734.
      const double s = static_cast<double>(w) / cw;
      if (s >= static_cast<double>(h) / ch) {
        const int m = Rounded(h / s);
        image = RECT{c.left, c.top + Rounded((ch - m) * 0.5), c.right, 0};
        image.bottom = image.top + m;
      } else {
        const int m = Rounded(w / (static_cast<double>(h) / ch));
        image = RECT{c.left + Rounded((cw - m) * 0.5), c.top, 0, c.bottom};
        image.right = image.left + m;
      }
      return image;
    }
    image.left = c.left + Rounded((cw - w) * 0.5);
    image.top = c.top + Rounded((ch - h) * 0.5);
    image.right = image.left + w;
    image.bottom = image.top + h;
    return image;
  }
  ZoomedAxis(w, cw, view.zoom, view.scroll_x, image.left, image.right);
  ZoomedAxis(h, ch, view.zoom, view.scroll_y, image.top, image.bottom);
  return image;
}

// FALSE with scale 1 when the picture needs no shrinking or the window is empty. For 3000 by 2000
// in 1000 by 800 the larger factor, 3, gives a scale of a third. `scale` may be null.
BOOL PreviewFitScale(const PreviewView& view, float* scale) {
  const int cw = Width(view.client), ch = Height(view.client);
  if ((cw >= view.width && ch >= view.height) || cw <= 0 || ch <= 0) {
    if (scale) *scale = 1;
    return FALSE;
  }
  const double by = std::max(static_cast<double>(view.width) / cw, static_cast<double>(view.height) / ch);
  if (scale) *scale = static_cast<float>(1 / by);
  return TRUE;
}

float PreviewEffectiveZoom(PreviewView& view) {
  if (view.zoom != 0 || view.width <= 0 || view.height <= 0) return view.zoom;
  const RECT image = PreviewImageRect(view);
  // Takes one pixel off the extent, as CImagePreview::Pick does for its fitted scale.
  const double across = (std::abs(image.right - image.left) - 1.0) / view.width;
  const double down = (std::abs(image.bottom - image.top) - 1.0) / view.height;
  return static_cast<float>(std::min(across, down));
}

BOOL PreviewCanPan(const PreviewView& view) {
  if (Fits(view.zoom)) return FALSE;
  // One axis that overflows is enough, and an exact match counts as pannable too.
  return !(Width(view.client) > view.width * view.zoom && Height(view.client) > view.height * view.zoom);
}

float PreviewZoomTarget(float zoom) {
  // Fitted must pass as exactly 0: the clamp would lift it to the smallest zoom, and
  // PreviewApplyZoom tests for 0.
  if (Fits(zoom)) return 0;
  return std::clamp(zoom, kMinZoom, kMaxZoom);
}

float PreviewZoomCommand(const PreviewView& view, BOOL up) {
  float fit = 1;
  const BOOL fits = Fits(view.zoom) ? PreviewFitScale(view, &fit) : TRUE;
  return ZoomCommandScale(Fits(view.zoom) ? 0 : view.zoom, fits, fit, up);
}

void PreviewApplyZoom(PreviewView& view, float target, const POINT* anchor) {
  if (target == 0) {
    view.zoom = 0;
    view.scroll_x = view.scroll_y = -1;
    return;
  }
  // Taken while the old zoom still holds; the axes need the present extent to find the picture
  // pixel under the anchor.
  const RECT image = PreviewImageRect(view);
  const auto axis = [&](int shown, int client, int& offset, const LONG* point, int image_extent) {
    if (offset == -1 && !point) {
      offset = Rounded((shown * static_cast<double>(target) - client) * 0.5);
      return;
    }
    if (offset == -1) {
      // A fitted view has no zoom to divide by, so its scale is the extent over the size. With
      // 1000 pixels shown in 500, an anchor at 100 lies on pixel 200; at target 1 the offset 100
      // keeps it there.
      const double t = Fits(view.zoom) ? static_cast<double>(image_extent) / shown : view.zoom;
      const int u = Rounded((*point - (client - shown * t) * 0.5) / t);
      offset = Rounded(u * static_cast<double>(target) - *point);
      return;
    }
    // Without an anchor the middle of the window stays put: offset 600 at zoom 2 in 800 pixels has
    // pixel 500 in the middle, and zoom 4 needs offset 1600.
    const int p = point ? static_cast<int>(*point) : Rounded(client * 0.5);
    const int u = Rounded((offset + p) / static_cast<double>(view.zoom));
    offset = Rounded(u * static_cast<double>(target) - p);
  };
  axis(view.width, Width(view.client), view.scroll_x, anchor ? &anchor->x : nullptr, Width(image));
  axis(view.height, Height(view.client), view.scroll_y, anchor ? &anchor->y : nullptr, Height(image));
  // Set after both axes, which still read the old zoom. The call that follows is made for its
  // effect on the offsets, which it clamps or sets to -1.
  view.zoom = target;
  PreviewImageRect(view);
}

RECT PreviewVisibleShownRect(PreviewView& view) {
  RECT result{};
  if (view.width <= 0 || view.height <= 0 || view.zoom == 0) return result;
  const RECT image = PreviewImageRect(view);
  RECT seen{std::max(image.left, view.client.left), std::max(image.top, view.client.top),
            std::min(image.right, view.client.right), std::min(image.bottom, view.client.bottom)};
  if (seen.right <= seen.left || seen.bottom <= seen.top) return result;
  // The seen client pixels as image pixels, inclusive.
  const double sx = static_cast<double>(view.width) / Width(image), sy = static_cast<double>(view.height) / Height(image);
  // The start is rounded down and the end up, so partly seen pixels count. At zoom 2, 1000 pixels
  // with offset 600 in an 800 pixel window give 300 to 699.
  RECT r{static_cast<LONG>((seen.left - image.left) * sx), static_cast<LONG>((seen.top - image.top) * sy),
         std::min<LONG>(view.width - 1, static_cast<LONG>(std::ceil((seen.right - image.left) * sx)) - 1),
         std::min<LONG>(view.height - 1, static_cast<LONG>(std::ceil((seen.bottom - image.top) * sy)) - 1)};
  // An empty result also stands for the whole picture being visible, so callers cannot tell that
  // from nothing being seen.
  if (r.left <= 0 && r.top <= 0 && r.right >= view.width - 1 && r.bottom >= view.height - 1) return result;
  return r;
}

void PreviewKeepPlace(PreviewView& view, int old_width, int old_height) {
  if (old_width <= 0 || old_height <= 0 || view.width <= 0 || view.height <= 0) return;
  if (view.scroll_x == 0 || view.scroll_y == 0 || view.zoom == 0) return;
  if (old_width == view.width && old_height == view.height) return;
  // Keeps the picture's size on screen when its pixel size changes: from 1000 to 2000 wide, zoom 2
  // becomes 1 and offset 600 stays 600. The factor comes from the widths and serves both axes.
  const double k = static_cast<double>(old_width) / view.width;
  view.zoom = static_cast<float>(view.zoom * k);
  view.scroll_x = Rounded(view.width * view.scroll_x * k / old_width);
  view.scroll_y = Rounded(view.height * view.scroll_y * k / old_height);
}

}  // namespace kdrk
