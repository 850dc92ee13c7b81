// SPDX-License-Identifier: GPL-3.0-or-later
// The device-context object: the bitmap it draws on, its drawing state, the objects
// selected into it, its clip region and its coordinate transform, with the small internal
// API that the drawing code (blits, pens, brushes, shapes, text) works through.
//
// Three coordinate spaces: logical (what callers pass), device (logical - window origin +
// viewport origin; clip regions are kept in it) and surface (device + the DC's origin on
// its bitmap, which is not zero for a DC of a child window). Drawing code turns logical
// coordinates into surface ones with ToSurface, clips against Clip() (surface
// coordinates) and writes rows of the Surface.
//
// A DC belongs to one thread at a time, as a Windows DC does; its state has no lock.
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <span>
#include <string>
#include <vector>

#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/src/dc_path.h"
#include "platform/gdi/src/dib_section.h"
#include "platform/gdi/src/gdi_object.h"
#include "platform/gdi/src/region.h"
#include "platform/gdi/src/surface.h"
#include "platform/win/src/kernel_handles.h"

namespace kp::gdi {

struct DcState;
class DeviceContext;
class MetafileRecorder;

// What a brush object (OBJ_BRUSH) gives the raster code. Brush classes derive from it.
class BrushBase : public Object {
 public:
  DWORD Type() const override { return OBJ_BRUSH; }
  // A hollow brush paints nothing.
  virtual bool Hollow() const = 0;
  // Whether every pixel of the pattern has one colour (solid brushes and the DC brush).
  virtual bool Uniform() const { return false; }
  // The brush's RGB pixels (0x00RRGGBB) for `count` surface pixels of row `y` from column
  // `x` on. `origin` is the brush origin in surface coordinates (patterns repeat from it);
  // `state` gives the text and background colours that hatched and monochrome pattern
  // brushes use, and the DC brush colour.
  virtual void PatternRow(const DcState& state, POINT origin, LONG x, LONG y, LONG count, uint32_t* out) const = 0;
};

// The selection slots of a DC, one per kind of object.
enum class Slot { kPen, kBrush, kFont, kBitmap, kPalette, kCount };
constexpr size_t kSlotCount = static_cast<size_t>(Slot::kCount);

struct SelectedObject {
  HGDIOBJ handle = nullptr;
  std::shared_ptr<Object> object;  // keeps the object alive while it is selected
};

// Everything SaveDC saves and RestoreDC brings back.
struct DcState {
  std::array<SelectedObject, kSlotCount> selected;
  POINT window_org{};
  POINT viewport_org{};
  SIZE window_ext{1, 1};  // of the scaled mapping modes
  SIZE viewport_ext{1, 1};
  int map_mode = MM_TEXT;
  int graphics_mode = GM_COMPATIBLE;
  COLORREF text_color = RGB(0, 0, 0);
  COLORREF bk_color = RGB(255, 255, 255);
  int bk_mode = OPAQUE;
  int rop2 = R2_COPYPEN;
  int stretch_mode = BLACKONWHITE;
  int poly_fill_mode = ALTERNATE;
  float miter_limit = 10.0f;  // of wide pens' miter joins, in pen widths
  UINT text_align = 0;
  POINT brush_org{};  // device coordinates
  POINT current_position{};  // logical coordinates
  COLORREF dc_brush_color = RGB(255, 255, 255);
  COLORREF dc_pen_color = RGB(0, 0, 0);
  std::optional<Region> clip;  // the clip region in device coordinates; none: no clipping
  uint64_t clip_generation = 0;  // new at every change of the clip, so a metafile sees each
  int icm_mode = ICM_OFF;      // kept for the caller: the surfaces are sRGB
  std::wstring icm_profile;
};

// A printer page in device pixels, as GetDeviceCaps tells it.
struct PrinterMetrics {
  int x_dpi = 300;
  int y_dpi = 300;
  int physical_width = 0;
  int physical_height = 0;
  int offset_x = 0;  // of the printable area on the sheet
  int offset_y = 0;
  int printable_width = 0;
  int printable_height = 0;
};

// What makes a DC a printer's; the print layer derives its device (the printer, the job and the
// page being drawn) from it. The DC owns its device, so a DC deleted while printing ends the job.
class PrinterDevice {
 public:
  virtual ~PrinterDevice() = default;
  virtual PrinterMetrics Metrics() const = 0;
};

// Keeps a DC on the bitmap and visible region it must draw on where they change under it (a
// window DC held while its window is resized): asked at the start of every call made on the DC
// through its handle, on the thread that makes the call, which owns the DC.
class SurfaceFollower {
 public:
  virtual ~SurfaceFollower() = default;
  virtual void Follow(DeviceContext& dc) = 0;
};

class DeviceContext final : public Object {
 public:
  // A memory DC holding the default 1x1 monochrome bitmap, the stock pen, brush, font and
  // palette.
  static std::shared_ptr<DeviceContext> CreateMemory();
  // A DC on a window's bitmap: `origin` is where the DC's (0, 0) lies on the bitmap and
  // `visible` (surface coordinates) the part it may draw in.
  static std::shared_ptr<DeviceContext> CreateOnSurface(std::shared_ptr<DibSection> bitmap, POINT origin,
                                                        Region visible);
  // A printer DC: a memory DC (its default bitmap until a page is selected) with the device.
  static std::shared_ptr<DeviceContext> CreatePrinter(std::unique_ptr<PrinterDevice> device);
  ~DeviceContext() override;

  // Set once, before the DC gets its handle.
  void SetFollower(std::unique_ptr<SurfaceFollower> follower) { follower_ = std::move(follower); }
  SurfaceFollower* Follower() const { return follower_.get(); }
  // Puts a DC made by CreateOnSurface on another bitmap, origin or visible region.
  void Retarget(std::shared_ptr<DibSection> bitmap, POINT origin, Region visible);

  // The printer device of a printer DC, null for other DCs.
  PrinterDevice* Printer() const { return printer_.get(); }
  // A metafile DC: a memory DC whose drawing goes to its recorder; null for other DCs.
  static std::shared_ptr<DeviceContext> CreateMetafile(std::unique_ptr<MetafileRecorder> recorder);
  MetafileRecorder* Recorder() const { return recorder_.get(); }
  // Takes the recorder out, which makes the DC an ordinary memory DC.
  std::unique_ptr<MetafileRecorder> TakeRecorder();
  // Puts the default 1x1 bitmap of memory DCs back (a printer DC between pages).
  void SelectDefaultBitmap();

  DWORD Type() const override;  // OBJ_MEMDC or OBJ_DC
  int Describe(int size, void* out) const override;

  DcState& State() { return state_; }
  const DcState& State() const { return state_; }

  // The bitmap drawn on and a view of its pixels. Every drawing reaches the pixels through
  // Pixels(), so a DC whose pixels were never asked for left its bitmap as it was.
  const std::shared_ptr<DibSection>& Bitmap() const { return bitmap_; }
  Surface Pixels() const;
  bool PixelsTaken() const { return pixels_taken_.load(std::memory_order_relaxed); }
  // Whether the pixels were taken since the last ask; the next ask then answers false until they
  // are taken again.
  bool TakePixelsTaken() { return pixels_taken_.exchange(false, std::memory_order_relaxed); }

  // Logical to surface coordinates and back, through the mapping mode: the fixed modes scale
  // by the device's resolution (the printer's, else the screen's) and turn y upwards.
  POINT ToSurface(POINT logical) const;
  // Each of the points to `surface`, the mapping worked out once.
  void ToSurface(std::span<const POINT> logical, POINT* surface) const;
  // The start and the signed size in surface pixels of a logical extent from `at`.
  std::pair<POINT, SIZE> ToSurfaceExtent(POINT at, int width, int height) const;
  RECT ToSurface(const RECT& logical) const;  // corners ordered
  POINT FromSurface(POINT surface) const;
  // Device to surface: the DC's origin on its bitmap.
  POINT SurfaceOrigin() const { return origin_; }

  // Where drawing may write, in surface coordinates: the bitmap, the visible region and
  // the clip region together.
  const Region& Clip() const;
  // Call after changing State().clip (or, on a metafile DC, after recording a clip).
  void ClipChanged() {
    clip_cache_.reset();
    state_.clip_generation = ++clip_generations_;
  }

  // The selected brush; callers find it once for all the runs of a drawing call.
  std::shared_ptr<BrushBase> Brush() const;

  // The object in a slot, as a T (null when the slot is empty or holds another kind).
  template <class T>
  std::shared_ptr<T> SelectedAs(Slot slot) const {
    return std::dynamic_pointer_cast<T>(state_.selected[static_cast<size_t>(slot)].object);
  }
  // Puts an object into its slot and answers the handle it replaces. Bitmaps go through
  // SelectBitmap.
  HGDIOBJ Select(Slot slot, HGDIOBJ handle, std::shared_ptr<Object> object);
  // Selects a bitmap and answers the previous one's handle; null (ERROR_INVALID_PARAMETER)
  // when the bitmap is selected into another DC.
  HGDIOBJ SelectBitmap(HBITMAP handle, std::shared_ptr<DibSection> bitmap);

  // The path that BeginPath opens and EndPath closes.
  DcPath& Path() { return path_; }
  const DcPath& Path() const { return path_; }

  // SaveDC and RestoreDC.
  int Save();
  bool Restore(int level);

 private:
  DeviceContext(std::shared_ptr<DibSection> bitmap, POINT origin, std::optional<Region> visible);

  // The mapping's scale on each axis as device units over logical units (negative where y
  // turns upwards), and the device's resolution.
  struct Scale {
    int64_t x_device = 1, x_logical = 1, y_device = 1, y_logical = 1;
    bool Unit() const { return x_device == x_logical && y_device == y_logical; }
  };
  Scale MappingScale() const;
  POINT ToSurface(POINT logical, const Scale& scale) const;
  std::pair<int, int> Resolution() const;

  std::shared_ptr<DibSection> bitmap_;
  std::unique_ptr<PrinterDevice> printer_;
  std::unique_ptr<MetafileRecorder> recorder_;
  std::unique_ptr<SurfaceFollower> follower_;
  POINT origin_{};
  std::optional<Region> visible_;  // none for a memory DC: the whole bitmap
  DcState state_;
  DcPath path_;
  std::vector<DcState> saved_;
  mutable std::optional<Region> clip_cache_;
  uint64_t clip_generations_ = 0;
  mutable std::atomic<bool> pixels_taken_{false};
};

// True, with ERROR_NOT_SUPPORTED, for a metafile DC: for the drawing it does not record.
inline bool RefusesDrawing(const DeviceContext& dc) {
  if (!dc.Recorder()) return false;
  SetLastError(ERROR_NOT_SUPPORTED);
  return true;
}

// Combines the DC's clip region with `region` (device coordinates) as ExtSelectClipRgn
// does: a null region with kCopy removes the clip region. Answers the complexity of what
// can then be drawn (NULLREGION, SIMPLEREGION, COMPLEXREGION) or ERROR.
int CombineClip(DeviceContext& dc, const Region* region, RegionOp op);

// The DC a handle names, brought onto its current surface by its follower; null with
// ERROR_INVALID_HANDLE otherwise.
std::shared_ptr<DeviceContext> LookupDC(HDC handle);
// The same without the follower, for a look at a DC that another thread may be using.
std::shared_ptr<DeviceContext> FindDC(HDC handle);

// Runs `body` on the DC that `handle` names, inside the guard of an exported function;
// `failure` (ERROR_INVALID_HANDLE) when the handle names no DC.
template <class Result, class Body>
Result WithDC(HDC handle, Result failure, Body&& body) {
  return kernel::Guarded<Result>(failure, [&]() -> Result {
    const auto dc = LookupDC(handle);
    return dc ? body(*dc) : failure;
  });
}

// Stock objects that other parts of the drawing layer make (pens, brushes, fonts) are
// registered by index (WHITE_BRUSH ... DC_PEN) before first use, usually by a static
// registrar in the file that defines the class. GetStockObject makes each once and keeps
// it for the life of the process; DeleteObject of a stock object does nothing.
using StockMaker = std::shared_ptr<Object> (*)();
bool RegisterStockObject(int index, StockMaker maker);
bool IsStockObject(HGDIOBJ handle);
// GetStockObject: null for an index out of range or one that nothing registered.
HGDIOBJ StockObject(int index);

// The screen that GetDeviceCaps describes for every DC; the host sets it (default: 1920 x
// 1080 pixels at 96 DPI, 60 Hz).
struct ScreenMetrics {
  int width = 1920;
  int height = 1080;
  int dpi = 96;
  int refresh = 60;
};
void SetScreenMetrics(const ScreenMetrics& metrics);
ScreenMetrics GetScreenMetrics();

// The profile SetICMProfileW kept for the DC (empty when none or not a DC).
std::wstring SelectedColorProfile(HDC dc);

// Calls `run(x0, x1)` for each part of the run [x0, x1) of row `y` that `clip` holds.
template <class Run>
void ForEachClipRun(const Region& clip, LONG y, LONG x0, LONG x1, Run&& run) {
  const auto& rects = clip.Rects();
  auto it = std::partition_point(rects.begin(), rects.end(), [y](const RECT& r) { return r.bottom <= y; });
  for (; it != rects.end() && it->top <= y; ++it) {
    const LONG left = std::max(x0, it->left);
    const LONG right = std::min(x1, it->right);
    if (left < right) run(left, right);
  }
}

// The DC's brush origin in surface coordinates: patterns repeat from it.
POINT BrushOrigin(const DeviceContext& dc);

// Drawing helpers for pens and shapes, in surface coordinates and clipped by the DC;
// `surface` is the DC's pixels (dc.Pixels()), made once by the caller for all its runs.
// The parts of the run [x0, x1) of row `y` that the clip holds, combined with `mix` in place.
void MixSpan(const DeviceContext& dc, const Surface& surface, LONG y, LONG x0, LONG x1, ConstantMix mix);
// The mix that the ROP3 table `index` makes with `brush` (the DC's, found once by the caller)
// when the brush has one colour or the table does not use it; none otherwise, and none for a
// hollow brush when the table uses it.
std::optional<ConstantMix> UniformMix(const DeviceContext& dc, const Surface& surface, const BrushBase* brush,
                                      uint8_t index);
// A run [x0, x1) of row `y` combined with the DC's brush by the ROP3 code `rop` (as
// PatBlt does); nothing for a hollow brush when the code uses the pattern.
void PatternSpan(const DeviceContext& dc, const Surface& surface, LONG y, LONG x0, LONG x1, DWORD rop);
// The same with the DC's brush as the caller found it once for all its runs (dc.Brush()).
void PatternSpan(const DeviceContext& dc, const Surface& surface, const BrushBase* brush, LONG y, LONG x0, LONG x1,
                 DWORD rop);

}  // namespace kp::gdi
