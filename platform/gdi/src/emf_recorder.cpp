// SPDX-License-Identifier: GPL-3.0-or-later
// The enhanced metafile recorder: 32-bit coordinates, curves and paths as the format keeps
// them, a header with the drawing's bounds in device pixels and its frame in hundredths of a
// millimetre.
#include <algorithm>
#include <climits>
#include <cstring>

#include "platform/gdi/src/emf_format.h"
#include "platform/gdi/src/metafile_recorder.h"

namespace kp::gdi {
namespace {

using namespace emf;

// Builds the metafile as one growing buffer of records and puts the header in front at the end.
// The Emit methods open a record with Begin, directly or through Value and Pair, write its fields
// in the format's order and close it with End. Lines, shapes, images, text and pixels also pass
// their points to Touch, which widens the metafile's bounds. Pens, brushes and fonts take their
// indices from a handle table that EmitCreate fills and EmitDelete frees. Finish adds the end
// record and only then writes the header, which needs the final bounds, record count and table
// size.
constexpr RECT kNoBounds{0, 0, -1, -1};

class EmfRecorder final : public MetafileRecorder {
 public:
  EmfRecorder(std::optional<RECT> frame, SIZE pixels, SIZE millimetres, std::u16string description)
      : frame_(frame), pixels_(pixels), millimetres_(millimetres), description_(std::move(description)) {}
  DWORD DcType() const override { return OBJ_ENHMETADC; }

  // Call it once, after the last drawing: records_ keeps its contents, so a second call would add
  // another end record.
  std::vector<BYTE> Finish() override {
    Begin(kEof);
    // The end record takes 20 bytes: type, size, a palette count of 0, the offset 16 where entries
    // would start, and its own size again as the last field.
    records_.U32(0);
    records_.U32(16);
    records_.U32(20);
    End();
    RecordBytes header;
    WriteHeader(header);
    std::vector<BYTE> bytes = std::move(header.Data());
    const size_t total = bytes.size() + records_.Size();
    PatchTotal(bytes, total);
    bytes.insert(bytes.end(), records_.Data().begin(), records_.Data().end());
    return bytes;
  }

 protected:
  void EmitMapMode(int mode) override { Value(kSetMapMode, static_cast<uint32_t>(mode)); }
  void EmitWindowOrg(POINT origin) override { Pair(kSetWindowOrg, origin.x, origin.y); }
  void EmitWindowExt(SIZE extent) override { Pair(kSetWindowExt, extent.cx, extent.cy); }
  void EmitViewportOrg(POINT origin) override { Pair(kSetViewportOrg, origin.x, origin.y); }
  void EmitViewportExt(SIZE extent) override { Pair(kSetViewportExt, extent.cx, extent.cy); }

  void EmitMode(Mode mode, uint32_t value) override {
    // Indexed by the Mode value, so the entries have to stay in the enumerators' order. A wrong
    // order would still give well-formed records, but they would set another attribute.
    static constexpr uint32_t kTypes[] = {kSetTextColor, kSetBkColor,       kSetBkMode,  kSetRop2,
                                          kSetStretchBltMode, kSetPolyFillMode, kSetTextAlign};
    Value(kTypes[static_cast<int>(mode)], value);
  }

  int EmitCreate(ObjectKind kind, DWORD type, std::span<const BYTE> description) override {
    // The index is the first field of whichever record follows, and later select and delete
    // records name the object by it.
    const int index = TakeHandle();
    switch (kind) {
      case kPenObject:
        WritePen(index, ReadPen(type, description));
        break;
      case kBrushObject: {
        const LOGBRUSH brush = ReadBrush(description);
        Begin(kCreateBrush);
        records_.U32(static_cast<uint32_t>(index));
        records_.U32(brush.lbStyle);
        records_.U32(brush.lbColor);
        records_.U32(static_cast<uint32_t>(brush.lbHatch));
        End();
        break;
      }
      case kFontObject:
        Begin(kExtCreateFont);
        records_.U32(static_cast<uint32_t>(index));
        WriteFont(ReadFont(description));
        End();
        break;
    }
    return index;
  }

  void EmitSelect(int index) override { Value(kSelectObject, static_cast<uint32_t>(index)); }

  // Once the slot is cleared, the next TakeHandle may give the same index to a new object. The
  // index has to be one that EmitCreate returned, as the table access is unchecked.
  void EmitDelete(int index) override {
    Value(kDeleteObject, static_cast<uint32_t>(index));
    handles_[static_cast<size_t>(index)] = false;
  }

  void EmitClip(const DeviceContext& dc, const std::optional<Region>& clip) override {
    // The clip goes back to none first; a one-rectangle clip is then narrowed in logical units,
    // any other given as the region in device units.
    const bool one_rect = clip && clip->Rects().size() == 1;
    Begin(kExtSelectClipRgn);
    // A region size of 0 with RGN_COPY removes the reader's clip. One rectangle needs this step
    // too, because the intersect record below can only narrow the clip that is already there.
    if (!clip || one_rect) {
      records_.U32(0);
      records_.U32(RGN_COPY);
    } else {
      const auto& rects = clip->Rects();
      const RECT box = clip->Empty() ? RECT{0, 0, 0, 0} : clip->Bounds();
      // The region is a 32-byte header and 16 bytes a rectangle, so three rectangles give 80 here
      // and 48 in the later field for the rectangles alone. A clip with no rectangles writes 32
      // and a count of 0, which stays distinct from the size 0 that means no clip.
      records_.U32(static_cast<uint32_t>(32 + 16 * rects.size()));
      records_.U32(RGN_COPY);
      records_.U32(32);
      records_.U32(1);  // rectangles
      records_.U32(static_cast<uint32_t>(rects.size()));
      records_.U32(static_cast<uint32_t>(16 * rects.size()));
      WriteRect(box);
      for (const RECT& r : rects) WriteRect(r);
    }
    End();
    if (one_rect) {
      const RECT box = clip->Rects()[0];
      const POINT a = dc.FromSurface(POINT{box.left, box.top});
      const POINT b = dc.FromSurface(POINT{box.right, box.bottom});
      Begin(kIntersectClipRect);
      // The mapping to logical units can flip an axis, so the corners may come back swapped.
      // Corners (10, -20) and (50, -80) are written as left 10, top -80, right 50, bottom -20.
      WriteRect({std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)});
      End();
    }
  }

  void EmitMoveTo(POINT to) override { Pair(kMoveTo, to.x, to.y); }

  bool EmitLines(const DeviceContext& dc, LineKind kind, std::span<const POINT> points) override {
    // This record holds just the end point, with no bounds and no count. The line's start is the
    // recorded position, so that must still be the old one when this runs, or the bounds would
    // miss the start. `points` must not be empty.
    if (kind == LineKind::kLineTo) {
      Pair(kLineTo, points[0].x, points[0].y);
      Touch(dc, {recorded_.position, points[0]});
      return true;
    }
    // Indexed by LineKind; the first entry only keeps the others in place, since kLineTo has
    // returned above.
    static constexpr uint32_t kTypes[] = {kLineTo, kPolylineTo, kPolyline, kPolyBezier, kPolyBezierTo};
    Begin(kTypes[static_cast<int>(kind)]);
    WriteRect(Touch(dc, points));
    records_.U32(static_cast<uint32_t>(points.size()));
    WritePoints(points);
    End();
    return true;
  }

  bool EmitPolygons(const DeviceContext& dc, std::span<const POINT> points, std::span<const INT> counts) override {
    WritePolyPoly(dc, counts.size() == 1 ? kPolygon : kPolyPolygon, points,
                  std::vector<uint32_t>(counts.begin(), counts.end()));
    return true;
  }

  bool EmitPolylines(const DeviceContext& dc, std::span<const POINT> points, std::span<const DWORD> counts) override {
    WritePolyPoly(dc, kPolyPolyline, points, std::vector<uint32_t>(counts.begin(), counts.end()));
    return true;
  }

  bool EmitBox(const DeviceContext& dc, BoxShape shape, const RECT& box) override {
    Begin(shape == BoxShape::kEllipse ? kEllipse : kRectangle);
    WriteRect(box);
    End();
    // The box records have no bounds field, so the result is dropped and only the metafile's
    // bounds grow.
    Touch(dc, {POINT{box.left, box.top}, POINT{box.right, box.bottom}});
    return true;
  }

  bool EmitPath(const DeviceContext&, PathStep step) override {
    static constexpr uint32_t kTypes[] = {kBeginPath, kEndPath, kCloseFigure, kFillPath, kStrokePath, kStrokeAndFillPath};
    Begin(kTypes[static_cast<int>(step)]);
    // Only the three painting steps carry a bounds rectangle; the others are the bare 8 bytes of
    // type and size. It is written as empty here, while lines recorded inside the path have
    // already widened the metafile's bounds through Touch.
    if (step == PathStep::kFill || step == PathStep::kStroke || step == PathStep::kStrokeAndFill) WriteRect(kNoBounds);
    End();
    return true;
  }

  bool EmitClipPath(const DeviceContext&, int mode) override {
    Value(kSelectClipPath, static_cast<uint32_t>(mode));
    return true;
  }

  void EmitPattern(const DeviceContext& dc, const RECT& box, DWORD rop) override {
    Begin(kBitBlt);
    WriteRect(Touch(dc, {POINT{box.left, box.top}, POINT{box.right, box.bottom}}));
    records_.I32(box.left);
    records_.I32(box.top);
    records_.I32(box.right - box.left);
    records_.I32(box.bottom - box.top);
    records_.U32(rop);
    records_.I32(0);
    records_.I32(0);
    WriteIdentity();
    records_.U32(0);  // no source: its colour, usage and bitmap are empty
    for (int i = 0; i < 5; ++i) records_.U32(0);
    End();
  }

  bool EmitDib(const DeviceContext& dc, const DibRun& run) override {
    // Offsets count from the start of the record, so the fields up to the bitmap header must add
    // up to exactly this many bytes. A 40-byte header then lies at 80 and its bits at 120.
    constexpr uint32_t kFixed = 80;
    Begin(kStretchDibits);
    WriteRect(Touch(dc, {run.at, POINT{run.at.x + run.size.cx, run.at.y + run.size.cy}}));
    records_.I32(run.at.x);
    records_.I32(run.at.y);
    records_.I32(run.source_at.x);
    records_.I32(run.source_at.y);
    records_.I32(run.source_size.cx);
    records_.I32(run.source_size.cy);
    records_.U32(kFixed);
    records_.U32(static_cast<uint32_t>(run.header.size()));
    records_.U32(static_cast<uint32_t>(kFixed + run.header.size()));
    records_.U32(static_cast<uint32_t>(run.bits.size()));
    records_.U32(DIB_RGB_COLORS);
    records_.U32(run.rop);
    records_.I32(run.size.cx);
    records_.I32(run.size.cy);
    records_.Bytes(run.header);
    records_.Bytes(run.bits);
    End();
    return true;
  }

  bool EmitText(const DeviceContext& dc, const TextRun& run) override {
    constexpr uint32_t kFixed = 76;
    // Two bytes a character, rounded up to a multiple of 4 so that the advances stay aligned: 5
    // characters take 10 bytes, become 12, and put the advances at 76 + 12 = 88. The padding
    // written after the text has to come to the same length, or that offset would be wrong.
    const size_t string_bytes = (run.text.size() * 2 + 3) / 4 * 4;
    Begin(kExtTextOutW);
    // The bounds: the advances along, the font's height down from the reference point.
    LONG width = 0;
    for (const INT advance : run.advances) width += advance;
    const LONG height = std::abs(RecordedFontHeight());
    WriteRect(Touch(dc, {run.at, POINT{run.at.x + width, run.at.y + height}}));
    records_.U32(1);  // compatible graphics mode
    records_.U32(0);  // no scale: the reference device's
    records_.U32(0);
    records_.I32(run.at.x);
    records_.I32(run.at.y);
    records_.U32(static_cast<uint32_t>(run.text.size()));
    records_.U32(kFixed);
    records_.U32(run.options);
    WriteRect(run.rect.value_or(RECT{0, 0, -1, -1}));
    records_.U32(static_cast<uint32_t>(kFixed + string_bytes));
    // Where wchar_t has 32 bits, a character beyond 0xFFFF becomes the single unit 0xFFFD and not
    // a surrogate pair, so the number of units still equals the count written above.
    for (const wchar_t c : run.text) records_.U16(c <= 0xFFFF ? static_cast<uint32_t>(c) : 0xFFFD);
    records_.Pad(4);
    for (const INT advance : run.advances) records_.I32(advance);
    End();
    return true;
  }

  void EmitPixel(const DeviceContext& dc, POINT at, COLORREF color) override {
    Begin(kSetPixel);
    records_.I32(at.x);
    records_.I32(at.y);
    records_.U32(color);
    End();
    Touch(dc, {at});
  }

 private:
  // The size is left at 0 for End to patch at start_ + 4. There is only one start_, so a record
  // must be closed before the next one opens.
  void Begin(uint32_t type) {
    start_ = records_.Size();
    records_.U32(type);
    records_.U32(0);
  }

  void End() {
    // Padding comes before measuring, so the size includes it and the sizes chain from one record
    // to the next.
    records_.Pad(4);
    records_.PatchU32(start_ + 4, static_cast<uint32_t>(records_.Size() - start_));
    ++count_;
  }

  void Value(uint32_t type, uint32_t value) {
    Begin(type);
    records_.U32(value);
    End();
  }

  void Pair(uint32_t type, LONG a, LONG b) {
    Begin(type);
    records_.I32(a);
    records_.I32(b);
    End();
  }

  void WriteRect(const RECT& r) {
    for (const LONG v : {r.left, r.top, r.right, r.bottom}) records_.I32(v);
  }

  void WritePoints(std::span<const POINT> points) {
    for (const POINT& p : points) {
      records_.I32(p.x);
      records_.I32(p.y);
    }
  }

  void WriteIdentity() {
    const float identity[] = {1, 0, 0, 1, 0, 0};
    records_.Bytes(std::span<const BYTE>(reinterpret_cast<const BYTE*>(identity), sizeof identity));
  }

  // A single polygon has just the total of its points before them. The other types put the number
  // of figures first and each figure's count after the total: a triangle and a quadrilateral give
  // 2, 7, 3, 4 and then seven points.
  void WritePolyPoly(const DeviceContext& dc, uint32_t type, std::span<const POINT> points,
                     const std::vector<uint32_t>& counts) {
    Begin(type);
    WriteRect(Touch(dc, points));
    if (type != kPolygon) records_.U32(static_cast<uint32_t>(counts.size()));
    records_.U32(static_cast<uint32_t>(points.size()));
    if (type != kPolygon) {
      for (const uint32_t count : counts) records_.U32(count);
    }
    WritePoints(points);
    End();
  }

  void WritePen(int index, const PenFields& pen) {
    if (!pen.extended) {
      // A pen wider than a pixel is a geometric one, which readers draw at its width.
      Begin(kCreatePen);
      records_.U32(static_cast<uint32_t>(index));
      records_.U32(pen.style | (pen.width > 1 ? PS_GEOMETRIC : 0));
      records_.U32(pen.width);
      // The width is stored as a point, of which only x is used.
      records_.U32(0);
      records_.U32(pen.color);
      End();
      return;
    }
    Begin(kExtCreatePen);
    records_.U32(static_cast<uint32_t>(index));
    for (int i = 0; i < 4; ++i) records_.U32(0);  // no pattern bitmap
    records_.U32(pen.style);
    records_.U32(pen.width);
    records_.U32(pen.brush_style);
    records_.U32(pen.color);
    records_.U32(static_cast<uint32_t>(pen.hatch));
    records_.U32(static_cast<uint32_t>(pen.entries.size()));
    for (const DWORD entry : pen.entries) records_.U32(entry);
    End();
  }

  void WriteFont(const LOGFONTW& font) {
    for (const LONG v : {font.lfHeight, font.lfWidth, font.lfEscapement, font.lfOrientation, font.lfWeight}) records_.I32(v);
    const BYTE flags[] = {font.lfItalic,        font.lfUnderline,    font.lfStrikeOut, font.lfCharSet,
                          font.lfOutPrecision, font.lfClipPrecision, font.lfQuality,   font.lfPitchAndFamily};
    records_.Bytes(flags);
    for (int i = 0; i < LF_FACESIZE; ++i) {
      // The last unit is forced to null, so a face name that fills the whole array still ends.
      const wchar_t c = i < LF_FACESIZE - 1 ? font.lfFaceName[i] : L'\0';
      records_.U16(c <= 0xFFFF ? static_cast<uint32_t>(c) : 0xFFFD);
    }
  }

  // Gives the lowest free index from 1 up and grows the table only when none is free. After
  // creating 1, 2 and 3 and deleting 2, the next object gets 2 and the table still has 4 entries.
  int TakeHandle() {
    if (handles_.empty()) handles_.push_back(true);  // index 0 is the metafile itself
    const auto free = std::find(handles_.begin() + 1, handles_.end(), false);
    if (free != handles_.end()) {
      *free = true;
      return static_cast<int>(free - handles_.begin());
    }
    handles_.push_back(true);
    return static_cast<int>(handles_.size() - 1);
  }

  // The device bounds of a drawing, united into the metafile's.
  RECT Touch(const DeviceContext& dc, std::initializer_list<POINT> points) {
    return Touch(dc, std::span<const POINT>(points.begin(), points.size()));
  }
  RECT Touch(const DeviceContext& dc, std::span<const POINT> points) {
    const RECT box = DeviceBounds(dc, points);
    // A box whose right is less than its left is empty. It goes back to the caller for the
    // record's own field but stays out of the union.
    if (box.right < box.left) return box;
    // The first box replaces kNoBounds instead of being united with it; otherwise a drawing from
    // 100 to 200 would get the left bound 0.
    bounds_ = bounds_.right < bounds_.left ? box
                                           : RECT{std::min(bounds_.left, box.left), std::min(bounds_.top, box.top),
                                                  std::max(bounds_.right, box.right), std::max(bounds_.bottom, box.bottom)};
    return box;
  }

  // The frame in hundredths of a millimetre: the one given, else the bounds on the reference
  // device.
  RECT Frame() const {
    if (frame_) return *frame_;
    if (bounds_.right < bounds_.left) return {0, 0, 0, 0};
    // The product is taken in 64 bits because it can pass 32 before the division. With 508 mm over
    // 1920 pixels, pixel 960 gives 960 * 508 * 100 / 1920 = 25400. A pixel size of 0 divides by 1.
    const auto hundredths = [](LONG v, LONG mm, LONG px) { return static_cast<LONG>(int64_t{v} * mm * 100 / std::max<LONG>(px, 1)); };
    return {hundredths(bounds_.left, millimetres_.cx, pixels_.cx), hundredths(bounds_.top, millimetres_.cy, pixels_.cy),
            hundredths(bounds_.right, millimetres_.cx, pixels_.cx), hundredths(bounds_.bottom, millimetres_.cy, pixels_.cy)};
  }

  void WriteHeader(RecordBytes& header) const {
    constexpr uint32_t kFixed = 108;
    const size_t text_bytes = (description_.size() * 2 + 3) / 4 * 4;
    header.U32(kHeader);
    header.U32(static_cast<uint32_t>(kFixed + text_bytes));
    for (const LONG v : {bounds_.left, bounds_.top, bounds_.right, bounds_.bottom}) header.I32(v);
    const RECT frame = Frame();
    for (const LONG v : {frame.left, frame.top, frame.right, frame.bottom}) header.I32(v);
    header.U32(kSignature);
    header.U32(0x00010000);
    header.U32(0);  // the total, patched once known
    // The header does not go through End, so it is added to the count here.
    header.U32(static_cast<uint32_t>(count_ + 1));
    // This is the table's size, deleted entries included, and not the number of live objects. It
    // is at least 1, as index 0 is taken even when nothing was created.
    header.U16(static_cast<uint32_t>(std::max<size_t>(handles_.size(), 1)));
    header.U16(0);
    header.U32(static_cast<uint32_t>(description_.size()));
    header.U32(description_.empty() ? 0 : kFixed);
    header.U32(0);
    header.I32(pixels_.cx);
    header.I32(pixels_.cy);
    header.I32(millimetres_.cx);
    header.I32(millimetres_.cy);
    header.U32(0);
    header.U32(0);
    header.U32(0);
    header.I32(millimetres_.cx * 1000);
    header.I32(millimetres_.cy * 1000);
    for (const char16_t c : description_) header.U16(c);
    header.Pad(4);
  }

  static void PatchTotal(std::vector<BYTE>& header, size_t total) {
    // Writes the total in little-endian order into the field at 48 that WriteHeader left as 0: 300
    // becomes 2C 01 00 00.
    for (int i = 0; i < 4; ++i) header[48 + i] = static_cast<BYTE>(total >> (8 * i));
  }

  const std::optional<RECT> frame_;
  const SIZE pixels_, millimetres_;
  const std::u16string description_;
  RecordBytes records_;
  size_t start_ = 0;
  size_t count_ = 0;
  // True marks an index in use. The table never shrinks, so its size covers the highest index ever
  // given out.
  std::vector<bool> handles_;
  RECT bounds_ = kNoBounds;
};

}  // namespace

std::unique_ptr<MetafileRecorder> CreateEmfRecorder(std::optional<RECT> frame, SIZE device_pixels,
                                                    SIZE device_millimetres, std::u16string description) {
  return std::make_unique<EmfRecorder>(frame, device_pixels, device_millimetres, std::move(description));
}

}  // namespace kp::gdi
