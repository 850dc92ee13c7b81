// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexport/objects/wmf_object.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "kba/orv_transport.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/text.h"
#include "vexport/model/object_stream.h"
#include "vexport/model/stream.h"
#include "vexport/objects/curve_record.h"
#include "vexport/objects/geometry.h"
#include "vexport/objects/wmf_records.h"
#include "vexport/view/mapper.h"
#include "vexport/view/shape_renderer.h"

namespace vexport {
namespace {

using namespace wmf;

// Registration runs during static initialisation, so the class is known before any code asks for
// an object of this type. The factory gives null when memory runs out.
const bool kMetafileRegistered =
    RegisterObjectClass(kTypeMetafileObject, []() -> CObjBase* { return new (std::nothrow) CWmfObj(); });

constexpr uint32_t kRecordMetafileObject = 57;

// The mapping of one drawing pass from the metafile's window onto the destination.
struct PlayState {
  // The source fields are the window and the dest fields its place on the device. The device
  // context's own mapping is left alone: window and viewport records change these fields instead,
  // and coordinates are converted before a record is played.
  int32_t source_x, source_y, source_cx, source_cy;
  int32_t dest_x, dest_y, dest_cx, dest_cy;
  int32_t mode, colour_mode;
  // The current record's copy, kept in 32-bit words for the record's alignment.
  std::vector<DWORD> copy;
};

// A zero extent maps nothing anywhere.
bool NoMapping(const PlayState& s) { return s.source_cx == 0 || s.source_cy == 0 || s.dest_cx == 0 || s.dest_cy == 0; }

// The product comes before the division to keep precision. With window origin 100 and extent 1000
// drawn 500 wide from 20, x 300 gives 200 * 500 / 1000 + 20 = 120. Callers must have ruled out a
// zero extent with NoMapping.
int32_t MapX(const PlayState& s, int32_t x) { return (x - s.source_x) * s.dest_cx / s.source_cx + s.dest_x; }
int32_t MapY(const PlayState& s, int32_t y) { return (y - s.source_y) * s.dest_cy / s.source_cy + s.dest_y; }
// Lengths are scaled without either origin: in the mapping above, a width of 300 becomes 150. A
// negative destination extent turns the sign.
int32_t ScaleX(const PlayState& s, int32_t cx) { return cx * s.dest_cx / s.source_cx; }
int32_t ScaleY(const PlayState& s, int32_t cy) { return cy * s.dest_cy / s.source_cy; }

// The point stored as (y at `at`, x at `at` + 1), last argument first.
void MapPoint(const PlayState& s, Params& p, size_t at) {
  // A point cut off by the end of the record is left as it was, never half mapped.
  if (!p.Has(at + 1)) return;
  p.Set(at, MapY(s, p.Get(at)));
  p.Set(at + 1, MapX(s, p.Get(at + 1)));
}

// Points stored as (x, y) pairs from `at`.
void MapPairs(const PlayState& s, Params& p, size_t at, int32_t count) {
  // The count comes from the record, so the loop also ends with the parameters; a negative count
  // maps nothing.
  for (int32_t i = 0; i < count && p.Has(at + 2 * i + 1); ++i) {
    p.Set(at + 2 * i, MapX(s, p.Get(at + 2 * i)));
    p.Set(at + 2 * i + 1, MapY(s, p.Get(at + 2 * i + 1)));
  }
}

// A destination of a blit: height at `at`, width at `at` + 1, then y and x.
void MapBlit(const PlayState& s, Params& p, size_t at) {
  if (!p.Has(at + 3)) return;
  p.Set(at, ScaleY(s, p.Get(at)));
  p.Set(at + 1, ScaleX(s, p.Get(at + 1)));
  MapPoint(s, p, at + 2);
}

void MapExtTextOut(const PlayState& s, Params& p) {
  MapPoint(s, p, 0);
  if (!p.Has(3)) return;
  // The record holds y, x, the count, the options, an optional rectangle, the text padded to whole
  // words, and then optional character spacings. With 5 characters and a rectangle, the rectangle
  // is at 4 to 7, the text at 8 to 10 and the spacings at 11 to 15.
  const int32_t count = p.Get(2);
  const UINT options = static_cast<UINT>(p.Get(3)) & 0xFFFFu;
  size_t at = 4;
  if ((options & (ETO_OPAQUE | ETO_CLIPPED)) != 0) {
    MapPairs(s, p, at, 2);
    at += 4;
  }
  at += static_cast<size_t>((count + 1) / 2);
  // Spacings are distances, so they are scaled and not offset. A record that ends after its text
  // has none, and the loop stops at once.
  for (int32_t i = 0; i < count && p.Has(at + i); ++i) p.Set(at + i, ScaleX(s, p.Get(at + i)));
}

// The records whose coordinates the playback maps.
bool IsDrawing(WORD function) {
  // This list matters only while an extent is zero. It must cover every coordinate record that
  // MapRecord handles, or such a record would then be played with unmapped coordinates.
  static constexpr WORD kDrawing[] = {kLineTo, kMoveTo, kOffsetClipRgn, kFloodFill, kSetPixel, kExtFloodFill,
                                      kExcludeClipRect, kIntersectClipRect, kEllipse, kRectangle, kArc, kPie,
                                      kChord, kRoundRect, kPolygon, kPolyline, kPolyPolygon, kTextOut, kExtTextOut,
                                      kPatBlt, kBitBlt, kDibBitBlt, kStretchBlt,
                                      kDibStretchBlt, kStretchDib, kSetDibToDev};
  return std::find(std::begin(kDrawing), std::end(kDrawing), function) != std::end(kDrawing);
}

// What a record is to the playback.
enum class RecordUse { kMapping, kDrawing, kOther };

// A mapping record is taken into the state and not played. A drawing record's coordinates are
// mapped in the copy; with a zero extent there is no mapping and it draws nothing.
RecordUse MapRecord(PlayState& s, WORD function, Params& p) {
  switch (function) {
    // Arguments are stored last first, so y precedes x here and below. The new values hold for the
    // records that follow.
    case kSetWindowOrg: s.source_y = p.Get(0), s.source_x = p.Get(1); return RecordUse::kMapping;
    case kSetWindowExt: s.source_cy = p.Get(0), s.source_cx = p.Get(1); return RecordUse::kMapping;
    case kSetViewportOrg: s.dest_y = p.Get(0), s.dest_x = p.Get(1); return RecordUse::kMapping;
    case kSetViewportExt: s.dest_cy = p.Get(0), s.dest_cx = p.Get(1); return RecordUse::kMapping;
    case kOffsetWindowOrg: s.source_y += p.Get(0), s.source_x += p.Get(1); return RecordUse::kMapping;
    case kOffsetViewportOrg: s.dest_y += p.Get(0), s.dest_x += p.Get(1); return RecordUse::kMapping;
    case kScaleWindowExt:
    case kScaleViewportExt: return RecordUse::kMapping;
    default: break;
  }
  // Leaving here avoids a division by zero in the mapping functions. Records that create or select
  // objects count as kOther and are still played, so the handle table stays in step with the
  // metafile.
  if (NoMapping(s)) return IsDrawing(function) ? RecordUse::kDrawing : RecordUse::kOther;
  switch (function) {
    case kLineTo: case kMoveTo: case kOffsetClipRgn: MapPoint(s, p, 0); break;
    case kFloodFill: case kSetPixel: MapPoint(s, p, 2); break;
    case kExtFloodFill: MapPoint(s, p, 3); break;
    case kExcludeClipRect: case kIntersectClipRect: case kEllipse: case kRectangle:
      // Two opposite corners, each stored as y then x.
      MapPoint(s, p, 0), MapPoint(s, p, 2);
      break;
    case kArc: case kPie: case kChord:
      for (size_t at = 0; at < 8; at += 2) MapPoint(s, p, at);
      break;
    case kRoundRect:
      // The size of the corner ellipse comes ahead of the rectangle. It is a pair of lengths, so
      // it is scaled without the origins.
      if (p.Has(1)) p.Set(0, ScaleY(s, p.Get(0))), p.Set(1, ScaleX(s, p.Get(1)));
      MapPoint(s, p, 2), MapPoint(s, p, 4);
      break;
    case kPolygon: case kPolyline:
      if (p.Has(0)) MapPairs(s, p, 1, p.Get(0));
      break;
    case kPolyPolygon: {
      if (!p.Has(0)) break;
      const int32_t polygons = p.Get(0);
      int32_t points = 0;
      // The points of all polygons lie in one run after the counts, so adding the counts lets one
      // pass map them all. Counts of 4 and 3 give 7 points from index 3.
      for (int32_t i = 0; i < polygons && p.Has(1 + i); ++i) points += p.Get(1 + i);
      MapPairs(s, p, 1 + static_cast<size_t>(std::max(polygons, 0)), points);
      break;
    }
    case kTextOut:
      // The position follows the text, which is padded to whole words. With 5 characters the text
      // fills indices 1 to 3 and y is at 4.
      if (p.Has(0)) MapPoint(s, p, 1 + static_cast<size_t>((p.Get(0) + 1) / 2));
      break;
    case kExtTextOut: MapExtTextOut(s, p); break;
    case kSetTextCharExtra: if (p.Has(0)) p.Set(0, ScaleX(s, p.Get(0))); break;
    // Parameter 0 is the number of break characters and must stay as it is; only the extra space
    // in parameter 1 is a length.
    case kSetTextJustification: if (p.Has(1)) p.Set(1, ScaleX(s, p.Get(1))); break;
    // Parameter 0 is the pen style, and the width follows as an x and y pair.
    case kCreatePenIndirect: if (p.Has(2)) p.Set(1, ScaleX(s, p.Get(1))), p.Set(2, ScaleY(s, p.Get(2))); break;
    // Height and width open the font description. Scaling keeps the sign of the height while the
    // vertical extents agree in sign, and GDI gives that sign a meaning of its own.
    case kCreateFontIndirect: if (p.Has(1)) p.Set(0, ScaleY(s, p.Get(0))), p.Set(1, ScaleX(s, p.Get(1))); break;
    case kPatBlt: MapBlit(s, p, 2); break;
    // Blits differ only in how many parameters precede the destination height; the source
    // rectangle is not mapped, as it counts bitmap pixels.
    case kBitBlt: case kDibBitBlt: MapBlit(s, p, 4); break;
    case kStretchBlt: case kDibStretchBlt: MapBlit(s, p, 6); break;
    case kStretchDib: MapBlit(s, p, 7); break;
    case kSetDibToDev: MapBlit(s, p, 5); break;
    default: return RecordUse::kOther;
  }
  return RecordUse::kDrawing;
}

// Plays the record with recoloured copies of the selected pen and brush.
void PlayRecoloured(HDC dc, HANDLETABLE* table, const METARECORD* record, int handles, const PlayState& s) {
  // Selecting a stock object returns the one it replaces, which is how the current brush and pen
  // are found. The next two calls put them straight back.
  const HGDIOBJ brush = SelectObject(dc, GetStockObject(WHITE_BRUSH));
  const HGDIOBJ pen = SelectObject(dc, GetStockObject(BLACK_PEN));
  SelectObject(dc, brush);
  SelectObject(dc, pen);
  HGDIOBJ pen_copy = nullptr, brush_copy = nullptr;
  LOGPEN logical_pen{};
  // A null pen stays null; a recoloured copy would draw outlines the metafile does not have.
  if (pen != GetStockObject(NULL_PEN) && GetObjectW(pen, sizeof logical_pen, &logical_pen) != 0 &&
      logical_pen.lopnStyle != PS_NULL) {
    logical_pen.lopnColor = WmfSeparationColor(logical_pen.lopnColor, s.mode, s.colour_mode);
    pen_copy = CreatePenIndirect(&logical_pen);
  }
  LOGBRUSH logical_brush{};
  // A null brush is likewise left alone. For other brushes the style and hatch carry over and just
  // the colour is replaced.
  if (brush != GetStockObject(NULL_BRUSH) && GetObjectW(brush, sizeof logical_brush, &logical_brush) != 0) {
    logical_brush.lbColor = WmfSeparationColor(logical_brush.lbColor, s.mode, s.colour_mode);
    brush_copy = CreateBrushIndirect(&logical_brush);
  }
  if (pen_copy != nullptr) SelectObject(dc, pen_copy);
  if (brush_copy != nullptr) SelectObject(dc, brush_copy);
  PlayMetaFileRecord(dc, table, record, static_cast<UINT>(handles));
  // The originals go back before the copies are deleted, because GDI objects must not be deleted
  // while selected. It also leaves later records with the metafile's own objects.
  SelectObject(dc, pen);
  SelectObject(dc, brush);
  if (pen_copy != nullptr) DeleteObject(pen_copy);
  if (brush_copy != nullptr) DeleteObject(brush_copy);
}

int WmfPlayRecord(HDC dc, HANDLETABLE* table, METARECORD* record, int handles, LPARAM data) {
  auto& s = *reinterpret_cast<PlayState*>(data);
  // Coordinates are changed in a copy, so the stored metafile stays as it is and can be drawn
  // again at another size.
  return WithRecordCopy(record, s.copy, [&](WORD* words, size_t count) {
    Params params(words, count - 3);
    const WORD function = words[2];
    const RecordUse use = MapRecord(s, function, params);
    // Returning 1 without playing continues the enumeration, and a later record may still set a
    // usable extent.
    if (use == RecordUse::kMapping || (use == RecordUse::kDrawing && NoMapping(s))) return 1;
    const auto* copy = reinterpret_cast<const METARECORD*>(words);
    // Selection records are played directly: PlayRecoloured restores the earlier pen and brush
    // afterwards and would undo the selection. Other records take the detour only if the colours
    // can change, that is in mode 1 or in a colour mode other than 1.
    if (function != kSelectObject && (s.mode == 1 || s.colour_mode != 1)) PlayRecoloured(dc, table, copy, handles, s);
    else PlayMetaFileRecord(dc, table, copy, static_cast<UINT>(handles));
    return 1;
  });
}

void DrawCrossedBox(HDC dc, const POINT c[4]) {
  const HGDIOBJ pen = SelectObject(dc, GetStockObject(BLACK_PEN));
  // Polyline does not close its figure, so the first corner is repeated.
  const POINT outline[5] = {c[0], c[1], c[2], c[3], c[0]};
  Polyline(dc, outline, 5);
  const POINT first[2] = {c[0], c[2]}, second[2] = {c[1], c[3]};
  Polyline(dc, first, 2);
  Polyline(dc, second, 2);
  SelectObject(dc, pen);
}

}  // namespace

COLORREF WmfSeparationColor(COLORREF color, int32_t mode, int32_t colour_mode) {
  // Mode 1 turns every colour black, whatever the colour mode.
  if (mode == 1) return RGB(0, 0, 0);
  const int32_t r = GetRValue(color), g = GetGValue(color), b = GetBValue(color);
  // `k` is how far the brightest channel falls short of 255. Adding it to a channel cannot exceed
  // 255, since no channel is above `top`. For (200, 100, 50), k is 55, so modes 2, 3 and 4 give
  // greys of 255, 155 and 105, and mode 5 gives 200.
  const int32_t top = std::max({r, g, b}), k = 255 - top;
  auto grey = [](int32_t v) { return RGB(v, v, v); };
  switch (colour_mode) {
    case 2: return grey(r + k);
    case 3: return grey(g + k);
    case 4: return grey(b + k);
    case 5: return grey(top);
    default: return color;
  }
}

CWmfObj::~CWmfObj() { DropMetafile(); }

// The handle is cleared after deletion, so a second call does nothing.
void CWmfObj::DropMetafile() {
  if (metafile_ != nullptr) DeleteMetaFile(metafile_);
  metafile_ = nullptr;
}

void CWmfObj::SetMetafile(HMETAFILE metafile, const int32_t window[4]) {
  // The object takes ownership of the handle. Passing the one it already holds changes just the
  // window and must not delete it.
  if (metafile != metafile_) DropMetafile();
  metafile_ = metafile;
  std::copy(window, window + 4, window_);
}

int32_t CWmfObj::Save(CStream* stream, SaveContext* context) {
  std::vector<BYTE> bits;
  if (metafile_ != nullptr) {
    // The bits are fetched before anything is written, so a metafile that can't be read fails
    // without leaving a partial object in the stream.
    const UINT size = GetMetaFileBitsEx(metafile_, 0, nullptr);
    bits.resize(size);
    if (size == 0 || GetMetaFileBitsEx(metafile_, size, bits.data()) != size) return E_FAIL;
  }
  if (const int32_t result = CKWObject4P::Save(stream, context)) return result;
  // Load reads the same sequence: the base data, four window edges, the byte count and the bytes.
  // A count of 0 stands for no metafile.
  for (const int32_t edge : window_) stream->WriteInt(edge);
  stream->WriteInt(static_cast<int32_t>(bits.size()));
  if (!bits.empty()) stream->Write(bits.data(), static_cast<uint32_t>(bits.size()));
  return 0;
}

int32_t CWmfObj::Load(CStream* stream, LoadContext* context) {
  // The old metafile goes first, so after any failed load the object holds none.
  DropMetafile();
  if (const int32_t result = CKWObject4P::Load(stream, context)) return result;
  for (int32_t& edge : window_)
    if (stream->Read(&edge, sizeof edge) == 0) return kErrLoadFailed;
  uint32_t size = 0;
  if (stream->Read(&size, sizeof size) == 0) return kErrLoadFailed;
  // Read in pieces, so that a size the stream does not hold allocates no more than it holds.
  std::vector<BYTE> bits;
  constexpr uint32_t kPiece = 1u << 16;
  // A size of 150000 is read as 65536, 65536 and 18928 bytes. The first piece that can't be read
  // ends the load.
  while (bits.size() < size) {
    const uint32_t piece = std::min<uint32_t>(kPiece, size - static_cast<uint32_t>(bits.size()));
    const size_t at = bits.size();
    bits.resize(at + piece);
    if (stream->Read(bits.data() + at, piece) == 0) return kErrLoadFailed;
  }
  // If GDI does not accept the bytes, the handle is null and the object is drawn as a crossed box.
  if (size > 0) metafile_ = SetMetaFileBitsEx(size, bits.data());
  return 0;
}

int32_t CWmfObj::Export(IOrvTransportCore* core, void* style_map, const POINT* origin) {
  if (!IsExportable(false)) return 1;
  // The record carries a handle to a duplicate, so this object keeps its own metafile whatever
  // happens to the exported one. Without a duplicate the field holds 0 and the record is still
  // sent.
  HMETAFILE copy = nullptr;
  if (metafile_ != nullptr) {
    std::vector<BYTE> bits(GetMetaFileBitsEx(metafile_, 0, nullptr));
    if (!bits.empty() && GetMetaFileBitsEx(metafile_, static_cast<UINT>(bits.size()), bits.data()) == bits.size())
      copy = SetMetaFileBitsEx(static_cast<UINT>(bits.size()), bits.data());
  }
  std::vector<uint8_t> record = NewShapeRecord(kRecordMetafileObject, 136, 104, Corners(), *origin);
  // The handle is widened to 64 bits so that it fills 8 bytes in 32-bit and 64-bit builds alike;
  // the window edges follow directly at 88.
  const uint64_t handle = reinterpret_cast<uintptr_t>(copy);
  std::memcpy(record.data() + 80, &handle, sizeof handle);
  std::memcpy(record.data() + 88, window_, sizeof window_);
  ExportStyleRefs(core, style_map, reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(record.data()), 1);
  const int32_t result = SendRecordBytes(core, style_map, record);
  // A refused record leaves the copy with the sender.
  if (result < 0 && copy != nullptr) DeleteMetaFile(copy);
  // Positive results count as success and become 0, so a 1 from this method means only that the
  // object was not exportable.
  return result < 0 ? result : 0;
}

int32_t CWmfObj::DrawContent(HDC dc, const view::CMapper* mapper, const RECT*, const view::ShapeContext* context,
                             int32_t mode) {
  GetOutline(nullptr);
  POINT c[4];
  if (mapper->DBtoVWArray(Corners(), 4, c, 0, 0, 0, 0) != 4) return 1;
  // Without a metafile the object still shows where it is, at every quality setting.
  if (metafile_ == nullptr) {
    DrawCrossedBox(dc, c);
    return 1;
  }
  const int32_t quality = context != nullptr ? context->quality : view::kQualityFull;
  if (quality == view::kQualityWireFrame) return 1;
  // Fast drawing fills the outline with a hatch in place of playing the records.
  if (quality == view::kQualityFast) {
    const HBRUSH hatch = CreateHatchBrush(HS_BDIAGONAL, RGB(200, 200, 200));
    const HGDIOBJ brush = SelectObject(dc, hatch);
    Polygon(dc, c, 4);
    SelectObject(dc, brush);
    DeleteObject(hatch);
    return 1;
  }
  // Colour mode 1 leaves colours as they are, so drawing without a context is in normal colour
  // unless mode is 1.
  const int32_t colour_mode = context != nullptr ? context->colour_mode : 1;
  const int32_t window_cx = std::abs(window_[2] - window_[0]), window_cy = std::abs(window_[3] - window_[1]);
  // The destination runs from the first corner, its width along the first edge and its height
  // along the second. Corners (100, 50), (300, 50), (300, 150), (100, 150) give 200 by 100 at
  // (100, 50). The differences keep their sign, so a flipped object plays mirrored. These are
  // starting values that the metafile's own mapping records may replace.
  PlayState state{window_[0], window_[1], window_cx, window_cy, c[0].x,
                  c[0].y,     c[1].x - c[0].x, c[2].y - c[1].y, mode, colour_mode, {}};
  EnumMetaFile(dc, metafile_, WmfPlayRecord, reinterpret_cast<LPARAM>(&state));
  return 1;
}

int32_t CWmfObj::HitTest(POINT point, const view::CMapper*, uint32_t) {
  ComputeBounds();
  const tagBOUNDRECT& b = Bounds();
  // The bounds, edges included, are a cheap first test; the quadrilateral then decides, as a
  // turned object does not fill its bounds.
  if (point.x < b.left || point.x > b.right || point.y < b.top || point.y > b.bottom) return 0;
  const POINT* c = Corners();
  return objects::geoPtInQuad(c[0], c[1], c[2], c[3], point) != 0 ? 1 : 0;
}

void CWmfObj::Select(int32_t on, tagSELECTINFO* selection) {
  CKWObject4P::Select(on, selection);
  // The tally grows on selection only; deselecting does not lower it.
  if (on != 0 && selection != nullptr) ++selection->shapes.metafiles;
}

void CWmfObj::Mirror(POINT a, POINT b, const UndoLocation* where) {
  // Exactly one coordinate must agree, so the axis is vertical or horizontal: (0, 0) to (0, 10) is
  // accepted. A slanted axis, or two equal points, leaves the object unchanged. DrawContent plays
  // into an upright rectangle and could not show a slanted reflection.
  if ((a.x == b.x) != (a.y == b.y)) CKWObject4P::Mirror(a, b, where);
}

}  // namespace vexport
