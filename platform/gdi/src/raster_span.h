// SPDX-License-Identifier: GPL-3.0-or-later
// The runs that shape rasterisers produce, and the writers that put them on a DC.
//
// Rasterisers (lines, polygons, rounded boxes) know nothing of DCs: they hand horizontal
// runs [x0, x1) of surface rows to a SpanSink. The sinks here paint a run with the
// selected brush or a pen colour under the DC's mix mode, or collect runs first so that a
// shape made of overlapping parts (a wide pen) touches every pixel once.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "platform/gdi/src/device_context.h"
#include "platform/win/src/kernel_handles.h"
#include "platform/win/types.h"

namespace kp::gdi {

class SpanSink {
 public:
  virtual ~SpanSink() = default;
  // Row `y`, columns x0 to x1 - 1; x0 < x1.
  virtual void Span(LONG y, LONG x0, LONG x1) = 0;
};

// A sink made of a function, for the one-off writers of a drawing call.
class SpanFunction final : public SpanSink {
 public:
  explicit SpanFunction(std::function<void(LONG, LONG, LONG)> write) : write_(std::move(write)) {}
  void Span(LONG y, LONG x0, LONG x1) override { write_(y, x0, x1); }

 private:
  std::function<void(LONG, LONG, LONG)> write_;
};

// Collects runs and hands their union on, row by row from the top, each pixel once.
class SpanUnion final : public SpanSink {
 public:
  void Span(LONG y, LONG x0, LONG x1) override { rows_[y].emplace_back(x0, x1); }
  void Flush(SpanSink& out) const;

 private:
  std::map<LONG, std::vector<std::pair<LONG, LONG>>> rows_;
};

// Runs outside `box` (surface coordinates) are cut away before they reach `out`, so
// rasterisers can stop early and writers see only what the clip may keep.
class SpanClipper final : public SpanSink {
 public:
  SpanClipper(const RECT& box, SpanSink& out) : box_(box), out_(out) {}
  void Span(LONG y, LONG x0, LONG x1) override;

 private:
  RECT box_;
  SpanSink& out_;
};

// Paints runs with the DC's selected brush combined with the destination by the ROP3
// table `rop_index`. The gaps of a hatch brush stay untouched in TRANSPARENT background
// mode.
class HatchBrush;

class BrushPainter final : public SpanSink {
 public:
  BrushPainter(const DeviceContext& dc, uint8_t rop_index);
  // With the DC's selected brush as the caller found it.
  BrushPainter(const DeviceContext& dc, std::shared_ptr<BrushBase> brush, uint8_t rop_index);
  void Span(LONG y, LONG x0, LONG x1) override;

 private:
  const DeviceContext& dc_;
  const Surface surface_;
  DWORD rop_;
  std::shared_ptr<BrushBase> brush_;  // the selected brush, found once for every run
  // The selected hatch brush when only its lines are painted; null otherwise.
  std::shared_ptr<const HatchBrush> lines_only_;
  POINT origin_{};  // the brush origin in surface coordinates
  // How a one-colour brush combines with the pixels, found once: on a paletted surface the
  // brush's nearest entry costs a search of the palette, too much for every run.
  std::optional<ConstantMix> mix_;
  std::optional<RECT> one_clip_rect_;  // the clip when it is one rectangle
};

// Paints runs in one RGB colour (0x00RRGGBB) under the DC's mix mode.
class ColorPainter final : public SpanSink {
 public:
  ColorPainter(const DeviceContext& dc, uint32_t rgb);
  void Span(LONG y, LONG x0, LONG x1) override;

  // Whether the clip is one rectangle: then every pixel in ClipBox may be drawn by MixPixel,
  // without looking the clip up.
  bool OneClipRect() const { return one_clip_rect_; }
  // Combines the pixel (x, y) with the colour; the pixel lies in the clip.
  void MixPixel(LONG x, LONG y) const {
    if (surface_.bit_count != 32) return MixNative(surface_, x, y, 1, mix_);
    uint32_t& pixel = reinterpret_cast<uint32_t*>(surface_.Row(y))[x];
    pixel = (pixel & mix_.keep) ^ mix_.flip;
  }

 private:
  const DeviceContext& dc_;
  const Surface surface_;
  ConstantMix mix_;  // how the colour combines with the pixels, found once (see BrushPainter)
  bool one_clip_rect_;
};

// Takes any run and draws nothing: the parts of a shape that a null pen or brush leaves.
class DiscardSpans final : public SpanSink {
 public:
  void Span(LONG, LONG, LONG) override {}
};

inline bool EmptyRect(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// The bounds of the DC's clip in surface coordinates; empty when nothing may be drawn.
RECT ClipBox(const DeviceContext& dc);

// Hands the rows of `rect` (surface coordinates) that lie in `box` to `out`, cut to `box`.
void RectSpans(const RECT& rect, const RECT& box, SpanSink& out);

// Copies the selected brush onto surface rectangles within the DC's clip, row by row, when
// the brush has one colour, `rop_index` copies the pattern and the pixels are 32- or 24-bit; false,
// with nothing drawn, otherwise (the caller then paints through a BrushPainter).
bool FillUniformRects(const DeviceContext& dc, std::span<const RECT> rects, uint8_t rop_index);

// Runs `body` on the DC that `handle` names and answers whether it succeeded: FALSE
// (ERROR_INVALID_HANDLE) for a handle that names no DC, and no exception escapes. A metafile
// DC records only the drawing that RecordOrDraw hands it: this drawing fails on it
// (ERROR_NOT_SUPPORTED).
template <class Body>
BOOL DrawOnDC(HDC handle, Body&& body) {
  return kp::kernel::Guarded<BOOL>(FALSE, [&]() -> BOOL {
    const auto dc = LookupDC(handle);
    if (dc && dc->Recorder()) {
      SetLastError(ERROR_NOT_SUPPORTED);
      return FALSE;
    }
    return dc && body(*dc) ? TRUE : FALSE;
  });
}

// As DrawOnDC, with `record(dc, recorder)` in place of the drawing on a metafile DC.
template <class Record, class Body>
BOOL RecordOrDraw(HDC handle, Record&& record, Body&& body) {
  return kp::kernel::Guarded<BOOL>(FALSE, [&]() -> BOOL {
    const auto dc = LookupDC(handle);
    if (!dc) return FALSE;
    if (MetafileRecorder* recorder = dc->Recorder()) return record(*dc, *recorder) ? TRUE : FALSE;
    return body(*dc) ? TRUE : FALSE;
  });
}

// Puts another brush into the DC's brush slot for the life of the scope (FillRect and its
// kin paint with a brush that is not selected), and brings the selected one back.
class BrushScope {
 public:
  BrushScope(DeviceContext& dc, HGDIOBJ handle, std::shared_ptr<Object> brush);
  BrushScope(const BrushScope&) = delete;
  BrushScope& operator=(const BrushScope&) = delete;
  ~BrushScope();

 private:
  DeviceContext& dc_;
  SelectedObject saved_;
};

// Sets the DC's mix mode for the life of the scope (drawing that copies whatever the
// mode).
class MixModeScope {
 public:
  MixModeScope(DeviceContext& dc, int rop2) : dc_(dc), saved_(std::exchange(dc.State().rop2, rop2)) {}
  MixModeScope(const MixModeScope&) = delete;
  MixModeScope& operator=(const MixModeScope&) = delete;
  ~MixModeScope() { dc_.State().rop2 = saved_; }

 private:
  DeviceContext& dc_;
  int saved_;
};

// The ROP3 codes used here.
constexpr DWORD kPatCopy = 0x00F00021;
constexpr DWORD kDstInvert = 0x00550009;

}  // namespace kp::gdi
