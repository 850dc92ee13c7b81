// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/gdi/src/device_context.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <mutex>

#include "platform/gdi/src/metafile_recorder.h"
#include "platform/gdi/src/palette_object.h"
#include "platform/gdi/src/rop3.h"

namespace kp::gdi {
namespace {

// The default bitmap of memory DCs is stock object 21, out of GetStockObject's range.
constexpr int kDefaultBitmap = STOCK_LAST + 2;
// The tables below run from index 0 to kDefaultBitmap; an index without a maker keeps a null
// handle.
constexpr int kStockCount = kDefaultBitmap + 1;

// The 20 static colours of the default palette.
constexpr std::array<PALETTEENTRY, 20> kDefaultPalette{{
    {0, 0, 0, 0},       {128, 0, 0, 0},     {0, 128, 0, 0},     {128, 128, 0, 0},   {0, 0, 128, 0},
    {128, 0, 128, 0},   {0, 128, 128, 0},   {192, 192, 192, 0}, {192, 220, 192, 0}, {166, 202, 240, 0},
    {255, 251, 240, 0}, {160, 160, 164, 0}, {128, 128, 128, 0}, {255, 0, 0, 0},     {0, 255, 0, 0},
    {255, 255, 0, 0},   {0, 0, 255, 0},     {255, 0, 255, 0},   {0, 255, 255, 0},   {255, 255, 255, 0},
}};

std::shared_ptr<Object> MakeDefaultPalette() { return std::make_shared<Palette>(kDefaultPalette); }
std::shared_ptr<Object> MakeDefaultBitmap() { return DibSection::CreateDeviceBitmap(1, 1, 1); }

class StockObjects {
 public:
  static StockObjects& Instance() {
    static StockObjects* const stock = new StockObjects();  // never destroyed, as the object table
    return *stock;
  }

  // Replaces the maker for an index, but an object already made from the earlier one stays,
  // because Get looks at the handle first.
  bool Register(int index, StockMaker maker) {
    if (index < 0 || index >= kStockCount) return false;
    std::lock_guard lock(mutex_);
    makers_[index] = maker;
    return true;
  }

  // Makes the object on first use and answers the same handle from then on. The maker runs while
  // mutex_ is held, so it must not call back into the stock functions: std::mutex is not recursive
  // and the thread would block on itself. A maker that answers null leaves the entry empty, and
  // the next call tries again.
  HGDIOBJ Get(int index) {
    if (index < 0 || index >= kStockCount) return nullptr;
    std::lock_guard lock(mutex_);
    if (!handles_[index] && makers_[index]) {
      if (auto object = makers_[index]()) handles_[index] = InsertObject(std::move(object));
    }
    return handles_[index];
  }

  bool Contains(HGDIOBJ handle) {
    // Entries not made yet are null, so without this check a null handle would count as a stock
    // object.
    if (!handle) return false;
    std::lock_guard lock(mutex_);
    return std::find(handles_.begin(), handles_.end(), handle) != handles_.end();
  }

 private:
  StockObjects() {
    makers_[DEFAULT_PALETTE] = MakeDefaultPalette;
    makers_[kDefaultBitmap] = MakeDefaultBitmap;
  }

  std::mutex mutex_;
  std::array<StockMaker, kStockCount> makers_{};
  std::array<HGDIOBJ, kStockCount> handles_{};
};

// Answers the handle together with a reference to its object, or both empty when no maker gave
// one; a DC slot filled from it can therefore be empty.
SelectedObject StockSelection(int index) {
  const HGDIOBJ handle = StockObjects::Instance().Get(index);
  if (!handle) return {};
  return {handle, LookupObject(handle)};
}

std::mutex screen_mutex;
ScreenMetrics screen;

}  // namespace

bool RegisterStockObject(int index, StockMaker maker) { return StockObjects::Instance().Register(index, maker); }
bool IsStockObject(HGDIOBJ handle) { return StockObjects::Instance().Contains(handle); }
// Stops at STOCK_LAST, so the default bitmap kept above it cannot be had by index from outside;
// StockSelection goes to the table directly.
HGDIOBJ StockObject(int index) {
  return index >= 0 && index <= STOCK_LAST ? StockObjects::Instance().Get(index) : nullptr;
}

void SetScreenMetrics(const ScreenMetrics& metrics) {
  std::lock_guard lock(screen_mutex);
  screen = metrics;
}

ScreenMetrics GetScreenMetrics() {
  std::lock_guard lock(screen_mutex);
  return screen;
}

// The bitmap slot is left empty here: CreateMemory fills it, while a DC made by CreateOnSurface
// keeps it empty and holds its bitmap only in bitmap_.
DeviceContext::DeviceContext(std::shared_ptr<DibSection> bitmap, POINT origin, std::optional<Region> visible)
    : bitmap_(std::move(bitmap)), origin_(origin), visible_(std::move(visible)) {
  state_.selected[static_cast<size_t>(Slot::kPen)] = StockSelection(BLACK_PEN);
  state_.selected[static_cast<size_t>(Slot::kBrush)] = StockSelection(WHITE_BRUSH);
  state_.selected[static_cast<size_t>(Slot::kFont)] = StockSelection(SYSTEM_FONT);
  state_.selected[static_cast<size_t>(Slot::kPalette)] = StockSelection(DEFAULT_PALETTE);
}

std::shared_ptr<DeviceContext> DeviceContext::CreateMemory() {
  SelectedObject bitmap = StockSelection(kDefaultBitmap);
  auto section = std::dynamic_pointer_cast<DibSection>(bitmap.object);
  if (!section) return nullptr;
  // The constructor is private, so std::make_shared could not call it. Passing no visible region
  // is what marks a memory DC, and SelectBitmap accepts only such DCs.
  std::shared_ptr<DeviceContext> dc(new DeviceContext(section, POINT{}, std::nullopt));
  dc->state_.selected[static_cast<size_t>(Slot::kBitmap)] = std::move(bitmap);
  return dc;
}

std::shared_ptr<DeviceContext> DeviceContext::CreateOnSurface(std::shared_ptr<DibSection> bitmap, POINT origin,
                                                              Region visible) {
  return std::shared_ptr<DeviceContext>(new DeviceContext(std::move(bitmap), origin, std::move(visible)));
}

// Without a visible region SelectBitmap still works on a printer DC, so pages can be selected into
// it, while printer_ makes Type answer OBJ_DC. If the memory DC cannot be made, the device is
// destroyed with the argument.
std::shared_ptr<DeviceContext> DeviceContext::CreatePrinter(std::unique_ptr<PrinterDevice> device) {
  auto dc = CreateMemory();
  if (dc) dc->printer_ = std::move(device);
  return dc;
}

std::shared_ptr<DeviceContext> DeviceContext::CreateMetafile(std::unique_ptr<MetafileRecorder> recorder) {
  auto dc = CreateMemory();
  if (dc) dc->recorder_ = std::move(recorder);
  return dc;
}

std::unique_ptr<MetafileRecorder> DeviceContext::TakeRecorder() { return std::move(recorder_); }

void DeviceContext::SelectDefaultBitmap() {
  SelectedObject bitmap = StockSelection(kDefaultBitmap);
  auto section = std::dynamic_pointer_cast<DibSection>(bitmap.object);
  if (!section) return;
  SelectBitmap(static_cast<HBITMAP>(bitmap.handle), std::move(section));
}

// Also runs for the stock bitmap and for window bitmaps, which this class does not attach, so
// Detach has to accept a DC that is not attached.
DeviceContext::~DeviceContext() {
  if (bitmap_) bitmap_->Detach(this);
}

DWORD DeviceContext::Type() const {
  // Asked first because a metafile DC is built as a memory DC and would otherwise answer
  // OBJ_MEMDC.
  if (recorder_) return recorder_->DcType();
  return visible_ || printer_ ? OBJ_DC : OBJ_MEMDC;
}

int DeviceContext::Describe(int /*size*/, void* /*out*/) const { return 0; }

// The clip in state_ is in device coordinates and needs no change when the origin moves. The
// cached clip is in surface coordinates and depends on all three values, so it has to be dropped.
void DeviceContext::Retarget(std::shared_ptr<DibSection> bitmap, POINT origin, Region visible) {
  bitmap_ = std::move(bitmap);
  origin_ = origin;
  visible_ = std::move(visible);
  ClipChanged();
}

Surface DeviceContext::Pixels() const {
  pixels_taken_.store(true, std::memory_order_relaxed);
  return Surface::Of(*bitmap_);
}


namespace {

// Logical units per inch of the fixed mapping modes, 0 for the others.
int UnitsPerInch(int map_mode) {
  switch (map_mode) {
    case MM_LOMETRIC:
      return 254;
    case MM_HIMETRIC:
      return 2540;
    case MM_LOENGLISH:
      return 100;
    case MM_HIENGLISH:
      return 1000;
    case MM_TWIPS:
      return 1440;
    default:
      return 0;
  }
}

}  // namespace

DeviceContext::Scale DeviceContext::MappingScale() const {
  if (state_.map_mode == MM_ISOTROPIC || state_.map_mode == MM_ANISOTROPIC) {
    // Extents must not be zero: ToSurface divides by the window extents and FromSurface by the
    // viewport extents.
    return {state_.viewport_ext.cx, state_.window_ext.cx, state_.viewport_ext.cy, state_.window_ext.cy};
  }
  const int units = UnitsPerInch(state_.map_mode);
  if (units == 0) return {};
  const auto [x_dpi, y_dpi] = Resolution();
  // In MM_LOMETRIC at 96 DPI this is 96/254 across and -96/254 down, so logical (254, 254) lies 96
  // pixels to the right of the origin and 96 above it.
  return {x_dpi, units, -y_dpi, units};
}

std::pair<int, int> DeviceContext::Resolution() const {
  if (printer_) {
    const PrinterMetrics metrics = printer_->Metrics();
    return {metrics.x_dpi, metrics.y_dpi};
  }
  const int dpi = GetScreenMetrics().dpi;
  return {dpi, dpi};
}

namespace {

// value * numerator / denominator rounded half away from zero; the denominator is not 0.
int64_t ScaleRounded(int64_t value, int64_t numerator, int64_t denominator) {
  // With the sign moved to the numerator, the sign of the product alone picks the rounding branch
  // below.
  if (denominator < 0) {
    numerator = -numerator;
    denominator = -denominator;
  }
  const int64_t product = value * numerator;
  const int64_t twice = 2 * denominator;
  // Adding half a denominator before a division that truncates rounds the half outwards. For 5 * 1
  // / 2 this is (10 + 2) / 4 = 3, and for -5 it is -((10 + 2) / 4) = -3.
  return product >= 0 ? (2 * product + denominator) / twice : -((-2 * product + denominator) / twice);
}

// Holds far coordinates at the ends of LONG's range, where a plain cast would wrap them round to
// the other side.
LONG Clamped(int64_t value) {
  return static_cast<LONG>(
      std::clamp<int64_t>(value, std::numeric_limits<LONG>::min(), std::numeric_limits<LONG>::max()));
}

}  // namespace

POINT DeviceContext::ToSurface(POINT logical) const { return ToSurface(logical, MappingScale()); }

void DeviceContext::ToSurface(std::span<const POINT> logical, POINT* surface) const {
  // One scale serves every point, so a change of the screen metrics during the loop cannot split a
  // figure between two resolutions. Each point is read before its result is written.
  const Scale scale = MappingScale();
  if (scale.Unit()) {
    // Only moved: the shift is worked out once for all the points.
    const int64_t dx = int64_t{state_.viewport_org.x} + origin_.x - state_.window_org.x;
    const int64_t dy = int64_t{state_.viewport_org.y} + origin_.y - state_.window_org.y;
    for (const POINT& p : logical) *surface++ = {ShiftClamped(p.x, dx), ShiftClamped(p.y, dy)};
    return;
  }
  for (const POINT& p : logical) *surface++ = ToSurface(p, scale);
}

POINT DeviceContext::ToSurface(POINT logical, const Scale& scale) const {
  if (scale.Unit()) {
    return {ShiftClamped(logical.x, int64_t{state_.viewport_org.x} + origin_.x - state_.window_org.x),
            ShiftClamped(logical.y, int64_t{state_.viewport_org.y} + origin_.y - state_.window_org.y)};
  }
  // The window origin comes off before scaling, and the viewport and surface origins are added
  // after it, unscaled. With window origin 10, scale 200/100, viewport origin 5 and surface origin
  // 20, logical 60 becomes 50 * 2 + 5 + 20 = 125.
  const int64_t x = ScaleRounded(int64_t{logical.x} - state_.window_org.x, scale.x_device, scale.x_logical);
  const int64_t y = ScaleRounded(int64_t{logical.y} - state_.window_org.y, scale.y_device, scale.y_logical);
  return {Clamped(x + state_.viewport_org.x + origin_.x), Clamped(y + state_.viewport_org.y + origin_.y)};
}

std::pair<POINT, SIZE> DeviceContext::ToSurfaceExtent(POINT at, int width, int height) const {
  const POINT start = ToSurface(at);
  if (MappingScale().Unit()) return {start, SIZE{width, height}};
  // Both ends are mapped and subtracted, rather than the size being scaled, so that neighbouring
  // extents meet. At scale 3/2, widths of 1 starting at 0 and at 1 become 2 and 1 pixels and join
  // at pixel 2. Where y turns upwards, a positive height gives a negative cy.
  const POINT end = ToSurface(POINT{Clamped(int64_t{at.x} + width), Clamped(int64_t{at.y} + height)});
  return {start, SIZE{end.x - start.x, end.y - start.y}};
}

RECT DeviceContext::ToSurface(const RECT& logical) const {
  const POINT a = ToSurface(POINT{logical.left, logical.top});
  const POINT b = ToSurface(POINT{logical.right, logical.bottom});
  // A negative scale swaps the mapped corners, so they are put in order again.
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

POINT DeviceContext::FromSurface(POINT surface) const {
  const Scale scale = MappingScale();
  if (scale.Unit()) {
    return {ShiftClamped(surface.x, int64_t{state_.window_org.x} - origin_.x - state_.viewport_org.x),
            ShiftClamped(surface.y, int64_t{state_.window_org.y} - origin_.y - state_.viewport_org.y)};
  }
  // Undoes the steps of ToSurface in reverse order with the fractions turned over. Rounding means
  // a round trip need not give the same point: at scale 1/2, logical 1 goes to pixel 1, which
  // comes back as 2.
  const int64_t x = ScaleRounded(int64_t{surface.x} - origin_.x - state_.viewport_org.x, scale.x_logical, scale.x_device);
  const int64_t y = ScaleRounded(int64_t{surface.y} - origin_.y - state_.viewport_org.y, scale.y_logical, scale.y_device);
  return {Clamped(x + state_.window_org.x), Clamped(y + state_.window_org.y)};
}

// Worked out on first use and kept until ClipChanged, so every change of the bitmap, origin,
// visible region or clip must call that. The reference answered is valid only until then.
const Region& DeviceContext::Clip() const {
  if (clip_cache_) return *clip_cache_;
  Region clip(RECT{0, 0, bitmap_->Width(), bitmap_->Height()});
  if (visible_) clip = clip.Combined(*visible_, RegionOp::kAnd);
  if (state_.clip) {
    // A copy is moved, because state_.clip must stay in device coordinates. With origin (10, 20),
    // a clip of (0, 0, 5, 5) becomes (10, 20, 15, 25) on the surface.
    Region moved = *state_.clip;
    moved.Offset(origin_.x, origin_.y);
    clip = clip.Combined(moved, RegionOp::kAnd);
  }
  clip_cache_ = std::move(clip);
  return *clip_cache_;
}

POINT BrushOrigin(const DeviceContext& dc) {
  const POINT device = dc.State().brush_org;
  const POINT origin = dc.SurfaceOrigin();
  return POINT{device.x + origin.x, device.y + origin.y};
}

std::shared_ptr<BrushBase> DeviceContext::Brush() const { return SelectedAs<BrushBase>(Slot::kBrush); }

// Does not check that the object suits the slot; SelectedAs answers null if it does not. The
// slot's reference to the old object is dropped here, so the handle answered does not keep that
// object alive.
HGDIOBJ DeviceContext::Select(Slot slot, HGDIOBJ handle, std::shared_ptr<Object> object) {
  SelectedObject& selected = state_.selected[static_cast<size_t>(slot)];
  const HGDIOBJ previous = selected.handle;
  selected = {handle, std::move(object)};
  return previous;
}

HGDIOBJ DeviceContext::SelectBitmap(HBITMAP handle, std::shared_ptr<DibSection> bitmap) {
  if (visible_ || !bitmap) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // Many memory DCs hold the one default bitmap at once, so stock bitmaps skip the
  // one-DC-at-a-time claim that Attach makes. Attaching comes before anything changes, so a
  // refusal leaves the DC on its old bitmap.
  const bool stock = IsStockObject(handle);
  if (!stock && !bitmap->Attach(this)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // Selecting the current bitmap again must not give up the claim just made on it.
  if (bitmap_ != bitmap) bitmap_->Detach(this);
  bitmap_ = bitmap;
  ClipChanged();
  return Select(Slot::kBitmap, handle, std::move(bitmap));
}

// The copy shares ownership of the selected objects, so they live at least as long as the saved
// level. Levels count from 1.
int DeviceContext::Save() {
  saved_.push_back(state_);
  return static_cast<int>(saved_.size());
}

// The saved bitmap comes back through SelectBitmap, so it is only taken back when no other
// DC has selected it meanwhile.
bool DeviceContext::Restore(int level) {
  const int count = static_cast<int>(saved_.size());
  // A negative level counts back from the newest: with 3 saved, -1 becomes 3 and -3 becomes 1.
  // Zero stays 0 and is refused below.
  if (level < 0) level += count + 1;
  if (level < 1 || level > count) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  DcState restored = std::move(saved_[static_cast<size_t>(level - 1)]);
  // Restoring a level also discards all those saved after it.
  saved_.resize(static_cast<size_t>(level - 1));
  const SelectedObject bitmap = restored.selected[static_cast<size_t>(Slot::kBitmap)];
  // The current bitmap stays in the slot for now, so the slot still agrees with bitmap_ until
  // SelectBitmap changes both, or neither if it refuses.
  restored.selected[static_cast<size_t>(Slot::kBitmap)] = state_.selected[static_cast<size_t>(Slot::kBitmap)];
  state_ = std::move(restored);
  // The restored state carries an old clip_generation. The counter lies outside the saved state,
  // so this gives it a number not used before on this DC.
  ClipChanged();
  if (!visible_) {
    SelectBitmap(static_cast<HBITMAP>(bitmap.handle), std::dynamic_pointer_cast<DibSection>(bitmap.object));
  }
  return true;
}

// Without a clip region the DC may draw on the whole bitmap, so that is what RGN_AND,
// RGN_DIFF and the others combine with.
namespace {

// What a DC without a clip region may draw in, device coordinates: its bitmap, or for a
// metafile DC every coordinate a metafile holds.
RECT Unclipped(const DeviceContext& dc) {
  if (dc.Recorder()) {
    constexpr LONG kFar = 1 << 30;
    return {-kFar, -kFar, kFar, kFar};
  }
  const POINT origin = dc.SurfaceOrigin();
  // Device coordinates, so the surface origin is taken off: a 100 x 80 bitmap with origin (10, 20)
  // gives (-10, -20, 90, 60).
  return {-origin.x, -origin.y, dc.Bitmap()->Width() - origin.x, dc.Bitmap()->Height() - origin.y};
}

}  // namespace

int CombineClip(DeviceContext& dc, const Region* region, RegionOp op) {
  DcState& state = dc.State();
  if (!region) {
    if (op != RegionOp::kCopy) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return ERROR;
    }
    state.clip.reset();
  } else if (op == RegionOp::kCopy) {
    state.clip = *region;
  } else {
    // The present clip is the left operand, which matters for operations such as a difference that
    // are not symmetric.
    state.clip = (state.clip ? *state.clip : Region(Unclipped(dc))).Combined(*region, op);
  }
  // Must come before Clip() is asked below, or the answer would describe the cached region from
  // before the change.
  dc.ClipChanged();
  // A metafile DC's clip is not bounded by a bitmap.
  if (dc.Recorder()) return state.clip ? state.clip->Complexity() : SIMPLEREGION;
  return dc.Clip().Complexity();
}

std::shared_ptr<DeviceContext> FindDC(HDC handle) { return LookupObjectAs<DeviceContext>(handle); }

std::shared_ptr<DeviceContext> LookupDC(HDC handle) {
  auto dc = FindDC(handle);
  // The follower may retarget the DC, so it runs before the caller sees the bitmap, origin or
  // clip.
  if (dc && dc->Follower()) dc->Follower()->Follow(*dc);
  return dc;
}

void MixSpan(const DeviceContext& dc, const Surface& surface, LONG y, LONG x0, LONG x1, ConstantMix mix) {
  ForEachClipRun(dc.Clip(), y, x0, x1,
                 [&](LONG left, LONG right) { MixNative(surface, left, y, right - left, mix); });
}

std::optional<ConstantMix> UniformMix(const DeviceContext& dc, const Surface& surface, const BrushBase* brush,
                                      uint8_t index) {
  // Tested before the brush, so a missing or hollow brush does not stop an operation that ignores
  // the pattern; the 0 stands in for the unused colour.
  if (!Rop3UsesPattern(index)) return MixOfConstant(surface, index, 0);
  if (!brush || brush->Hollow() || !brush->Uniform()) return std::nullopt;
  uint32_t colour = 0;
  brush->PatternRow(dc.State(), POINT{}, 0, 0, 1, &colour);  // the same everywhere
  return MixOfConstant(surface, index, NativeOf(surface, colour));
}

void PatternSpan(const DeviceContext& dc, const Surface& surface, LONG y, LONG x0, LONG x1, DWORD rop) {
  // The local reference keeps the brush alive for the whole call, since the overload takes a bare
  // pointer.
  const std::shared_ptr<BrushBase> brush = Rop3UsesPattern(Rop3Index(rop)) ? dc.Brush() : nullptr;
  PatternSpan(dc, surface, brush.get(), y, x0, x1, rop);
}

void PatternSpan(const DeviceContext& dc, const Surface& surface, const BrushBase* brush, LONG y, LONG x0, LONG x1,
                 DWORD rop) {
  const uint8_t index = Rop3Index(rop);
  if (const std::optional<ConstantMix> mix = UniformMix(dc, surface, brush, index)) {
    MixSpan(dc, surface, y, x0, x1, *mix);
    return;
  }
  // Reached only when the operation needs the pattern, so without a brush that paints there is
  // nothing to draw.
  if (!brush || brush->Hollow()) return;
  // A pattern that varies along the row is made and combined a piece at a time.
  constexpr LONG kPiece = 256;
  std::array<uint32_t, kPiece> pattern;
  std::array<uint32_t, kPiece> row{};
  const POINT origin = BrushOrigin(dc);
  ForEachClipRun(dc.Clip(), y, x0, x1, [&](LONG left, LONG right) {
    for (LONG at = left; at < right; at += kPiece) {
      // A run of 600 pixels is done as 256, 256 and 88. PatternRow gets the absolute column, so
      // the pattern continues unbroken from piece to piece and across clip runs.
      const LONG count = std::min(kPiece, right - at);
      brush->PatternRow(dc.State(), origin, at, y, count, pattern.data());
      RgbToNative(surface, pattern.data(), pattern.data(), count);
      // The row buffer holds the destination going in and the result coming out; the read is
      // skipped when the operation ignores the destination.
      if (Rop3UsesDest(index)) ReadNative(surface, at, y, count, row.data());
      SurfaceRop3Row(surface, index, pattern.data(), nullptr, row.data(), count);
      WriteNative(surface, at, y, count, row.data());
    }
  });
}

}  // namespace kp::gdi
