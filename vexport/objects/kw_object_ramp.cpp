// SPDX-License-Identifier: GPL-3.0-or-later
// An object seen through its transparency ramp: the object drawn in colour and as a black
// silhouette into images of the part of its bounds the device bitmap shows, then combined into
// that bitmap, each pixel weighted by the ramp's grey level there (white keeps what lies under
// the object, black shows the object).
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "kba/kim.h"
#include "kba/transparent_blits.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/region.h"
#include "platform/ui/user.h"
#include "vexport/objects/kw_object.h"
#include "vexport/view/fill_mask.h"
#include "vexport/view/mapper.h"
#include "vexport/view/output_device.h"
#include "vexport/view/shape_renderer.h"

namespace vexport {
namespace {

constexpr uint32_t kTypeMetafile = 29;

int32_t HeightOf(const BITMAPINFOHEADER& header) { return std::abs(header.biHeight); }

// The pixels of the image's row `y` counted from the top.
uint8_t* RowOf(const BITMAPINFOHEADER& header, uint8_t* bits, int32_t y) {
  const int32_t stride = ((header.biWidth * header.biBitCount + 31) / 32) * 4;
  const int32_t row = header.biHeight < 0 ? y : HeightOf(header) - 1 - y;
  return bits + static_cast<size_t>(row) * stride;
}

// An image of the area, selected into a memory device context whose window origin is the
// area's corner, so that the object draws into it at its device coordinates.
class AreaImage {
 public:
  AreaImage(const RECT& area, int bits_per_pixel)
      : image_(KIMCreateImage(area.right - area.left, area.bottom - area.top, bits_per_pixel)) {
    const HBITMAP bitmap = image_ != 0 ? KIMGetBitmap(image_) : nullptr;
    if (bitmap == nullptr) return;
    dc_ = CreateCompatibleDC(nullptr);
    old_ = SelectObject(dc_, bitmap);
    SetWindowOrgEx(dc_, area.left, area.top, nullptr);
  }
  ~AreaImage() {
    if (dc_ != nullptr) {
      SelectObject(dc_, old_);
      DeleteDC(dc_);
    }
    if (image_ != 0) KIMDeleteImage(image_);
  }
  AreaImage(const AreaImage&) = delete;
  AreaImage& operator=(const AreaImage&) = delete;

  bool Ready() const { return dc_ != nullptr; }
  HDC Dc() const { return dc_; }
  HIMAGE Image() const { return image_; }
  // The drawing context of the shapes drawn into the image: anti-aliased edges blend into it.
  view::ShapeContext ContextOver(const view::ShapeContext& device, const RECT& area) const {
    view::ShapeContext context = device;
    context.bitmap = KIMGetBitmapInfoHeader(image_);
    context.bits = static_cast<uint8_t*>(KIMGetBits(image_));
    context.bitmap_origin = POINT{area.left, area.top};
    context.lock = nullptr;
    return context;
  }

 private:
  HIMAGE image_;
  HDC dc_ = nullptr;
  HGDIOBJ old_ = nullptr;
};

// The device's pixels of the area into the colour image, row by row.
void CopyBackground(const view::ShapeContext& device, const RECT& area, HIMAGE image) {
  const BITMAPINFOHEADER& from = *device.bitmap;
  const BITMAPINFOHEADER& to = *KIMGetBitmapInfoHeader(image);
  auto* to_bits = static_cast<uint8_t*>(KIMGetBits(image));
  const int32_t x = area.left - device.bitmap_origin.x, y = area.top - device.bitmap_origin.y;
  const size_t bytes = 3 * static_cast<size_t>(area.right - area.left);
  for (int32_t row = 0; row < area.bottom - area.top; ++row)
    std::memcpy(RowOf(to, to_bits, row), RowOf(from, device.bits, y + row) + 3 * x, bytes);
}

}  // namespace

int32_t CKWObject::DrawThroughRamp(HDC dc, const view::CMapper* mapper, const RECT* update,
                                   const view::ShapeContext* context) {
  const auto* screen = dynamic_cast<const view::CScrMapper*>(mapper);
  if (ramp_ == nullptr || screen == nullptr || context == nullptr || context->quality < view::kQualityFull ||
      context->bitmap == nullptr || context->bits == nullptr || context->bitmap->biBitCount != 24)
    return 0;
  const RECT bounds{bounds_.left, bounds_.top, bounds_.right, bounds_.bottom};
  RECT object = screen->DocToScreenRect(&bounds);
  object = RECT{std::min(object.left, object.right), std::min(object.top, object.bottom),
                std::max(object.left, object.right) + 1, std::max(object.top, object.bottom) + 1};
  const POINT origin = context->bitmap_origin;
  RECT device{origin.x, origin.y, origin.x + context->bitmap->biWidth, origin.y + HeightOf(*context->bitmap)};
  if (context->device_kind == 6) {
    POINT window{0, 0};
    GetWindowOrgEx(dc, &window);
    OffsetRect(&device, window.x, window.y);
  }
  RECT area;
  if (!IntersectRect(&area, &object, &device) || area.right - area.left <= 1 || area.bottom - area.top <= 1) return 0;

  const HIMAGE ramp = view::RenderFillMask(object, area, *ramp_);
  AreaImage silhouette(area, 1);
  AreaImage colour(area, 24);
  int32_t combined = 0;
  if (ramp != 0 && silhouette.Ready() && colour.Ready()) {
    // The silhouette: black where the object draws, on white, within the device's clip.
    SelectObject(silhouette.Dc(), GetStockObject(WHITE_BRUSH));
    SelectObject(silhouette.Dc(), GetStockObject(WHITE_PEN));
    Rectangle(silhouette.Dc(), area.left, area.top, area.right + 1, area.bottom + 1);
    const HRGN clip = CreateRectRgn(0, 0, 0, 0);
    if (GetClipRgn(dc, clip) == 1) {
      OffsetRgn(clip, -area.left, -area.top);
      SelectClipRgn(silhouette.Dc(), clip);
    }
    DeleteObject(clip);
    const view::ShapeContext in_silhouette = silhouette.ContextOver(*context, area);
    DrawContent(silhouette.Dc(), mapper, update, &in_silhouette, 1);
    // The picture, over what lies under it when edges are anti-aliased into it.
    if (context->quality == view::kQualitySmooth) CopyBackground(*context, area, colour.Image());
    const view::ShapeContext in_colour = colour.ContextOver(*context, area);
    DrawContent(colour.Dc(), mapper, update, &in_colour, GetType() == kTypeMetafile ? 2 : 0);

    if (context->lock != nullptr) context->lock->LockDevice();
    const RECT target{area.left - origin.x, area.top - origin.y, area.right - origin.x, area.bottom - origin.y};
    combined = KIMStretchBltTransparent(nullptr, const_cast<BITMAPINFOHEADER*>(context->bitmap), context->bits,
                                        &target, colour.Image(), 1, ramp, silhouette.Image(), context->colour_mode, 0);
    if (context->lock != nullptr) context->lock->UnlockDevice(0);
  }
  if (ramp != 0) KIMDeleteImage(ramp);
  return combined != 0 ? 1 : 0;
}

}  // namespace vexport
