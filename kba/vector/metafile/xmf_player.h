// SPDX-License-Identifier: GPL-3.0-or-later
// One metafile replay: the player's drawing state, its mapping of metafile coordinates onto the
// record's box, and the conversion of each record. Every record is also played into a private
// reference context, whose font, text alignment and colour, current position and path the
// conversions read back.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "kba/styles.h"
#include "kba/vector/engine/matrices.h"
#include "kba/vector/geometry/poly_polyline.h"
#include "kba/vector/transport/transport_records.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/metafile.h"
#include "platform/gdi/region.h"
#include "platform/gdi/text.h"

struct IUnknown;

namespace xmf {

// The enhanced metafile record types the replay reads.
enum : uint32_t {
  kHeader = 1, kPolyBezier = 2, kPolygon = 3, kPolyline = 4, kPolyBezierTo = 5, kPolylineTo = 6,
  kPolyPolyline = 7, kPolyPolygon = 8, kSetWindowExt = 9, kSetWindowOrg = 10, kSetViewportExt = 11,
  kSetViewportOrg = 12, kSetMapMode = 17, kSetTextAlign = 22, kMoveTo = 27, kExcludeClipRect = 29,
  kIntersectClipRect = 30, kScaleViewportExt = 31, kScaleWindowExt = 32, kSaveDc = 33, kRestoreDc = 34,
  kSetWorldTransform = 35, kModifyWorldTransform = 36, kSelectObject = 37, kEllipse = 42, kRectangle = 43,
  kRoundRect = 44, kArc = 45, kPie = 47, kLineTo = 54, kPolyDraw = 56, kSetMiterLimit = 58, kBeginPath = 59,
  kEndPath = 60, kFillPath = 62, kStrokeAndFillPath = 63, kStrokePath = 64, kSelectClipPath = 67,
  kAbortPath = 68, kExtSelectClipRgn = 75, kBitBlt = 76, kStretchBlt = 77, kSetDibitsToDevice = 80,
  kStretchDibits = 81, kExtTextOutA = 83, kExtTextOutW = 84, kPolyBezier16 = 85, kPolyPolyline16 = 90,
  kPolyPolygon16 = 91, kPolyDraw16 = 92,
};

// A record's bytes, read only inside its size: a field outside ends the record's conversion
// (RecordRefused), as does a count beyond the data it claims.
struct RecordRefused {};
class Record {
 public:
  explicit Record(const ENHMETARECORD* record)
      : at_(reinterpret_cast<const uint8_t*>(record)), size_(record->nSize) {}
  uint32_t Type() const { return U32(0); }
  uint32_t Size() const { return size_; }
  uint32_t U32(size_t offset) const { return Get<uint32_t>(offset); }
  int32_t I32(size_t offset) const { return Get<int32_t>(offset); }
  POINT Point(size_t offset) const { return {I32(offset), I32(offset + 4)}; }
  RECT Rect(size_t offset) const { return {I32(offset), I32(offset + 4), I32(offset + 8), I32(offset + 12)}; }
  // `count` points at `offset`, 16-bit ones widened.
  std::vector<POINT> Points(size_t offset, uint64_t count, bool narrow) const;
  // `length` bytes at `offset`, which must lie inside.
  const uint8_t* Bytes(size_t offset, uint64_t length) const {
    Need(offset, length);
    return at_ + offset;
  }
  void Need(uint64_t offset, uint64_t length) const {
    if (offset > size_ || length > size_ - offset) throw RecordRefused{};
  }
  template <class T>
  T Get(size_t offset) const {
    T value;
    std::memcpy(&value, Bytes(offset, sizeof value), sizeof value);
    return value;
  }

 private:
  const uint8_t* at_;
  uint32_t size_;
};

// A style of the drawing state: waiting (not sent) or sent with its id (-1: none).
struct PenStyle {
  bool waiting = false;
  int32_t id = -1;
  uint32_t dash[2] = {0xFFFFFFFF, 0xFFFFFFFF};
  uint32_t join = 2, cap = 0, miter = 10;
  int32_t width = 0;
  COLORREF color = 0;
};
struct FillStyle {
  bool waiting = false;
  int32_t id = -1;
  COLORREF color = 0;
};

// What EMR_SAVEDC saves whole.
struct DcState {
  uint32_t map_mode = MM_ANISOTROPIC;
  POINT window_org{}, viewport_org{};
  SIZE window_ext{1, 1}, viewport_ext{1, 1};
  bool world = false;
  tagTRANSFORMMATRIX2D matrix{1, 0, 0, 1, 0, 0};
  POINT position{};  // mapped to document units
  bool font_selected = false;
  LOGFONTA font{};
  FillStyle fill;
  PenStyle pen;
  bool text_continues = false;
  uint32_t miter = 10;
  bool in_path = false;
  std::shared_ptr<const std::vector<uint8_t>> clip;  // a curve record; none: no clipping
};

// One figure of a curve: document-unit points, their kinds, closed or not.
struct Figure {
  std::vector<POINT> points;
  std::vector<int32_t> kinds;
  bool closed = false;
  void Add(POINT p, int32_t kind) {
    points.push_back(p);
    kinds.push_back(kind);
  }
};

class Player {
 public:
  Player(const tagORVMETAFILE_RT& record, IUnknown* receiver, uint32_t flags, void* context, bool old_transform);
  ~Player();
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  bool CreateReference();
  HDC Reference() const { return reference_; }
  const RECT& TargetRect() const { return target_rect_; }

  // The enumeration callback's body for one record.
  void Convert(HDC dc, HANDLETABLE* table, const Record& record, int handles);
  void PassOn(HDC dc, HANDLETABLE* table, const ENHMETARECORD* record, int handles);
  void SendGroup(uint32_t type);

  uint32_t count = 0;     // callbacks received
  bool reissue = false;   // the second enumeration, records re-issued

  // The mapping, public for its tests.
  POINT MapPoint(int32_t x, int32_t y, bool world) const;
  int32_t MapExtentX(int32_t n) const { return MapExtent(n, false); }
  int32_t MapExtentY(int32_t n) const { return MapExtent(n, true); }
  const DcState& State() const { return state_; }

 private:
  bool OldMode() const;
  int32_t MapExtent(int32_t n, bool vertical) const;
  void ResetState();
  void SaveState();
  void RestoreState(int32_t level);
  void ModifyWorld(const Record& record);

  // Styles.
  void SelectObject(const Record& record, HANDLETABLE* table, int handles);
  void TakePen(HGDIOBJ pen);
  void TakeExtPen(HGDIOBJ pen);
  void TakeBrush(HGDIOBJ brush);
  void TakeFont(HGDIOBJ font);
  // Sends what waits of fill and pen and answers the four style slots (ids, then kinds).
  void AttachStyles(std::vector<uint8_t>& record, size_t ids_at, bool with_fill, bool with_pen);

  // Shapes.
  void SendRecord(std::vector<uint8_t>& record);
  void Send(std::vector<uint8_t>& record);
  void SendCurve(std::vector<Figure> figures, bool with_fill, bool with_pen);
  void Lines(const Record& record, uint32_t type);
  void PolyPoly(const Record& record, uint32_t type);
  void PolyDraw(const Record& record, bool narrow);
  void Box(const Record& record, uint32_t type);
  void LineTo(const Record& record);
  void PathToCurve(std::span<const POINT> points, std::span<const BYTE> types, bool with_fill, bool with_pen,
                   bool world, bool close_all);
  void DrawPath(HDC dc, bool with_fill, bool with_pen, bool close_all);
  void ClipRect(const Record& record, int mode);
  void SetClipPath(const std::vector<uint8_t>& record);
  // Curves go out intersected with the clip path (nothing when nothing is left); every other
  // record unchanged.
  void ClipAndSend(std::vector<uint8_t>& record);

  // Texts and bitmaps.
  void TextOut(HDC dc, const Record& record, bool wide);
  int32_t SendTextStyles(HDC dc);
  void SendTextObject(HDC dc, int32_t text_style, POINT at, int32_t width, int32_t height);
  void Blit(const Record& record, uint32_t type);
  void PlaceBitmap(POINT p0, POINT p1, const Record& record, size_t bmi_at, size_t bits_at, uint32_t rop);

  IUnknown* receiver_;
  uint32_t flags_;
  void* context_;
  bool old_transform_;
  HDC reference_ = nullptr;
  POINT offset_{};
  double scale_ = 1;
  SIZE target_{};
  RECT target_rect_{};
  RECT bounds_{0, 0, 1, 1};  // left, top, width, height
  bool clip_capture_ = false;
  int clip_mode_ = 0;
  DcState state_;
  std::vector<DcState> saved_;  // most recent last
};

// The header of an engine record of the vector's size with `count` style references at
// `ids_at`, their kinds behind them; and an object record's width, height and four corners.
void PutRecordHeader(std::vector<uint8_t>& record, uint32_t type, uint32_t count, uint32_t ids_at);
void PutCorners(std::vector<uint8_t>& record, const POINT (&corners)[4], int32_t width, int32_t height);

// Ends the replay (std::bad_alloc) when a receiver answered E_OUTOFMEMORY.
void Sent(HRESULT result);

// The intersection of an outline's closed lines with the clip outline's, its open lines carried
// over unclipped; null when nothing is left. Freed with Delete.
tagMEGAPPLINE_RT* xmfClipOutline(const std::vector<uint8_t>& curve, const std::vector<uint8_t>& clip);

// The re-issue of a record to the reference context when the system did not enumerate onto it.
void ReissueRecord(HDC dc, HANDLETABLE* table, const ENHMETARECORD* record, int handles);

}  // namespace xmf
