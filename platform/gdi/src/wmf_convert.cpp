// SPDX-License-Identifier: GPL-3.0-or-later
// Windows metafile records turned into enhanced metafile records: coordinates widened to 32
// bits, the parameters put into the enhanced records' order, object indexes moved up by one
// (an enhanced metafile's index 0 is the metafile itself).
#include <algorithm>
#include <cstring>
#include <functional>

#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/src/emf_format.h"
#include "platform/gdi/src/metafile_player.h"
#include "platform/gdi/src/metafile_recorder.h"
#include "platform/gdi/src/wmf_format.h"
#include "platform/gdi/text.h"
#include "platform/win/errors.h"

namespace kp::gdi::wmf {
namespace {

// Rewrites 16-bit metafile records as enhanced ones appended to a byte buffer, either for a whole
// metafile or for one record that is to be played at once. A whole metafile is first walked to
// find its record offsets, then each record goes through one converter that carries the mapping,
// the bounds and the record count forward; the header is built last because it needs those
// results. Playing a single record uses a fresh converter and hands what it wrote to
// PlayEnhRecord. The two paths differ in how object slots are found, so the converter gets that as
// callbacks. Length checks come before the first byte of a record is written, so a refused record
// leaves the buffer as it was.
constexpr RECT kNoBounds{0, 0, -1, -1};

// The parameters of one record: 16-bit words after the size and function.
struct Params {
  // Points at the record's start, not at its parameters, which is why the accessors add 6: four
  // bytes of size and two of function.
  const BYTE* at;
  // The accessors do not check against this count, so callers compare it with what they are about
  // to read first.
  size_t words;
  // Signed reading, for coordinates and extents: the word 0xFFFF is -1 here and 65535 through U,
  // which serves counts, styles and indexes.
  int16_t S(size_t i) const { return emf::Field<int16_t>(at, 6 + 2 * i); }
  uint16_t U(size_t i) const { return emf::Field<uint16_t>(at, 6 + 2 * i); }
  // The low word comes first: the words 0x3344, 0x1122 give 0x11223344.
  uint32_t U32(size_t i) const { return U(i) | uint32_t{U(i + 1)} << 16; }
  const BYTE* Bytes(size_t i) const { return at + 6 + 2 * i; }
};

// The state of the conversion that the records' meaning depends on: the object slots, the
// mapping (for the drawing's bounds) and whether a viewport extent was given.
class Converter {
 public:
  // Keeps a reference to `out`, so the buffer must outlive the converter. `take_slot` returns a
  // slot counted from 0, and Create adds the one that enhanced indexes need.
  Converter(RecordBytes& out, std::function<int()> take_slot, std::function<void(int)> free_slot)
      : out_(out), take_slot_(std::move(take_slot)), free_slot_(std::move(free_slot)) {}

  // Appends the enhanced records of one record; false for a record whose parameters do not
  // hold what it names.
  bool Convert(const BYTE* record);
  const RECT& Bounds() const { return bounds_; }
  size_t Count() const { return count_; }

 private:
  bool Shape(uint32_t type, const Params& p, size_t words);
  bool Poly(uint32_t type, const Params& p);
  bool PolyPolygon(const Params& p);
  bool Create(uint16_t function, const Params& p);
  bool Text(const Params& p, bool extended);
  bool Dib(const Params& p, bool with_usage);
  void PatBlt(const Params& p);

  // Opens a record with its size left at 0 for End to fill in. There is a single start_, so
  // records cannot nest and every Begin needs its End before the next one.
  void Begin(uint32_t type) {
    start_ = out_.Size();
    out_.U32(type);
    out_.U32(0);
  }
  // Padding comes before the size is patched, so the size includes it and the next record starts
  // on a multiple of 4. A record with one value is 4 + 4 + 4 = 12 bytes.
  void End() {
    out_.Pad(4);
    out_.PatchU32(start_ + 4, static_cast<uint32_t>(out_.Size() - start_));
    ++count_;
  }
  void Values(uint32_t type, std::initializer_list<int32_t> values) {
    Begin(type);
    for (const int32_t v : values) out_.I32(v);
    End();
  }
  void WriteRect(const RECT& r) {
    for (const LONG v : {r.left, r.top, r.right, r.bottom}) out_.I32(v);
  }
  // Widens the drawing's bounds by logical points, through the mapping as far as it is kept.
  void Touch(POINT p);
  // Returns the points' box in logical units, for the record's own bounds field, while bounds_
  // grows in mapped units. With no points the result is the empty box.
  RECT TouchAll(std::span<const POINT> points) {
    RECT box = kNoBounds;
    for (const POINT& p : points) {
      Touch(p);
      box = box.right < box.left ? RECT{p.x, p.y, p.x, p.y}
                                 : RECT{std::min(box.left, p.x), std::min(box.top, p.y), std::max(box.right, p.x),
                                        std::max(box.bottom, p.y)};
    }
    return box;
  }

  RecordBytes& out_;
  std::function<int()> take_slot_;
  std::function<void(int)> free_slot_;
  size_t start_ = 0;
  size_t count_ = 0;
  // Empty while right is less than left; the first touched point replaces it, and from then on it
  // only grows.
  RECT bounds_ = kNoBounds;
  int map_mode_ = MM_TEXT;
  POINT window_org_{}, viewport_org_{};
  SIZE window_ext_{1, 1}, viewport_ext_{1, 1};
  // Set by a viewport extent record alone, not by the extent that a window record derives, so a
  // later window extent derives a new one.
  bool viewport_given_ = false;
};

// Subtracts the window origin, scales in the two modes with free extents, then adds the viewport
// origin. With window origin 10, window extent 100, viewport extent 200 and viewport origin 5, an
// x of 60 becomes 50, then 100, then 105. The products are taken in 64 bits because two 32-bit
// factors can exceed 32, and a window extent of 0 divides as 1.
void Converter::Touch(POINT p) {
  int64_t x = int64_t{p.x} - window_org_.x, y = int64_t{p.y} - window_org_.y;
  if (map_mode_ == MM_ANISOTROPIC || map_mode_ == MM_ISOTROPIC) {
    x = x * viewport_ext_.cx / (window_ext_.cx ? window_ext_.cx : 1);
    y = y * viewport_ext_.cy / (window_ext_.cy ? window_ext_.cy : 1);
  }
  const POINT d{static_cast<LONG>(x + viewport_org_.x), static_cast<LONG>(y + viewport_org_.y)};
  bounds_ = bounds_.right < bounds_.left ? RECT{d.x, d.y, d.x, d.y}
                                         : RECT{std::min(bounds_.left, d.x), std::min(bounds_.top, d.y),
                                                std::max(bounds_.right, d.x), std::max(bounds_.bottom, d.y)};
}

bool Converter::Convert(const BYTE* record) {
  // The size counts 16-bit words including the three of size and function. It must be at least 3
  // or the subtraction wraps to a huge count; ReadLayout and PlayRecord both refuse smaller sizes
  // beforehand.
  const size_t words = emf::U32(record, 0) - 3;
  const uint16_t function = emf::Field<uint16_t>(record, 4);
  const Params p{record, words};
  // The least parameter words of each record read here.
  const auto need = [&](size_t n) { return words >= n; };
  switch (function) {
    // Writes nothing: ToEnhanced appends its own end record after the last conversion.
    case kEof: return true;
    case kSaveDc: Values(emf::kSaveDc, {}); return true;
    case kRestoreDc:
      if (!need(1)) return false;
      Values(emf::kRestoreDc, {p.S(0)});
      return true;
    case kSetBkMode:
    case kSetMapMode:
    case kSetRop2:
    case kSetPolyFillMode:
    case kSetStretchBltMode:
    case kSetTextAlign: {
      if (!need(1)) return false;
      static constexpr struct { uint16_t function; uint32_t type; } kModes[] = {
          {kSetBkMode, emf::kSetBkMode},           {kSetMapMode, emf::kSetMapMode},
          {kSetRop2, emf::kSetRop2},               {kSetPolyFillMode, emf::kSetPolyFillMode},
          {kSetStretchBltMode, emf::kSetStretchBltMode}, {kSetTextAlign, emf::kSetTextAlign}};
      // The row is used without a check for the end of the table, so a function added to the case
      // labels above needs a row here too.
      const auto row = std::find_if(std::begin(kModes), std::end(kModes), [&](const auto& r) { return r.function == function; });
      if (function == kSetMapMode) map_mode_ = p.S(0);
      Values(row->type, {static_cast<int32_t>(p.U(0))});
      return true;
    }
    case kSetBkColor:
    case kSetTextColor:
      if (!need(2)) return false;
      Values(function == kSetBkColor ? emf::kSetBkColor : emf::kSetTextColor, {static_cast<int32_t>(p.U32(0))});
      return true;
    case kSetWindowOrg:
    case kSetWindowExt:
    case kSetViewportOrg:
    case kSetViewportExt: {
      if (!need(2)) return false;
      // Parameters are stored last one first, so word 0 is y and word 1 is x. The same reversal
      // explains the descending indexes in the cases below.
      const POINT v{p.S(1), p.S(0)};
      if (function == kSetWindowOrg) {
        window_org_ = v;
        Values(emf::kSetWindowOrg, {v.x, v.y});
      } else if (function == kSetViewportOrg) {
        viewport_org_ = v;
        Values(emf::kSetViewportOrg, {v.x, v.y});
      } else if (function == kSetViewportExt) {
        viewport_ext_ = {v.x, v.y};
        viewport_given_ = true;
        Values(emf::kSetViewportExt, {v.x, v.y});
      } else {
        // A window without a viewport of its own is shown one to one.
        window_ext_ = {v.x, v.y};
        Values(emf::kSetWindowExt, {v.x, v.y});
        if (!viewport_given_) {
          // Absolute values keep the scale at one to one while the sign of the window extent still
          // flips the axis: a window of 200 by -100 gets a viewport of 200 by 100, so y grows
          // upwards.
          viewport_ext_ = {std::abs(v.x), std::abs(v.y)};
          Values(emf::kSetViewportExt, {viewport_ext_.cx, viewport_ext_.cy});
        }
      }
      return true;
    }
    case kScaleWindowExt:
    case kScaleViewportExt:
      if (!need(4)) return false;
      Values(function == kScaleWindowExt ? emf::kScaleWindowExt : emf::kScaleViewportExt, {p.S(3), p.S(2), p.S(1), p.S(0)});
      return true;
    case kMoveTo:
    case kLineTo:
      if (!need(2)) return false;
      if (function == kLineTo) Touch({p.S(1), p.S(0)});
      Values(function == kMoveTo ? emf::kMoveTo : emf::kLineTo, {p.S(1), p.S(0)});
      return true;
    case kSelectObject:
    case kDeleteObject:
      if (!need(1)) return false;
      // The callback takes the metafile's own index, counted from 0, while the record written next
      // names the same object one higher. Freeing it lets the next creation record reuse the slot.
      if (function == kDeleteObject) free_slot_(p.U(0));
      Values(function == kSelectObject ? emf::kSelectObject : emf::kDeleteObject, {p.U(0) + 1});
      return true;
    case kExcludeClipRect: return Shape(emf::kExcludeClipRect, p, 4);
    case kIntersectClipRect: return Shape(emf::kIntersectClipRect, p, 4);
    case kEllipse: return Shape(emf::kEllipse, p, 4);
    case kRectangle: return Shape(emf::kRectangle, p, 4);
    case kRoundRect: return Shape(emf::kRoundRect, p, 6);
    case kArc: return Shape(emf::kArc, p, 8);
    case kPie: return Shape(emf::kPie, p, 8);
    case kChord: return Shape(emf::kChord, p, 8);
    case kSetPixel:
      if (!need(4)) return false;
      Touch({p.S(3), p.S(2)});
      Values(emf::kSetPixel, {p.S(3), p.S(2), static_cast<int32_t>(p.U32(0))});
      return true;
    case kPolygon: return Poly(emf::kPolygon16, p);
    case kPolyline: return Poly(emf::kPolyline16, p);
    case kPolyPolygon: return PolyPolygon(p);
    case kCreatePenIndirect:
    case kCreateBrushIndirect:
    case kCreateFontIndirect:
    case kCreatePalette:
    case kCreatePatternBrush:
    case kDibCreatePatternBrush:
    case kCreateRegion: return Create(function, p);
    case kTextOut: return Text(p, false);
    case kExtTextOut: return Text(p, true);
    case kPatBlt:
      if (!need(6)) return false;
      PatBlt(p);
      return true;
    case kStretchDib: return Dib(p, true);
    case kDibStretchBlt: return Dib(p, false);
    // Returning true means a dropped record is no failure: PlayRecord then plays nothing and
    // reports success.
    default: return true;  // records without an enhanced counterpart are left out
  }
}

// The box records: bottom, right, top, left (and for the arcs the end and start points, for
// rounded rectangles the corner's height and width, before them), in reverse order.
bool Converter::Shape(uint32_t type, const Params& p, size_t words) {
  if (p.words < words) return false;
  std::vector<int32_t> values(words);
  // Reversing the words puts the box first whatever follows it. Rectangle words 40, 30, 20, 10
  // become 10, 20, 30, 40; a rounded rectangle then has width and height at 4 and 5, an arc its
  // start point and then its end point.
  for (size_t i = 0; i < words; ++i) values[i] = p.S(words - 1 - i);
  // The clip records draw nothing, so they leave the drawing's bounds alone.
  if (type != emf::kExcludeClipRect && type != emf::kIntersectClipRect) {
    Touch({values[0], values[1]});
    Touch({values[2], values[3]});
  }
  Begin(type);
  for (const int32_t v : values) out_.I32(v);
  End();
  return true;
}

bool Converter::Poly(uint32_t type, const Params& p) {
  if (p.words < 1) return false;
  const size_t count = p.U(0);
  // Points are stored as x, y pairs in their natural order after the count, so 3 points need 7
  // words. The count comes from 16 bits, so this sum cannot overflow.
  if (p.words < 1 + 2 * count) return false;
  std::vector<POINT> points(count);
  for (size_t i = 0; i < count; ++i) points[i] = {p.S(1 + 2 * i), p.S(2 + 2 * i)};
  Begin(type);
  WriteRect(TouchAll(points));
  out_.U32(static_cast<uint32_t>(count));
  for (const POINT& q : points) {
    out_.I16(q.x);
    out_.I16(q.y);
  }
  End();
  return true;
}

bool Converter::PolyPolygon(const Params& p) {
  if (p.words < 1) return false;
  const size_t polys = p.U(0);
  // Two checks are needed: this one covers the list of point counts, which must be readable before
  // the sum that the second check relies on can be formed. Polygons of 3 and 4 points need 1 + 2 +
  // 14 = 17 words, with the first point at word 3.
  if (p.words < 1 + polys) return false;
  size_t total = 0;
  for (size_t i = 0; i < polys; ++i) total += p.U(1 + i);
  if (p.words < 1 + polys + 2 * total) return false;
  std::vector<POINT> points(total);
  for (size_t i = 0; i < total; ++i) points[i] = {p.S(1 + polys + 2 * i), p.S(2 + polys + 2 * i)};
  Begin(emf::kPolyPolygon16);
  WriteRect(TouchAll(points));
  out_.U32(static_cast<uint32_t>(polys));
  out_.U32(static_cast<uint32_t>(total));
  for (size_t i = 0; i < polys; ++i) out_.U32(p.U(1 + i));
  for (const POINT& q : points) {
    out_.I16(q.x);
    out_.I16(q.y);
  }
  End();
  return true;
}

bool Converter::Create(uint16_t function, const Params& p) {
  // The slot is taken before any length check, so in a whole metafile even a refused creation
  // record uses up its index.
  const auto index = static_cast<uint32_t>(take_slot_() + 1);
  switch (function) {
    case kCreatePenIndirect:
      if (p.words < 5) return false;
      // The width is stored as a point, of which x counts and y, word 2, is passed over; the
      // colour therefore starts at word 3.
      Values(emf::kCreatePen, {static_cast<int32_t>(index), p.U(0), p.S(1), 0, static_cast<int32_t>(p.U32(3))});
      return true;
    case kCreateBrushIndirect:
      if (p.words < 4) return false;
      Values(emf::kCreateBrush, {static_cast<int32_t>(index), p.U(0), static_cast<int32_t>(p.U32(1)), p.U(3)});
      return true;
    case kCreateFontIndirect: {
      if (p.words < 9) return false;
      Begin(emf::kExtCreateFont);
      out_.U32(index);
      // Five 16-bit numbers (height, width, escapement, orientation, weight) are widened, the
      // eight single-byte fields after them are copied as they are, and the name starts at word 9.
      for (size_t i = 0; i < 5; ++i) out_.I32(p.S(i));
      out_.Bytes(std::span<const BYTE>(p.Bytes(5), 8));
      // The face name: bytes taken as Latin-1, up to its end or the record's.
      const size_t name_bytes = std::min<size_t>((p.words - 9) * 2, LF_FACESIZE - 1);
      size_t i = 0;
      for (; i < name_bytes && p.Bytes(9)[i]; ++i) out_.U16(p.Bytes(9)[i]);
      for (; i < LF_FACESIZE; ++i) out_.U16(0);
      End();
      return true;
    }
    default:
      // Palettes, regions and pattern brushes hold their slot as a brush that paints nothing.
      Values(emf::kCreateBrush, {static_cast<int32_t>(index), BS_NULL, 0, 0});
      return true;
  }
}

bool Converter::Text(const Params& p, bool extended) {
  size_t at = 0;
  POINT reference{};
  size_t count = 0;
  uint32_t options = 0;
  RECT rect{0, 0, -1, -1};
  if (extended) {
    if (p.words < 4) return false;
    reference = {p.S(1), p.S(0)};
    count = p.U(2);
    // The format keeps one advance a character: vertical advances are no option of it.
    options = p.U(3) & ~ETO_PDY;
    at = 4;
    // The rectangle is present only with one of these options; otherwise the string begins right
    // at word 4. Unlike the coordinates elsewhere it is stored left, top, right, bottom.
    if (options & (ETO_OPAQUE | ETO_CLIPPED)) {
      if (p.words < 8) return false;
      rect = {p.S(4), p.S(5), p.S(6), p.S(7)};
      at = 8;
    }
  } else {
    if (p.words < 1) return false;
    count = p.U(0);
    at = 1;
  }
  // Characters are single bytes padded to a whole word: 5 characters take 3 words.
  const size_t string_words = (count + 1) / 2;
  if (p.words < at + string_words) return false;
  const BYTE* string = p.Bytes(at);
  // Advances are optional and recognised by length alone: they count as present when a word for
  // each character follows the string. Otherwise the record gets an advance offset of 0.
  const bool with_dx = extended && p.words >= at + string_words + count && count > 0;
  if (!extended) {
    if (p.words < at + string_words + 2) return false;
    // In the plain text record the position follows the string, y before x, so it can be located
    // only once the string's length is known.
    reference = {p.S(at + string_words + 1), p.S(at + string_words)};
  }
  Touch(reference);
  // Bytes from the record's start to the string, which must match the fields written below, from
  // type and size to the offset of the advances.
  constexpr uint32_t kFixed = 76;
  // Two bytes a character, rounded up to 4, as Pad does after the string: 5 characters take 10
  // bytes, padded to 12, so the advances begin at 76 + 12 = 88.
  const uint32_t string_bytes = static_cast<uint32_t>((count * 2 + 3) / 4 * 4);
  Begin(emf::kExtTextOutW);
  WriteRect({reference.x, reference.y, reference.x, reference.y});
  out_.U32(GM_COMPATIBLE);
  out_.U32(0);
  out_.U32(0);
  out_.I32(reference.x);
  out_.I32(reference.y);
  out_.U32(static_cast<uint32_t>(count));
  out_.U32(kFixed);
  out_.U32(options);
  WriteRect(rect);
  out_.U32(with_dx ? kFixed + string_bytes : 0);
  // Single-byte text taken as Latin-1.
  for (size_t i = 0; i < count; ++i) out_.U16(string[i]);
  out_.Pad(4);
  if (with_dx) {
    for (size_t i = 0; i < count; ++i) out_.I32(p.S(at + string_words + i));
  }
  End();
  return true;
}

// The words are the raster operation in two, then height, width, y and x. The caller has checked
// that all six are there. It becomes a bit block transfer whose source fields are zero.
void Converter::PatBlt(const Params& p) {
  const LONG x = p.S(5), y = p.S(4), w = p.S(3), h = p.S(2);
  Touch({x, y});
  Touch({x + w, y + h});
  Begin(emf::kBitBlt);
  WriteRect({x, y, x + w, y + h});
  for (const int32_t v : {x, y, w, h}) out_.I32(v);
  out_.U32(p.U32(0));
  out_.I32(0);
  out_.I32(0);
  const float identity[] = {1, 0, 0, 1, 0, 0};
  out_.Bytes(std::span<const BYTE>(reinterpret_cast<const BYTE*>(identity), sizeof identity));
  for (int i = 0; i < 6; ++i) out_.U32(0);  // no source bitmap
  End();
}

// StretchDIB (rop, usage, source h, w, y, x, destination h, w, y, x, DIB) and DIBStretchBlt
// (the same without the usage) as StretchDIBits with the DIB behind the fixed part.
bool Converter::Dib(const Params& p, bool with_usage) {
  const size_t base = with_usage ? 3 : 2;
  // Covers the fixed words and a full BITMAPINFOHEADER, so the header can be read and the
  // subtraction for dib_bytes cannot wrap.
  if (p.words < base + 8 + sizeof(BITMAPINFOHEADER) / 2) return false;
  const uint32_t rop = p.U32(0), usage = with_usage ? p.U(2) : DIB_RGB_COLORS;
  // Counts from the word after the operation and usage, so the indexes below are the same for both
  // functions: 0 to 3 are the source's height, width, y and x, 4 to 7 the destination's.
  const auto value = [&](size_t i) { return static_cast<int32_t>(p.S(base + i)); };
  const BYTE* dib = p.Bytes(base + 8);
  const size_t dib_bytes = (p.words - base - 8) * 2;
  const auto header = emf::Field<BITMAPINFOHEADER>(dib, 0);
  const uint64_t header_bytes = emf::DibHeaderBytes(header, usage);
  const std::optional<uint64_t> rows = emf::DibRowBytes(header);
  // Refuses headers shorter than BITMAPINFOHEADER, headers for which no row size is found, and
  // bitmaps whose header and rows together exceed the record's remaining bytes.
  if (header.biSize < sizeof(BITMAPINFOHEADER) || !rows || header_bytes + *rows > dib_bytes) return false;
  const LONG x = value(7), y = value(6), w = value(5), h = value(4);
  Touch({x, y});
  Touch({x + w, y + h});
  constexpr uint32_t kFixed = 80;
  Begin(emf::kStretchDibits);
  WriteRect({x, y, x + w, y + h});
  for (const int32_t v : {x, y, value(3), value(2), value(1), value(0)}) out_.I32(v);
  out_.U32(kFixed);
  out_.U32(static_cast<uint32_t>(header_bytes));
  // The rows start after the padded header, in step with the Pad call between the two copies: with
  // 46 header bytes they start at 80 + 48 = 128. The size field written before keeps the unpadded
  // 46.
  out_.U32(static_cast<uint32_t>(kFixed + (header_bytes + 3) / 4 * 4));
  out_.U32(static_cast<uint32_t>(*rows));
  out_.U32(usage);
  out_.U32(rop);
  out_.I32(w);
  out_.I32(h);
  out_.Bytes(std::span<const BYTE>(dib, header_bytes));
  out_.Pad(4);
  out_.Bytes(std::span<const BYTE>(dib + header_bytes, *rows));
  End();
  return true;
}

}  // namespace

// Walks from the header by each record's size and succeeds only on reaching an end record. Sizes
// in the file count 16-bit words and are doubled in 64 bits, since a large count would wrap in 32.
// Bytes beyond the header's total are allowed and ignored.
std::optional<Layout> ReadLayout(std::span<const BYTE> bytes) {
  if (bytes.size() < kHeaderBytes) return std::nullopt;
  const BYTE* at = bytes.data();
  const auto kind = emf::Field<uint16_t>(at, 0), header_words = emf::Field<uint16_t>(at, 2);
  const auto version = emf::Field<uint16_t>(at, 4);
  const uint64_t total = uint64_t{emf::U32(at, 6)} * 2;
  if ((kind != 1 && kind != 2) || header_words != 9 || (version != 0x0100 && version != 0x0300) || total > bytes.size() ||
      total < kHeaderBytes) {
    return std::nullopt;
  }
  Layout layout;
  layout.objects = emf::Field<uint16_t>(at, 10);
  size_t offset = kHeaderBytes;
  while (offset + 6 <= total) {
    const uint64_t size = uint64_t{emf::U32(at, offset)} * 2;
    // A size under 6 bytes cannot hold size and function, and a size of 0 would keep the loop in
    // place for ever. The loop condition keeps offset below total, so the subtraction cannot wrap.
    if (size < 6 || size > total - offset) return std::nullopt;
    layout.records.push_back(offset);
    if (emf::Field<uint16_t>(at, offset + 4) == kEof) return layout;
    offset += size;
  }
  return std::nullopt;
}

std::optional<size_t> SoundLength(std::span<const BYTE> bytes) {
  if (!ReadLayout(bytes)) return std::nullopt;
  // The length is the one the header states, so it leaves out whatever follows the metafile in
  // `bytes`.
  return size_t{emf::U32(bytes.data(), 6)} * 2;
}

std::vector<BYTE> ToEnhanced(std::span<const BYTE> bytes, std::optional<RECT> frame) {
  // Dereferenced unchecked: callers must pass bytes that ReadLayout accepts.
  const Layout layout = *ReadLayout(bytes);
  std::vector<bool> slots(layout.objects, false);
  RecordBytes records;
  Converter converter(
      records,
      [&] {
        // Creation takes the lowest free slot, the numbering that later select and delete records
        // count on. After two creations and the deletion of slot 0, the next object gets 0 again,
        // not 2. When all slots are taken the table grows beyond the size the header gave.
        const auto free = std::find(slots.begin(), slots.end(), false);
        if (free != slots.end()) {
          *free = true;
          return static_cast<int>(free - slots.begin());
        }
        slots.push_back(true);
        return static_cast<int>(slots.size() - 1);
      },
      [&](int slot) {
        if (static_cast<size_t>(slot) < slots.size()) slots[static_cast<size_t>(slot)] = false;
      });
  // The result is ignored on purpose of continuing: a record that cannot be converted is left out
  // and the rest still follow.
  for (const size_t offset : layout.records) converter.Convert(bytes.data() + offset);
  // The end record, then the header before all.
  records.U32(emf::kEof);
  records.U32(20);
  records.U32(0);
  records.U32(16);
  records.U32(20);
  // A memory device context compatible with the screen serves only to ask for the screen's size in
  // pixels and millimetres.
  HDC screen = CreateCompatibleDC(nullptr);
  const SIZE pixels{GetDeviceCaps(screen, HORZRES), GetDeviceCaps(screen, VERTRES)};
  const SIZE millimetres{GetDeviceCaps(screen, HORZSIZE), GetDeviceCaps(screen, VERTSIZE)};
  DeleteDC(screen);
  RECT bounds = converter.Bounds();
  if (bounds.right < bounds.left) bounds = {0, 0, 0, 0};
  // Pixels to hundredths of a millimetre: on a screen 320 mm and 1280 pixels wide, 96 pixels give
  // 96 * 320 * 100 / 1280 = 2400, or 24 mm. The lower limit of 1 keeps a reported size of 0 from
  // dividing by zero.
  const auto hundredths = [](LONG v, LONG mm, LONG px) { return static_cast<LONG>(int64_t{v} * mm * 100 / std::max<LONG>(px, 1)); };
  const RECT picture = frame.value_or(RECT{hundredths(bounds.left, millimetres.cx, pixels.cx),
                                           hundredths(bounds.top, millimetres.cy, pixels.cy),
                                           hundredths(bounds.right, millimetres.cx, pixels.cx),
                                           hundredths(bounds.bottom, millimetres.cy, pixels.cy)});
  RecordBytes header;
  // The header's own length, which the fields written below must add up to; the total size further
  // down relies on it as well.
  constexpr uint32_t kFixed = 108;
  header.U32(emf::kHeader);
  header.U32(kFixed);
  for (const LONG v : {bounds.left, bounds.top, bounds.right, bounds.bottom}) header.I32(v);
  for (const LONG v : {picture.left, picture.top, picture.right, picture.bottom}) header.I32(v);
  header.U32(emf::kSignature);
  header.U32(0x00010000);
  header.U32(static_cast<uint32_t>(kFixed + records.Size()));
  // The converter counts the records it closed with End; the header and the end record are written
  // directly and make up the other two.
  header.U32(static_cast<uint32_t>(converter.Count() + 2));
  // One more than the slots, for index 0, and limited to what the 16-bit field can hold.
  header.U16(static_cast<uint32_t>(std::min<size_t>(slots.size() + 1, 0xFFFF)));
  header.U16(0);
  for (int i = 0; i < 3; ++i) header.U32(0);  // no description, no palette
  for (const LONG v : {pixels.cx, pixels.cy, millimetres.cx, millimetres.cy}) header.I32(v);
  for (int i = 0; i < 3; ++i) header.U32(0);
  header.I32(millimetres.cx * 1000);
  header.I32(millimetres.cy * 1000);
  std::vector<BYTE> out = std::move(header.Data());
  out.insert(out.end(), records.Data().begin(), records.Data().end());
  return out;
}

bool PlayRecord(HDC dc, HANDLETABLE* table, const BYTE* record, UINT handles) {
  if (!record || emf::U32(record, 0) < 3) {
    SetLastError(ERROR_INVALID_DATA);
    return false;
  }
  // The table's entries one index up, as the enhanced records name them.
  std::vector<HGDIOBJ> shifted(size_t{handles} + 1);
  if (table) std::copy(table->objectHandle, table->objectHandle + handles, shifted.begin() + 1);
  bool full = false;
  RecordBytes records;
  Converter converter(
      records,
      [&] {
        // The search starts past index 0, which is null but not free. The entry is not marked as
        // taken, because one record creates at most one object. With no null entry left, `full`
        // makes the call fail before anything is played.
        const auto free = std::find(shifted.begin() + 1, shifted.end(), nullptr);
        full = free == shifted.end();
        return static_cast<int>(free - shifted.begin()) - 1;
      },
      [](int) {});
  if (!converter.Convert(record) || full) {
    SetLastError(ERROR_INVALID_DATA);
    return false;
  }
  bool played = true;
  auto* shifted_table = reinterpret_cast<HANDLETABLE*>(shifted.data());
  // One record may have become several, as a window extent does with its viewport extent, so this
  // steps by the size in each enhanced record's second field. PlayEnhRecord stands before `&&
  // played` so that the remaining records are still played after one fails.
  for (size_t offset = 0; offset < records.Size(); offset += emf::U32(records.Data().data(), offset + 4)) {
    played = PlayEnhRecord(dc, shifted_table, records.Data().data() + offset, handles + 1) && played;
  }
  // Carries the changes made to the shifted entries back to the caller's table, even when playing
  // a record failed.
  if (table) std::copy(shifted.begin() + 1, shifted.end(), table->objectHandle);
  return played;
}

}  // namespace kp::gdi::wmf
