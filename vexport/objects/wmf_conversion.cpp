// SPDX-License-Identifier: GPL-3.0-or-later
// A metafile object broken into the shapes its records draw: poly-lines, rectangles and bitmap
// objects, each taking the pen and brush the metafile has selected at that record. The records
// are played into a memory device context meanwhile, so that its current position, pen and
// brush follow the metafile.
#include <cstring>
#include <vector>

#include "kba/kim.h"
#include "kba/kim_drawing.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/metafile.h"
#include "platform/gdi/objects.h"
#include "platform/ui/bell.h"
#include "platform/win/global_memory.h"
#include "vexport/model/document.h"
#include "vexport/model/styles.h"
#include "vexport/objects/bmp_object.h"
#include "vexport/objects/curve_conversion.h"
#include "vexport/objects/geometry.h"
#include "vexport/objects/pline.h"
#include "vexport/objects/rect_shapes.h"
#include "vexport/objects/wmf_object.h"
#include "vexport/objects/wmf_records.h"

namespace vexport {
namespace {

using namespace wmf;

// One instance lives on the stack of ConvertToCurve and reaches the record callback through its
// LPARAM. Objects in `made` belong to this state until ReplaceWithObjects succeeds; before that,
// each one has to be released by whoever gives up on the conversion.
struct ConvertState {
  CKWDoc* document;
  RECT source;  // the metafile's window
  RECT target;  // the box of the object's corners
  CFillStyle fill;
  CPenStyle pen;
  std::vector<CKWObject*> made;
  std::vector<DWORD> copy;  // the current record, in words for its alignment
};

// A black hairline.
void DefaultPen(CPenStyle& pen) {
  pen.SetKind(CPenStyle::kSolid);
  pen.SetColor(CColor(RGB(0, 0, 0)));
}

// The fill from the brush and the pen from the pen the device context has selected.
void StylesFromDC(HDC dc, ConvertState& s) {
  LOGBRUSH brush{};
  const HGDIOBJ selected_brush = GetCurrentObject(dc, OBJ_BRUSH);
  // Every brush except a null one becomes a solid fill in its lbColor, so a hatch is not carried
  // over. With no brush, or one GetObjectW can't describe, the shape stays unfilled.
  if (selected_brush != nullptr && GetObjectW(selected_brush, sizeof brush, &brush) != 0 && brush.lbStyle != BS_NULL) {
    s.fill.SetType(CFillStyle::kSolid);
    const CColor colour(brush.lbColor);
    s.fill.SetColor(&colour);
  } else {
    s.fill.SetType(CFillStyle::kNone);
  }
  LOGPEN pen{};
  const HGDIOBJ selected_pen = GetCurrentObject(dc, OBJ_PEN);
  // Only the colour is taken from the pen; its width and dash pattern are not read.
  if (selected_pen != nullptr && GetObjectW(selected_pen, sizeof pen, &pen) != 0 && pen.lopnStyle != PS_NULL) {
    s.pen.SetKind(CPenStyle::kSolid);
    s.pen.SetColor(CColor(pen.lopnColor));
  } else {
    s.pen.SetKind(CPenStyle::kNoLine);
  }
}

// The result depends on when this is called, because window records change `source` between
// shapes.
POINT Mapped(const ConvertState& s, int32_t x, int32_t y) {
  POINT p{x, y};
  objects::geoMapPointRect(s.source, s.target, &p);
  return p;
}

// Styles are read from the device context here, before the current record is played, so they are
// the ones earlier records selected. From the push on, the object is in the state's care.
void Keep(HDC dc, ConvertState& s, CKWObject* object) {
  if (object == nullptr) return;
  StylesFromDC(dc, s);
  object->SetFillStyle(&s.fill, nullptr);
  object->SetPenStyle(&s.pen, nullptr);
  s.made.push_back(object);
}

// A poly-line through `count` points stored as (x, y) pairs from `at`, closed back to the
// first one when asked.
void MakeLine(HDC dc, ConvertState& s, const Params& p, size_t at, int32_t count, bool closed) {
  // The count comes from the record, so the last index needed is checked before any object is
  // created. With `at` 1 and 3 points, that is index 6, the y of the third point. Testing count
  // first also keeps a negative one out of the cast.
  if (count < 2 || !p.Has(at + 2 * static_cast<size_t>(count) - 1)) return;
  auto* line = static_cast<CPLine*>(CreateObjectByType(s.document, kTypePLine));
  if (line == nullptr) return;
  std::vector<POINT> points;
  for (int32_t i = 0; i < count; ++i) points.push_back(Mapped(s, p.Get(at + 2 * i), p.Get(at + 2 * i + 1)));
  // The closing segment is a real one: a polygon of three points gives four nodes, the last equal
  // to the first.
  if (closed) points.push_back(points.front());
  // The two ends of the chain are marked as ends and everything between as line. Three points give
  // (end, line), (line, line), (line, end).
  for (size_t i = 0; i < points.size(); ++i)
    line->AppendNode(points[i], i == 0 ? kNodeEnd : kNodeLine, i + 1 == points.size() ? kNodeEnd : kNodeLine);
  if (closed) line->SetClosedFlags(1, 1);
  Keep(dc, s, line);
}

// The record holds only the end point, as y then x. The start is the device context's current
// position, which is right only because earlier records have been played and this one has not:
// playing it would already have moved the position to the end.
void MakeLineTo(HDC dc, ConvertState& s, const Params& p) {
  POINT from{};
  if (!p.Has(1) || GetCurrentPositionEx(dc, &from) == 0) return;
  auto* line = static_cast<CPLine*>(CreateObjectByType(s.document, kTypePLine));
  if (line == nullptr) return;
  line->AppendNode(Mapped(s, from.x, from.y), kNodeEnd, kNodeLine);
  line->AppendNode(Mapped(s, p.Get(1), p.Get(0)), kNodeLine, kNodeEnd);
  Keep(dc, s, line);
}

void MakeRectangle(HDC dc, ConvertState& s, const Params& p) {
  if (!p.Has(3)) return;
  // Metafile records store arguments last first, so a rectangle reads bottom, right, top, left.
  const int32_t bottom = p.Get(0), right = p.Get(1), top = p.Get(2), left = p.Get(3);
  auto* box = static_cast<CRectangle*>(CreateObjectByType(s.document, kTypeRectangle));
  if (box == nullptr) return;
  const POINT corners[4] = {Mapped(s, right, bottom), Mapped(s, left, bottom), Mapped(s, left, top),
                            Mapped(s, right, top)};
  box->SetCorners(corners, nullptr);
  Keep(dc, s, box);
}

// The packed DIB at parameter `at` as an image of its own depth; 0 for a DIB deeper than 24
// bits or one that reaches past the record.
HIMAGE DibImage(const Params& p, size_t at, size_t words) {
  // `words` counts the whole record, including three header words ahead of the parameters. Without
  // this test the subtraction below would wrap around. With 40 words and `at` 8, 29 words remain,
  // or 58 bytes.
  if (words < 3 + at) return 0;
  const auto* dib = reinterpret_cast<const BYTE*>(p.Address(at));
  const size_t bytes = (words - 3 - at) * sizeof(WORD);
  BITMAPINFOHEADER header{};
  if (bytes < sizeof header) return 0;
  // The header is copied out because parameters begin 6 bytes into the record, so the DIB need not
  // lie on a 4-byte boundary.
  std::memcpy(&header, dib, sizeof header);
  // The size test also excludes the older, shorter core header. A negative height is a top-down
  // DIB and is let through.
  if (header.biSize < sizeof header || header.biBitCount > 24 || header.biWidth <= 0 || header.biHeight == 0) return 0;
  // A zero biClrUsed means the full palette for depths up to 8 bits: 256 entries at 8 bits, none
  // at 24.
  const size_t colours = header.biClrUsed != 0 ? header.biClrUsed : header.biBitCount <= 8 ? 1u << header.biBitCount : 0;
  // Rows are padded to 4 bytes. A width of 10 at 24 bits is 240 bits, or 30 bytes, and gives 32.
  const size_t scan = (static_cast<size_t>(header.biWidth) * header.biBitCount + 31) / 32 * 4;
  // The height is widened before it is negated, since the lowest 32-bit value has no positive
  // counterpart.
  const size_t height = static_cast<size_t>(header.biHeight < 0 ? -static_cast<int64_t>(header.biHeight) : header.biHeight);
  const size_t pixels = header.biSizeImage != 0 ? header.biSizeImage : scan * height;
  const size_t total = header.biSize + colours * sizeof(RGBQUAD) + pixels;
  // The second test makes sure there are pixels for every full row, whatever biSizeImage claims.
  // Compressed data shorter than its unpacked rows is therefore refused as well.
  if (total > bytes || pixels < scan * height) return 0;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, total);
  void* into = block != nullptr ? GlobalLock(block) : nullptr;
  HIMAGE image = 0;
  if (into != nullptr) {
    std::memcpy(into, dib, total);
    GlobalUnlock(block);
    image = KIMCreateImageFromGlobal(block);
  }
  // The block remains this function's own and is freed whether or not an image came of it.
  if (block != nullptr) GlobalFree(block);
  return image;
}

// A bitmap object over the destination of a DIB record: height at `at`, width, y and x after
// it, the DIB at `dib`.
void MakeBitmap(HDC dc, ConvertState& s, const Params& p, size_t at, size_t dib, size_t words) {
  if (!p.Has(at + 3)) return;
  // The image is decoded before the object is created, so an unusable DIB leaves nothing to undo.
  const HIMAGE image = DibImage(p, dib, words);
  if (image == 0) return;
  int32_t h = p.Get(at), w = p.Get(at + 1);
  const int32_t y = p.Get(at + 2), x = p.Get(at + 3);
  if (h < 0) h = -h;
  auto* bitmap = static_cast<CBmpObj*>(CreateObjectByType(s.document, kTypeBitmapObject));
  if (bitmap == nullptr) {
    KIMDeleteImage(image);
    return;
  }
  const POINT corners[4] = {Mapped(s, x, y), Mapped(s, x + w, y), Mapped(s, x + w, y + h), Mapped(s, x, y + h)};
  bitmap->SetCorners(corners, nullptr);
  // The image is deleted here only when the object refuses it. After a success it must not be
  // deleted again.
  if (bitmap->SetImage(image) == 0) {
    KIMDeleteImage(image);
    bitmap->Release();
    return;
  }
  Keep(dc, s, bitmap);
}

void ConvertRecord(HDC dc, ConvertState& s, WORD function, const Params& p, size_t words) {
  switch (function) {
    case kSetWindowOrg:
      if (p.Has(1)) {
        // Moving the origin keeps the extent, so both sizes are taken before the rectangle is
        // overwritten. Window (0, 0, 1000, 800) with origin x 100, y 50 becomes (100, 50, 1100,
        // 850).
        const LONG width = s.source.right - s.source.left, height = s.source.bottom - s.source.top;
        s.source = RECT{p.Get(1), p.Get(0), p.Get(1) + width, p.Get(0) + height};
      }
      break;
    case kSetWindowExt:
      // The extent is added to the current origin, so origin and extent records may come in either
      // order.
      if (p.Has(1)) s.source.right = s.source.left + p.Get(1), s.source.bottom = s.source.top + p.Get(0);
      break;
    case kLineTo: MakeLineTo(dc, s, p); break;
    case kPolyline: if (p.Has(0)) MakeLine(dc, s, p, 1, p.Get(0), false); break;
    case kPolygon: if (p.Has(0)) MakeLine(dc, s, p, 1, p.Get(0), true); break;
    case kPolyPolygon: {
      if (!p.Has(0)) break;
      const int32_t polygons = p.Get(0);
      // All the point counts come first and the points of all polygons follow. Two polygons with 4
      // and 3 points have their points from index 3 and from index 11.
      size_t at = 1 + static_cast<size_t>(polygons > 0 ? polygons : 0);
      for (int32_t i = 0; i < polygons && p.Has(1 + i); ++i) {
        MakeLine(dc, s, p, at, p.Get(1 + i), true);
        // The step is taken even when MakeLine rejected the polygon, for instance one with a
        // single point, so that the next one still starts at its own points.
        at += 2 * static_cast<size_t>(p.Get(1 + i) > 0 ? p.Get(1 + i) : 0);
      }
      break;
    }
    case kRectangle: MakeRectangle(dc, s, p); break;
    // The two numbers are the index of the destination height and that of the DIB, which differ
    // with the arguments each record stores ahead of them.
    case kDibBitBlt: MakeBitmap(dc, s, p, 4, 8, words); break;
    case kDibStretchBlt: MakeBitmap(dc, s, p, 6, 10, words); break;
    case kStretchDib: MakeBitmap(dc, s, p, 7, 11, words); break;
    // These records yield no object. The user hears a beep and the conversion goes on with the
    // next record.
    case kBitBlt: case kStretchBlt: case kSetDibToDev: MessageBeep(0xFFFFFFFFu); break;
    default: break;
  }
}

int WmfConvertRecord(HDC dc, HANDLETABLE* table, METARECORD* record, int handles, LPARAM data) {
  auto& s = *reinterpret_cast<ConvertState*>(data);
  return WithRecordCopy(record, s.copy, [&](WORD* words, size_t count) {
    // Conversion has to precede playback, since it needs the position, pen and brush as they stand
    // before this record. The header is three words: two for the size, then the function number in
    // words[2].
    ConvertRecord(dc, s, words[2], Params(words, count - 3), count);
    PlayMetaFileRecord(dc, table, record, static_cast<UINT>(handles));
    return 1;
  });
}

}  // namespace

CKWObject* CWmfObj::ConvertToCurve(const UndoLocation* where) {
  CObjBase* parent = Parent();
  // The parent's type is checked because the cast below relies on it. A null result from this
  // method means that no conversion took place.
  if (metafile_ == nullptr || parent == nullptr || TypeOf(parent) != kTypeDocument) return nullptr;
  ConvertState s{static_cast<CKWDoc*>(parent), RECT{window_[0], window_[1], window_[2], window_[3]}, RECT{}, {}, {},
                 {}, {}};
  POINT low{}, high{};
  // The target is the upright box around the corners, so shapes from a turned object fill that box
  // and are not turned themselves.
  objects::geoBoundingBox(&low, &high, Corners(), 4);
  s.target = RECT{low.x, low.y, high.x, high.y};
  s.fill.SetStartingValues(CColor(RGB(255, 255, 255)));
  DefaultPen(s.pen);
  HDC dc = CreateCompatibleDC(nullptr);
  // The enumeration finishes before this call returns, so handing it the address of a local state
  // is sound.
  EnumMetaFile(dc, metafile_, WmfConvertRecord, reinterpret_cast<LPARAM>(&s));
  DeleteDC(dc);
  // Either the document takes over all the objects or every one is released here.
  if (s.made.empty() || !ReplaceWithObjects(this, where, s.made)) {
    for (CKWObject* object : s.made) object->Release();
    return nullptr;
  }
  return s.made.front();  // this object may be gone now
}

}  // namespace vexport
