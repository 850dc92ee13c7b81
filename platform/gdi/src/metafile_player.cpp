// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/gdi/src/metafile_player.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>
#include <string>

#include "platform/gdi/blit.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/region.h"
#include "platform/gdi/src/emf_format.h"
#include "platform/gdi/text.h"
#include "platform/win/errors.h"

namespace kp::gdi {
namespace {

using namespace emf;

// Bare pointers to the placements alive on this thread, newest last. The constructor adds an entry
// and the destructor removes it, so a placement must stay at one address and be destroyed on the
// thread that created it.
thread_local std::vector<MetafilePlacement*> active_placements;

constexpr int kUnitsPerInch[] = {0, 0, 254, 2540, 100, 1000, 1440};  // by MM_LOMETRIC..MM_TWIPS

// Brings a fraction into the range of the DC's 32-bit extents, keeping its sign and ratio as
// closely as the range allows.
std::pair<LONG, LONG> Reduced(int64_t numerator, int64_t denominator) {
  if (denominator == 0) denominator = 1;
  if (denominator < 0) {
    numerator = -numerator;
    denominator = -denominator;
  }
  const int64_t common = std::gcd(std::llabs(numerator), denominator);
  if (common > 1) {
    numerator /= common;
    denominator /= common;
  }
  // Both sides are halved together so that the ratio stays close. The denominator is held at 1 or
  // more, because a window extent of 0 would be refused.
  while (std::llabs(numerator) > INT32_MAX || denominator > INT32_MAX) {
    numerator /= 2;
    denominator = std::max<int64_t>(denominator / 2, 1);
  }
  if (numerator == 0) numerator = 1;  // a mapping cannot collapse an axis
  return {static_cast<LONG>(numerator), static_cast<LONG>(denominator)};
}

LONG Width(const RECT& r) { return r.right - r.left; }
LONG Height(const RECT& r) { return r.bottom - r.top; }

}  // namespace

// Works out which rectangle of the reference device the picture covers, registers the placement
// and writes the first mapping to the DC. The header bytes are read only here; the DC handle is
// kept for every later Apply.
MetafilePlacement::MetafilePlacement(HDC dc, std::span<const BYTE> header, const RECT& target) : dc_(dc), target_(target) {
  const BYTE* at = header.data();
  const RECT bounds = Rect(at, kHeaderBounds), frame = Rect(at, kHeaderFrame);
  device_pixels_ = {I32(at, kHeaderDevice), I32(at, kHeaderDevice + 4)};
  device_millimetres_ = {I32(at, kHeaderMillimetres), I32(at, kHeaderMillimetres + 4)};
  // The frame (hundredths of a millimetre) in the reference device's pixels, or the bounds
  // when the frame or the device's size is empty.
  const bool framed = frame.right > frame.left && frame.bottom > frame.top && device_pixels_.cx > 0 &&
                      device_pixels_.cy > 0 && device_millimetres_.cx > 0 && device_millimetres_.cy > 0;
  // With a device of 1920 pixels over 480 mm, a frame edge at 12000 (120 mm) lands at 12000 * 1920
  // / (480 * 100) = pixel 480.
  const auto pixels = [](LONG v, LONG px, LONG mm) { return static_cast<LONG>(std::lround(double(v) * px / (mm * 100.0))); };
  picture_ = framed ? RECT{pixels(frame.left, device_pixels_.cx, device_millimetres_.cx),
                           pixels(frame.top, device_pixels_.cy, device_millimetres_.cy),
                           pixels(frame.right, device_pixels_.cx, device_millimetres_.cx),
                           pixels(frame.bottom, device_pixels_.cy, device_millimetres_.cy)}
                    : bounds;
  // A picture of no width or height counts as one unit wide or high.
  if (picture_.right <= picture_.left) picture_.right = picture_.left + 1;
  // Apply and ToTarget divide by the picture's width and height, so neither may be 0 or negative
  // from here on.
  if (picture_.bottom <= picture_.top) picture_.bottom = picture_.top + 1;
  // Registration lets PlayEnhRecord, which is given only a DC, find this placement through Of.
  active_placements.push_back(this);
  Apply();
}

// Only unregisters. The mapping last written to the DC stays there.
MetafilePlacement::~MetafilePlacement() { std::erase(active_placements, this); }

// Searches from the newest entry, so when a metafile is played inside another on the same DC, the
// inner placement takes the records until it is destroyed. Null means that the DC has no placement
// on this thread, and mapping records then go straight to the DC.
MetafilePlacement* MetafilePlacement::Of(HDC dc) {
  for (auto it = active_placements.rbegin(); it != active_placements.rend(); ++it) {
    if ((*it)->dc_ == dc) return *it;
  }
  return nullptr;
}

// Returns the metafile's own mapping to its defaults. The saved states, the picture and the target
// are untouched.
void MetafilePlacement::Reset() {
  mapping_ = {};
  Apply();
}

// The mode is only remembered here: the DC itself is always put in MM_ANISOTROPIC by Apply, and
// AxisScale turns the remembered mode into a ratio. A mode outside the range is ignored. The
// extents are kept across a change of mode.
void MetafilePlacement::SetMapMode(int mode) {
  if (mode < MM_TEXT || mode > MM_ANISOTROPIC) return;
  mapping_.map_mode = mode;
  Apply();
}

void MetafilePlacement::SetWindowOrg(POINT origin) {
  mapping_.window_org = origin;
  Apply();
}

// The origin is in the reference device's pixels, not the target's; Apply converts it.
void MetafilePlacement::SetViewportOrg(POINT origin) {
  mapping_.viewport_org = origin;
  Apply();
}

void MetafilePlacement::SetWindowExt(SIZE extent) {
  // As on a DC, an extent of 0 is refused and the extents count only in the scaled modes.
  if (extent.cx == 0 || extent.cy == 0) return;
  mapping_.window_ext = extent;
  Apply();
}

void MetafilePlacement::SetViewportExt(SIZE extent) {
  if (extent.cx == 0 || extent.cy == 0) return;
  mapping_.viewport_ext = extent;
  Apply();
}

void MetafilePlacement::ScaleWindowExt(int x_num, int x_denom, int y_num, int y_denom) {
  if (x_denom == 0 || y_denom == 0) return;  // a zero denominator leaves the extent as it was
  // The product is formed in 64 bits, since 100000 * 30000 already exceeds a LONG. The division
  // truncates, so scaling an extent of 1 by 1/2 gives 0, which SetWindowExt refuses, leaving the
  // old extent.
  SetWindowExt({static_cast<LONG>(int64_t{mapping_.window_ext.cx} * x_num / x_denom),
                static_cast<LONG>(int64_t{mapping_.window_ext.cy} * y_num / y_denom)});
}

void MetafilePlacement::ScaleViewportExt(int x_num, int x_denom, int y_num, int y_denom) {
  if (x_denom == 0 || y_denom == 0) return;
  SetViewportExt({static_cast<LONG>(int64_t{mapping_.viewport_ext.cx} * x_num / x_denom),
                  static_cast<LONG>(int64_t{mapping_.viewport_ext.cy} * y_num / y_denom)});
}

// Only the metafile's own mapping is pushed. PlayState pairs this with SaveDC, so the two stacks
// grow together.
void MetafilePlacement::Save() { saved_.push_back(mapping_); }

void MetafilePlacement::Restore(int level) {
  // A negative level counts back from the most recent state, a positive one names a state by
  // its number (1 the first saved).
  const int64_t target = level < 0 ? int64_t(saved_.size()) + level : int64_t{level} - 1;
  // With three states saved, level -1 gives index 2, level 1 gives index 0, and level 0 gives -1,
  // which is refused. A level that names no saved state changes nothing.
  if (target < 0 || target >= int64_t(saved_.size())) return;
  mapping_ = saved_[static_cast<size_t>(target)];
  // The restored state is dropped along with all newer ones, as RestoreDC does, so the same level
  // cannot be restored twice.
  saved_.resize(static_cast<size_t>(target));
  Apply();
}

// Device pixels per logical unit on one axis, as numerator and denominator. It stays a fraction so
// that Apply can multiply in the target and picture sizes before anything is rounded. Either part
// may be negative, which flips the axis; Reduced sorts out the sign.
std::pair<int64_t, int64_t> MetafilePlacement::AxisScale(bool vertical) const {
  const Mapping& m = mapping_;
  if (m.map_mode == MM_ISOTROPIC || m.map_mode == MM_ANISOTROPIC) {
    return vertical ? std::pair<int64_t, int64_t>{m.viewport_ext.cy, m.window_ext.cy}
                    : std::pair<int64_t, int64_t>{m.viewport_ext.cx, m.window_ext.cx};
  }
  if (m.map_mode == MM_TEXT) return {1, 1};
  // The fixed modes: their unit at the reference device's resolution, y upwards.
  const int64_t pixels = vertical ? device_pixels_.cy : device_pixels_.cx;
  const int64_t millimetres = vertical ? device_millimetres_.cy : device_millimetres_.cx;
  // Without a usable device size there is no physical resolution to scale by, so one unit counts
  // as one pixel.
  if (pixels <= 0 || millimetres <= 0) return {1, 1};
  const int64_t numerator = pixels * 254 * (vertical ? -1 : 1);
  return {numerator, millimetres * 10 * kUnitsPerInch[m.map_mode - 1]};
}

// Writes the combined mapping to the DC, and must run after every change to mapping_. The map mode
// is set before the extents because a DC ignores extents in its fixed modes. The four global calls
// replace the whole mapping, so nothing from an earlier mapping carries over.
void MetafilePlacement::Apply() const {
  // target = (x - window origin) * scale * target size / picture size + the viewport origin
  // placed on the target.
  const auto [x_num, x_den] = AxisScale(false);
  const auto [y_num, y_den] = AxisScale(true);
  // In MM_TEXT, with a picture 480 wide on a target 240 wide, this is 240/480, reduced to {1, 2}:
  // a viewport extent of 1 over a window extent of 2, so x = 100 lands 50 pixels from the viewport
  // origin.
  const auto x = Reduced(x_num * Width(target_), x_den * Width(picture_));
  const auto y = Reduced(y_num * Height(target_), y_den * Height(picture_));
  // Moves a viewport origin from the picture to the target. An origin of 100, with the picture
  // starting at 20 and 480 wide and the target at 10 and 240 wide, goes to 10 + 80 * 240 / 480 =
  // 50.
  const auto place = [](LONG origin, LONG picture_start, LONG target_start, LONG target_size, LONG picture_size) {
    return static_cast<int>(target_start + std::lround(double(origin - picture_start) * target_size / picture_size));
  };
  ::SetMapMode(dc_, MM_ANISOTROPIC);
  ::SetWindowOrgEx(dc_, mapping_.window_org.x, mapping_.window_org.y, nullptr);
  ::SetWindowExtEx(dc_, x.second, y.second, nullptr);
  ::SetViewportExtEx(dc_, x.first, y.first, nullptr);
  ::SetViewportOrgEx(dc_, place(mapping_.viewport_org.x, picture_.left, target_.left, Width(target_), Width(picture_)),
                     place(mapping_.viewport_org.y, picture_.top, target_.top, Height(target_), Height(picture_)),
                     nullptr);
}

// Converts a rectangle already in the reference device's pixels, bypassing the logical mapping.
// Each edge is rounded by itself rather than as a start and a size, so rectangles that share an
// edge still share it on the target.
RECT MetafilePlacement::ToTarget(const RECT& device) const {
  const auto x = [&](LONG v) {
    return static_cast<LONG>(target_.left + std::lround(double(v - picture_.left) * Width(target_) / Width(picture_)));
  };
  const auto y = [&](LONG v) {
    return static_cast<LONG>(target_.top + std::lround(double(v - picture_.top) * Height(target_) / Height(picture_)));
  };
  return {x(device.left), y(device.top), x(device.right), y(device.bottom)};
}

namespace {

// One record being played: its bytes, the DC, the table and the placement when enumerated.
struct Play {
  // Nothing here is owned: the DC, the table, the record bytes and the placement must all outlive
  // the call that plays the record.
  HDC dc;
  HANDLETABLE* table;
  UINT handles;
  // Offsets count from the start of the record, with its type at 0, its size at 4 and its
  // parameters from 8. In records that carry a bounds rectangle, that rectangle fills 8 to 23 and
  // the parameters start at 24.
  const BYTE* at;
  uint32_t size;
  MetafilePlacement* placement;

  uint32_t Word(size_t offset) const { return U32(at, offset); }
  int32_t Int(size_t offset) const { return I32(at, offset); }
  POINT Point(size_t offset) const { return {Int(offset), Int(offset + 4)}; }
  RECT Box(size_t offset) const { return Rect(at, offset); }

  // `count` points at `offset`, 32-bit or 16-bit ones widened.
  std::vector<POINT> Points(size_t offset, uint32_t count, bool narrow) const {
    std::vector<POINT> points(count);
    for (uint32_t i = 0; i < count; ++i) {
      points[i] = narrow ? POINT{Field<int16_t>(at, offset + 4 * i), Field<int16_t>(at, offset + 4 * i + 2)}
                         : Point(offset + 8 * size_t{i});
    }
    return points;
  }

  // A handle table entry the record may name; null outside the table.
  HGDIOBJ* Entry(uint32_t index) const {
    // Entry 0 stands for the metafile itself, so no record may select, replace or delete it.
    // Without a table every index fails, and only stock objects can be selected.
    if (!table || index >= handles || index == 0) return nullptr;
    return &table->objectHandle[index];
  }

  // Stores a created object at the index the record names (the word at 8); an index outside
  // the table deletes the object and fails the record.
  bool Store(HGDIOBJ object) const {
    HGDIOBJ* entry = Entry(Word(8));
    if (!entry) {
      if (object) DeleteObject(object);
      SetLastError(ERROR_INVALID_DATA);
      return false;
    }
    // A record may reuse an index, so the object it held before is deleted first rather than lost.
    if (*entry) DeleteObject(*entry);
    *entry = object;
    return object != nullptr;
  }
};

bool PlayPoly(const Play& p, uint32_t type) {
  // The 16-bit types are numbered above all the 32-bit ones handled here, so one comparison tells
  // them apart.
  const bool narrow = type >= kPolyBezier16;
  const uint32_t count = p.Word(24);
  const std::vector<POINT> points = p.Points(28, count, narrow);
  // Folds the 16-bit types onto the 32-bit ones, which relies on both groups listing their five
  // shapes in the same order.
  switch (narrow ? type - kPolyBezier16 + kPolyBezier : type) {
    // An empty Bezier record counts as played without a call to PolyBezier.
    case kPolyBezier: return count == 0 || PolyBezier(p.dc, points.data(), count);
    case kPolygon: return Polygon(p.dc, points.data(), static_cast<int>(count));
    case kPolyline: return Polyline(p.dc, points.data(), static_cast<int>(count));
    case kPolyBezierTo: return PolyBezierTo(p.dc, points.data(), count);
    default: return PolylineTo(p.dc, points.data(), count);
  }
}

bool PlayPolyPoly(const Play& p, uint32_t type) {
  const bool narrow = type == kPolyPolyline16 || type == kPolyPolygon16;
  const uint32_t polys = p.Word(24), total = p.Word(28);
  std::vector<DWORD> counts(polys);
  for (uint32_t i = 0; i < polys; ++i) counts[i] = p.Word(32 + 4 * size_t{i});
  // The points follow the table of counts, so its length moves them: with two polygons they start
  // at 32 + 8 = 40.
  const std::vector<POINT> points = p.Points(32 + 4 * size_t{polys}, total, narrow);
  if (type == kPolyPolyline || type == kPolyPolyline16) return PolyPolyline(p.dc, points.data(), counts.data(), polys);
  // PolyPolygon takes its counts as INT where PolyPolyline takes DWORD, hence the copy.
  const std::vector<INT> ints(counts.begin(), counts.end());
  return PolyPolygon(p.dc, points.data(), ints.data(), static_cast<int>(polys));
}

bool PlayPolyDraw(const Play& p, bool narrow) {
  const uint32_t count = p.Word(24);
  const std::vector<POINT> points = p.Points(28, count, narrow);
  // One type byte per point follows the point array. Three narrow points end at 28 + 12 = 40 and
  // three wide ones at 28 + 24 = 52.
  return PolyDraw(p.dc, points.data(), p.at + 28 + size_t{count} * (narrow ? 4 : 8), static_cast<int>(count));
}

bool PlaySelect(const Play& p) {
  const uint32_t index = p.Word(8);
  HGDIOBJ object = nullptr;
  // The top bit marks a stock object, with its number in the remaining bits: 0x80000005 is stock
  // object 5, NULL_BRUSH. These never touch the handle table.
  if (index & 0x80000000u) {
    object = GetStockObject(static_cast<int>(index & 0x7FFFFFFF));
  } else if (HGDIOBJ* entry = p.Entry(index)) {
    object = *entry;
  } else {
    SetLastError(ERROR_INVALID_DATA);
    return false;
  }
  // An entry that is empty, because its object was deleted or could not be created, fails here and
  // leaves the DC's current object selected.
  return object && SelectObject(p.dc, object) != nullptr;
}

// The entry is set to null after the deletion, so that a later select fails and a later create or
// delete at this index does not delete the same handle again. Deleting an empty entry succeeds.
bool PlayDelete(const Play& p) {
  HGDIOBJ* entry = p.Entry(p.Word(8));
  if (!entry) {
    SetLastError(ERROR_INVALID_DATA);
    return false;
  }
  if (*entry) DeleteObject(*entry);
  *entry = nullptr;
  return true;
}

// The record's LOGFONTW at 12: UTF-16 face name widened.
LOGFONTW RecordFont(const Play& p) {
  LOGFONTW font{};
  font.lfHeight = p.Int(12);
  font.lfWidth = p.Int(16);
  font.lfEscapement = p.Int(20);
  font.lfOrientation = p.Int(24);
  font.lfWeight = p.Int(28);
  const BYTE* flags = p.at + 32;
  font.lfItalic = flags[0];
  font.lfUnderline = flags[1];
  font.lfStrikeOut = flags[2];
  font.lfCharSet = flags[3];
  font.lfOutPrecision = flags[4];
  font.lfClipPrecision = flags[5];
  font.lfQuality = flags[6];
  font.lfPitchAndFamily = flags[7];
  // Stops one short of the array so that the last element keeps the zero from the initialiser,
  // which terminates a name filling the whole field.
  for (int i = 0; i < LF_FACESIZE - 1; ++i) {
    const auto unit = Field<uint16_t>(p.at, 40 + 2 * size_t(i));
    if (unit == 0) break;
    font.lfFaceName[i] = static_cast<wchar_t>(unit);
  }
  return font;
}

HPEN RecordExtPen(const Play& p) {
  LOGBRUSH brush{p.Word(36), p.Word(40), p.Word(44)};
  const uint32_t entries = p.Word(48);
  std::vector<DWORD> style(entries);
  for (uint32_t i = 0; i < entries; ++i) style[i] = p.Word(52 + 4 * size_t{i});
  // ExtCreatePen wants a null style array unless the pen has a user-defined style, so an empty
  // list is passed as null.
  return ExtCreatePen(p.Word(28), p.Word(32), &brush, entries, entries ? style.data() : nullptr);
}

// The record's DIB at (offBmi, cbBmi, offBits, cbBits) from `bmi_at`: the header and colour
// table copied to an aligned block, the rows in place. Empty for a record without bitmap.
struct RecordDib {
  // Held as 32-bit words so that the header is aligned when read as a BITMAPINFO, whatever its
  // offset in the record.
  std::vector<uint32_t> info;
  // Points into the record, so it is valid only as long as the record is. Null is the sign of a
  // record without bitmap, and Info may be used only when this is set.
  const BYTE* bits = nullptr;
  const BITMAPINFO* Info() const { return reinterpret_cast<const BITMAPINFO*>(info.data()); }
};
// The two arguments are the offsets of the (offset, size) pairs, not of the data itself. The sizes
// of the rows are not read here.
RecordDib ReadDib(const Play& p, size_t bmi_at, size_t bits_at) {
  RecordDib dib;
  const uint32_t bmi_size = p.Word(bmi_at + 4);
  if (bmi_size == 0) return dib;
  // Rounds up to whole words: 42 bytes need 11 words.
  dib.info.resize((bmi_size + 3) / 4);
  std::memcpy(dib.info.data(), p.at + p.Word(bmi_at), bmi_size);
  dib.bits = p.at + p.Word(bits_at);
  return dib;
}

bool PlayBlt(const Play& p, bool stretch) {
  const int x = p.Int(24), y = p.Int(28), cx = p.Int(32), cy = p.Int(36);
  const DWORD rop = p.Word(40);
  const RecordDib dib = ReadDib(p, 84, 92);
  // Without a bitmap there is no source, so the raster operation can combine only the brush and
  // the destination, which is what PatBlt does.
  if (!dib.bits) return PatBlt(p.dc, x, y, cx, cy, rop);
  // The plain blit record has no source size of its own and ends before 100, so the destination
  // size serves for both.
  const int source_cx = stretch ? p.Int(100) : cx, source_cy = stretch ? p.Int(104) : cy;
  // The source rectangle counts from the bitmap's top row; StretchDIBits from its bottom.
  const LONG rows = std::abs(dib.Info()->bmiHeader.biHeight);
  // In a bottom-up bitmap of 100 rows, a source 20 rows high starting at row 10 from the top
  // starts at 100 - 10 - 20 = 70 from the bottom.
  const int source_y = rows - p.Int(48) - source_cy;
  return StretchDIBits(p.dc, x, y, cx, cy, p.Int(44), source_y, source_cx, source_cy, dib.bits, dib.Info(),
                       p.Word(80), rop) != 0;
}

bool PlayStretchDib(const Play& p) {
  const RecordDib dib = ReadDib(p, 48, 56);
  // With no bitmap there is nothing to draw, and the record counts as played.
  if (!dib.bits) return true;
  return StretchDIBits(p.dc, p.Int(24), p.Int(28), p.Int(72), p.Int(76), p.Int(32), p.Int(36), p.Int(40), p.Int(44),
                       dib.bits, dib.Info(), p.Word(64), p.Word(68)) != 0;
}

bool PlayDibToDevice(const Play& p) {
  const RecordDib dib = ReadDib(p, 48, 56);
  if (!dib.bits) return true;
  return SetDIBitsToDevice(p.dc, p.Int(24), p.Int(28), p.Word(40), p.Word(44), p.Int(32), p.Int(36), p.Word(68),
                           p.Word(72), dib.bits, dib.Info(), p.Word(64)) != 0;
}

bool PlayText(const Play& p, bool wide) {
  // The text block starts here; the string and the advances lie elsewhere in the record, at
  // offsets counted from the record's start.
  constexpr size_t kText = 36;
  const POINT at = p.Point(kText);
  const uint32_t chars = p.Word(kText + 8), string = p.Word(kText + 12), options = p.Word(kText + 16);
  const RECT rect = p.Box(kText + 20);
  const uint32_t dx_at = p.Word(kText + 36);
  std::wstring text(chars, L'\0');
  // Wide strings are UTF-16 code units; ANSI strings are taken as Latin-1.
  for (uint32_t i = 0; i < chars; ++i) {
    text[i] = wide ? static_cast<wchar_t>(Field<uint16_t>(p.at, string + 2 * size_t{i})) : p.at[string + i];
  }
  std::vector<INT> advances;
  if (dx_at != 0) {
    // With ETO_PDY each character has a horizontal and a vertical advance, so 3 characters take 6
    // values instead of 3.
    advances.resize(size_t{chars} * ((options & ETO_PDY) ? 2 : 1));
    for (size_t i = 0; i < advances.size(); ++i) advances[i] = p.Int(dx_at + 4 * i);
  }
  const bool with_rect = options & (ETO_OPAQUE | ETO_CLIPPED);
  // The rectangle is passed only when an option uses it. Null advances leave the spacing to the
  // font.
  return ExtTextOutW(p.dc, at.x, at.y, options, with_rect ? &rect : nullptr, text.c_str(), chars,
                     advances.empty() ? nullptr : advances.data());
}

bool PlayClipRegion(const Play& p) {
  const uint32_t data = p.Word(8);
  const int mode = static_cast<int>(p.Word(12));
  // An empty region with RGN_COPY removes the clipping altogether; with any other mode it leaves
  // the clipping as it is.
  if (data == 0) return mode == RGN_COPY ? SelectClipRgn(p.dc, nullptr) != ERROR : true;
  // The region's rectangles are in the metafile's device units: placed like the picture.
  constexpr uint32_t kRegionHeader = 32;
  if (data < kRegionHeader || p.Word(16) != kRegionHeader) {
    SetLastError(ERROR_INVALID_DATA);
    return false;
  }
  const uint64_t count = p.Word(24);
  // The count is 64 bits wide, so the product cannot wrap. The subtraction cannot go below zero
  // after the test above: 64 bytes of data leave 32, room for two rectangles.
  if (count * 16 > data - kRegionHeader) {
    SetLastError(ERROR_INVALID_DATA);
    return false;
  }
  // Starts empty and gathers the rectangles by union, so a count of 0 selects an empty region.
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  for (uint64_t i = 0; i < count; ++i) {
    RECT r = p.Box(16 + kRegionHeader + 16 * i);
    if (p.placement) r = p.placement->ToTarget(r);
    HRGN piece = CreateRectRgn(r.left, r.top, r.right, r.bottom);
    CombineRgn(region, region, piece, RGN_OR);
    DeleteObject(piece);
  }
  // Clip regions are taken in device units, so the DC's mapping does not apply to them. That is
  // why ToTarget has placed each rectangle beforehand.
  const bool done = ExtSelectClipRgn(p.dc, region, mode) != ERROR;
  DeleteObject(region);
  return done;
}

// The mapping records: into the placement while enumerated, onto the DC otherwise.
bool PlayMapping(const Play& p, uint32_t type) {
  const int a = p.Int(8), b = p.Int(12);
  if (MetafilePlacement* placement = p.placement) {
    switch (type) {
      case kSetMapMode: placement->SetMapMode(a); break;
      case kSetWindowOrg: placement->SetWindowOrg({a, b}); break;
      case kSetWindowExt: placement->SetWindowExt({a, b}); break;
      case kSetViewportOrg: placement->SetViewportOrg({a, b}); break;
      case kSetViewportExt: placement->SetViewportExt({a, b}); break;
      case kScaleWindowExt: placement->ScaleWindowExt(a, b, p.Int(16), p.Int(20)); break;
      case kScaleViewportExt: placement->ScaleViewportExt(a, b, p.Int(16), p.Int(20)); break;
      default: break;
    }
    // A value that the placement refuses still counts as played; the mapping simply stays as it
    // was.
    return true;
  }
  switch (type) {
    case kSetMapMode: return ::SetMapMode(p.dc, a) != 0;
    case kSetWindowOrg: return SetWindowOrgEx(p.dc, a, b, nullptr);
    case kSetWindowExt: return SetWindowExtEx(p.dc, a, b, nullptr);
    case kSetViewportOrg: return SetViewportOrgEx(p.dc, a, b, nullptr);
    case kSetViewportExt: return SetViewportExtEx(p.dc, a, b, nullptr);
    default: {
      // ScaleWindowExtEx and ScaleViewportExtEx through their extents.
      const int c = p.Int(16), d = p.Int(20);
      // Only the scaling records reach this case, and a zero denominator fails them before the
      // division.
      if (b == 0 || d == 0) return false;
      SIZE ext{};
      if (type == kScaleWindowExt) {
        GetWindowExtEx(p.dc, &ext);
        // An extent of 100 scaled by 3/2 becomes 150. The product is formed in 64 bits before
        // dividing.
        return SetWindowExtEx(p.dc, int(int64_t{ext.cx} * a / b), int(int64_t{ext.cy} * c / d), nullptr);
      }
      GetViewportExtEx(p.dc, &ext);
      return SetViewportExtEx(p.dc, int(int64_t{ext.cx} * a / b), int(int64_t{ext.cy} * c / d), nullptr);
    }
  }
}

bool PlayState(const Play& p, uint32_t type) {
  switch (type) {
    case kSaveDc:
      // The placement's state is saved alongside the DC's. If only the DC were restored later, the
      // next Apply would write a mapping from before the restore.
      if (p.placement) p.placement->Save();
      return SaveDC(p.dc) != 0;
    case kRestoreDc:
      // Restore writes its mapping to the DC first; RestoreDC follows and reinstates the DC's
      // whole saved state, the mapping included.
      if (p.placement) p.placement->Restore(p.Int(8));
      return RestoreDC(p.dc, p.Int(8));
    case kSetBkMode: return SetBkMode(p.dc, p.Int(8)) != 0;
    case kSetPolyFillMode: return SetPolyFillMode(p.dc, p.Int(8)) != 0;
    case kSetRop2: return SetROP2(p.dc, p.Int(8)) != 0;
    case kSetStretchBltMode: return SetStretchBltMode(p.dc, p.Int(8)) != 0;
    // The setters return the previous value. Here and for the colours 0 is a valid one (left and
    // top alignment, black), so failure is told by the special error value instead.
    case kSetTextAlign: return SetTextAlign(p.dc, p.Word(8)) != GDI_ERROR;
    case kSetTextColor: return SetTextColor(p.dc, p.Word(8)) != CLR_INVALID;
    case kSetBkColor: return SetBkColor(p.dc, p.Word(8)) != CLR_INVALID;
    case kSetMiterLimit: return SetMiterLimit(p.dc, static_cast<float>(p.Word(8)), nullptr);
    case kSetBrushOrg: return SetBrushOrgEx(p.dc, p.Int(8), p.Int(12), nullptr);
    // A record type with no handler ends up here through Dispatch and counts as played.
    default: return true;
  }
}

bool PlayPath(const Play& p, uint32_t type) {
  switch (type) {
    case kBeginPath: return BeginPath(p.dc);
    case kEndPath: return EndPath(p.dc);
    case kCloseFigure: return CloseFigure(p.dc);
    case kFillPath: return FillPath(p.dc);
    case kStrokePath: return StrokePath(p.dc);
    case kStrokeAndFillPath: return StrokeAndFillPath(p.dc);
    case kAbortPath: return AbortPath(p.dc);
    case kSelectClipPath: return SelectClipPath(p.dc, p.Int(8));
    default: return true;  // flattening and widening: the path is already flat
  }
}

bool PlayCreate(const Play& p, uint32_t type) {
  switch (type) {
    case kCreatePen: {
      // The style's line kind only: writers add the geometric type to wide pens.
      const LOGPEN pen{p.Word(12) & PS_STYLE_MASK, {p.Int(16), p.Int(20)}, p.Word(24)};
      return p.Store(CreatePenIndirect(&pen));
    }
    case kExtCreatePen: return p.Store(RecordExtPen(p));
    case kCreateBrush: {
      // Solid, hatched and hollow brushes only: the other styles' third word would be taken
      // for a bitmap or a DIB in memory.
      const LOGBRUSH brush{p.Word(12), p.Word(16), p.Word(20)};
      if (brush.lbStyle != BS_SOLID && brush.lbStyle != BS_NULL && brush.lbStyle != BS_HATCHED) {
        // Storing null empties the entry, so a later select fails instead of finding the object
        // that was there before. The error is set afterwards so that it is the one the caller
        // sees.
        p.Store(nullptr);
        SetLastError(ERROR_INVALID_DATA);
        return false;
      }
      return p.Store(CreateBrushIndirect(&brush));
    }
    case kExtCreateFont: {
      const LOGFONTW font = RecordFont(p);
      return p.Store(CreateFontIndirectW(&font));
    }
    default: {
      // Pattern brushes from the record's DIB, packed header, table and rows together.
      const RecordDib dib = ReadDib(p, 16, 24);
      // A brush record without bitmap empties its entry and fails.
      if (!dib.bits) return p.Store(nullptr);
      // The record may keep the header and the rows apart, but a packed DIB needs the rows
      // directly after the colour table, so the two are joined here.
      std::vector<BYTE> packed(p.at + p.Word(16), p.at + p.Word(16) + p.Word(20));
      packed.insert(packed.end(), dib.bits, dib.bits + p.Word(28));
      // A second copy in 32-bit words gives the packed header the alignment it needs, which a byte
      // vector does not promise by its type.
      std::vector<uint32_t> aligned((packed.size() + 3) / 4);
      std::memcpy(aligned.data(), packed.data(), packed.size());
      return p.Store(CreateDIBPatternBrushPt(aligned.data(), type == kCreateMonoBrush ? DIB_RGB_COLORS : p.Word(12)));
    }
  }
}

bool PlayShape(const Play& p, uint32_t type) {
  // The box only of the records that hold one: a move or line record is shorter.
  const bool boxed = type != kMoveTo && type != kLineTo && type != kSetPixel;
  const RECT box = boxed ? p.Box(8) : RECT{};
  switch (type) {
    case kRectangle: return Rectangle(p.dc, box.left, box.top, box.right, box.bottom);
    case kEllipse: return Ellipse(p.dc, box.left, box.top, box.right, box.bottom);
    case kRoundRect: return RoundRect(p.dc, box.left, box.top, box.right, box.bottom, p.Int(24), p.Int(28));
    case kMoveTo: return MoveToEx(p.dc, p.Int(8), p.Int(12), nullptr);
    case kLineTo: return LineTo(p.dc, p.Int(8), p.Int(12));
    case kSetPixel: return SetPixelV(p.dc, p.Int(8), p.Int(12), p.Word(16));
    // These clip boxes are in logical units, so the mapping already on the DC places them, unlike
    // the rectangles of a region record.
    case kIntersectClipRect: return IntersectClipRect(p.dc, box.left, box.top, box.right, box.bottom) != ERROR;
    case kExcludeClipRect: return ExcludeClipRect(p.dc, box.left, box.top, box.right, box.bottom) != ERROR;
    default: return true;
  }
}

// Chooses the handler by the type word. Related types share a handler, which gets the type again
// to tell them apart. The result is that of the GDI call, or true where there was nothing to do.
bool Dispatch(const Play& p) {
  const uint32_t type = p.Word(0);
  switch (type) {
    case kHeader:
      // The header opens a playback, so a mapping left from an earlier pass is dropped before any
      // record draws.
      if (p.placement) p.placement->Reset();
      return true;
    case kPolyBezier:
    case kPolygon:
    case kPolyline:
    case kPolyBezierTo:
    case kPolylineTo:
    case kPolyBezier16:
    case kPolygon16:
    case kPolyline16:
    case kPolyBezierTo16:
    case kPolylineTo16: return PlayPoly(p, type);
    case kPolyPolyline:
    case kPolyPolygon:
    case kPolyPolyline16:
    case kPolyPolygon16: return PlayPolyPoly(p, type);
    case kPolyDraw: return PlayPolyDraw(p, false);
    case kPolyDraw16: return PlayPolyDraw(p, true);
    case kSetMapMode:
    case kSetWindowOrg:
    case kSetWindowExt:
    case kSetViewportOrg:
    case kSetViewportExt:
    case kScaleWindowExt:
    case kScaleViewportExt: return PlayMapping(p, type);
    case kSelectObject: return PlaySelect(p);
    case kDeleteObject: return PlayDelete(p);
    case kCreatePen:
    case kExtCreatePen:
    case kCreateBrush:
    case kExtCreateFont:
    case kCreateMonoBrush:
    case kCreateDibPatternBrush: return PlayCreate(p, type);
    case kBeginPath:
    case kEndPath:
    case kCloseFigure:
    case kFillPath:
    case kStrokePath:
    case kStrokeAndFillPath:
    case kFlattenPath:
    case kWidenPath:
    case kAbortPath:
    case kSelectClipPath: return PlayPath(p, type);
    case kRectangle:
    case kEllipse:
    case kRoundRect:
    case kMoveTo:
    case kLineTo:
    case kSetPixel:
    case kIntersectClipRect:
    case kExcludeClipRect: return PlayShape(p, type);
    case kExtSelectClipRgn: return PlayClipRegion(p);
    case kBitBlt: return PlayBlt(p, false);
    case kStretchBlt: return PlayBlt(p, true);
    case kStretchDibits: return PlayStretchDib(p);
    case kSetDibitsToDevice: return PlayDibToDevice(p);
    case kExtTextOutA: return PlayText(p, false);
    case kExtTextOutW: return PlayText(p, true);
    default: return PlayState(p, type);
  }
}

}  // namespace

// Plays one record on the DC. A failure returns false and leaves later records playable, since no
// state is kept here between calls beyond the DC, the table and the placement.
bool PlayEnhRecord(HDC dc, HANDLETABLE* table, const BYTE* record, UINT handles) {
  if (!record) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  // Reading the size needs the record's first 8 bytes to be present. The handlers read at fixed
  // offsets, so RecordFits has to pass before Dispatch runs.
  const uint32_t size = U32(record, 4);
  if (!RecordFits(record, size)) {
    SetLastError(ERROR_INVALID_DATA);
    return false;
  }
  // The placement is looked up for each record, so the same call serves both a placed playback and
  // a record played on a plain DC.
  const Play play{dc, table, handles, record, size, MetafilePlacement::Of(dc)};
  return Dispatch(play);
}

}  // namespace kp::gdi
