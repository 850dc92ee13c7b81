// SPDX-License-Identifier: GPL-3.0-or-later
// The exported device-context functions: creation, selection, state and SaveDC.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <system_error>

#include "platform/gdi/dc.h"
#include "platform/gdi/src/device_context.h"
#include "platform/gdi/src/metafile_recorder.h"
#include "platform/gdi/src/surface.h"
#include "platform/win/text.h"
#include "platform/win/src/kernel_handles.h"

using kp::gdi::DcState;
using kp::gdi::DeviceContext;
using kp::gdi::Slot;
using kp::gdi::WithDC;
using kp::kernel::Guarded;

namespace {

// Replaces one field of the state and answers its previous value.
template <class Value>
Value Exchange(HDC dc, Value DcState::*field, Value value, Value failure) {
  // The answer is the value the DC held before the call, or `failure` when WithDC has no context
  // to run on. Callers choose a `failure` that the field cannot hold in normal use.
  return WithDC(dc, failure, [&](DeviceContext& context) { return std::exchange(context.State().*field, value); });
}

// Answers a copy of the field, so the caller holds no reference into the DC's state after WithDC
// returns.
template <class Value>
Value Read(HDC dc, Value DcState::*field, Value failure) {
  return WithDC(dc, failure, [&](DeviceContext& context) { return context.State().*field; });
}

// Modes that take values from `first` to `last`: 0 (ERROR_INVALID_PARAMETER) outside them.
int ExchangeMode(HDC dc, int DcState::*field, int mode, int first, int last) {
  // The check comes before the DC is looked up, so a bad mode is reported whatever the handle is.
  // It works as a plain range because each set of modes passed here is a run of consecutive
  // constants. Those runs start at 1, which keeps 0 free to mean failure: SetBkMode accepts 1 and
  // 2, and refuses 0 and 3.
  if (mode < first || mode > last) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return Exchange(dc, field, mode, 0);
}

// Stores a new point and hands back the old one through `previous`, which may be null.
BOOL ExchangePoint(HDC dc, POINT DcState::*field, POINT value, POINT* previous) {
  return WithDC(dc, FALSE, [&](DeviceContext& context) {
    POINT& point = context.State().*field;
    // The old value must be copied out before the assignment, because `point` is a reference into
    // the state.
    if (previous) *previous = point;
    point = value;
    return TRUE;
  });
}

// A null `out` still answers TRUE as long as the DC is found.
BOOL ReadPoint(HDC dc, POINT DcState::*field, POINT* out) {
  return WithDC(dc, FALSE, [&](DeviceContext& context) {
    if (out) *out = context.State().*field;
    return TRUE;
  });
}

// Moves the point relative to where it is: (10, 20) offset by (5, -3) becomes (15, 17), and
// `previous` receives (10, 20).
BOOL OffsetPoint(HDC dc, POINT DcState::*field, int dx, int dy, POINT* previous) {
  return WithDC(dc, FALSE, [&](DeviceContext& context) {
    POINT& point = context.State().*field;
    if (previous) *previous = point;
    point = {point.x + dx, point.y + dy};
    return TRUE;
  });
}

// Moves points from logical to device coordinates (`to_device`) or back, through the mapping
// mode; device coordinates are those of the DC, without its origin on the bitmap.
bool ScaledMode(int map_mode) { return map_mode == MM_ISOTROPIC || map_mode == MM_ANISOTROPIC; }

// Narrows the viewport extent on the axis with the larger scale, so that a unit has one size
// on both axes; the signs stay.
void KeepIsotropic(DcState& state) {
  // Magnitudes are taken in 64 bits because the most negative LONG has no positive counterpart in
  // 32. The products below also need the room: two magnitudes of up to 2^31 multiply to at most
  // 2^62.
  const int64_t wx = std::abs(int64_t{state.window_ext.cx}), wy = std::abs(int64_t{state.window_ext.cy});
  const int64_t vx = std::abs(int64_t{state.viewport_ext.cx}), vy = std::abs(int64_t{state.viewport_ext.cy});
  const auto sign = [](LONG v) { return v < 0 ? -1 : 1; };
  // Compares the scales vx / wx and vy / wy by cross-multiplying, which avoids rounding. With a
  // window of 100x100 and a viewport of 200x50, 20000 > 5000, so cx shrinks to 50 * 100 / 100 = 50
  // and both axes map one unit to half a pixel. A cx of -200 would become -50.
  if (vx * wy > vy * wx) {
    // The divisor cannot be zero here, since a zero wy would make the left side of the comparison
    // 0. The lower bound of 1 keeps a very flat ratio from truncating the extent to nothing: vy =
    // 1, wx = 1, wy = 10 gives 0, which is raised to 1.
    state.viewport_ext.cx = static_cast<LONG>(sign(state.viewport_ext.cx) * std::max<int64_t>(1, vy * wx / wy));
  } else if (vy * wx > vx * wy) {
    // The mirror case, where y has the larger scale; wx is nonzero for the same reason. Equal
    // scales reach neither branch and leave the extent untouched.
    state.viewport_ext.cy = static_cast<LONG>(sign(state.viewport_ext.cy) * std::max<int64_t>(1, vx * wy / wx));
  }
}

// Shared by the window and viewport extents. `previous` is filled before either check, so the
// caller gets the current extent even when the call then changes nothing or fails.
BOOL SetExtent(HDC dc, SIZE DcState::*field, int x, int y, SIZE* previous) {
  return WithDC(dc, FALSE, [&](DeviceContext& context) {
    DcState& state = context.State();
    if (previous) *previous = state.*field;
    // In the other mapping modes the request is ignored but counts as success. This comes before
    // the zero check, so even a zero extent answers TRUE there.
    if (!ScaledMode(state.map_mode)) return TRUE;
    // A zero extent would leave its axis without a scale.
    if (x == 0 || y == 0) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    state.*field = SIZE{x, y};
    // Runs after a change to either extent, but adjusts only the viewport, and only by shrinking
    // it, so the order of calls matters. From a 200x200 viewport, a window of 100x200 narrows it
    // to 100x200; going back to a 100x100 window then gives 100x100, not the earlier 200x200.
    if (state.map_mode == MM_ISOTROPIC) KeepIsotropic(state);
    return TRUE;
  });
}

BOOL ReadExtent(HDC dc, SIZE DcState::*field, SIZE* out) {
  return WithDC(dc, FALSE, [&](DeviceContext& context) {
    if (out) *out = context.State().*field;
    return TRUE;
  });
}

// Converts the array in place; LPtoDP and DPtoLP differ only in `to_device`.
BOOL MovePoints(HDC dc, POINT* points, int count, bool to_device) {
  // A null array is accepted when `count` is 0; the call then only tells whether the DC is found.
  if (count < 0 || (count > 0 && !points)) return FALSE;
  return WithDC(dc, FALSE, [&](DeviceContext& context) {
    // ToSurface and FromSurface work in bitmap coordinates, which include the DC's origin on the
    // bitmap. With an origin of (100, 50), a point that lands at (130, 70) on the surface is
    // reported as (30, 20).
    const POINT origin = context.SurfaceOrigin();
    for (int i = 0; i < count; ++i) {
      if (to_device) {
        const POINT at = context.ToSurface(points[i]);
        points[i] = {at.x - origin.x, at.y - origin.y};
      } else {
        // The origin is added back before the mapping is undone, because it is measured in surface
        // pixels, not logical units.
        points[i] = context.FromSurface(POINT{points[i].x + origin.x, points[i].y + origin.y});
      }
    }
    return TRUE;
  });
}

// Maps an object type to the place it takes in the DC's selection. Both kinds of pen share one
// slot. Types without a slot, regions among them, give nullopt, and the caller decides what that
// means.
std::optional<Slot> SlotOfType(DWORD type) {
  switch (type) {
    case OBJ_PEN:
    case OBJ_EXTPEN:
      return Slot::kPen;
    case OBJ_BRUSH:
      return Slot::kBrush;
    case OBJ_FONT:
      return Slot::kFont;
    case OBJ_BITMAP:
      return Slot::kBitmap;
    case OBJ_PAL:
      return Slot::kPalette;
    default:
      return std::nullopt;
  }
}

// Carries out SelectObject according to the object's type. What comes back depends on that type: a
// region answers with the kind of clip that resulted, while the other types answer with what
// SelectBitmap or Select returns.
HGDIOBJ SelectInto(DeviceContext& context, HGDIOBJ handle, std::shared_ptr<kp::gdi::Object> object) {
  const DWORD type = object->Type();
  if (type == OBJ_REGION) {
    // A region takes no slot: it replaces the clip through CombineClip with kCopy.
    const auto region = std::dynamic_pointer_cast<kp::gdi::RegionObject>(object)->Get();
    const int result = kp::gdi::CombineClip(context, &region, kp::gdi::RegionOp::kCopy);
    // The result code travels inside the handle type, so SIMPLEREGION (2) comes back as a handle
    // with the value 2. Widening to intptr_t first matches the size of a pointer. ERROR is 0 and
    // would read as a null handle, hence HGDI_ERROR.
    return result == ERROR ? HGDI_ERROR : reinterpret_cast<HGDIOBJ>(static_cast<intptr_t>(result));
  }
  // Bitmaps have a slot too, but must leave here, before the generic path, because they go through
  // SelectBitmap with the object as a DibSection.
  if (type == OBJ_BITMAP) {
    return context.SelectBitmap(static_cast<HBITMAP>(handle), std::dynamic_pointer_cast<kp::gdi::DibSection>(object));
  }
  const std::optional<Slot> slot = SlotOfType(type);
  // The palette slot can be read with GetCurrentObject but not filled through SelectObject.
  if (!slot || *slot == Slot::kPalette) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // The handle goes in along with the object, since GetCurrentObject later answers with the handle
  // kept in the slot.
  return context.Select(*slot, handle, std::move(object));
}

// A printer's page: its resolution, printable area and sheet.
std::optional<int> PrinterCaps(const kp::gdi::PrinterMetrics& page, int index) {
  // nullopt sends DeviceCaps on to the screen's answer, whereas a returned 0 is final.
  switch (index) {
    case TECHNOLOGY:
      return DT_RASPRINTER;
    case HORZSIZE:
      // Converts pixels to millimetres at 25.4 mm per inch, with both sides scaled by ten to stay
      // in integers. Adding half the divisor rounds to nearest: 1000 pixels at 300 dpi give
      // (254000 + 1500) / 3000 = 85, where truncating 84.67 would give 84.
      return (page.printable_width * 254 + page.x_dpi * 5) / (page.x_dpi * 10);
    case VERTSIZE:
      return (page.printable_height * 254 + page.y_dpi * 5) / (page.y_dpi * 10);
    case HORZRES:
      return page.printable_width;
    case VERTRES:
      return page.printable_height;
    case LOGPIXELSX:
      return page.x_dpi;
    case LOGPIXELSY:
      return page.y_dpi;
    case PHYSICALWIDTH:
      return page.physical_width;
    case PHYSICALHEIGHT:
      return page.physical_height;
    case PHYSICALOFFSETX:
      return page.offset_x;
    case PHYSICALOFFSETY:
      return page.offset_y;
    case DESKTOPHORZRES:
    case DESKTOPVERTRES:
    case VREFRESH:
      // An explicit 0, so that the desktop size and refresh rate of the screen are not reported
      // for a printer.
      return 0;
    default:
      return std::nullopt;
  }
}

// Answers in layers: the metafile's technology first, then the printer's own figures, then the
// screen. An index that PrinterCaps leaves open, such as BITSPIXEL, therefore gets the screen's
// answer on a printer DC as well.
int DeviceCaps(const DeviceContext& context, int index) {
  // A metafile DC answers for its reference device, the screen, but for what it is.
  if (context.Recorder() && index == TECHNOLOGY) return DT_METAFILE;
  if (const kp::gdi::PrinterDevice* printer = context.Printer()) {
    // Tests whether an answer exists, not whether it is nonzero, so a printer's 0 is returned as
    // it is.
    if (const std::optional<int> answer = PrinterCaps(printer->Metrics(), index)) return *answer;
  }
  const kp::gdi::ScreenMetrics screen = kp::gdi::GetScreenMetrics();
  // The same rounding as in PrinterCaps: 1920 pixels at 96 dpi give 488160 / 960 = 508.
  const auto millimetres = [&](int pixels) { return (pixels * 254 + screen.dpi * 5) / (screen.dpi * 10); };
  switch (index) {
    case DRIVERVERSION:
      return 0x4000;
    case TECHNOLOGY:
      return DT_RASDISPLAY;
    case HORZSIZE:
      return millimetres(screen.width);
    case VERTSIZE:
      return millimetres(screen.height);
    case HORZRES:
    case DESKTOPHORZRES:
      return screen.width;
    case VERTRES:
    case DESKTOPVERTRES:
      return screen.height;
    case BITSPIXEL:
      // Only a device-dependent one-bit bitmap makes the DC monochrome; a one-bit bitmap that is
      // not device-dependent still reports 32. IsMonoDevice applies the same test, so the two must
      // change together.
      return context.Bitmap()->DeviceDependent() && context.Bitmap()->BitCount() == 1 ? 1 : 32;
    case PLANES:
      return 1;
    case NUMBRUSHES:
    case NUMPENS:
    case NUMCOLORS:
      return -1;
    case RASTERCAPS:
      return RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT | RC_FLOODFILL | RC_STRETCHDIB;
    case ASPECTX:
    case ASPECTY:
      // Equal values on both axes describe square pixels; ASPECTXY below is their diagonal, 36 *
      // 1.414 = 50.9, rounded to 51.
      return 36;
    case ASPECTXY:
      return 51;
    case LOGPIXELSX:
    case LOGPIXELSY:
      return screen.dpi;
    case COLORRES:
      return 24;
    case VREFRESH:
      return screen.refresh;
    case BLTALIGNMENT:
      return 1;
    case SHADEBLENDCAPS:
      return SB_CONST_ALPHA | SB_PIXEL_ALPHA | SB_PREMULT_ALPHA | SB_GRAD_RECT | SB_GRAD_TRI;
    default:
      return 0;
  }
}

// Decides whether CreateCompatibleBitmap makes a one-bit bitmap for this DC.
bool IsMonoDevice(const DeviceContext& context) {
  return context.Bitmap()->DeviceDependent() && context.Bitmap()->BitCount() == 1;
}

HBITMAP InsertBitmap(std::shared_ptr<kp::gdi::DibSection> bitmap) {
  // A bitmap that could not be created becomes a null handle here, so callers can pass on a
  // creation result unchecked.
  return bitmap ? static_cast<HBITMAP>(kp::gdi::InsertObject(std::move(bitmap))) : nullptr;
}

// Copies between a bitmap and rows padded to 2 bytes, top row first; answers the bytes
// copied.
template <class Copy>
LONG CopyDeviceRows(HBITMAP handle, LONG size, Copy&& copy) {
  // Device rows are counted in `size` and in the answer with their padding, but only the bytes
  // that hold pixels are moved. `copy` receives the surface row, the offset into the caller's
  // buffer and the byte count, and it alone decides the direction.
  if (size < 0) return 0;
  const auto bitmap = kp::gdi::LookupObjectAs<kp::gdi::DibSection>(handle);
  if (!bitmap) return 0;
  const kp::gdi::Surface surface = kp::gdi::Surface::Of(*bitmap);
  const LONG row_bytes = bitmap->DeviceRowBytes();
  // Rounds the pixel bits up to whole bytes: 3 one-bit pixels use 1 byte of a 2-byte row.
  const auto used = static_cast<LONG>((surface.width * surface.bit_count + 7) / 8);
  LONG done = 0;
  for (LONG y = 0; y < surface.height && done < size; ++y) {
    // The last row may be cut short by `size`. For a 3x2 one-bit bitmap and a size of 3, the first
    // row takes 2 bytes and copies 1, the second takes and copies 1, and the answer is 3.
    const LONG take = std::min(row_bytes, size - done);
    copy(surface.Row(y), done, std::min(take, used));
    done += take;
  }
  return done;
}

}  // namespace

// The DC passed in is not consulted, so a null or unknown handle makes no difference to the
// result.
extern "C" KPLATFORM_API HDC CreateCompatibleDC(HDC /*dc*/) {
  return Guarded<HDC>(nullptr, [] {
    auto context = DeviceContext::CreateMemory();
    return context ? static_cast<HDC>(kp::gdi::InsertObject(std::move(context))) : nullptr;
  });
}

extern "C" KPLATFORM_API BOOL DeleteDC(HDC dc) {
  return Guarded<BOOL>(FALSE, [&] {
    // Looks the handle up as a DC first, so that a handle to another kind of object is not removed
    // through this call.
    if (!kp::gdi::LookupDC(dc)) return FALSE;
    return kp::gdi::RemoveObject(dc) ? TRUE : FALSE;
  });
}

extern "C" KPLATFORM_API HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height) {
  // Only negative sizes are errors; zero has a meaning of its own below.
  if (width < 0 || height < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return Guarded<HBITMAP>(nullptr, [&]() -> HBITMAP {
    // An empty size gives a 1x1 one-bit bitmap. The DC is not looked up on this path, so its
    // handle does not matter.
    if (width == 0 || height == 0) return InsertBitmap(kp::gdi::DibSection::CreateDeviceBitmap(1, 1, 1));
    WORD bit_count = 32;
    // Without a DC the depth stays 32; a handle that is given but not found fails the call.
    if (dc) {
      const auto context = kp::gdi::LookupDC(dc);
      if (!context) return nullptr;
      // The depth follows the bitmap currently selected into the DC, so a memory DC holding a
      // one-bit device bitmap yields another one-bit bitmap.
      if (IsMonoDevice(*context)) bit_count = 1;
    }
    return InsertBitmap(kp::gdi::DibSection::CreateDeviceBitmap(width, height, bit_count));
  });
}

extern "C" KPLATFORM_API HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bit_count, const void* bits) {
  // Unlike CreateCompatibleBitmap, a zero width or height is refused here.
  if (width <= 0 || height <= 0 || planes != 1 || bit_count == 0 || bit_count > 32) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return Guarded<HBITMAP>(nullptr, [&]() -> HBITMAP {
    // Device bitmaps are stored at one of two depths: 1 stays 1, and everything from 2 to 32
    // becomes 32.
    const WORD depth = bit_count == 1 ? 1 : 32;
    HBITMAP bitmap = InsertBitmap(kp::gdi::DibSection::CreateDeviceBitmap(width, height, depth));
    // The initial bits are taken only at the depths where the caller's pixels are as wide as the
    // stored ones.
    if (bitmap && bits && (bit_count == 1 || bit_count == 32)) {
      // `bits` must hold this many bytes, padding included: a 10x4 one-bit bitmap has 2-byte rows
      // and reads 8 bytes.
      const auto bytes = kp::gdi::LookupObjectAs<kp::gdi::DibSection>(bitmap)->DeviceRowBytes() * height;
      SetBitmapBits(bitmap, static_cast<DWORD>(bytes), bits);
    }
    return bitmap;
  });
}

extern "C" KPLATFORM_API LONG GetBitmapBits(HBITMAP bitmap, LONG size, void* bits) {
  if (!bits) return 0;
  return Guarded<LONG>(0, [&] {
    return CopyDeviceRows(bitmap, size, [&](const BYTE* row, LONG offset, LONG count) {
      std::memcpy(static_cast<BYTE*>(bits) + offset, row, static_cast<size_t>(count));
    });
  });
}

extern "C" KPLATFORM_API LONG SetBitmapBits(HBITMAP bitmap, DWORD size, const void* bits) {
  if (!bits) return 0;
  return Guarded<LONG>(0, [&] {
    // The size is capped before the conversion to LONG; a value of 0x80000000 or more would
    // otherwise turn negative and CopyDeviceRows would copy nothing.
    return CopyDeviceRows(bitmap, static_cast<LONG>(std::min<DWORD>(size, 0x7FFFFFFF)),
                          [&](BYTE* row, LONG offset, LONG count) {
                            std::memcpy(row, static_cast<const BYTE*>(bits) + offset, static_cast<size_t>(count));
                          });
  });
}

extern "C" KPLATFORM_API HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
  // The result type is spelled out because a bare nullptr would not name HGDIOBJ.
  return WithDC<HGDIOBJ>(dc, nullptr, [&](DeviceContext& context) -> HGDIOBJ {
    // The shared pointer keeps the object alive while it is being selected, even if its handle is
    // deleted meanwhile.
    auto found = kp::gdi::LookupObject(object);
    return found ? SelectInto(context, object, std::move(found)) : nullptr;
  });
}

extern "C" KPLATFORM_API HGDIOBJ GetCurrentObject(HDC dc, UINT type) {
  return WithDC<HGDIOBJ>(dc, nullptr, [&](DeviceContext& context) -> HGDIOBJ {
    const std::optional<Slot> slot = SlotOfType(type);
    if (!slot) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    return context.State().selected[static_cast<size_t>(*slot)].handle;
  });
}

extern "C" KPLATFORM_API HGDIOBJ GetStockObject(int index) {
  return Guarded<HGDIOBJ>(nullptr, [&] { return kp::gdi::StockObject(index); });
}

extern "C" KPLATFORM_API int SaveDC(HDC dc) {
  return WithDC(dc, 0, [](DeviceContext& context) { return context.Save(); });
}

extern "C" KPLATFORM_API BOOL RestoreDC(HDC dc, int saved) {
  return WithDC(dc, FALSE, [&](DeviceContext& context) { return context.Restore(saved) ? TRUE : FALSE; });
}

extern "C" KPLATFORM_API BOOL SetWindowOrgEx(HDC dc, int x, int y, POINT* previous) {
  return ExchangePoint(dc, &DcState::window_org, POINT{x, y}, previous);
}
extern "C" KPLATFORM_API BOOL GetWindowOrgEx(HDC dc, POINT* origin) {
  return ReadPoint(dc, &DcState::window_org, origin);
}
extern "C" KPLATFORM_API BOOL OffsetWindowOrgEx(HDC dc, int dx, int dy, POINT* previous) {
  return OffsetPoint(dc, &DcState::window_org, dx, dy, previous);
}
extern "C" KPLATFORM_API BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT* previous) {
  return ExchangePoint(dc, &DcState::viewport_org, POINT{x, y}, previous);
}
extern "C" KPLATFORM_API BOOL GetViewportOrgEx(HDC dc, POINT* origin) {
  return ReadPoint(dc, &DcState::viewport_org, origin);
}
extern "C" KPLATFORM_API BOOL OffsetViewportOrgEx(HDC dc, int dx, int dy, POINT* previous) {
  return OffsetPoint(dc, &DcState::viewport_org, dx, dy, previous);
}

extern "C" KPLATFORM_API BOOL SetWindowExtEx(HDC dc, int x, int y, SIZE* previous) {
  return SetExtent(dc, &DcState::window_ext, x, y, previous);
}
extern "C" KPLATFORM_API BOOL GetWindowExtEx(HDC dc, SIZE* extent) { return ReadExtent(dc, &DcState::window_ext, extent); }
extern "C" KPLATFORM_API BOOL SetViewportExtEx(HDC dc, int x, int y, SIZE* previous) {
  return SetExtent(dc, &DcState::viewport_ext, x, y, previous);
}
extern "C" KPLATFORM_API BOOL GetViewportExtEx(HDC dc, SIZE* extent) {
  return ReadExtent(dc, &DcState::viewport_ext, extent);
}

// Device coordinates here are those of the DC, without its origin on the bitmap.
extern "C" KPLATFORM_API BOOL LPtoDP(HDC dc, POINT* points, int count) { return MovePoints(dc, points, count, true); }
extern "C" KPLATFORM_API BOOL DPtoLP(HDC dc, POINT* points, int count) { return MovePoints(dc, points, count, false); }

extern "C" KPLATFORM_API int SetMapMode(HDC dc, int mode) {
  return ExchangeMode(dc, &DcState::map_mode, mode, MM_TEXT, MM_ANISOTROPIC);
}
extern "C" KPLATFORM_API int GetMapMode(HDC dc) { return Read(dc, &DcState::map_mode, 0); }
extern "C" KPLATFORM_API int SetGraphicsMode(HDC dc, int mode) {
  return ExchangeMode(dc, &DcState::graphics_mode, mode, GM_COMPATIBLE, GM_ADVANCED);
}
extern "C" KPLATFORM_API int GetGraphicsMode(HDC dc) { return Read(dc, &DcState::graphics_mode, 0); }

extern "C" KPLATFORM_API COLORREF SetTextColor(HDC dc, COLORREF color) {
  // CLR_INVALID marks failure because 0 is black, an ordinary previous colour.
  return Exchange(dc, &DcState::text_color, color, CLR_INVALID);
}
extern "C" KPLATFORM_API COLORREF GetTextColor(HDC dc) { return Read(dc, &DcState::text_color, CLR_INVALID); }
extern "C" KPLATFORM_API COLORREF SetBkColor(HDC dc, COLORREF color) {
  return Exchange(dc, &DcState::bk_color, color, CLR_INVALID);
}
extern "C" KPLATFORM_API COLORREF GetBkColor(HDC dc) { return Read(dc, &DcState::bk_color, CLR_INVALID); }
extern "C" KPLATFORM_API int SetBkMode(HDC dc, int mode) {
  return ExchangeMode(dc, &DcState::bk_mode, mode, TRANSPARENT, OPAQUE);
}
extern "C" KPLATFORM_API int GetBkMode(HDC dc) { return Read(dc, &DcState::bk_mode, 0); }
extern "C" KPLATFORM_API int SetROP2(HDC dc, int mode) {
  return ExchangeMode(dc, &DcState::rop2, mode, R2_BLACK, R2_WHITE);
}
extern "C" KPLATFORM_API int GetROP2(HDC dc) { return Read(dc, &DcState::rop2, 0); }
extern "C" KPLATFORM_API int SetStretchBltMode(HDC dc, int mode) {
  return ExchangeMode(dc, &DcState::stretch_mode, mode, BLACKONWHITE, HALFTONE);
}
extern "C" KPLATFORM_API int GetStretchBltMode(HDC dc) { return Read(dc, &DcState::stretch_mode, 0); }
extern "C" KPLATFORM_API int SetPolyFillMode(HDC dc, int mode) {
  return ExchangeMode(dc, &DcState::poly_fill_mode, mode, ALTERNATE, WINDING);
}
extern "C" KPLATFORM_API int GetPolyFillMode(HDC dc) { return Read(dc, &DcState::poly_fill_mode, 0); }
extern "C" KPLATFORM_API BOOL SetMiterLimit(HDC dc, float limit, float* previous) {
  // Written as a negated comparison so that NaN is refused too; `limit < 1.0f` would be false for
  // NaN and let it through.
  if (!(limit >= 1.0f)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return WithDC(dc, FALSE, [&](DeviceContext& context) {
    const float old = std::exchange(context.State().miter_limit, limit);
    if (previous) *previous = old;
    return TRUE;
  });
}
extern "C" KPLATFORM_API BOOL GetMiterLimit(HDC dc, float* limit) {
  // The output is required here, unlike in ReadPoint, where a null pointer is simply not written.
  if (!limit) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return WithDC(dc, FALSE, [&](DeviceContext& context) {
    *limit = context.State().miter_limit;
    return TRUE;
  });
}
extern "C" KPLATFORM_API UINT SetTextAlign(HDC dc, UINT align) {
  // GDI_ERROR marks failure because 0 is a valid alignment (left, top, position not updated). The
  // flags are stored without a range check.
  return Exchange(dc, &DcState::text_align, align, GDI_ERROR);
}
extern "C" KPLATFORM_API UINT GetTextAlign(HDC dc) { return Read(dc, &DcState::text_align, GDI_ERROR); }
extern "C" KPLATFORM_API BOOL SetBrushOrgEx(HDC dc, int x, int y, POINT* previous) {
  return ExchangePoint(dc, &DcState::brush_org, POINT{x, y}, previous);
}
extern "C" KPLATFORM_API BOOL GetBrushOrgEx(HDC dc, POINT* origin) {
  return ReadPoint(dc, &DcState::brush_org, origin);
}
extern "C" KPLATFORM_API COLORREF SetDCBrushColor(HDC dc, COLORREF color) {
  return Exchange(dc, &DcState::dc_brush_color, color, CLR_INVALID);
}
extern "C" KPLATFORM_API COLORREF GetDCBrushColor(HDC dc) { return Read(dc, &DcState::dc_brush_color, CLR_INVALID); }
extern "C" KPLATFORM_API COLORREF SetDCPenColor(HDC dc, COLORREF color) {
  return Exchange(dc, &DcState::dc_pen_color, color, CLR_INVALID);
}
extern "C" KPLATFORM_API COLORREF GetDCPenColor(HDC dc) { return Read(dc, &DcState::dc_pen_color, CLR_INVALID); }
extern "C" KPLATFORM_API BOOL GetCurrentPositionEx(HDC dc, POINT* position) {
  return ReadPoint(dc, &DcState::current_position, position);
}

extern "C" KPLATFORM_API int GetDeviceCaps(HDC dc, int index) {
  return WithDC(dc, 0, [&](DeviceContext& context) { return DeviceCaps(context, index); });
}

extern "C" KPLATFORM_API int SetICMMode(HDC dc, int mode) {
  // The answer has two meanings: the current mode for a query, otherwise 1 for success. It never
  // hands back the previous mode as the other mode setters do, so a caller that wants to restore
  // it must query first.
  return WithDC(dc, 0, [&](DeviceContext& context) {
    // Must come before the validation, which does not accept ICM_QUERY as a mode to store.
    if (mode == ICM_QUERY) return context.State().icm_mode;
    if (mode != ICM_OFF && mode != ICM_ON && mode != ICM_DONE_OUTSIDEDC) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
    context.State().icm_mode = mode;
    return 1;
  });
}

extern "C" KPLATFORM_API BOOL SetICMProfileW(HDC dc, LPWSTR file_name) {
  return WithDC(dc, FALSE, [&](DeviceContext& context) -> BOOL {
    if (file_name == nullptr) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    std::error_code error;
    // The overload with an error code reports problems without throwing, so a path that cannot be
    // examined ends as not found, just like a directory. The file's contents are not read here.
    if (!std::filesystem::is_regular_file(kp::WideToUtf8(file_name), error)) {
      SetLastError(ERROR_FILE_NOT_FOUND);
      return FALSE;
    }
    // The name is stored as given, so a relative one depends on the current directory again when
    // it is used later. A failed call leaves the earlier profile in place.
    context.State().icm_profile = file_name;
    return TRUE;
  });
}

namespace kp::gdi {

// Answers a copy that outlives the DC. An empty result covers a null DC and a failed lookup alike,
// so callers cannot tell these apart.
std::wstring SelectedColorProfile(HDC dc) {
  if (dc == nullptr) return {};
  return WithDC(dc, std::wstring(), [](DeviceContext& context) { return context.State().icm_profile; });
}

}  // namespace kp::gdi
