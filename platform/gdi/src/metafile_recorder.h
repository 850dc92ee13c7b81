// SPDX-License-Identifier: GPL-3.0-or-later
// What a metafile DC records. The DC keeps its state as any DC does (selected objects,
// colours, modes, mapping, clip); its drawing calls draw nothing but reach its recorder in
// logical coordinates. Before each drawing record the recorder writes the part of the DC's
// state that changed since its last record, so a metafile replays the same state with the
// same drawing whatever the order of the caller's state calls. Two formats derive from it:
// Windows metafiles (wmf_recorder.cpp) and enhanced metafiles (emf_recorder.cpp).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/gdi/bitmap.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/font.h"
#include "platform/gdi/region.h"
#include "platform/gdi/text.h"
#include "platform/gdi/src/device_context.h"

namespace kp::gdi {

enum class LineKind { kLineTo, kPolylineTo, kPolyline, kBezier, kBezierTo };
enum class BoxShape { kRectangle, kEllipse };
enum class PathStep { kBegin, kEnd, kClose, kFill, kStroke, kStrokeAndFill };

// A text output: the reference point, ExtTextOut's options and rectangle, the text and each
// character's advance in logical units.
struct TextRun {
  POINT at{};
  UINT options = 0;
  std::optional<RECT> rect;
  std::wstring_view text;
  std::vector<INT> advances;
};

// A DIB stretched onto the page: destination and source as position and signed size (the
// source's y counted from the bottom row, as the formats keep it), the header written in its
// 40-byte form with its masks and colour table, and the rows as the caller gave them.
struct DibRun {
  POINT at{};
  SIZE size{};
  POINT source_at{};
  SIZE source_size{};
  std::vector<BYTE> header;
  std::span<const BYTE> bits;
  DWORD rop = SRCCOPY;
};

// The DibRun header of a DIB with its rows' bytes, or none (ERROR_INVALID_PARAMETER) for
// compressed pixels or a colour table of palette indexes.
struct PackedDib {
  std::vector<BYTE> header;
  size_t bits = 0;
};
std::optional<PackedDib> PackDib(const BITMAPINFO* info, UINT usage);

// Little-endian record bytes.
class RecordBytes {
 public:
  void U16(uint32_t value);
  void U32(uint32_t value);
  void I16(int32_t value) { U16(static_cast<uint16_t>(static_cast<int16_t>(value))); }
  void I32(int32_t value) { U32(static_cast<uint32_t>(value)); }
  void Bytes(std::span<const BYTE> bytes) { bytes_.insert(bytes_.end(), bytes.begin(), bytes.end()); }
  // Zero bytes up to a multiple of `unit`.
  void Pad(size_t unit);
  // Writes a 32-bit value at an earlier offset (a record's size once known).
  void PatchU32(size_t offset, uint32_t value);
  size_t Size() const { return bytes_.size(); }
  std::vector<BYTE>& Data() { return bytes_; }

 private:
  std::vector<BYTE> bytes_;
};

class MetafileRecorder {
 public:
  virtual ~MetafileRecorder() = default;
  // OBJ_METADC or OBJ_ENHMETADC.
  virtual DWORD DcType() const = 0;

  // The drawing calls. Each answers false with ERROR_NOT_SUPPORTED when the format cannot
  // hold the drawing, and with ERROR_INVALID_PARAMETER for a malformed one.
  bool Lines(const DeviceContext& dc, LineKind kind, std::span<const POINT> points);
  bool Polygons(const DeviceContext& dc, std::span<const POINT> points, std::span<const INT> counts);
  bool Polylines(const DeviceContext& dc, std::span<const POINT> points, std::span<const DWORD> counts);
  bool Box(const DeviceContext& dc, BoxShape shape, const RECT& box);
  bool Path(const DeviceContext& dc, PathStep step);
  // SelectClipPath: the path becomes the metafile's clip, and the DC's clip counts as changed
  // without changing, so that its next change is recorded over the path's.
  bool ClipPath(DeviceContext& dc, int mode);
  // PatBlt with the selected brush, or FillRect with `brush` (then selected for the record only).
  bool Pattern(const DeviceContext& dc, const RECT& box, DWORD rop, const Object* brush);
  bool Dib(const DeviceContext& dc, const DibRun& run);
  bool Text(const DeviceContext& dc, const TextRun& run);
  bool Pixel(const DeviceContext& dc, POINT at, COLORREF color);

  // The whole metafile: header, records and end record. The recorder takes nothing after it.
  virtual std::vector<BYTE> Finish() = 0;

  // The file the closed metafile is written to; empty for none.
  void SetFile(std::string file) { file_ = std::move(file); }
  const std::string& File() const { return file_; }

 protected:
  // The state the metafile holds at its end so far, as the last records left it.
  struct Recorded {
    int map_mode = MM_TEXT;
    POINT window_org{}, viewport_org{};
    SIZE window_ext{1, 1}, viewport_ext{1, 1};
    COLORREF text_color = RGB(0, 0, 0), bk_color = RGB(255, 255, 255);
    int bk_mode = OPAQUE, rop2 = R2_COPYPEN, stretch_mode = BLACKONWHITE, poly_fill_mode = ALTERNATE;
    UINT text_align = 0;
    POINT position{};
    // The description of the selected pen, brush and font, and their object indexes.
    std::vector<BYTE> objects[3];
    int indexes[3] = {-1, -1, -1};
  };
  enum ObjectKind { kPenObject, kBrushObject, kFontObject };
  enum class Mode { kTextColor, kBkColor, kBkMode, kRop2, kStretchMode, kPolyFillMode, kTextAlign };

  // Brings the recorded state up to the DC's: mapping, modes, objects, clip and, for the
  // drawings that start at the current position, the position.
  void Sync(const DeviceContext& dc, bool position);
  // The device-coordinate bounds of logical points, for the formats that keep them.
  RECT DeviceBounds(const DeviceContext& dc, std::span<const POINT> points) const;
  // The height of the font the metafile holds (its LOGFONTW's, which may be negative).
  LONG RecordedFontHeight() const;
  // False with the error set: how a drawing the metafile cannot take is answered.
  static bool Fail(DWORD error);

  virtual void EmitMapMode(int mode) = 0;
  virtual void EmitWindowOrg(POINT origin) = 0;
  virtual void EmitWindowExt(SIZE extent) = 0;
  virtual void EmitViewportOrg(POINT origin) = 0;
  virtual void EmitViewportExt(SIZE extent) = 0;
  virtual void EmitMode(Mode mode, uint32_t value) = 0;
  // Creates an object of `kind` from its description (LOGPEN, EXTLOGPEN, LOGBRUSH or
  // LOGFONTW bytes) and answers its index; selecting and deleting it follow.
  virtual int EmitCreate(ObjectKind kind, DWORD type, std::span<const BYTE> description) = 0;
  virtual void EmitSelect(int index) = 0;
  virtual void EmitDelete(int index) = 0;
  // The clip changed from what the metafile holds to `clip` (device coordinates, none: no clip).
  virtual void EmitClip(const DeviceContext& dc, const std::optional<Region>& clip) = 0;
  virtual void EmitMoveTo(POINT to) = 0;

  virtual bool EmitLines(const DeviceContext& dc, LineKind kind, std::span<const POINT> points) = 0;
  virtual bool EmitPolygons(const DeviceContext& dc, std::span<const POINT> points, std::span<const INT> counts) = 0;
  virtual bool EmitPolylines(const DeviceContext& dc, std::span<const POINT> points, std::span<const DWORD> counts) = 0;
  virtual bool EmitBox(const DeviceContext& dc, BoxShape shape, const RECT& box) = 0;
  virtual bool EmitPath(const DeviceContext& dc, PathStep step) = 0;
  virtual bool EmitClipPath(const DeviceContext& dc, int mode) = 0;
  virtual void EmitPattern(const DeviceContext& dc, const RECT& box, DWORD rop) = 0;
  virtual bool EmitDib(const DeviceContext& dc, const DibRun& run) = 0;
  virtual bool EmitText(const DeviceContext& dc, const TextRun& run) = 0;
  virtual void EmitPixel(const DeviceContext& dc, POINT at, COLORREF color) = 0;

  // An object created by the recorder is no longer selected: it is deleted (a Windows
  // metafile keeps those that a state it saved still names).
  virtual void Release(int index) { EmitDelete(index); }

  Recorded recorded_;
  uint64_t clip_generation_ = 0;  // of the DC's clip that the metafile holds
  std::string file_;

 private:
  void SyncObject(const DeviceContext& dc, Slot slot, ObjectKind kind);
  void SelectDescription(ObjectKind kind, DWORD type, std::vector<BYTE> description);
  void SyncClip(const DeviceContext& dc);
};

// The fields of a recorded object's description.
struct PenFields {
  DWORD style = PS_SOLID;
  DWORD width = 0;
  COLORREF color = 0;
  UINT brush_style = BS_SOLID;
  ULONG_PTR hatch = 0;
  bool extended = false;
  std::vector<DWORD> entries;  // a user style's on and off lengths
};
PenFields ReadPen(DWORD type, std::span<const BYTE> description);
// Pattern brushes are recorded as solid brushes of their colour.
LOGBRUSH ReadBrush(std::span<const BYTE> description);
LOGFONTW ReadFont(std::span<const BYTE> description);

std::unique_ptr<MetafileRecorder> CreateWmfRecorder(bool on_disk);
// `frame` in hundredths of a millimetre (none: the drawing's bounds); the reference device's
// size in pixels and in millimetres; the description's two strings (may be empty).
std::unique_ptr<MetafileRecorder> CreateEmfRecorder(std::optional<RECT> frame, SIZE device_pixels,
                                                    SIZE device_millimetres, std::u16string description);

}  // namespace kp::gdi
