// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexport/plugins/kbr_plugin.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "kba/code_pages.h"
#include "kba/font_services.h"
#include "kba/object_packers.h"
#include "kba/orv_transport.h"
#include "kba/style_transport.h"
#include "platform/win/text.h"
#include "vexport/objects/curve_record.h"

namespace vexport {
namespace {

// Attribute block offsets.
constexpr size_t kPenPresent = 0;
constexpr size_t kDashKind = 2;
constexpr size_t kLineStart = 3;
constexpr size_t kLineEnd = 4;
// The fields are packed without alignment: the four bytes of the colour run from 5 up to the width
// at 9. They are therefore read by offset and size, not through a struct.
constexpr size_t kPenColour = 5;
constexpr size_t kPenWidth = 9;
constexpr size_t kFillPresent = 13;
constexpr size_t kFillKind = 15;
constexpr size_t kFillColour = 16;
constexpr size_t kGradientAngle = 28;
constexpr size_t kGradientCentreX = 30;
constexpr size_t kGradientCentreY = 32;
constexpr size_t kGradientSteps = 34;
constexpr size_t kBitmapTiled = 48;
constexpr size_t kShadowPresent = 50;
constexpr size_t kShadowAbsolute = 52;
constexpr size_t kShadowX = 54;
constexpr size_t kShadowY = 58;
constexpr size_t kShadowIsColour = 62;
constexpr size_t kShadowColour = 64;
constexpr size_t kShadowTransparency = 68;

constexpr size_t kHeader = 36;
// A record of only a header ends at 36. Shape records put two extents at 36 and 40 and four
// corners of eight bytes from 44, so the fields of their own start at 76.
constexpr size_t kCorners = 44;
constexpr uint32_t kNoStyle = 0xFFFFFFFF;
// Style slots of a shape's four references.
constexpr uint32_t kShapeSlots[4] = {1, 4, 2, 3};
constexpr uint32_t kBitmapSlot = 5;
// The arguments the style packers take as they stand.
constexpr uint32_t kStyleType = 10;

using Record = std::vector<uint8_t>;

template <typename T>
void Put(Record& record, size_t at, T value) {
  // Copied bytewise because offsets need not suit the type, such as the 64-bit image handle at 44.
  // There is no range check: the record must already have its full size.
  std::memcpy(record.data() + at, &value, sizeof value);
}

// A record of the type and size with `refs` style references at `ids` (their slots after them).
Record NewRecord(uint32_t type, size_t size, uint32_t refs, size_t ids) {
  // Each reference takes four bytes for its id and four for its slot. A rectangle of 116 bytes
  // with four references at 84 has its slots at 100 and ends exactly with them. Without references
  // both offsets are written as 0, whatever `ids` says.
  Record record(size, 0);
  const tagORVTRANSPORTHEADER_RT header{static_cast<uint32_t>(size), type, 0, refs, refs ? ids : 0,
                                        refs ? ids + 4 * refs : 0, kNoStyle};
  std::memcpy(record.data(), &header, sizeof header);
  return record;
}

HRESULT Send(IOrvTransportCore* core, void* channel, Record& record) {
  // The record is passed as writable memory, and the core can leave an id in its header;
  // SendBitmap reads it there after the call.
  return core->SendRecord(reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(record.data()), 0, channel);
}

// A file coordinate relative to the sheet's origin, through a double.
POINT Relative(POINT p, POINT origin) {
  return POINT{static_cast<int32_t>(static_cast<double>(p.x) - origin.x),
               static_cast<int32_t>(static_cast<double>(p.y) - origin.y)};
}

// The four corners at 44 and their extents at 36 and 40.
void PutCorners(Record& record, const POINT corners[4], POINT origin) {
  int32_t low[2] = {0, 0}, high[2] = {0, 0};
  for (int i = 0; i < 4; ++i) {
    const POINT p = Relative(corners[i], origin);
    const int32_t v[2] = {p.x, p.y};
    for (int k = 0; k < 2; ++k) {
      // The first corner sets both bounds, so the starting zeros never count as a coordinate. The
      // result is the upright box around the corners: for (100,0), (0,100), (-100,0) and (0,-100)
      // both extents are 200, although the sides are shorter.
      if (i == 0 || v[k] < low[k]) low[k] = v[k];
      if (i == 0 || v[k] > high[k]) high[k] = v[k];
    }
    Put<int32_t>(record, kCorners + 8 * i, p.x);
    Put<int32_t>(record, kCorners + 8 * i + 4, p.y);
  }
  Put<int32_t>(record, 36, std::abs(high[0] - low[0]));
  Put<int32_t>(record, 40, std::abs(high[1] - low[1]));
}

// The square around a centre whose corner direction the point gives.
void CornersFromCentre(POINT c, POINT p, POINT corners[4]) {
  // Unsigned arithmetic lets extreme file coordinates wrap around, where signed overflow would be
  // undefined. The second vector is the first turned by a quarter. With the centre at (0,0) and
  // the point at (10,0) the corners are (-10,10), (10,10), (10,-10) and (-10,-10): the point lies
  // in the middle of a side, and the square encloses the circle through it.
  const uint32_t vx = static_cast<uint32_t>(p.x) - static_cast<uint32_t>(c.x);
  const uint32_t vy = static_cast<uint32_t>(p.y) - static_cast<uint32_t>(c.y);
  const uint32_t wx = 0u - vy, wy = vx;
  const auto at = [&](int sv, int sw) {
    return POINT{static_cast<LONG>(static_cast<uint32_t>(c.x) + static_cast<uint32_t>(sv) * vx + static_cast<uint32_t>(sw) * wx),
                 static_cast<LONG>(static_cast<uint32_t>(c.y) + static_cast<uint32_t>(sv) * vy + static_cast<uint32_t>(sw) * wy)};
  };
  corners[0] = at(-1, 1);
  corners[1] = at(1, 1);
  corners[2] = at(1, -1);
  corners[3] = at(-1, -1);
}

// The id a style send left, or none when it failed; the send runs before the id is read.
template <typename SendStyle>
uint32_t SentId(SendStyle send) {
  // Cast to unsigned, -1 equals kNoStyle, so a send that succeeds without setting the id also
  // counts as none.
  int32_t id = -1;
  return SUCCEEDED(send(&id)) ? static_cast<uint32_t>(id) : kNoStyle;
}

uint32_t KbrLineEndKind(uint8_t code) {
  // Two sets of codes, 1 to 5 and 101 to 105. Their first two members share a kind, the others do
  // not: 4 gives 15 but 104 gives 11. Code 0 and unknown codes mean no line end.
  switch (code) {
    case 1: case 101: return 22;
    case 2: case 102: return 18;
    case 3: return 14;
    case 4: return 15;
    case 5: return 16;
    case 103: return 10;
    case 104: return 11;
    case 105: return 12;
    default: return kNoStyle;
  }
}

uint32_t KbrFillStyle(TObject& object, IOrvTransportCore* core, void* channel) {
  if (!object.Attribute(kFillPresent, 2)) return kNoStyle;
  const uint8_t kind = object.attributes[kFillKind];
  if (kind == 0) {
    return SentId([&](int32_t* id) { return styleTransportSolidFill(id, core, channel, 0, object.Attribute(kFillColour, 4), kStyleType, 1); });
  }
  if (kind <= 5) {
    // Indexed by the stored kind, and not in plain order: kind 4 becomes type 6 and kind 5 stays
    // 5. Entry 0 is not reached, since solid fills have returned above.
    static constexpr uint32_t kTypes[6] = {0, 2, 3, 4, 6, 5};
    // The defaults overwrite what the file stored. Only kinds 2 and 3 keep their own centre, and
    // only kind 1 keeps its angle; the rest get a centre of 50 percent and an angle of 0. This is
    // why the object is not const.
    if (kind == 1 || kind >= 4) {
      object.SetAttribute16(kGradientCentreX, 50);
      object.SetAttribute16(kGradientCentreY, 50);
    }
    if (kind >= 2) object.SetAttribute16(kGradientAngle, 0);
    std::vector<tagORVGRADIENTSTOP> stops;
    for (const KbrStop& stop : object.stops) stops.push_back({0, stop.colour, 0, stop.position / 100.0f});
    // The cast restores the sign of a 16-bit field: a stored 0xFFF6 is -10, which as a centre
    // becomes -0.1. The angle goes from degrees to radians, so 90 becomes about 1.57.
    const auto signed16 = [&](size_t at) { return static_cast<int16_t>(object.Attribute(at, 2)); };
    return SentId([&](int32_t* id) { return styleTransportGradientFill(id, core, channel, 0, kTypes[kind], signed16(kGradientCentreX) / 100.0f,
                                             signed16(kGradientCentreY) / 100.0f,
                                             static_cast<float>(signed16(kGradientAngle) * 0.017453292519943295),
                                             static_cast<uint32_t>(signed16(kGradientSteps)),
                                             static_cast<uint32_t>(stops.size()), stops.data(), kStyleType, 1); });
  }
  // Kinds 6 and 7 need a loaded image; without one, or with a higher kind, the shape gets no fill.
  if (kind <= 7 && object.fill_image) {
    int32_t bitmap = -1;
    // The bitmap has to go first, because the fill refers to it by the id this call returns.
    if (FAILED(styleTransportBitmap(&bitmap, core, channel, 0, reinterpret_cast<void*>(object.fill_image)))) {
      return kNoStyle;
    }
    // Pixels are taken at 96 to the inch and turned into 25400 units to the inch: 192 pixels give
    // 50800.
    const uint32_t width = static_cast<uint32_t>(KIMWidth(object.fill_image)) * 25400 / 96;
    const uint32_t height = static_cast<uint32_t>(KIMHeight(object.fill_image)) * 25400 / 96;
    return SentId([&](int32_t* id) { return styleTransportBitmapFill(id, core, channel, 0, object.Attribute(kBitmapTiled, 2), width, height,
                                           static_cast<uint32_t>(bitmap), kStyleType, 1); });
  }
  return kNoStyle;
}

uint32_t KbrPenStyle(const TObject& object, IOrvTransportCore* core, void* channel) {
  if (!object.Attribute(kPenPresent, 2)) return kNoStyle;
  static constexpr uint32_t kDashes[5][2] = {{kNoStyle, kNoStyle},
                                             {0x80000003, 0x10C80000},
                                             {0x80000007, 0x18C80000},
                                             {0x8000030F, 0x38C80000},
                                             {0x8000318F, 0x44C80000}};
  const uint8_t dash = object.attributes[kDashKind];
  // Dash kind 0 and codes above 4 use the first row, where both words are kNoStyle.
  const uint32_t* words = kDashes[dash >= 1 && dash <= 4 ? dash : 0];
  // One stored unit of width makes 1000 units, so 2 becomes 2000; a remaining fraction is cut off.
  const auto width = static_cast<uint32_t>(object.AttributeFloat(kPenWidth) * 25400.0 / 25.4);
  return SentId([&](int32_t* id) { return styleTransportPen(id, core, channel, 0, words[0], words[1], width, object.Attribute(kPenColour, 4), 0,
                                  0, 2, 0.0f, 0.0f, 1.0f, KbrLineEndKind(object.attributes[kLineStart]),
                                  KbrLineEndKind(object.attributes[kLineEnd]), 1); });
}

uint32_t KbrShadowStyle(const TObject& object, uint16_t unit, IOrvTransportCore* core, void* channel) {
  if (!object.Attribute(kShadowPresent, 2)) return kNoStyle;
  uint8_t shadow[40] = {};
  const bool colour = object.Attribute(kShadowIsColour, 2) != 0;
  const bool absolute = object.Attribute(kShadowAbsolute, 2) != 0;
  // The first word is the size of the block, the second its flags: 1 for a colour or 2 for a
  // transparency, plus 0x10 when the offsets are relative. A relative shadow with transparency
  // thus has 0x12.
  const uint32_t head[2] = {40, (colour ? 1u : 2u) | (absolute ? 0u : 0x10u)};
  std::memcpy(shadow, head, sizeof head);
  for (int i = 0; i < 2; ++i) {
    const float stored = object.AttributeFloat(i ? kShadowY : kShadowX);
    // The two offsets at 8 and 12 are integers or floats depending on the 0x10 flag, so the flag
    // and this branch must change together.
    if (absolute) {
      // Absolute offsets are in the sheet's unit: 0.5 becomes 12700 under unit 2, 5000 under unit
      // 3 and 500 under units 0 and 1. A unit above 3 is treated as 0.
      static constexpr double kPerUnit[4] = {25400 / 25.4, 25400 / 25.4, 25400, 25400 / 2.54};
      const int32_t offset = static_cast<int32_t>(stored * kPerUnit[unit <= 3 ? unit : 0]);
      std::memcpy(shadow + 8 + 4 * i, &offset, 4);
    } else {
      // Relative offsets are stored in percent and sent as a fraction: 25 becomes 0.25.
      const float offset = stored / 100.0f;
      std::memcpy(shadow + 8 + 4 * i, &offset, 4);
    }
  }
  // Only the field the flag names is filled, colour at 24 or transparency at 20; the other stays
  // zero.
  if (colour) {
    const uint32_t value = object.Attribute(kShadowColour, 4);
    std::memcpy(shadow + 24, &value, 4);
  } else {
    const float transparency = static_cast<float>(object.Attribute(kShadowTransparency, 2)) / 100.0f;
    std::memcpy(shadow + 20, &transparency, 4);
  }
  return SentId([&](int32_t* id) { return styleTransportShadow(id, core, channel, 0, shadow); });
}

// The four style references of a shape, sent first, written at `ids` with their slots after them.
void KbrObjectStyles(TObject& object, uint16_t unit, IOrvTransportCore* core, void* channel, uint8_t* ids) {
  // The braces fix the order of the sends: fill, pen, shadow. The second reference, for slot 4, is
  // always none. The caller must have 32 bytes free at `ids`, 16 for the ids and 16 for the slots.
  const uint32_t styles[4] = {KbrFillStyle(object, core, channel), kNoStyle, KbrPenStyle(object, core, channel),
                              KbrShadowStyle(object, unit, core, channel)};
  std::memcpy(ids, styles, sizeof styles);
  std::memcpy(ids + sizeof styles, kShapeSlots, sizeof kShapeSlots);
}

void SendShape(TObject& object, const TSheet& sheet, IOrvTransportCore* core, void* channel) {
  // Whatever is neither rectangle nor circle goes out as a star, polygons included. The rectangle
  // has one four-byte field less than the others, so its references start at 84 and not 88.
  const bool rectangle = object.tag == kKbrRectangle;
  const bool ellipse = object.tag == kKbrCircle;
  const uint32_t type = rectangle ? kKbrSendRectangle : ellipse ? kKbrSendEllipse : kKbrSendStar;
  const size_t size = rectangle ? 116 : 120;
  const size_t ids = rectangle ? 84 : 88;
  Record record = NewRecord(type, size, 4, ids);
  KbrObjectStyles(object, sheet.unit, core, channel, record.data() + ids);
  if (rectangle) {
    const uint16_t kind = object.corner_kind;
    // Corner kinds 2 to 4 pass unchanged and any other value becomes 1. The corner size is a
    // percentage, so 50 is sent as 0.5.
    Put<uint32_t>(record, 76, kind >= 2 && kind <= 4 ? kind : 1);
    Put<float>(record, 80, object.corner_size / 100.0f);
    PutCorners(record, object.corners, sheet.origin);
  } else if (ellipse) {
    PutCorners(record, object.corners, sheet.origin);
  } else {
    const bool polygon = object.tag == kKbrPolygon;
    // A polygon is a star with the flag at 76 set and no inner ratio. For a real star the ratio is
    // a percentage: 40 gives 0.4.
    Put<uint32_t>(record, 76, polygon ? 1 : 0);
    Put<uint32_t>(record, 80, object.count);
    Put<float>(record, 84, polygon ? 0.0f : object.inner_ratio / 100.0f);
    POINT corners[4];
    CornersFromCentre(object.centre, object.corner, corners);
    PutCorners(record, corners, sheet.origin);
  }
  Send(core, channel, record);
}

void SendPolyLine(TObject& object, const TSheet& sheet, IOrvTransportCore* core, void* channel) {
  std::vector<POINT> points;
  std::vector<uint32_t> codes;
  uint8_t previous = 0;
  for (const auto& child : object.children) {
    if (child->tag != kKbrPoint) continue;
    const KbrVertex& vertex = static_cast<const TMyPoint&>(*child).vertex;
    points.push_back(Relative(vertex.point, sheet.origin));
    // A vertex of kind 3 gets code 3 only directly after one of kind 2, otherwise 4. Kinds 1, 2,
    // 3, 3, 1 give codes 1, 2, 3, 4, 1, and the last one is then replaced by the end code.
    codes.push_back(vertex.kind == 2 ? 2 : vertex.kind == 3 ? (previous == 2 ? 3 : 4) : 1);
    previous = vertex.kind;
  }
  // A line without points sends nothing, not even its styles; the end code below needs at least
  // one entry.
  if (points.empty()) return;
  codes.back() = kCurveCodeEnd;
  CurveRecord curve(points, codes);
  // The curve lays out its own record, so the place for the references comes from its header. They
  // have to be filled in before the curve is sent.
  tagORVTRANSPORTHEADER_RT* header = curve.Header();
  KbrObjectStyles(object, sheet.unit, core, channel, reinterpret_cast<uint8_t*>(header) + header->ids);
  curve.Send(core, channel);
}

void SendBitmap(TObject& object, const TSheet& sheet, IOrvTransportCore* core, void* channel) {
  Record style = NewRecord(kKbrSendBitmapStyle, 52, 0, 0);
  Put<uint64_t>(style, 44, object.image);
  const HRESULT sent = Send(core, channel, style);
  // The receiver keeps a reference of its own.
  KIMDeleteImage(object.image);
  object.image = 0;
  if (FAILED(sent)) return;
  // NewRecord put kNoStyle here, so the value differs only if the core wrote an id. Without an id
  // the bitmap goes out unreferenced, as a record of 76 bytes; with one, the id at 76 and its slot
  // at 80 make it 84.
  const uint32_t id = reinterpret_cast<const tagORVTRANSPORTHEADER_RT*>(style.data())->id;
  const bool referred = id != kNoStyle;
  Record record = NewRecord(kKbrSendBitmap, referred ? 84 : 76, referred ? 1 : 0, 76);
  if (referred) {
    Put<uint32_t>(record, 76, id);
    Put<uint32_t>(record, 80, kBitmapSlot);
  }
  PutCorners(record, object.corners, sheet.origin);
  Send(core, channel, record);
}

void SendMetafile(TObject& object, const TSheet& sheet, IOrvTransportCore* core, void* channel) {
  if (!object.metafile) return;
  Record record = NewRecord(kKbrSendMetafile, 104, 0, 0);
  PutCorners(record, object.corners, sheet.origin);
  Put<uint64_t>(record, 80, reinterpret_cast<uintptr_t>(object.metafile));
  Put<int32_t>(record, 96, object.size_words[0]);
  Put<int32_t>(record, 100, object.size_words[1]);
  // The receiver replays a metafile it takes into shapes and deletes it.
  const HRESULT sent =
      objTransportMetafile(core, channel, 0, reinterpret_cast<const tagORVTRANSPORTHEADER_RT*>(record.data()));
  // After a success the handle is no longer this object's to use. After a failure it stays with
  // the object.
  if (SUCCEEDED(sent)) object.metafile = nullptr;
}

// A text stored in the drawing's Windows code page, as wide text.
std::wstring StoredWide(const std::string& stored) {
  // MultiByteToWideChar fails for a length of zero, so empty text is answered here. The first call
  // below measures and the second fills; as the length is passed explicitly, no terminator is
  // counted and the string has exactly the text's length.
  if (stored.empty()) return std::wstring();
  const UINT page = KvdGetUserDefaultACP();
  const int length = MultiByteToWideChar(page, 0, stored.data(), static_cast<int>(stored.size()), nullptr, 0);
  if (length <= 0) return std::wstring();
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(page, 0, stored.data(), static_cast<int>(stored.size()), wide.data(), length);
  return wide;
}

// A name stored in the drawing's Windows code page, as UTF-8.
std::string StoredName(const std::string& stored) { return kp::WideToUtf8(StoredWide(stored)); }

// Font block offsets.
constexpr size_t kFontWeight = 8;
constexpr size_t kFontItalic = 10;
constexpr size_t kFontStrikeOut = 11;
constexpr size_t kFontUnderline = 12;
constexpr size_t kFontFace = 18;
constexpr size_t kFontFaceRoom = 32;
constexpr size_t kFontSize = 50;
constexpr size_t kFontAlignment = 54;
constexpr size_t kFontSpacing = 56;
constexpr uint32_t kTextFrameFlags = 0x20000000;
constexpr uint32_t kFontCharset = 238;

template <typename T>
T FontField(const TObject& object, size_t at) {
  // The size at 50 is not aligned for a float, hence the copy. The font block must reach past the
  // field read, up to 58 bytes for the spacing.
  T value;
  std::memcpy(&value, object.font.data() + at, sizeof value);
  return value;
}

double KbrFontSizeToUnits(uint16_t unit, float size) {
  // A size of 12 gives 4236 by default, 423.6 for unit 3 and about 166.7 for unit 2.
  switch (unit) {
    case 2: return size * 125.0 / 9.0;
    case 3: return size * 353.0 / 10.0;
    default: return size * 353.0;
  }
}

// The text's styles, colour to text; the text style's id, or none.
uint32_t SendTextStyles(const TObject& object, IOrvTransportCore* core, void* channel) {
  // Each style carries the id of the one before it, colour in font, font in paragraph, paragraph
  // in text, so the order of the sends cannot change. A step that fails hands kNoStyle to the
  // next, and only the text's own id decides whether SendText goes on. The colour of the text is
  // the pen colour.
  const uint32_t colour = SentId([&](int32_t* id) {
    return styleTransportSolidFill(id, core, channel, 0, object.Attribute(kPenColour, 4), kStyleType, 0);
  });
  LOGFONTA font{};
  const char* stored_face = reinterpret_cast<const char*>(object.font.data() + kFontFace);
  // The face fills the 32 bytes up to the size at 50 and may have no terminator, so its length is
  // bounded by that room.
  const std::string face = StoredName(std::string(stored_face, strnlen(stored_face, kFontFaceRoom)));
  // At most 31 bytes are copied; the zeroed structure supplies the terminator.
  std::strncpy(font.lfFaceName, face.c_str(), sizeof font.lfFaceName - 1);
  KvdDecodeWin16FontName(&font);
  // A weight of 400 is still regular and 401 sets the bold bit. Weight 700 with italic and
  // underline makes 1 + 2 + 8 = 11.
  const uint32_t flags = (FontField<int16_t>(object, kFontWeight) >= 401 ? 1u : 0u) |
                         (object.font[kFontItalic] ? 2u : 0u) | (object.font[kFontStrikeOut] ? 4u : 0u) |
                         (object.font[kFontUnderline] ? 8u : 0u);
  const uint32_t font_id = SentId([&](int32_t* id) {
    return styleTransportFont(id, core, channel, 0, font.lfFaceName, flags, FontField<float>(object, kFontSize),
                              kFontCharset, colour, kNoStyle, kNoStyle);
  });
  const int16_t alignment = FontField<int16_t>(object, kFontAlignment);
  const uint32_t paragraph = SentId([&](int32_t* id) {
    // Alignment 1 is sent as 3, 2 as 1 and everything else as 0. Spacing is a percentage, so 120
    // becomes 1.2.
    return styleTransportParagraph(id, core, channel, 0, alignment == 1 ? 3u : alignment == 2 ? 1u : 0u,
                                   FontField<int16_t>(object, kFontSpacing) / 100.0f, font_id, kNoStyle);
  });
  const std::wstring text = StoredWide(object.text);
  return SentId([&](int32_t* id) { return styleTransportText(id, core, channel, 0, text.c_str(), paragraph); });
}

LONG RoundedProduct(double k, LONG v) { return static_cast<LONG>(k * v + 0.5); }

// The text frame: its baseline one font size below the stored frame's top edge, the frame as
// high as the text's lines.
void SendText(TObject& object, const TSheet& sheet, IOrvTransportCore* core, void* channel) {
  const uint32_t text = SendTextStyles(object, core, channel);
  if (text == kNoStyle) return;
  const uint32_t shadow = KbrShadowStyle(object, sheet.unit, core, channel);
  // Lines are separated by '\r': one '\r' makes two lines, and an empty text still counts as one.
  const size_t lines = 1 + static_cast<size_t>(std::count(object.text.begin(), object.text.end(), '\r'));
  POINT p[4];
  for (int i = 0; i < 4; ++i) p[i] = Relative(object.corners[i], sheet.origin);
  const double s = static_cast<int32_t>(KbrFontSizeToUnits(sheet.unit, FontField<float>(object, kFontSize)));
  const double dx = p[3].x - p[0].x, dy = p[3].y - p[0].y;
  const double down = std::hypot(dx, dy);
  // The unit vector from corner 0 to corner 3 follows a rotated frame. For a frame without height
  // it is zero, and the baseline starts at corner 0 itself.
  const double ux = down > 0 ? dx / down : 0, uy = down > 0 ? dy / down : 0;
  const POINT a{static_cast<LONG>(p[0].x + s * ux + 0.5), static_cast<LONG>(p[0].y + s * uy + 0.5)};
  const POINT b{static_cast<LONG>(p[1].x - p[0].x), static_cast<LONG>(p[1].y - p[0].y)};
  const double length = std::hypot(static_cast<double>(b.x), static_cast<double>(b.y));
  // The length of the top edge is the divisor below, so a frame without width is not sent,
  // although its styles already are.
  if (!(length > 0)) return;
  // Both sides of the new frame come from the top edge scaled by this factor, so it is a square
  // and the stored width does not survive. With a top edge of (10000,0), a font size of 1000 units
  // and two lines, k is 0.24, giving (2400,0) across and (0,2400) up: two lines at 1.2 times the
  // size.
  const double k = static_cast<float>(static_cast<double>(lines) * s / length * 1.2);
  const POINT across{RoundedProduct(k, b.x), RoundedProduct(k, b.y)};
  const POINT up{RoundedProduct(k, -b.y), RoundedProduct(k, b.x)};
  const POINT p1{a.x + across.x, a.y + across.y};
  const POINT p2{p1.x + up.x, p1.y + up.y};
  const POINT p3{a.x + up.x, a.y + up.y};
  objTransportTextFrame(core, channel, 0, shadow, kNoStyle, text, &a, &p1, &p2, &p3, kTextFrameFlags);
}

void SendObject(TObject& object, const TSheet& sheet, IOrvTransportCore* core, void* channel) {
  switch (object.tag) {
    case kKbrRectangle:
    case kKbrCircle:
    case kKbrPolygon:
    case kKbrStar:
      SendShape(object, sheet, core, channel);
      break;
    case kKbrPolyLine:
      SendPolyLine(object, sheet, core, channel);
      break;
    case kKbrBitmap:
      SendBitmap(object, sheet, core, channel);
      break;
    case kKbrMetafile:
      SendMetafile(object, sheet, core, channel);
      break;
    case kKbrText:
      SendText(object, sheet, core, channel);
      break;
    // A tag without a case sends nothing, but KbrSendSheet still counts it for the progress.
    default:
      break;
  }
}

void SendLayerBegin(const TLayer& layer, IOrvTransportCore* core, void* channel) {
  const std::string name = StoredName(layer.name);
  // The name starts at 52 and needs a terminator, hence 53 more than its length: a name of four
  // bytes makes a record of 57.
  Record record = NewRecord(kKbrSendLayerBegin, name.size() + 53, 0, 0);
  Put<uint32_t>(record, 36, 1u | (layer.third_flag ? 4u : 0u));
  Put<uint64_t>(record, 40, 16);
  Put<uint32_t>(record, 48, kNoStyle);
  std::memcpy(record.data() + 52, name.c_str(), name.size() + 1);
  Send(core, channel, record);
}

void ReportSent(KbrImportContext& context) {
  ++context.objects_sent;
  if (!context.progress || !context.objects_read) return;
  // Sending reports from one half upwards. With ten objects read, the first one sent gives 2 / 20
  // + 0.5 = 0.6. A count of zero has been turned away above, as it is the divisor.
  const float fraction =
      static_cast<float>(context.objects_sent + 1) / (2.0f * static_cast<float>(context.objects_read)) + 0.5f;
  context.progress->Step(&fraction, nullptr, nullptr);
}

}  // namespace

void KbrSendSheet(KbrImportContext& context, IOrvTransportCore* core, void* channel) {
  // The context must hold a sheet that has been read. The sheet is const here but its objects are
  // not: sending takes images and metafiles out of them, so a sheet can be sent in full only once.
  const TSheet& sheet = *context.sheet;
  for (const auto& child : sheet.children) {
    if (child->tag != kKbrLayer) continue;
    const auto& layer = static_cast<const TLayer&>(*child);
    SendLayerBegin(layer, core, channel);
    for (const auto& item : layer.children) {
      // Points and nested layers are left out before the cast, which is valid only for drawing
      // objects.
      if (item->tag == kKbrPoint || item->tag == kKbrLayer) continue;
      SendObject(static_cast<TObject&>(*item), sheet, core, channel);
      ReportSent(context);
    }
    Record end = NewRecord(kKbrSendLayerEnd, kHeader, 0, 0);
    Send(core, channel, end);
  }
}

KbrImport::~KbrImport() {
  // RunImport clears the context's progress only when it succeeds; after a failed run the
  // reference is still held and is given up here.
  if (progress) progress->Release();
  if (context.progress) context.progress->Release();
}

HRESULT CIEKbrPlugin::BeginImport(IUnknown* document, IUnknown* progress, tagORVIESOURCE* source, uint32_t,
                                  uint32_t* state, uint64_t* job) {
  if (!document || !state || !job || !source || source->kind != kEndpointPath || !source->path) return E_INVALIDARG;
  // The file is tested before a job exists, so a refusal leaves nothing to free.
  if (!KbrQuickTest(source->path)) return E_FAIL;
  auto* opened = new (std::nothrow) KbrImport;
  if (!opened) return E_OUTOFMEMORY;
  try {
    // The path is copied because the file is read only later, in RunImport. The copy can throw,
    // and the job is then deleted before anyone has seen it.
    opened->path = source->path;
  } catch (const std::bad_alloc&) {
    delete opened;
    return E_OUTOFMEMORY;
  }
  // The reference gained here belongs to the job and is released by its destructor.
  if (progress) progress->QueryInterface(IID_IOrvProgress, reinterpret_cast<void**>(&opened->progress));
  *job = reinterpret_cast<uintptr_t>(opened);
  return S_OK;
}

HRESULT CIEKbrPlugin::GetSourcePages(void** pages, uint32_t* count) {
  if (!pages || !count) return E_INVALIDARG;
  *pages = nullptr;  // a drawing has one page and no page table
  *count = 1;
  return S_OK;
}

HRESULT CIEKbrPlugin::RunImport(IOrvTransportCore* core, void* channel, const RECT*, void*, const SIZE*, uint32_t,
                                uint64_t job) {
  if (!core || !job) return E_INVALIDARG;
  KbrImport& import = *reinterpret_cast<KbrImport*>(static_cast<uintptr_t>(job));
  if (!KbrReadFile(import.path.c_str(), &import.context, import.progress)) return E_FAIL;
  // Sending allocates records and strings, and a failure there must not leave as an exception. The
  // sheet is dropped on both ways out, so the drawing's memory is not held until EndImport.
  try {
    KbrSendSheet(import.context, core, channel);
  } catch (const std::bad_alloc&) {
    import.context.sheet.reset();
    return E_OUTOFMEMORY;
  }
  import.context.sheet.reset();
  if (import.context.progress) {
    import.context.progress->Release();
    import.context.progress = nullptr;
  }
  return S_OK;
}

HRESULT CIEKbrPlugin::EndImport(uint32_t, uint64_t job) {
  if (!job) return E_INVALIDARG;
  // The job is the pointer BeginImport handed out. It is invalid from here on, so an import may be
  // ended only once and not run afterwards.
  delete reinterpret_cast<KbrImport*>(static_cast<uintptr_t>(job));
  return S_OK;
}

}  // namespace vexport
