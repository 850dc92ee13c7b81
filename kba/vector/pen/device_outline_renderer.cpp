// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/pen/device_outline_renderer.h"

#include <array>

#include "kba/fill_renderers.h"
#include "kba/vector/pen/gdi_pen.h"
#include "kba/vector/pen/para_line.h"

namespace {

// Subtracted from a fill kind to index kGradients, so this value and the order of the array must
// change together.
constexpr int32_t kFirstGradient = 2;
// The gradient renderers by fill kind, from the linear one (kind 2) to the contour one (kind 7).
constexpr std::array<GradientRenderer*, 6> kGradients{&LinearFill, &RadialFill, &ConicFill,
                                                      &CrossFill,  &SquareFill, &ZozuvoFill};

}  // namespace

void DeviceOutlineRenderer::Stroke(HDC dc, const tagPenStylePack* pen, IOrvColorTransform* transform, FPPOLY& flat,
                                   tagFMEGAPPLINE_RT* outline, IOrvMapper* mapper) {
  ParaLine(dc, pen, transform, flat, outline, mapper, nullptr);
}

void DeviceOutlineRenderer::MeasureStroke(const tagPenStylePack* pen, FPPOLY& flat, tagFMEGAPPLINE_RT* outline,
                                          RECT* bounds) {
  // This overload takes no device context; the result goes to `bounds`.
  ParaLine(pen, flat, outline, bounds);
}

HPEN DeviceOutlineRenderer::PenFromPack(const tagPenStylePack* pen, IOrvColorTransform* transform,
                                        IOrvMapper* mapper) {
  // CreateGdiPen also returns null for a pack without style data and for dashes wider than one
  // device unit, while thinner dashes do get a GDI pen. The caller owns the returned handle.
  return pen ? pen->CreateGdiPen(transform, mapper) : nullptr;
}

int DeviceOutlineRenderer::DeviceWidth(IOrvMapper* mapper, int32_t width) { return DeviceLength(mapper, width); }

void DeviceOutlineRenderer::Fill(int32_t kind, HDC dc, tagFMEGAPPLINE_RT* outline, MSPPOLY* flat,
                                 tagORVFILLSTYLEDATA_RT* data, RECT* bounds, IOrvColorTransform* transform,
                                 uint32_t mode, tagMEGAPPLINE_RT* clip) {
  // Kind 4 gives index 2, the conic renderer. Kinds below 2 or above 7 fall outside the array and
  // draw nothing.
  const int32_t index = kind - kFirstGradient;
  if (index < 0 || index >= static_cast<int32_t>(kGradients.size())) return;
  kGradients[static_cast<size_t>(index)](dc, outline, flat, data, bounds, transform, mode, clip, nullptr);
}

void DeviceOutlineRenderer::BitmapFill(IOrvMapper* mapper, HDC dc, tagFMEGAPPLINE_RT* outline, MSPPOLY* flat,
                                       tagFillStylePack* fill, RECT* bounds, IOrvColorTransform* transform) {
  // Unlike the gradients, the bitmap renderer needs the mapper and the whole fill pack, not just
  // its style data.
  BmpFill(mapper, dc, outline, flat, fill, bounds, transform, 0, nullptr);
}

// Null text sends nothing, and long text goes out in several blocks.
void DeviceOutlineRenderer::PassThrough(HDC dc, const char* text) { PostScriptPassThrough(dc, text); }
