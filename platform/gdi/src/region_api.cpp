// SPDX-License-Identifier: GPL-3.0-or-later
// The exported region functions and the clip region of a DC.
#include <cstring>

#include "platform/gdi/region.h"
#include "platform/gdi/src/device_context.h"
#include "platform/gdi/src/region.h"
#include "platform/win/src/kernel_handles.h"

using kp::gdi::DeviceContext;
using kp::gdi::Region;
using kp::gdi::RegionObject;
using kp::gdi::RegionOp;
using kp::gdi::WithDC;
using kp::kernel::Guarded;

namespace {

// Finds the object behind `handle` and runs `body` on it, holding the object until the body
// returns. `Result` is deduced from `failure`, so a caller whose return type differs from that
// literal names it, as GetRegionData does with DWORD.
template <class Result, class Body>
Result WithRegion(HRGN handle, Result failure, Body&& body) {
  return Guarded<Result>(failure, [&]() -> Result {
    const auto region = kp::gdi::LookupObjectAs<RegionObject>(handle);
    return region ? body(*region) : failure;
  });
}

// A mode outside RGN_AND (1) to RGN_COPY (5) sets the last error and yields nothing, so callers
// return before they touch a region or a DC.
std::optional<RegionOp> OpOfMode(int mode) {
  if (mode < RGN_AND || mode > RGN_COPY) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return std::nullopt;
  }
  // The cast holds because RegionOp numbers its operations exactly like the RGN_ modes and the
  // range was checked above.
  return static_cast<RegionOp>(mode);
}

// A rectangle given in logical coordinates, as a region in device coordinates.
Region DeviceRegion(const DeviceContext& dc, const RECT& logical) {
  // Surface coordinates less the DC's own origin give device coordinates: a left edge at surface x
  // 130 with the origin at 100 becomes 30.
  RECT rect = dc.ToSurface(logical);
  const POINT origin = dc.SurfaceOrigin();
  // Region orders the corners, so a mapping that flips an axis still gives the same area.
  return Region(RECT{rect.left - origin.x, rect.top - origin.y, rect.right - origin.x, rect.bottom - origin.y});
}

// The region that can be drawn, in logical coordinates.
Region LogicalClip(const DeviceContext& dc) {
  // A copy, so the shift below leaves the DC's own clip as it was.
  Region clip = dc.Clip();
  // The logical position of surface point (0, 0) is the shift between the two systems: if it is
  // (-10, -20), a clip spanning x 10 to 50 comes out as 0 to 40.
  const POINT zero = dc.FromSurface(POINT{0, 0});
  clip.Offset(zero.x, zero.y);
  return clip;
}

int ClipRect(HDC dc, const RECT& rect, RegionOp op) {
  return WithDC(dc, ERROR, [&](DeviceContext& context) {
    const Region region = DeviceRegion(context, rect);
    return kp::gdi::CombineClip(context, &region, op);
  });
}

}  // namespace

// Corners may come in any order: (10, 10, 0, 0) gives the area 0 to 10 both ways. A rectangle
// without area still makes a region object, an empty one.
extern "C" KPLATFORM_API HRGN CreateRectRgn(int left, int top, int right, int bottom) {
  return Guarded<HRGN>(nullptr, [&] { return kp::gdi::InsertRegion(Region(RECT{left, top, right, bottom})); });
}

extern "C" KPLATFORM_API HRGN CreateRectRgnIndirect(const RECT* rect) {
  if (!rect) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom);
}

// Replaces the area inside the existing object, so the handle stays the same for its other users.
extern "C" KPLATFORM_API BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom) {
  return WithRegion(region, FALSE, [&](RegionObject& object) {
    object.Set(Region(RECT{left, top, right, bottom}));
    return TRUE;
  });
}

// The destination may also be one of the sources. Both operands are copied out, with the object's
// lock released after each copy, before Set takes the lock again; holding it throughout would
// deadlock, as the mutex is not recursive.
extern "C" KPLATFORM_API int CombineRgn(HRGN destination, HRGN source1, HRGN source2, int mode) {
  const std::optional<RegionOp> op = OpOfMode(mode);
  if (!op) return ERROR;
  return WithRegion(destination, ERROR, [&](RegionObject& object) {
    const std::optional<Region> a = kp::gdi::RegionOf(source1);
    if (!a) return ERROR;
    // A copy needs one operand, so `source2` is not looked up and may be null.
    std::optional<Region> b = *op == RegionOp::kCopy ? Region() : kp::gdi::RegionOf(source2);
    if (!b) return ERROR;
    Region result = a->Combined(*b, *op);
    // Read before the move below, which gives the rectangles away.
    const int complexity = result.Complexity();
    object.Set(std::move(result));
    return complexity;
  });
}

// Shifts a copy and stores it back. Rectangles pushed against the end of the coordinate range are
// dropped, so the complexity is taken after the move and can be NULLREGION.
extern "C" KPLATFORM_API int OffsetRgn(HRGN region, int dx, int dy) {
  return WithRegion(region, ERROR, [&](RegionObject& object) {
    Region moved = object.Get();
    moved.Offset(dx, dy);
    const int complexity = moved.Complexity();
    object.Set(std::move(moved));
    return complexity;
  });
}

// Right and bottom edges are outside: a region from 0 to 10 contains 9 but not 10.
extern "C" KPLATFORM_API BOOL PtInRegion(HRGN region, int x, int y) {
  return WithRegion(region, FALSE, [&](RegionObject& object) { return object.Get().Contains(x, y) ? TRUE : FALSE; });
}

// Sharing an edge is not enough: 10 to 20 does not meet a region that ends at 10. An inverted
// `rect` is put in order first.
extern "C" KPLATFORM_API BOOL RectInRegion(HRGN region, const RECT* rect) {
  if (!rect) return FALSE;
  return WithRegion(region, FALSE, [&](RegionObject& object) { return object.Get().Intersects(*rect) ? TRUE : FALSE; });
}

extern "C" KPLATFORM_API int GetRgnBox(HRGN region, RECT* box) {
  if (!box) return ERROR;
  return WithRegion(region, ERROR, [&](RegionObject& object) {
    // One copy serves both answers, so box and complexity describe the same state even if another
    // thread sets the region meanwhile. An empty region gives a zero box and NULLREGION.
    const Region current = object.Get();
    *box = current.Bounds();
    return current.Complexity();
  });
}

// Comparing the rectangle lists is enough, since equal areas have equal lists. ERROR is 0, so a
// bad handle reads as FALSE.
extern "C" KPLATFORM_API BOOL EqualRgn(HRGN region1, HRGN region2) {
  return Guarded<BOOL>(ERROR, [&]() -> BOOL {
    const std::optional<Region> a = kp::gdi::RegionOf(region1);
    const std::optional<Region> b = kp::gdi::RegionOf(region2);
    if (!a || !b) return ERROR;
    return *a == *b ? TRUE : FALSE;
  });
}

// Callers can ask twice: with null `data` or too small a `size` nothing is written and the needed
// byte count comes back. Three rectangles need 32 + 3 * 16 = 80 bytes.
extern "C" KPLATFORM_API DWORD GetRegionData(HRGN region, DWORD size, RGNDATA* data) {
  return WithRegion<DWORD>(region, 0, [&](RegionObject& object) -> DWORD {
    const Region current = object.Get();
    // Refers into the local copy `current`, which therefore has to outlive the copying below.
    const auto& rects = current.Rects();
    const DWORD rect_bytes = static_cast<DWORD>(rects.size() * sizeof(RECT));
    const DWORD needed = sizeof(RGNDATAHEADER) + rect_bytes;
    if (!data || size < needed) return needed;
    data->rdh = RGNDATAHEADER{sizeof(RGNDATAHEADER), RDH_RECTANGLES, static_cast<DWORD>(rects.size()), rect_bytes,
                              current.Bounds()};
    std::memcpy(data->Buffer, rects.data(), rect_bytes);
    return needed;
  });
}

extern "C" KPLATFORM_API HRGN ExtCreateRegion(const void* transform, DWORD size, const RGNDATA* data) {
  // The size test comes before the header is read and keeps the subtraction from wrapping.
  // Dividing the space instead of multiplying nCount avoids overflow: 80 bytes leave (80 - 32) /
  // 16 = 3 rectangles at most.
  const bool valid = !transform && data && size >= sizeof(RGNDATAHEADER) && data->rdh.iType == RDH_RECTANGLES &&
                     data->rdh.nCount <= (size - sizeof(RGNDATAHEADER)) / sizeof(RECT);
  if (!valid) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return Guarded<HRGN>(nullptr, [&] {
    std::vector<RECT> rects(data->rdh.nCount);
    std::memcpy(rects.data(), data->Buffer, rects.size() * sizeof(RECT));
    // The rectangles may overlap and come in any order; joining them as a union brings them into
    // banded form.
    return kp::gdi::InsertRegion(Region::FromRects(rects));
  });
}

extern "C" KPLATFORM_API int SelectClipRgn(HDC dc, HRGN region) { return ExtSelectClipRgn(dc, region, RGN_COPY); }

extern "C" KPLATFORM_API int ExtSelectClipRgn(HDC dc, HRGN region, int mode) {
  const std::optional<RegionOp> op = OpOfMode(mode);
  if (!op) return ERROR;
  return WithDC(dc, ERROR, [&](DeviceContext& context) {
    // A null region is passed on as a null pointer rather than looked up, which keeps it distinct
    // from a bad handle, answered with ERROR.
    if (!region) return kp::gdi::CombineClip(context, nullptr, *op);
    const std::optional<Region> given = kp::gdi::RegionOf(region);
    return given ? kp::gdi::CombineClip(context, &*given, *op) : ERROR;
  });
}

extern "C" KPLATFORM_API int IntersectClipRect(HDC dc, int left, int top, int right, int bottom) {
  return ClipRect(dc, RECT{left, top, right, bottom}, RegionOp::kAnd);
}

extern "C" KPLATFORM_API int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom) {
  return ClipRect(dc, RECT{left, top, right, bottom}, RegionOp::kDiff);
}

extern "C" KPLATFORM_API int OffsetClipRgn(HDC dc, int dx, int dy) {
  return WithDC(dc, ERROR, [&](DeviceContext& context) {
    // Without a selected clip there is nothing to move, and the present complexity is still
    // reported. The clip is edited in place, so ClipChanged has to run before Clip() is read.
    if (context.State().clip) {
      context.State().clip->Offset(dx, dy);
      context.ClipChanged();
    }
    return context.Clip().Complexity();
  });
}

extern "C" KPLATFORM_API int GetClipBox(HDC dc, RECT* box) {
  if (!box) return ERROR;
  return WithDC(dc, ERROR, [&](DeviceContext& context) {
    const Region clip = LogicalClip(context);
    *box = clip.Bounds();
    return clip.Complexity();
  });
}

// Returns -1 for failure, 0 when no clip is selected (`region` is left untouched) and 1 when the
// clip was copied into it.
extern "C" KPLATFORM_API int GetClipRgn(HDC dc, HRGN region) {
  return WithDC(dc, -1, [&](DeviceContext& context) {
    const auto object = kp::gdi::LookupObjectAs<RegionObject>(region);
    // Tested before the clip, so a bad handle gives -1 even on a DC without one.
    if (!object) return -1;
    if (!context.State().clip) return 0;
    object->Set(*context.State().clip);
    return 1;
  });
}

extern "C" KPLATFORM_API BOOL PtVisible(HDC dc, int x, int y) {
  return WithDC(dc, FALSE, [&](DeviceContext& context) {
    // The point is brought to the clip's coordinates rather than the clip to the point's, so the
    // region need not be moved.
    const POINT at = context.ToSurface(POINT{x, y});
    return context.Clip().Contains(at.x, at.y) ? TRUE : FALSE;
  });
}

extern "C" KPLATFORM_API BOOL RectVisible(HDC dc, const RECT* rect) {
  if (!rect) return FALSE;
  return WithDC(dc, FALSE, [&](DeviceContext& context) {
    return context.Clip().Intersects(context.ToSurface(*rect)) ? TRUE : FALSE;
  });
}
