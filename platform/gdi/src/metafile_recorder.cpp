// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/gdi/src/metafile_recorder.h"

#include <algorithm>
#include <limits>
#include <cstdlib>
#include <cstring>

#include "platform/gdi/src/dib_format.h"

namespace kp::gdi {

// Writes the low byte first and drops everything above bit 15: 0x1234 becomes 34 12.
void RecordBytes::U16(uint32_t value) {
  bytes_.push_back(static_cast<BYTE>(value));
  bytes_.push_back(static_cast<BYTE>(value >> 8));
}

// The low half goes first, so with U16's order 0x11223344 is stored as 44 33 22 11 on any host.
void RecordBytes::U32(uint32_t value) {
  U16(value & 0xFFFF);
  U16(value >> 16);
}

// Counts from the start of the buffer, not from the current record. With a unit of 4, 6 bytes grow
// to 8 and 8 stay 8. The unit must not be zero.
void RecordBytes::Pad(size_t unit) {
  while (bytes_.size() % unit != 0) bytes_.push_back(0);
}

// Overwrites four bytes that must already have been written; the buffer does not grow here, so
// offset + 4 may not exceed Size().
void RecordBytes::PatchU32(size_t offset, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes_[offset + i] = static_cast<BYTE>(value >> (8 * i));
}

namespace {

bool operator!=(POINT a, POINT b) { return a.x != b.x || a.y != b.y; }
bool operator!=(SIZE a, SIZE b) { return a.cx != b.cx || a.cy != b.cy; }

// An object's GetObject bytes behind its type, so that a pen and an extended pen of the same
// bytes differ.
std::vector<BYTE> DescriptionOf(const Object& object) {
  // The first call asks for the size only, the second fills the buffer behind the type. A 16-byte
  // LOGPEN gives 20 bytes; an object that reports no size leaves just the 4 type bytes.
  const int size = object.Describe(0, nullptr);
  std::vector<BYTE> bytes(sizeof(DWORD) + static_cast<size_t>(std::max(size, 0)));
  const DWORD type = object.Type();
  std::memcpy(bytes.data(), &type, sizeof type);
  if (size > 0) object.Describe(size, bytes.data() + sizeof type);
  return bytes;
}

}  // namespace

// Compares the DC's state field by field with recorded_ and emits only the differences. Each field
// is stored in recorded_ before its Emit call, so an override that reads recorded_ already sees
// the new value.
void MetafileRecorder::Sync(const DeviceContext& dc, bool position) {
  // The clip goes first, so EmitClip runs while recorded_ still holds the mapping of the previous
  // records.
  SyncClip(dc);
  const DcState& state = dc.State();
  if (state.map_mode != recorded_.map_mode) EmitMapMode(recorded_.map_mode = state.map_mode);
  if (state.window_org != recorded_.window_org) EmitWindowOrg(recorded_.window_org = state.window_org);
  if (state.window_ext != recorded_.window_ext) EmitWindowExt(recorded_.window_ext = state.window_ext);
  if (state.viewport_org != recorded_.viewport_org) EmitViewportOrg(recorded_.viewport_org = state.viewport_org);
  if (state.viewport_ext != recorded_.viewport_ext) EmitViewportExt(recorded_.viewport_ext = state.viewport_ext);
  const auto mode = [this](Mode kind, auto& recorded, auto value) {
    if (recorded == value) return;
    recorded = value;
    EmitMode(kind, static_cast<uint32_t>(value));
  };
  mode(Mode::kTextColor, recorded_.text_color, state.text_color);
  mode(Mode::kBkColor, recorded_.bk_color, state.bk_color);
  mode(Mode::kBkMode, recorded_.bk_mode, state.bk_mode);
  mode(Mode::kRop2, recorded_.rop2, state.rop2);
  mode(Mode::kStretchMode, recorded_.stretch_mode, state.stretch_mode);
  mode(Mode::kPolyFillMode, recorded_.poly_fill_mode, state.poly_fill_mode);
  mode(Mode::kTextAlign, recorded_.text_align, state.text_align);
  SyncObject(dc, Slot::kPen, kPenObject);
  SyncObject(dc, Slot::kBrush, kBrushObject);
  SyncObject(dc, Slot::kFont, kFontObject);
  // When the drawing does not start at the current position, the difference stays pending in
  // recorded_. After a line to (10, 10), a DC position of (10, 10) needs no move record.
  if (position && state.current_position != recorded_.position) EmitMoveTo(recorded_.position = state.current_position);
}

void MetafileRecorder::SyncObject(const DeviceContext& dc, Slot slot, ObjectKind kind) {
  const auto& object = dc.State().selected[static_cast<size_t>(slot)].object;
  if (!object) return;
  std::vector<BYTE> description = DescriptionOf(*object);
  // Objects are matched by content, not by handle, so a deleted and identically recreated pen
  // writes nothing. An index of -1 means none was created yet, which makes the first sync emit
  // even a default object.
  if (recorded_.indexes[kind] >= 0 && description == recorded_.objects[kind]) return;
  SelectDescription(kind, object->Type(), std::move(description));
}

// Create, select, then release the previous object: the old one keeps its index until its
// successor is selected, so it is never deleted while in use. EmitCreate gets the bytes without
// the type prefix, and must run before the description is moved into recorded_.
void MetafileRecorder::SelectDescription(ObjectKind kind, DWORD type, std::vector<BYTE> description) {
  const int index = EmitCreate(kind, type, std::span<const BYTE>(description).subspan(sizeof(DWORD)));
  EmitSelect(index);
  const int previous = std::exchange(recorded_.indexes[kind], index);
  recorded_.objects[kind] = std::move(description);
  if (previous >= 0) Release(previous);
}

void MetafileRecorder::SyncClip(const DeviceContext& dc) {
  // Generations are compared instead of regions, so a clip set again to the same area is emitted
  // again if its generation moved.
  if (dc.State().clip_generation == clip_generation_) return;
  clip_generation_ = dc.State().clip_generation;
  EmitClip(dc, dc.State().clip);
}

bool MetafileRecorder::Fail(DWORD error) {
  SetLastError(error);
  return false;
}

// Reads the font last written, which can differ from the DC's until Sync has run. Answers 0 when
// no font bytes are recorded.
LONG MetafileRecorder::RecordedFontHeight() const {
  const std::vector<BYTE>& font = recorded_.objects[kFontObject];
  if (font.size() <= sizeof(DWORD)) return 0;
  return ReadFont(std::span<const BYTE>(font).subspan(sizeof(DWORD))).lfHeight;
}

RECT MetafileRecorder::DeviceBounds(const DeviceContext& dc, std::span<const POINT> points) const {
  // No points give a box whose right and bottom lie below its left and top. A real box includes
  // its edges, so a single point has left equal to right.
  if (points.empty()) return {0, 0, -1, -1};
  // Starts inside out, so the first point replaces all four sides.
  RECT box{std::numeric_limits<LONG>::max(), std::numeric_limits<LONG>::max(), std::numeric_limits<LONG>::min(),
           std::numeric_limits<LONG>::min()};
  for (const POINT& p : points) {
    const POINT d = dc.ToSurface(p);
    box = {std::min(box.left, d.x), std::min(box.top, d.y), std::max(box.right, d.x), std::max(box.bottom, d.y)};
  }
  return box;
}

bool MetafileRecorder::Lines(const DeviceContext& dc, LineKind kind, std::span<const POINT> points) {
  const bool from_position = kind == LineKind::kLineTo || kind == LineKind::kPolylineTo || kind == LineKind::kBezierTo;
  // All checks come before Sync, so a malformed call leaves no state records behind.
  if (points.empty() || (kind == LineKind::kPolyline && points.size() < 2)) return Fail(ERROR_INVALID_PARAMETER);
  // A Bezier holds its start point plus three per curve (4, 7, 10); a BezierTo starts at the
  // current position and holds only the threes (3, 6, 9).
  if ((kind == LineKind::kBezier && points.size() % 3 != 1) || (kind == LineKind::kBezierTo && points.size() % 3 != 0)) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  Sync(dc, from_position);
  // If the format refuses the drawing, the state records from Sync stay in the metafile and still
  // agree with recorded_.
  if (!EmitLines(dc, kind, points)) return false;
  // Playing the record moves the position too, so a following LineTo needs no move record.
  if (from_position) recorded_.position = points.back();
  return true;
}

bool MetafileRecorder::Polygons(const DeviceContext& dc, std::span<const POINT> points, std::span<const INT> counts) {
  size_t total = 0;
  for (const INT count : counts) {
    // Also stops negative counts before the cast to size_t. Counts of {3, 4} need exactly 7
    // points.
    if (count < 2) return Fail(ERROR_INVALID_PARAMETER);
    total += static_cast<size_t>(count);
  }
  if (counts.empty() || total != points.size()) return Fail(ERROR_INVALID_PARAMETER);
  Sync(dc, false);
  return EmitPolygons(dc, points, counts);
}

bool MetafileRecorder::Polylines(const DeviceContext& dc, std::span<const POINT> points, std::span<const DWORD> counts) {
  size_t total = 0;
  for (const DWORD count : counts) {
    if (count < 2) return Fail(ERROR_INVALID_PARAMETER);
    total += count;
  }
  if (counts.empty() || total != points.size()) return Fail(ERROR_INVALID_PARAMETER);
  Sync(dc, false);
  return EmitPolylines(dc, points, counts);
}

bool MetafileRecorder::Box(const DeviceContext& dc, BoxShape shape, const RECT& box) {
  Sync(dc, false);
  return EmitBox(dc, shape, box);
}

bool MetafileRecorder::Path(const DeviceContext& dc, PathStep step) {
  Sync(dc, false);
  return EmitPath(dc, step);
}

bool MetafileRecorder::ClipPath(DeviceContext& dc, int mode) {
  if (mode < RGN_AND || mode > RGN_COPY) return Fail(ERROR_INVALID_PARAMETER);
  Sync(dc, false);
  if (!EmitClipPath(dc, mode)) return false;
  // The order matters: ClipChanged comes first, then its generation is taken over, so the next
  // SyncClip does not write the DC's clip over the path's.
  dc.ClipChanged();
  clip_generation_ = dc.State().clip_generation;
  return true;
}

bool MetafileRecorder::Pattern(const DeviceContext& dc, const RECT& box, DWORD rop, const Object* brush) {
  Sync(dc, false);
  if (!brush) {
    EmitPattern(dc, box, rop);
    return true;
  }
  // The brush is selected for this record alone; the DC's own comes back after it.
  const std::vector<BYTE> description = DescriptionOf(*brush);
  // recorded_ is left alone here, so its brush index still names the brush to select again
  // afterwards, and the next Sync sees no change.
  const int index = EmitCreate(kBrushObject, brush->Type(), std::span<const BYTE>(description).subspan(sizeof(DWORD)));
  EmitSelect(index);
  EmitPattern(dc, box, rop);
  if (recorded_.indexes[kBrushObject] >= 0) EmitSelect(recorded_.indexes[kBrushObject]);
  Release(index);
  return true;
}

bool MetafileRecorder::Dib(const DeviceContext& dc, const DibRun& run) {
  Sync(dc, false);
  return EmitDib(dc, run);
}

bool MetafileRecorder::Text(const DeviceContext& dc, const TextRun& run) {
  Sync(dc, false);
  return EmitText(dc, run);
}

bool MetafileRecorder::Pixel(const DeviceContext& dc, POINT at, COLORREF color) {
  Sync(dc, false);
  EmitPixel(dc, at, color);
  return true;
}

namespace {

// A description shorter than T leaves the remaining fields zero, and a longer one is cut off.
// Copying also avoids any alignment demand on the bytes.
template <class T>
T ReadAs(std::span<const BYTE> bytes) {
  T value{};
  std::memcpy(&value, bytes.data(), std::min(sizeof value, bytes.size()));
  return value;
}

}  // namespace

PenFields ReadPen(DWORD type, std::span<const BYTE> description) {
  if (type == OBJ_EXTPEN) {
    const auto pen = ReadAs<EXTLOGPEN>(description);
    PenFields fields{pen.elpPenStyle, pen.elpWidth, pen.elpColor, pen.elpBrushStyle, pen.elpHatch, true, {}};
    // The entries the description holds, no more than it says.
    constexpr size_t kFixed = offsetof(EXTLOGPEN, elpStyleEntry);
    // Bounds the entry count by the bytes present: a pen that claims 4 entries with room for 2
    // yields 2.
    const size_t room = description.size() > kFixed ? (description.size() - kFixed) / sizeof(DWORD) : 0;
    fields.entries.resize(std::min<size_t>(pen.elpNumEntries, room));
    if (!fields.entries.empty()) {
      std::memcpy(fields.entries.data(), description.data() + kFixed, sizeof(DWORD) * fields.entries.size());
    }
    return fields;
  }
  // A plain pen keeps its width in x alone; a negative width becomes 0.
  const auto pen = ReadAs<LOGPEN>(description);
  return {pen.lopnStyle, static_cast<DWORD>(std::max<LONG>(pen.lopnWidth.x, 0)), pen.lopnColor, BS_SOLID, 0, false, {}};
}

LOGBRUSH ReadBrush(std::span<const BYTE> description) {
  LOGBRUSH brush = ReadAs<LOGBRUSH>(description);
  if (brush.lbStyle != BS_SOLID && brush.lbStyle != BS_NULL && brush.lbStyle != BS_HATCHED) brush = {BS_SOLID, brush.lbColor, 0};
  return brush;
}

LOGFONTW ReadFont(std::span<const BYTE> description) { return ReadAs<LOGFONTW>(description); }

std::optional<PackedDib> PackDib(const BITMAPINFO* info, UINT usage) {
  const std::optional<DibFormat> format = ReadDibFormat(info);
  if (!format) return std::nullopt;
  const BITMAPINFOHEADER& header = format->header;
  const bool packed = header.biCompression == BI_RGB || header.biCompression == BI_BITFIELDS;
  // A negative height passes: it marks top-down rows, and its sign is kept in the header.
  if (!packed || usage != DIB_RGB_COLORS || header.biWidth <= 0 || header.biHeight == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return std::nullopt;
  }
  PackedDib dib;
  RecordBytes bytes;
  // The header is rebuilt at 40 bytes whatever size the caller's had, so masks and colours always
  // follow at offset 40.
  bytes.U32(40);
  bytes.I32(header.biWidth);
  bytes.I32(header.biHeight);
  bytes.U16(1);
  bytes.U16(header.biBitCount);
  bytes.U32(header.biCompression);
  bytes.U32(0);
  bytes.I32(header.biXPelsPerMeter);
  bytes.I32(header.biYPelsPerMeter);
  const UINT colors = DibColorCount(header);
  // The count is written out so that it matches the number of colours appended below.
  bytes.U32(colors);
  bytes.U32(0);
  if (header.biCompression == BI_BITFIELDS) {
    for (const DWORD mask : format->masks) bytes.U32(mask);
  }
  for (const RGBQUAD& color : ReadDibColors(*format, colors)) {
    bytes.Bytes(std::span<const BYTE>(reinterpret_cast<const BYTE*>(&color), sizeof color));
  }
  dib.header = std::move(bytes.Data());
  // Widened before abs, since the lowest 32-bit height has no positive 32-bit counterpart.
  const uint64_t rows = static_cast<uint64_t>(std::abs(int64_t{header.biHeight}));
  // Rows are padded to 4 bytes: 10 pixels of 24 bits take 32 bytes, so a height of -4 gives 128.
  dib.bits = static_cast<size_t>(DibStride(static_cast<uint64_t>(header.biWidth), header.biBitCount) * rows);
  return dib;
}

}  // namespace kp::gdi
