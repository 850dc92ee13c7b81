// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/cursor.h"

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/gdi/bitmap.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"
#include "platform/ui/core/src/api_guard.h"
#include "platform/ui/core/src/bitmap_pixels.h"
#include "platform/ui/core/src/monitor_screens.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/window_host.h"

namespace {

using kp::ui::CursorImage;

// One predefined cursor: the resource number that programs load it by, and its hot spot in pixels
// from the top left corner.
struct SystemCursor {
  UINT id;
  POINT hotspot;
};

// The hot spots of the 32 x 32 system cursors.
constexpr std::array<SystemCursor, 16> kSystemCursors{{
    {32512, {0, 0}}, {32513, {16, 16}}, {32514, {16, 16}}, {32515, {16, 16}}, {32516, {16, 0}},
    {32640, {16, 16}}, {32641, {16, 16}}, {32642, {16, 16}}, {32643, {16, 16}}, {32644, {16, 16}},
    {32645, {16, 16}}, {32646, {16, 16}}, {32648, {16, 16}}, {32649, {6, 0}}, {32650, {0, 0}},
    {32651, {0, 0}},
}};
constexpr int kSystemCursorSize = 32;

// What an icon or cursor handle stands for. It is shared as const once inserted, so readers use it
// without the lock. System cursors leave `image.pixels` and `and_mask` empty, and code that
// indexes either must allow for that.
struct IconObject {
  bool icon = false;
  bool has_color = false;
  CursorImage image;
  std::vector<uint8_t> and_mask;  // per pixel: 1 where the screen shows through
};

// Handles are serial numbers above a base, never reused, so a stale handle names nothing.
constexpr uintptr_t kHandleBase = 0x30000;

// The process-wide cursor state, with `lock` guarding every other field. The cursor shows while
// `display_count` is 0 or more, and an empty `clip` means the pointer may go anywhere on the
// virtual screen. `next_serial` starts at 17, just after the system cursors.
struct CursorState {
  std::mutex lock;
  std::map<uintptr_t, std::shared_ptr<const IconObject>> objects;
  uintptr_t next_serial = kSystemCursors.size() + 1;
  HCURSOR current = nullptr;
  int display_count = 0;
  std::optional<RECT> clip;
};

CursorState& State() {
  static CursorState* const state = new CursorState;  // never destroyed: used until exit
  return *state;
}

// Serial 1 becomes 0x30004 and serial 17 becomes 0x30044. Lookup and Destroy undo this arithmetic,
// so the three must change together.
HICON HandleOf(uintptr_t serial) { return reinterpret_cast<HICON>(kHandleBase + serial * 4); }

// Carries only the id, size and hot spot. With no pixels stored, DrawIconEx succeeds without
// drawing anything for such a cursor.
std::shared_ptr<const IconObject> MakeSystemCursor(const SystemCursor& system) {
  auto object = std::make_shared<IconObject>();
  object->image.system_id = system.id;
  object->image.width = kSystemCursorSize;
  object->image.height = kSystemCursorSize;
  object->image.hotspot = system.hotspot;
  return object;
}

// System cursors have the serials 1 to 16 and exist from the start.
void AddSystemCursors(CursorState& state) {
  for (size_t i = 0; i < kSystemCursors.size(); ++i) state.objects[i + 1] = MakeSystemCursor(kSystemCursors[i]);
}

// Resolves a handle to its object, or null for anything that is not a live handle. The shared
// pointer keeps the object alive for the caller even when another thread destroys the handle
// meanwhile. It takes the state lock, so callers must not hold it.
std::shared_ptr<const IconObject> Lookup(HICON handle) {
  CursorState& state = State();
  const std::lock_guard guard(state.lock);
  // Filling comes before the handle check, so that even a null handle creates the system cursors;
  // LoadSystemCursor relies on this.
  if (state.objects.empty()) AddSystemCursors(state);
  const auto value = reinterpret_cast<uintptr_t>(handle);
  if (value <= kHandleBase || (value - kHandleBase) % 4 != 0) return nullptr;
  const auto found = state.objects.find((value - kHandleBase) / 4);
  return found == state.objects.end() ? nullptr : found->second;
}

// Stores the object under a fresh serial and returns its handle.
HICON Insert(std::shared_ptr<const IconObject> object) {
  CursorState& state = State();
  const std::lock_guard guard(state.lock);
  // The system cursors must go in first: once the table holds any object it no longer counts as
  // empty, and they would never be added.
  if (state.objects.empty()) AddSystemCursors(state);
  const uintptr_t serial = state.next_serial++;
  state.objects[serial] = std::move(object);
  return HandleOf(serial);
}

bool IsSystem(uintptr_t serial) { return serial >= 1 && serial <= kSystemCursors.size(); }

// Finds a predefined cursor by its number. The position in the table gives the serial: 32513 is at
// index 1, so it has serial 2 and the handle 0x30008. Repeated loads return the same handle.
HCURSOR LoadSystemCursor(HINSTANCE instance, LPCWSTR name) {
  const auto id = reinterpret_cast<uintptr_t>(name);
  const auto system = std::find_if(kSystemCursors.begin(), kSystemCursors.end(),
                                   [id](const SystemCursor& c) { return c.id == id; });
  if (instance || !IS_INTRESOURCE(name) || system == kSystemCursors.end()) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  Lookup(nullptr);  // makes the system cursors
  return HandleOf(static_cast<uintptr_t>(system - kSystemCursors.begin()) + 1);
}

BOOL InvalidParameter() {
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}

// Builds the object from the caller's bitmaps: the AND mask decides where the screen shows
// through; colour pixels keep their alpha when they come from a 32-bit bitmap with any alpha.
std::shared_ptr<IconObject> FromBitmaps(const ICONINFO& info) {
  // Pixels arrive as 32-bit values whatever the bitmap's depth; a mask pixel counts as set when
  // any of its low 24 bits is set.
  const auto mask_read = kp::ui::ReadBitmapPixels(info.hbmMask);
  if (!mask_read) return nullptr;
  const std::vector<uint32_t>* const mask = &mask_read->pixels;
  const int mask_width = mask_read->width, mask_height = mask_read->height;
  auto object = std::make_shared<IconObject>();
  object->icon = info.fIcon != FALSE;
  object->has_color = info.hbmColor != nullptr;
  CursorImage& image = object->image;
  image.width = mask_width;
  // Without a colour bitmap the mask holds two images stacked, so a 32 x 64 mask describes a 32 x
  // 32 cursor.
  image.height = object->has_color ? mask_height : mask_height / 2;
  std::vector<uint32_t> color;
  if (object->has_color) {
    auto read = kp::ui::ReadBitmapPixels(info.hbmColor);
    // The sizes must agree because the loops below index the mask with the colour bitmap's pixel
    // positions.
    if (!read || read->width != image.width || read->height != image.height) return nullptr;
    color = std::move(read->pixels);
    const bool has_alpha = read->bits == 32 && kp::ui::HasAlpha(color);
    if (!has_alpha) {
      // Without usable alpha the mask supplies it: a set mask pixel becomes fully transparent 0,
      // and any other gets alpha 0xFF, so 0x00112233 turns into 0xFF112233.
      for (size_t i = 0; i < color.size(); ++i) color[i] = ((*mask)[i] & 0xFFFFFF) ? 0 : color[i] | 0xFF000000u;
    }
  } else {
    // The XOR mask below the AND mask gives black and white.
    const size_t half = static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
    color.resize(half);
    for (size_t i = 0; i < half; ++i) {
      const bool screen = ((*mask)[i] & 0xFFFFFF) != 0;
      color[i] = screen ? 0 : 0xFF000000u | ((*mask)[half + i] & 0xFFFFFF);
    }
  }
  object->and_mask.resize(color.size());
  // Reads only the first width x height mask pixels, which is the AND half when two images are
  // stacked.
  for (size_t i = 0; i < color.size(); ++i) object->and_mask[i] = ((*mask)[i] & 0xFFFFFF) ? 1 : 0;
  image.pixels = std::move(color);
  // An icon's hot spot is its centre whatever the caller passed, so (16, 16) for 32 x 32; a cursor
  // keeps the caller's.
  image.hotspot = object->icon ? POINT{image.width / 2, image.height / 2}
                               : POINT{static_cast<LONG>(info.xHotspot), static_cast<LONG>(info.yHotspot)};
  return object;
}

HICON CreateIcon(const ICONINFO* info) {
  if (!info || !info->hbmMask) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto object = FromBitmaps(*info);
  if (!object) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return Insert(std::move(object));
}

// A monochrome bitmap of `rows` rows: the AND mask, and below it for a cursor without colour
// the XOR mask (white where the image is white).
HBITMAP MaskBitmap(const IconObject& object) {
  const int width = object.image.width;
  const int height = object.image.height;
  const int rows = object.has_color ? height : height * 2;
  // Rows of a monochrome bitmap are padded to 16 bits, as CreateBitmap expects: 4 bytes for a
  // width of 17 as well as 32.
  const size_t stride = static_cast<size_t>((width + 15) / 16 * 2);
  std::vector<uint8_t> bits(stride * static_cast<size_t>(rows), 0);
  // The leftmost pixel is the highest bit of its byte: x = 10 sets 0x20 in byte 1 of the row.
  const auto set = [&](int x, int y) { bits[static_cast<size_t>(y) * stride + static_cast<size_t>(x / 8)] |= 0x80 >> (x % 8); };
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const size_t i = static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
      // A system cursor has no mask, so each of its pixels counts as see-through. The test also
      // keeps the `pixels[i]` below from being read for it.
      const bool screen = object.and_mask.empty() || object.and_mask[i] != 0;
      if (screen) set(x, y);
      if (!object.has_color && !screen && (object.image.pixels[i] & 0xFFFFFF) != 0) set(x, y + height);
    }
  }
  return CreateBitmap(width, rows, 1, 1, bits.data());
}

// Describes a handle through newly made bitmaps, which belong to the caller, who deletes them. The
// object itself is not changed.
BOOL FillIconInfo(HICON handle, ICONINFO* info) {
  if (!info) return InvalidParameter();
  const auto object = Lookup(handle);
  if (!object) {
    SetLastError(ERROR_INVALID_CURSOR_HANDLE);
    return FALSE;
  }
  info->fIcon = object->icon ? TRUE : FALSE;
  info->xHotspot = static_cast<DWORD>(object->image.hotspot.x);
  info->yHotspot = static_cast<DWORD>(object->image.hotspot.y);
  info->hbmMask = MaskBitmap(*object);
  info->hbmColor =
      object->has_color ? kp::ui::MakeBitmap32(object->image.width, object->image.height, object->image.pixels.data())
                        : nullptr;
  return TRUE;
}

// Removes the object from the table. Objects still held through Lookup live on until their last
// user lets go.
BOOL Destroy(HICON handle) {
  CursorState& state = State();
  const std::lock_guard guard(state.lock);
  const auto value = reinterpret_cast<uintptr_t>(handle);
  // Values at or below the base give serial 0, which no object has, instead of wrapping around in
  // the subtraction.
  const uintptr_t serial = value > kHandleBase ? (value - kHandleBase) / 4 : 0;
  // System cursors are shared, so destroying one reports success and leaves it in place.
  if (IsSystem(serial)) return TRUE;
  if (value <= kHandleBase || (value - kHandleBase) % 4 != 0 || state.objects.erase(serial) == 0) {
    SetLastError(ERROR_INVALID_CURSOR_HANDLE);
    return FALSE;
  }
  // Keeps GetCursor and later ShowShape calls from using a handle that no longer names anything.
  if (state.current == handle) state.current = nullptr;
  return TRUE;
}

// Tells the host what to show: the current cursor while the display count allows it.
void ShowShape(HCURSOR current, int display_count) {
  if (kp::ui::WindowHost* const host = kp::ui::CurrentWindowHost()) host->SetCursorShape(display_count >= 0 ? current : nullptr);
}

// Makes `cursor` current and returns the one before; null is accepted and means no cursor. A null
// result can thus mean either a bad handle, with the error set, or that there was none.
HCURSOR Set(HCURSOR cursor) {
  // Checked before the lock is taken below, since Lookup locks the same non-recursive mutex.
  if (cursor && !Lookup(cursor)) {
    SetLastError(ERROR_INVALID_CURSOR_HANDLE);
    return nullptr;
  }
  CursorState& state = State();
  HCURSOR previous = nullptr;
  int count = 0;
  {
    const std::lock_guard guard(state.lock);
    previous = state.current;
    state.current = cursor;
    count = state.display_count;
  }
  // The host is called after the lock is released, with values copied under it, and only when the
  // cursor really changed.
  if (previous != cursor) ShowShape(cursor, count);
  return previous;
}

int Count(bool show) {
  CursorState& state = State();
  HCURSOR current = nullptr;
  int count = 0;
  {
    const std::lock_guard guard(state.lock);
    count = state.display_count += show ? 1 : -1;
    current = state.current;
  }
  // Visibility changes only between 0 and -1, so other counts need no call. Hiding from 0 gives -1
  // and the host gets null; showing again gives 0 and it gets the current cursor.
  if (count == 0 || count == -1) ShowShape(current, count);
  return count;
}

// Without a confining rectangle the virtual screen is worked out afresh on each call, so it
// follows changes of the screens.
RECT ClipRect() {
  CursorState& state = State();
  const std::lock_guard guard(state.lock);
  return state.clip ? *state.clip : kp::ui::VirtualScreen(kp::ui::CurrentScreens());
}

// Keeps a point inside the confining rectangle (right and bottom exclusive).
POINT Confine(POINT point) {
  const RECT clip = ClipRect();
  // The inner maximum keeps the upper bound from falling below the lower one, which std::clamp
  // forbids. With left 0 and right 800, x = 900 becomes 799; with both at 100, x becomes 100.
  point.x = std::clamp(point.x, clip.left, std::max(clip.left, clip.right - 1));
  point.y = std::clamp(point.y, clip.top, std::max(clip.top, clip.bottom - 1));
  return point;
}

// Moves the pointer as the mouse would, so the window under it gets its mouse move.
BOOL MoveTo(POINT point) {
  kp::ui::InjectMouseMove(Confine(point));
  return TRUE;
}

// Sets the confining rectangle, or lifts it for null, then pulls the pointer inside if it is now
// out of bounds. Swapped edges are put in order first.
BOOL Clip(const RECT* rect) {
  {
    CursorState& state = State();
    const std::lock_guard guard(state.lock);
    if (rect) {
      RECT clip = *rect;
      if (clip.right < clip.left) std::swap(clip.left, clip.right);
      if (clip.bottom < clip.top) std::swap(clip.top, clip.bottom);
      state.clip = clip;
    } else {
      state.clip.reset();
    }
  }
  // The lock has to be released by here, because Confine takes it again through ClipRect.
  const POINT now = kp::ui::HostCursorPos();
  const POINT inside = Confine(now);
  if (inside.x != now.x || inside.y != now.y) MoveTo(inside);
  return TRUE;
}

}  // namespace

namespace kp::ui {

// Copies the image out, so the caller may use it after the handle is destroyed. It sets no error
// itself; DrawIconEx does so for its callers.
bool GetCursorImage(HCURSOR cursor, CursorImage* image) {
  return RunGuarded<bool>(false, [&] {
    const auto object = Lookup(cursor);
    if (!object || !image) return false;
    *image = object->image;
    return true;
  });
}

}  // namespace kp::ui

HCURSOR LoadCursorW(HINSTANCE hInstance, LPCWSTR lpCursorName) {
  // A module's own cursors come from its resources; only a null instance reaches the table of
  // system cursors.
  if (hInstance) return static_cast<HCURSOR>(LoadImageW(hInstance, lpCursorName, IMAGE_CURSOR, 0, 0, LR_DEFAULTSIZE));
  return kp::ui::RunGuarded<HCURSOR>(nullptr, [&] { return LoadSystemCursor(hInstance, lpCursorName); });
}

HICON CreateIconIndirect(PICONINFO piconinfo) {
  return kp::ui::RunGuarded<HICON>(nullptr, [&] { return CreateIcon(piconinfo); });
}

BOOL GetIconInfo(HICON hIcon, PICONINFO piconinfo) {
  return kp::ui::RunGuarded<BOOL>(FALSE, [&] { return FillIconInfo(hIcon, piconinfo); });
}

BOOL DestroyIcon(HICON hIcon) { return kp::ui::RunGuarded<BOOL>(FALSE, [&] { return Destroy(hIcon); }); }

// Icons and cursors share one handle table, so one routine destroys both.
BOOL DestroyCursor(HCURSOR hCursor) { return DestroyIcon(hCursor); }

HCURSOR SetCursor(HCURSOR hCursor) { return kp::ui::RunGuarded<HCURSOR>(nullptr, [&] { return Set(hCursor); }); }

HCURSOR GetCursor() {
  return kp::ui::RunGuarded<HCURSOR>(nullptr, [] {
    CursorState& state = State();
    const std::lock_guard guard(state.lock);
    return state.current;
  });
}

int ShowCursor(BOOL bShow) { return kp::ui::RunGuarded<int>(0, [&] { return Count(bShow != FALSE); }); }

BOOL GetCursorPos(POINT* lpPoint) {
  if (!lpPoint) return InvalidParameter();
  return kp::ui::RunGuarded<BOOL>(FALSE, [&] {
    *lpPoint = kp::ui::HostCursorPos();
    return TRUE;
  });
}

BOOL SetCursorPos(int X, int Y) { return kp::ui::RunGuarded<BOOL>(FALSE, [&] { return MoveTo({X, Y}); }); }

BOOL ClipCursor(const RECT* lpRect) { return kp::ui::RunGuarded<BOOL>(FALSE, [&] { return Clip(lpRect); }); }

// Reports the whole virtual screen when no confinement is set.
BOOL GetClipCursor(LPRECT lpRect) {
  if (!lpRect) return InvalidParameter();
  return kp::ui::RunGuarded<BOOL>(FALSE, [&] {
    *lpRect = ClipRect();
    return TRUE;
  });
}
