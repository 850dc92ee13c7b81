// SPDX-License-Identifier: GPL-3.0-or-later
// The style packers. Each builds its record at the fixed offsets of its type.
#include "kba/style_records.h"

#include <atomic>
#include <cmath>
#include <cstring>

#include "kba/text_data.h"
#include "kba/vector/geometry/poly_polyline.h"
#include "kba/vector/model/color.h"
#include "kba/vector/styles/style_records_layout.h"
#include "kba/vector/styles/text_data_chars.h"

namespace {

// Builds flat style records in a buffer of the caller's. Each packer works out the exact size,
// then hands KvdPackRecord a callback that writes a header, the fields at fixed offsets and any
// references to other styles. References are two parallel arrays, the style ids and then their
// slot numbers, which the header locates by offset. Record ids come from one counter shared by the
// whole process, which starts at kNoStyle and gives no other id until styleInitGenerator sets a
// start.
std::atomic<uint32_t> g_record_generator{kNoStyle};

constexpr double kTwoPi = 6.283185307179586;
// Written as the colour type when stylePackApplyColor gets no colour.
constexpr uint32_t kNoColorType = 99;

tagCOLORDATALITE RgbColor(COLORREF color) { return {0, color, 0}; }

// A style record's header with the next record id; references at fixed offsets.
void PutStyleHeader(uint8_t* record, uint32_t size, uint32_t type, uint32_t flag, uint32_t count, uint64_t ids_at) {
  KvdPutRecordHeader(record, size, type, flag, count, count ? ids_at : 0, count ? ids_at + 4 * count : 0,
                     KvdNextRecordId());
}

// The arrow ids that are given, in slot order.
uint32_t ArrowReferences(uint32_t start, uint32_t end, uint32_t* ids, uint32_t* slots) {
  uint32_t count = 0;
  const uint32_t arrows[2] = {start, end};
  for (uint32_t slot = 0; slot < 2; ++slot) {
    if (arrows[slot] == kNoStyle) continue;
    ids[count] = arrows[slot];
    slots[count++] = slot;
  }
  return count;
}

uint32_t PackPen(void* buffer, uint32_t room, uint32_t dash1, uint32_t dash2, uint32_t width,
                 const tagCOLORDATALITE& color, uint32_t join, uint32_t cap, uint32_t miter, float f1, float f2,
                 float f3, uint32_t start_arrow, uint32_t end_arrow, uint32_t value) {
  uint32_t ids[2];
  uint32_t slots[2];
  const uint32_t count = ArrowReferences(start_arrow, end_arrow, ids, slots);
  // The fixed part ends after the word at 96, so the size is 100, 108 or 116 for no, one or two
  // arrows.
  const uint32_t size = 100 + 8 * count;
  return KvdPackRecord(buffer, room, size, [&](uint8_t* r) {
    PutStyleHeader(r, size, kRecordPen, 0, count, 100);
    RecordPut<uint32_t>(r, 44, kPenBlockSize);
    RecordPut<uint32_t>(r, 48, value);
    RecordPut<uint32_t>(r, 52, join);
    RecordPut<uint32_t>(r, 56, cap);
    RecordPut<uint32_t>(r, 60, miter);
    RecordPut<uint32_t>(r, 64, width);
    RecordPut(r, 68, color);
    RecordPut<float>(r, 80, f1);
    RecordPut<float>(r, 84, f2);
    RecordPut<float>(r, 88, f3);
    RecordPut<uint32_t>(r, 92, dash1);
    RecordPut<uint32_t>(r, 96, dash2);
    KvdPutReferences(r, 100, ids, slots, count);
  });
}

// The fill block's common words; `kind_words` fills offsets 56 to 83.
template <typename KindWords>
uint32_t PackFill(void* buffer, uint32_t room, uint32_t kind, uint32_t stops, uint32_t count, uint32_t type,
                  uint32_t value, KindWords kind_words) {
  // Stops and references both begin at 84, so a caller may ask for one or the other but not both;
  // gradients have stops and bitmap fills a reference. The 64-bit product keeps a large stop count
  // from wrapping to a small size.
  const uint64_t size = 84 + uint64_t{kFillStopSize} * stops + 8 * count;
  return KvdPackRecord(buffer, room, size, [&](uint8_t* r) {
    PutStyleHeader(r, static_cast<uint32_t>(size), type, 0, count, 84);
    // The block's own length counts from offset 44 and takes in the stops, but not the references.
    RecordPut<uint32_t>(r, 44, kFillBlockSize + kFillStopSize * stops);
    RecordPut<uint32_t>(r, 48, kind);
    RecordPut<uint32_t>(r, 52, value);
    kind_words(r);
  });
}

uint32_t PackSolidFill(void* buffer, uint32_t room, const tagCOLORDATALITE& color, uint32_t type, uint32_t value) {
  return PackFill(buffer, room, kFillSolid, 0, 0, type, value, [&](uint8_t* r) { RecordPut(r, 56, color); });
}

// Brings an angle in radians into a single turn from 0: -1.5708 becomes 4.7124, and 7.0 becomes
// about 0.7168.
float NormalisedAngle(float angle) {
  double a = angle;
  // Beyond 64 turns the remainder is taken first, so the loops below stay short. An infinite angle
  // becomes NaN here and passes both loops, which could not bring it into range.
  if (std::fabs(a) > 64 * kTwoPi) a = std::fmod(a, kTwoPi);
  while (a < 0) a += kTwoPi;
  while (a >= kTwoPi) a -= kTwoPi;
  return static_cast<float>(a);
}

// Paragraphs and UTF-16 units of a text once every paragraph ends with CR.
struct TextShape {
  std::u16string units;
  uint32_t paragraphs = 0;
};

// Null and empty text give a single paragraph holding only its CR. The units a, b, CR, c get a
// closing CR and become 5 units in 2 paragraphs.
TextShape ShapeText(const wchar_t* text) {
  TextShape shape;
  const size_t length = text ? std::wcslen(text) : 0;
  // The first call, without a buffer, only asks for the number of units; the second fills the
  // string.
  shape.units.resize(KvdTextToUtf16(text, length, nullptr, 0));
  KvdTextToUtf16(text, length, shape.units.data(), shape.units.size());
  if (shape.units.empty() || shape.units.back() != kTextParagraphEnd) shape.units.push_back(kTextParagraphEnd);
  for (char16_t unit : shape.units) shape.paragraphs += unit == kTextParagraphEnd;
  return shape;
}

// One run per paragraph holding its characters with the closing CR.
void FillTextBlock(tagTEXTDATA_RT* block, const TextShape& shape, uint32_t paragraph_style) {
  const auto characters = static_cast<uint32_t>(shape.units.size());
  // The paragraph count is passed twice because there are as many runs as paragraphs.
  textDataInit(block, shape.paragraphs, shape.paragraphs, characters);
  uint32_t start = 0;
  for (uint32_t i = 0; i < shape.paragraphs; ++i) {
    // The scan has no bound of its own: it relies on ShapeText closing each paragraph and counting
    // exactly those ends. For a, b, CR, c, CR the first run takes units 0 to 2 and the second
    // units 3 and 4.
    uint32_t end = start;
    while (shape.units[end] != kTextParagraphEnd) ++end;
    textDataAlloc_AssignParagraph(block, i, 1);
    textDataAlloc_AssignStage(block, i, 0, end + 1 - start);
    tagTEXTPARAGRAPH_RT& paragraph = block->table[i];
    paragraph.style = paragraph_style;
    // The run names no style of its own; only the paragraph carries one.
    paragraph.first_run->style = kNoStyle;
    std::memcpy(paragraph.first_run->chars, shape.units.data() + start, sizeof(char16_t) * (end + 1 - start));
    start = end + 1;
  }
}

}  // namespace

uint32_t KvdNextRecordId() {
  uint32_t id = g_record_generator.load();
  // A failed exchange reloads id, so threads that race get different ids. After a start of 100 the
  // calls give 100, 101, 102; on reaching kNoStyle the counter stays there instead of wrapping to
  // 0.
  while (id != kNoStyle && !g_record_generator.compare_exchange_weak(id, id + 1)) {
  }
  return id;
}

// Copies the header to the first 36 bytes. Style records put their own fields from 44 on, while
// the two apply records begin theirs right at 36.
void KvdPutRecordHeader(uint8_t* record, uint32_t size, uint32_t type, uint32_t flag, uint32_t count,
                        uint64_t ids_at, uint64_t slots_at, uint32_t id) {
  tagORVTRANSPORTHEADER_RT header{size, type, flag, count, ids_at, slots_at, id};
  std::memcpy(record, &header, sizeof header);
}

// The layout must match the offsets in the header: slots start 4 * count bytes after the ids. With
// a count of 0 nothing is read or written, so the pointers do not matter.
void KvdPutReferences(uint8_t* record, uint64_t ids_at, const uint32_t* ids, const uint32_t* slots, uint32_t count) {
  if (count == 0) return;
  std::memcpy(record + ids_at, ids, 4 * size_t{count});
  std::memcpy(record + ids_at + 4 * count, slots, 4 * size_t{count});
}

// Set this before packing records that need distinct ids. Setting a lower start again makes the
// counter repeat ids already given.
void styleInitGenerator(uint32_t start) { g_record_generator.store(start); }

uint32_t stylePackApplyStyles(void* buffer, uint32_t room, const uint32_t* ids, const uint32_t* slots,
                              uint32_t count) {
  // Three styles give ids at 36, slots at 48 and a size of 60. The sum is made in 64 bits, so a
  // huge count cannot wrap to a small record.
  const uint64_t size = 36 + 8 * uint64_t{count};
  // A count without both arrays gives 0 and no record; with a count of 0 they may be null.
  if (count && (!ids || !slots)) return 0;
  return KvdPackRecord(buffer, room, size, [&](uint8_t* r) {
    KvdPutRecordHeader(r, static_cast<uint32_t>(size), kRecordApplyStyles, 0, count, 36, 36 + 4 * uint64_t{count},
                       KvdNextRecordId());
    KvdPutReferences(r, 36, ids, slots, count);
  });
}

uint32_t stylePackApplyColor(void* buffer, uint32_t room, uint32_t target, const tagCOLORDATALITE* color) {
  // The 52 bytes are the 36 of the header, 4 for the target and 12 for the colour.
  return KvdPackRecord(buffer, room, 52, [&](uint8_t* r) {
    KvdPutRecordHeader(r, 52, kRecordApplyColor, 0, 0, 0, 0, KvdNextRecordId());
    RecordPut<uint32_t>(r, 36, target);
    RecordPut(r, 40, color ? *color : tagCOLORDATALITE{kNoColorType, 0, 0});
  });
}

// Only the image's address goes into the record, not its pixels, so the record has meaning only in
// this process and while the image lives.
uint32_t stylePackBitmap(void* buffer, uint32_t room, void* image) {
  return KvdPackRecord(buffer, room, kBitmapEmbeddedSize, [&](uint8_t* r) {
    PutStyleHeader(r, kBitmapEmbeddedSize, kRecordBitmap, 0, 0, 0);
    RecordPut<uint64_t>(r, 44, reinterpret_cast<uintptr_t>(image));
  });
}

uint32_t stylePackBitmapRef(void* buffer, uint32_t room, const char* path) {
  // The size includes the path's terminator. A null path still gives a record, which ends at
  // kBitmapPathAt and gets no path offset.
  const uint64_t size = kBitmapPathAt + (path ? std::strlen(path) + 1 : 0);
  return KvdPackRecord(buffer, room, size, [&](uint8_t* r) {
    // The header flag is 1 for a linked path and 0 for an embedded image.
    PutStyleHeader(r, static_cast<uint32_t>(size), kRecordBitmap, 1, 0, 0);
    if (!path) return;
    RecordPut<uint64_t>(r, 52, kBitmapPathAt);
    std::memcpy(r + kBitmapPathAt, path, size - kBitmapPathAt);
  });
}

uint32_t stylePackArrow(void* buffer, uint32_t room, float value, const tagFMEGAPPLINE_RT* shape) {
  if (!shape) return 0;
  // Both point forms take 8 bytes, so the float shape packs as the integer one.
  const auto* lines = reinterpret_cast<const tagMEGAPPLINE_RT*>(shape);
  // The packed size depends on the shape's lines and points, so it is asked for before any room is
  // claimed.
  const uint64_t shape_size = mpplMegaPackCalcSizeFromMPPL(lines);
  return KvdPackRecord(buffer, room, kArrowShapeAt + shape_size, [&](uint8_t* r) {
    PutStyleHeader(r, static_cast<uint32_t>(kArrowShapeAt + shape_size), kRecordArrow, 0, 0, 0);
    RecordPut<float>(r, 44, value);
    uint8_t* packed = r + kArrowShapeAt;
    // The pack is set up with the total line and point counts first, since the lines are then
    // assigned into it one at a time by index.
    mpplMegaPackInit(packed, static_cast<uint32_t>(lines->count), static_cast<uint32_t>(GetMPPLinePointCount(lines)));
    for (int32_t i = 0; i < lines->count; ++i) mpplMegaPackAlloc_AssignPlineFromMPL(packed, i, &lines->lines[i]);
  });
}

uint32_t stylePackPen(void* buffer, uint32_t room, uint32_t dash1, uint32_t dash2, uint32_t width, COLORREF color,
                      uint32_t join, uint32_t cap, uint32_t miter, float f1, float f2, float f3, uint32_t start_arrow,
                      uint32_t end_arrow, uint32_t value) {
  return PackPen(buffer, room, dash1, dash2, width, RgbColor(color), join, cap, miter, f1, f2, f3, start_arrow,
                 end_arrow, value);
}

uint32_t stylePackPen2(void* buffer, uint32_t room, uint32_t dash1, uint32_t dash2, uint32_t width,
                       const tagCOLORDATALITE* color, uint32_t join, uint32_t cap, uint32_t miter, float f1, float f2,
                       float f3, uint32_t start_arrow, uint32_t end_arrow, uint32_t value) {
  if (!color) return 0;
  return PackPen(buffer, room, dash1, dash2, width, *color, join, cap, miter, f1, f2, f3, start_arrow, end_arrow,
                 value);
}

// Neither dashes nor arrows are given, so the record has no references and takes 100 bytes.
uint32_t stylePackSimpleSolidPen(void* buffer, uint32_t room, uint32_t width, COLORREF color, uint32_t value) {
  return stylePackPen(buffer, room, kNoStyle, kNoStyle, width, color, 2, 0, 2, 0.0f, 0.0f, 1.0f, kNoStyle, kNoStyle,
                      value);
}

uint32_t stylePackNullFill(void* buffer, uint32_t room, uint32_t type, uint32_t value) {
  // Offset 60 gets 40, the distance from the block at 44 to offset 84, where a gradient fill has
  // its stops.
  return PackFill(buffer, room, kFillNone, 0, 0, type, value, [](uint8_t* r) { RecordPut<uint64_t>(r, 60, 40); });
}

uint32_t stylePackSolidFill(void* buffer, uint32_t room, COLORREF color, uint32_t type, uint32_t value) {
  return PackSolidFill(buffer, room, RgbColor(color), type, value);
}

uint32_t stylePackSolidFill2(void* buffer, uint32_t room, const tagCOLORDATALITE* color, uint32_t type,
                             uint32_t value) {
  if (!color) return 0;
  return PackSolidFill(buffer, room, *color, type, value);
}

uint32_t stylePackGradientFill(void* buffer, uint32_t room, uint32_t kind, float centre_x, float centre_y, float angle,
                               uint32_t steps, uint32_t stop_count, const tagORVGRADIENTSTOP* stops, uint32_t type,
                               uint32_t value) {
  // Stops may be null only when their count is 0; otherwise the result is 0 and nothing is packed.
  if (stop_count && !stops) return 0;
  return PackFill(buffer, room, kind, stop_count, 0, type, value, [&](uint8_t* r) {
    RecordPut<uint32_t>(r, 56, stop_count);
    RecordPut<uint64_t>(r, 60, kFillBlockSize);
    RecordPut<float>(r, 68, centre_x);
    RecordPut<float>(r, 72, centre_y);
    RecordPut<float>(r, 76, NormalisedAngle(angle));
    RecordPut<uint32_t>(r, 80, steps);
    // Room was reserved at kFillStopSize per stop but is filled by the size of the struct, so the
    // two must stay equal.
    if (stop_count) std::memcpy(r + 84, stops, sizeof(tagORVGRADIENTSTOP) * stop_count);
  });
}

uint32_t stylePackBitmapFill(void* buffer, uint32_t room, uint32_t tiled, uint32_t tile_width, uint32_t tile_height,
                             uint32_t bitmap_style, uint32_t type, uint32_t value) {
  // A fill without a bitmap style has no reference and takes 84 bytes; with one it takes 92.
  const uint32_t count = bitmap_style == kNoStyle ? 0 : 1;
  return PackFill(buffer, room, kFillBitmap, 0, count, type, value, [&](uint8_t* r) {
    RecordPut<uint32_t>(r, 56, tiled);
    RecordPut<uint32_t>(r, 60, tile_width);
    RecordPut<uint32_t>(r, 64, tile_height);
    const uint32_t slot = 0;
    KvdPutReferences(r, 84, &bitmap_style, &slot, count);
  });
}

// Takes the record id from the caller, and r must have kFontRecordSize bytes of room. All three
// references are written even when they are kNoStyle, unlike a pen's arrows, so the slots of a
// font are fixed: parent 0, fill 1, outline 2.
void KvdPutFontRecord(uint8_t* r, const char* face, uint32_t flags, float size, uint32_t charset,
                      const uint32_t ids[3], uint32_t id) {
  std::memset(r, 0, kFontRecordSize);
  const uint32_t slots[3] = {0, 1, 2};
  KvdPutRecordHeader(r, kFontRecordSize, kRecordFont, 0, 3, 88, 100, id);
  RecordPut<uint32_t>(r, 44, flags);
  RecordPut<float>(r, 48, size);
  RecordPut<uint32_t>(r, 52, charset & 0xFF);
  // At most kFontFaceRoom - 1 bytes are copied, so the zeros set above end the name. A longer face
  // is cut, and a null one leaves it empty.
  if (face) std::memcpy(r + kFontFaceAt, face, strnlen(face, kFontFaceRoom - 1));
  KvdPutReferences(r, 88, ids, slots, 3);
}

uint32_t stylePackFont(void* buffer, uint32_t room, const char* face, uint32_t flags, float font_size,
                       uint32_t charset, uint32_t fill, uint32_t outline, uint32_t parent) {
  return KvdPackRecord(buffer, room, kFontRecordSize, [&](uint8_t* r) {
    const uint32_t ids[3] = {parent, fill, outline};
    KvdPutFontRecord(r, face, flags, font_size, charset, ids, KvdNextRecordId());
  });
}

uint32_t stylePackParagraph(void* buffer, uint32_t room, uint32_t flags, float spacing, uint32_t font, uint32_t base) {
  return KvdPackRecord(buffer, room, kParagraphRecordSize, [&](uint8_t* r) {
    PutStyleHeader(r, kParagraphRecordSize, kRecordParagraph, 1, 2, 52);
    RecordPut<uint32_t>(r, 44, flags);
    RecordPut<float>(r, 48, spacing);
    // The base comes first in the record, though it is the last parameter: slot 0 is the base,
    // slot 1 the font. Both are written even when they are kNoStyle.
    const uint32_t ids[2] = {base, font};
    const uint32_t slots[2] = {0, 1};
    KvdPutReferences(r, 52, ids, slots, 2);
  });
}

uint32_t stylePackShadow(void* buffer, uint32_t room, const void* shadow) {
  return KvdPackRecord(buffer, room, 84, [&](uint8_t* r) {
    PutStyleHeader(r, 84, kRecordShadow, 0, 0, 0);
    // A null shadow still gives a record of 84 bytes, with no block copied into it.
    if (shadow) std::memcpy(r + 44, shadow, kShadowBlockSize);
  });
}

uint32_t stylePackText(void* buffer, uint32_t room, const wchar_t* text, uint32_t paragraph_style) {
  const TextShape shape = ShapeText(text);
  // This must cover what FillTextBlock lays out, one run per paragraph included. For 2 paragraphs
  // and 5 units it adds 24 + 64 + 10 = 98 bytes to kTextBlockAt.
  const uint64_t size = kTextBlockAt + 24 + 32 * uint64_t{shape.paragraphs} + 2 * uint64_t{shape.units.size()};
  return KvdPackRecord(buffer, room, size, [&](uint8_t* r) {
    PutStyleHeader(r, static_cast<uint32_t>(size), kRecordText, 0, 0, 0);
    FillTextBlock(reinterpret_cast<tagTEXTDATA_RT*>(r + kTextBlockAt), shape, paragraph_style);
  });
}

uint32_t stylePackRichText(void* buffer, uint32_t room, const tagTEXTDATA_RT* block) {
  if (!block) return 0;
  // The duplicate's own length gives the size, so record and copied bytes agree. The duplicate
  // belongs to this function and is freed whether or not the packing succeeds.
  tagTEXTDATA_RT* copy = textDataDuplicate(block);
  if (!copy) return 0;
  const uint64_t size = kTextBlockAt + uint64_t{copy->length};
  const uint32_t packed = KvdPackRecord(buffer, room, size, [&](uint8_t* r) {
    PutStyleHeader(r, static_cast<uint32_t>(size), kRecordText, 0, 0, 0);
    std::memcpy(r + kTextBlockAt, copy, copy->length);
    // Runs on the block inside the record, so it must follow the copy.
    textDataValidate(reinterpret_cast<tagTEXTDATA_RT*>(r + kTextBlockAt));
  });
  textDataFree(copy);
  return packed;
}
