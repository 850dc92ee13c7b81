// SPDX-License-Identifier: GPL-3.0-or-later
// The transport records the document model builds, against byte tables of where every field
// lies, and the record check every loader calls first: sound records of each kind pass it, and
// each fault a file, a plug-in or the clipboard could bring is refused without a byte read
// outside the record or changed inside it.
#include "kba/vector/transport/record_check.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kba/vector/geometry/poly_polyline.h"
#include "kba/vector/transport/transport_records.h"
#include "platform/com/hresult.h"

namespace {

// Tests the transport records from two sides. The first test fills the record structs member by
// member and reads them back as raw bytes at fixed offsets. The others build records as plain
// bytes: Start lays down the header, the Put calls and WithStyles add the fields, and Close writes
// the size word once the length is known. Check then hands a copy to CheckTransportRecord and
// compares the result code. A faulty record is mostly a sound one patched after Close, so that its
// size word still claims the old length.
uint64_t Read(const void* bytes, size_t at, size_t width) {
  uint64_t value = 0;
  std::memcpy(&value, static_cast<const uint8_t*>(bytes) + at, width);
  return value;
}

// The members go size, type, version, style count, offset of the ids, offset of the roles, and
// record id. The two offsets are 8 bytes wide, so the header takes 36 bytes and a payload starts
// at byte 36. A style count of 0 leaves both offsets without meaning.
tagORVTRANSPORTHEADER_RT Header(uint32_t size, uint32_t type) { return {size, type, 0, 0, 0, 0, kNoRecordId}; }

// One field of a record: where the format puts it and what the struct's member wrote there.
struct FieldRow {
  const char* what;
  const void* record;
  // Counted from the start of the whole record, header included, whatever base the record's own
  // offset fields use.
  size_t at;
  // At most 8, since Read copies this many bytes into a 64-bit value.
  size_t width;
  // Read widens with zeros, so a negative 32-bit member is written here as its unsigned bits: -10
  // is 0xFFFFFFF6, without the upper half set.
  uint64_t expected;
};

TEST(TransportRecords, EveryFieldLiesWhereTheFormatPutsIt) {
  tagORVACTIVEPOSITION_RT position{Header(44, kRecordActivePosition), 7, 3};
  tagORVPREVIEWIMAGE_RT preview{Header(44, kRecordPreviewImage), 0x1122334455667788};
  // The left edge is negative so that the row for byte 40 also covers a signed member.
  tagORVPAGE_RT page{Header(56, kRecordPage), kZoomStateValid, {-10, 20, 30000, 40000}};
  // The entries' offset counts from byte 36, the end of the header: 36 + 12 = 48, where the two
  // entries of 16 bytes begin.
  tagORVGUIDELINES_RT guides{Header(48 + 32, kRecordGuideLines), 2, 12};
  // This offset too counts from byte 36: 36 + 16 = 52, the first byte after the fixed part, where
  // the name goes.
  tagORVLAYER_RT layer{Header(52 + 6, kRecordLayer), 5, 16, 9};
  tagORVZOOMSTATE_RT zoom{Header(60 + 4, kRecordZoomState), {kZoomStateFit, {1, 2, 3, 4}}, 6};
  tagORVPAGESETUP_RT setup{Header(180, kRecordPageSetup), {}};
  setup.setup.size = 144;
  // The length leaves out the header: 82 - 36 = 46. The name offset counts from byte 36, so 16 +
  // 24 = 40 means byte 76, right behind two colours of 12 bytes that start at 52.
  tagORVPALETTE_RT palette{Header(52 + 24 + 6, kRecordPalette), 52 + 24 + 6 - 36, 16 + 24, 2};
  tagORVRECTANGLE_RT rectangle{Header(116, kRecordRectangle), 1000, 500, {{1, 2}, {3, 4}, {5, 6}, {7, 8}},
                               2, 0.25f, {11, 12, 13, 14}, {2, 1, 3, 4}};
  tagORVCURVE_RT curve{Header(76, kRecordCurve), 800, 0, {{9, 10}, {11, 12}, {13, 14}, {15, 16}}};
  tagORVTEXTFRAME_RT text{Header(80, kRecordTextFrame), 100, 200, {{0, 0}, {100, 0}, {100, 200}, {0, 200}}, 0x21};
  // Unlike the name offsets of a layer or palette, these two count from the record's start: the
  // points at 100, and the kinds at 100 + 3 * 8 = 124.
  tagORVSTAR_RT star{Header(100, kRecordStar), 50, 60, {}, 5, 3, 100, 124};
  tagORVMETAFILE_RT metafile{Header(88, kRecordMetafile), 20, 30, {{-1, -2}, {}, {}, {-7, -8}}, 1, 0xCAFEF00DBEEF};
  float quarter = 0.25f;
  uint32_t quarter_bits;
  // The table compares integers, so the radius is expected as the bits of the float, 0x3E800000
  // for 0.25f, and not as a converted number.
  std::memcpy(&quarter_bits, &quarter, 4);

  // Several 8-byte fields lie at offsets that are no multiple of 8, such as the preview handle at
  // 36, so the structs must stay packed. A compiler's usual padding would move them and fail these
  // rows.
  const FieldRow rows[] = {
      {"header size", &rectangle, 0, 4, 116},
      {"header type", &rectangle, 4, 4, 50},
      {"header version", &rectangle, 8, 4, 0},
      {"header id", &rectangle, 32, 4, 0xFFFFFFFF},
      {"active page", &position, 36, 4, 7},
      {"active layer", &position, 40, 4, 3},
      {"preview handle", &preview, 36, 8, 0x1122334455667788},
      {"page zoom flags", &page, 36, 4, kZoomStateValid},
      {"page zoom left", &page, 40, 4, 0xFFFFFFF6},
      {"page zoom bottom", &page, 52, 4, 40000},
      {"guide count", &guides, 36, 4, 2},
      {"guide entries offset", &guides, 40, 8, 12},
      {"layer flags", &layer, 36, 4, 5},
      {"layer name offset", &layer, 40, 8, 16},
      {"layer index", &layer, 48, 4, 9},
      {"zoom flags", &zoom, 36, 4, kZoomStateFit},
      {"zoom bottom", &zoom, 52, 4, 4},
      {"zoom page", &zoom, 56, 4, 6},
      {"page setup own size", &setup, 36, 4, 144},
      {"palette length", &palette, 36, 4, 46},
      {"palette name offset", &palette, 40, 8, 40},
      {"palette count", &palette, 48, 4, 2},
      {"rectangle width", &rectangle, 36, 4, 1000},
      {"rectangle height", &rectangle, 40, 4, 500},
      {"rectangle p0.x", &rectangle, 44, 4, 1},
      {"rectangle p3.y", &rectangle, 72, 4, 8},
      {"rectangle corner flags", &rectangle, 76, 4, 2},
      {"rectangle corner radius", &rectangle, 80, 4, quarter_bits},
      {"rectangle first id", &rectangle, 84, 4, 11},
      {"rectangle last id", &rectangle, 96, 4, 14},
      {"rectangle first role", &rectangle, 100, 4, 2},
      {"rectangle last role", &rectangle, 112, 4, 4},
      {"curve width", &curve, 36, 4, 800},
      {"curve p3.y", &curve, 72, 4, 16},
      {"text frame p3.y", &text, 72, 4, 200},
      {"text frame flags", &text, 76, 4, 0x21},
      {"star vertices", &star, 76, 4, 5},
      {"star profile count", &star, 80, 4, 3},
      {"star points offset", &star, 84, 8, 100},
      {"star kinds offset", &star, 92, 8, 124},
      {"metafile p0.x", &metafile, 44, 4, 0xFFFFFFFF},
      {"metafile p3.y", &metafile, 72, 4, 0xFFFFFFF8},
      {"metafile enhanced", &metafile, 76, 4, 1},
      {"metafile handle", &metafile, 80, 8, 0xCAFEF00DBEEF},
  };
  for (const FieldRow& row : rows) {
    EXPECT_EQ(Read(row.record, row.at, row.width), row.expected) << row.what;
  }
  // A text frame has a flags word at byte 76, which pushes its outline to 80; the curves have
  // theirs at 76. For a rectangle, which has no packed outline, the answer is 0.
  EXPECT_EQ(PackedOutlineOffset(kRecordCurve), 76u);
  EXPECT_EQ(PackedOutlineOffset(kRecordIntegerCurve), 76u);
  EXPECT_EQ(PackedOutlineOffset(kRecordTextFrame), 80u);
  EXPECT_EQ(PackedOutlineOffset(kRecordRectangle), 0u);
}

// A record under construction: its bytes, grown as fields are put.
struct Record {
  // The first four bytes are the size word. It stays 0 until Close, and a later Put that grows the
  // bytes leaves it out of date until Close runs again.
  std::vector<uint8_t> bytes;
  // T decides how many bytes are written, so callers name it: a bare literal would go in as a
  // 4-byte int where the field may take 8. Returning the record lets calls be chained.
  template <typename T>
  Record& Put(size_t at, T value) {
    // Growing fills the gap with zeros, so fields that are skipped read as 0. A write inside the
    // present bytes changes neither their number nor the size word, which is how the fault rows
    // patch a finished record.
    if (bytes.size() < at + sizeof value) bytes.resize(at + sizeof value);
    std::memcpy(bytes.data() + at, &value, sizeof value);
    return *this;
  }
  // The data must not point into this record's own bytes, because the resize may move them before
  // the copy.
  Record& PutBytes(size_t at, const void* data, size_t size) {
    if (bytes.size() < at + size) bytes.resize(at + size);
    std::memcpy(bytes.data() + at, data, size);
    return *this;
  }
  // Writes the size word from the bytes there are.
  Record& Close() { return Put<uint32_t>(0, static_cast<uint32_t>(bytes.size())); }
};

// The size word is 0 here, and the check refuses that value, so a builder has to end with Close.
Record Start(uint32_t type) {
  const tagORVTRANSPORTHEADER_RT header = Header(0, type);
  Record record;
  record.PutBytes(0, &header, sizeof header);
  return record;
}

// Gives the record `count` style references whose ids and roles follow the bytes there are.
Record& WithStyles(Record& record, uint32_t count) {
  // Taken before anything is appended, since the arrays start where the record ends now. The
  // record must already hold its full fixed part.
  const uint64_t ids = record.bytes.size();
  // Both offsets count from the record's start. A rectangle of 84 bytes with 4 styles gets its ids
  // at 84 and its roles at 84 + 16 = 100, and ends at 116. The caller has to call Close
  // afterwards, as the record has grown by 8 bytes for each style.
  record.Put<uint32_t>(12, count).Put<uint64_t>(16, ids).Put<uint64_t>(24, ids + 4 * count);
  // The ids run from 100 and the roles from 1, so the two arrays hold different values.
  for (uint32_t i = 0; i < count; ++i) record.Put<uint32_t>(ids + 4 * i, 100 + i).Put<uint32_t>(ids + 4 * (count + i), i + 1);
  return record;
}

// A packed outline of one closed square and one open cubic, as the geometry packs it.
std::vector<uint8_t> PackedOutline() {
  std::vector<POINT> square{{0, 0}, {100, 0}, {100, 100}, {0, 0}};
  std::vector<int32_t> square_kinds{1, 1, 1, 100};
  std::vector<POINT> cubic{{0, 0}, {10, 40}, {30, 40}, {40, 0}};
  std::vector<int32_t> cubic_kinds{2, 3, 4, 100};
  // The structs only point at the vectors above, which therefore have to live until the packing is
  // done. The third member counts the points, the closing one with kind 100 included.
  tagMEGAPLINE_RT lines[] = {{square.data(), square_kinds.data(), 4, 1}, {cubic.data(), cubic_kinds.data(), 4, 0}};
  const tagMEGAPPLINE_RT outline{lines, 2};
  uint8_t* block = mpplMegaPackAllocFromMPPL(&outline);
  // The packed block begins with its own length in bytes, which tells how much to copy. The block
  // belongs to this function, which frees it with delete[] after the copy.
  std::vector<uint8_t> bytes(block, block + Read(block, 0, 4));
  delete[] block;
  return bytes;
}

Record Layer(const char* name) {
  Record record = Start(kRecordLayer);
  // Offset 16 from byte 36 puts the name at 52. The + 1 stores the terminating zero, which the
  // check insists on: an empty name still takes one byte and gives a record of 53.
  record.Put<uint32_t>(36, 3).Put<uint64_t>(40, 16).Put<uint32_t>(48, 0).PutBytes(52, name, std::strlen(name) + 1);
  return record.Close();
}

Record ZoomState(const std::u16string& name) {
  Record record = Start(kRecordZoomState);
  // The name has no offset field; it starts at byte 60 in 16-bit units. Its terminator takes two
  // bytes, so "Whole page" needs 2 * 11 = 22 and the record has 82.
  record.Put<uint32_t>(36, kZoomStateValid).Put<uint32_t>(56, 1).PutBytes(60, name.c_str(), 2 * (name.size() + 1));
  return record.Close();
}

Record Palette(uint32_t colors, const char* name) {
  Record record = Start(kRecordPalette);
  // The size is worked out first because the length field at 36 depends on it. 53 is the fixed 52
  // bytes plus the name's terminator: three colours and "Greys" give 36 + 5 + 53 = 94, a length
  // field of 58 and a name at byte 36 + 52 = 88.
  const size_t size = 12 * colors + std::strlen(name) + 53;
  record.Put<uint32_t>(36, static_cast<uint32_t>(size - 36)).Put<uint64_t>(40, 16 + 12 * colors).Put<uint32_t>(48, colors);
  for (uint32_t i = 0; i < colors; ++i) record.Put<uint32_t>(52 + 12 * i, 0).Put<uint32_t>(56 + 12 * i, 0x10101 * i);
  record.PutBytes(52 + 12 * colors, name, std::strlen(name) + 1);
  return record.Close();
}

Record GuideLines(uint32_t count) {
  Record record = Start(kRecordGuideLines);
  record.Put<uint32_t>(36, count).Put<uint64_t>(40, 12);
  // Entries are 16 bytes apart. The first word and the last one are set, and the eight bytes
  // between stay 0 from the resize.
  for (uint32_t i = 0; i < count; ++i) record.Put<int32_t>(48 + 16 * i, 1000 * i).Put<int32_t>(60 + 16 * i, 1);
  return record.Close();
}

// Everything behind the header is 0. The size word agrees with the bytes even when the size is too
// small for the kind, so a record cut short this way can only be refused for its kind's own
// layout.
Record Fixed(uint32_t type, size_t size) {
  Record record = Start(type);
  record.bytes.resize(size);
  return record.Close();
}

// 36 + 144 = 180. The payload repeats its own size in its first word, and writing it after Close
// is fine because the record does not grow.
Record PageSetup() { return Fixed(kRecordPageSetup, 180).Put<uint32_t>(36, 144); }

Record Rectangle() {
  Record record = Fixed(kRecordRectangle, 84);
  record.Put<int32_t>(36, 1000).Put<int32_t>(40, 500);
  // Fixed has already closed the record at 84 bytes, so the size word has to be written again once
  // the styles bring it to 116.
  return WithStyles(record, 4).Close();
}

// A curve (or text frame) record with the outline at its place and its styles behind it.
Record Outlined(uint32_t type, const std::vector<uint8_t>& outline) {
  Record record = Fixed(type, PackedOutlineOffset(type));
  // The outline's first word, its own length, lands at this offset, which is why the fault rows
  // patch byte 76 of a curve to change it.
  record.PutBytes(PackedOutlineOffset(type), outline.data(), outline.size());
  return WithStyles(record, type == kRecordTextFrame ? 3 : 4).Close();
}

Record Star(uint32_t points) {
  Record record = Fixed(kRecordStar, 100);
  // Three points put the kinds at 100 + 24 = 124 and end them at 136, where the styles begin. The
  // point count at byte 80 governs both arrays.
  record.Put<uint32_t>(76, 5).Put<uint32_t>(80, points).Put<uint64_t>(84, 100).Put<uint64_t>(92, 100 + 8 * points);
  for (uint32_t i = 0; i < points; ++i) record.Put<float>(100 + 8 * i, 0.5f).Put<uint32_t>(100 + 8 * points + 4 * i, 1);
  return WithStyles(record, 4).Close();
}

// A table record (type 59 with the style-data flag) of `rows` x `cols` cells: its block at byte
// 76 (the size word, the size of the counts unless given, and the counts; the rest 0), then its
// styles.
Record Table(uint32_t rows, uint32_t cols, uint32_t block = 0) {
  // 0 asks for the size that fits the counts: 2 x 3 cells give 120 + 60 + 36 = 216. The sum is in
  // 32 bits and can wrap, which one of the fault rows relies on by passing the wrapped value
  // itself.
  if (block == 0) block = rows * cols * 20 + (rows + cols) * 12 + 36;
  Record record = Fixed(kRecordTable | kRecordHasStyleData, 76 + block);
  record.Put<uint32_t>(76, block).Put<uint32_t>(88, rows).Put<uint32_t>(92, cols);
  return WithStyles(record, 4).Close();
}

// SIZE_MAX stands for the record's real length. Other values let a test claim more or fewer bytes
// than the record has, apart from its size word.
HRESULT Check(const Record& record, RecordOrigin origin = RecordOrigin::kOutside, size_t available = SIZE_MAX) {
  // The record at an odd address, as a file's bytes may lie: nothing may depend on alignment.
  std::vector<uint8_t> buffer(record.bytes.size() + 1);
  std::memcpy(buffer.data() + 1, record.bytes.data(), record.bytes.size());
  // Kept so that each call, whether it ends in success or refusal, also proves that the bytes were
  // left alone.
  const std::vector<uint8_t> before = buffer;
  const HRESULT result = CheckTransportRecord(reinterpret_cast<const tagORVTRANSPORTHEADER_RT*>(buffer.data() + 1),
                                              available == SIZE_MAX ? record.bytes.size() : available, origin);
  EXPECT_EQ(buffer, before) << "the check changed the record";
  return result;
}

TEST(TransportRecordCheck, SoundRecordsOfEveryBuiltKindPass) {
  const std::vector<uint8_t> outline = PackedOutline();
  const struct {
    const char* what;
    Record record;
  } sound[] = {
      {"active position", Fixed(kRecordActivePosition, 44)},
      {"page", Fixed(kRecordPage, 56)},
      {"page end", Fixed(kRecordPageEnd, 36)},
      {"layer end", Fixed(kRecordLayerEnd, 36)},
      {"group begin", Fixed(kRecordGroupBegin, 36)},
      {"group end", Fixed(kRecordGroupEnd, 36)},
      {"layer", Layer("Background")},
      {"layer without a name", Layer("")},
      {"zoom state", ZoomState(u"Whole page")},
      {"palette", Palette(3, "Greys")},
      {"empty palette", Palette(0, "")},
      {"guide lines", GuideLines(2)},
      {"page setup", PageSetup()},
      {"rectangle", Rectangle()},
      {"curve", Outlined(kRecordCurve, outline)},
      {"integer curve", Outlined(kRecordIntegerCurve, outline)},
      {"text frame", Outlined(kRecordTextFrame, outline)},
      {"star", Star(3)},
      {"ellipse", Fixed(kRecordEllipse, 88)},
      {"table", Table(2, 3)},
      {"record of another Part's layout", Fixed(kRecordBitmapObject, 40)},
  };
  // A record without raw handles must pass from either origin.
  for (const auto& row : sound) {
    EXPECT_EQ(Check(row.record), S_OK) << row.what;
    EXPECT_EQ(Check(row.record, RecordOrigin::kThisProcess), S_OK) << row.what;
  }
  // A record followed by more bytes of the caller's is still one record.
  EXPECT_EQ(Check(Layer("Top"), RecordOrigin::kOutside, Layer("Top").bytes.size() + 64), S_OK);
}

TEST(TransportRecordCheck, EachFaultIsRefused) {
  const std::vector<uint8_t> outline = PackedOutline();
  const Record rectangle = Rectangle();
  const Record curve = Outlined(kRecordCurve, outline);
  const Record text = Outlined(kRecordTextFrame, outline);
  const Record layer = Layer("Background");
  const Record zoom = ZoomState(u"Whole page");
  const Record palette = Palette(3, "Greys");
  // The rectangle's length, 116, from which the offsets below are reckoned. Ids at 116 - 12 = 104
  // would end at 120, four bytes too far.
  const size_t last = rectangle.bytes.size();
  std::vector<uint8_t> bad_kinds = outline;
  // The kinds start behind a head of 24 bytes, two line entries of 24 and eight points of 8: byte
  // 136. Only this one kind changes, so the sizes and counts stay right.
  std::memcpy(bad_kinds.data() + 24 + 48 + 8 * 8, "\x07\0\0\0", 4);  // the square's first kind
  std::vector<uint8_t> short_outline = outline;
  // Twelve bytes fewer is room for three kinds less, while the counts inside still ask for all
  // eight. The row that uses it also lowers the outline's size word, so only the counts disagree.
  short_outline.resize(outline.size() - 12);
  // Copying the base record before each patch keeps the faults apart. Some values aim at
  // arithmetic: 0x40000001 ids of 4 bytes come to 4 in 32 bits, and an ids offset of 2^64 - 8 plus
  // 16 bytes comes to 8 in 64 bits. A check that added first and compared later would let both
  // through.
  const struct {
    const char* what;
    Record record;
  } faults[] = {
      {"a size below the header", Record(rectangle).Put<uint32_t>(0, 35)},
      {"a size of 0", Record(rectangle).Put<uint32_t>(0, 0)},
      {"a size past the bytes given", Record(rectangle).Put<uint32_t>(0, static_cast<uint32_t>(last + 1))},
      {"ids past the end", Record(rectangle).Put<uint64_t>(16, last - 12)},
      {"ids inside the header", Record(rectangle).Put<uint64_t>(16, 20)},
      {"ids whose offset wraps", Record(rectangle).Put<uint64_t>(16, ~uint64_t{0} - 7)},
      {"roles past the end", Record(rectangle).Put<uint64_t>(24, last - 4)},
      {"a count the bytes cannot hold", Record(rectangle).Put<uint32_t>(12, 0x40000001)},
      {"a rectangle cut short", Fixed(kRecordRectangle, 80)},
      {"a layer name without its end", Record(layer).Put<uint8_t>(layer.bytes.size() - 1, 'x')},
      {"a layer name past the end", Record(layer).Put<uint64_t>(40, layer.bytes.size())},
      {"a layer name inside the fixed part", Record(layer).Put<uint64_t>(40, 4)},
      {"a layer without room for a name", Fixed(kRecordLayer, 52)},
      {"a zoom name without its end", Record(zoom).Put<uint16_t>(zoom.bytes.size() - 2, 'x')},
      {"a zoom name cut to one byte", Record(zoom).Put<uint32_t>(0, static_cast<uint32_t>(zoom.bytes.size() - 1))},
      {"a palette length other than size - 36", Record(palette).Put<uint32_t>(36, 40)},
      {"more colours than bytes", Record(palette).Put<uint32_t>(48, 0x20000000)},
      {"a palette name among the colours", Record(palette).Put<uint64_t>(40, 16)},
      {"a palette name without its end", Record(palette).Put<uint8_t>(palette.bytes.size() - 1, 'x')},
      {"more guide lines than bytes", GuideLines(2).Put<uint32_t>(36, 3)},
      {"guide lines at another offset", GuideLines(2).Put<uint64_t>(40, 16)},
      {"a page setup of another size", PageSetup().Put<uint32_t>(36, 143)},
      {"a page setup record cut short", Fixed(kRecordPageSetup, 176).Put<uint32_t>(36, 144)},
      {"a page end with a payload", Fixed(kRecordPageEnd, 40)},
      {"an active position cut short", Fixed(kRecordActivePosition, 40)},
      {"an outline longer than the record", Record(curve).Put<uint32_t>(76, static_cast<uint32_t>(curve.bytes.size()))},
      {"an outline of no bytes", Record(curve).Put<uint32_t>(76, 0)},
      {"an outline with a foreign kind", Outlined(kRecordCurve, bad_kinds)},
      {"an outline whose counts exceed it", Outlined(kRecordCurve, short_outline).Put<uint32_t>(76, static_cast<uint32_t>(short_outline.size()))},
      {"a text frame's baseline with a foreign kind", Outlined(kRecordTextFrame, bad_kinds)},
      {"a text frame cut before its baseline", Fixed(kRecordTextFrame, 82)},
      {"a curve of no more than its frame", Fixed(kRecordCurve, 76)},
      {"star points past the end", Star(3).Put<uint32_t>(80, 40)},
      {"star kinds past the end", Star(3).Put<uint64_t>(92, 4096)},
      {"a metafile cut before its handle", Fixed(kRecordMetafile, 84)},
      {"a table block whose size word is not its counts'", Table(2, 3).Put<uint32_t>(88, 3)},
      {"a table block of no rows", Table(2, 3).Put<uint32_t>(88, 0)},
      // 65536 x 65536 cells take 1572900 bytes in 32 bits: the block's size word.
      {"a table whose counts wrap in 32 bits", Table(65536, 65536, 1572900)},
      {"a table block running into its style arrays", Table(2, 3).Put<uint64_t>(16, 76 + 100)},
      {"a table cut before its block's head", Fixed(kRecordTable, 100)},
  };
  for (const auto& row : faults) {
    // All rows run as coming from outside. The short metafile must also give E_INVALIDARG and not
    // E_ACCESSDENIED, so its size has to be judged before its origin.
    EXPECT_EQ(Check(row.record), E_INVALIDARG) << row.what;
  }
  // Shows that the text frame built with the bad kind fails because of that kind and not because
  // of how Outlined puts it together.
  EXPECT_EQ(Check(text), S_OK) << "the baseline's record itself is sound";
  // The size word says 116 and only 115 bytes are offered, so the smaller figure has to win.
  EXPECT_EQ(Check(rectangle, RecordOrigin::kOutside, last - 1), E_INVALIDARG) << "fewer bytes given than claimed";
  // With 35 bytes the header itself is incomplete, and the check must decide from the byte count
  // before trusting any field.
  EXPECT_EQ(Check(rectangle, RecordOrigin::kOutside, 35), E_INVALIDARG) << "fewer bytes given than a header";
  EXPECT_EQ(CheckTransportRecord(nullptr, 1024, RecordOrigin::kThisProcess), E_INVALIDARG);
  // The arrays may end exactly at the record's end; with no references their offsets are not read.
  EXPECT_EQ(Check(Record(rectangle).Put<uint64_t>(16, last - 32).Put<uint64_t>(24, last - 16)), S_OK);
  // The count at byte 12 is 0 here, so offsets that would be refused for a single style do no
  // harm.
  EXPECT_EQ(Check(Fixed(kRecordGroupBegin, 36).Put<uint64_t>(16, ~uint64_t{0}).Put<uint64_t>(24, 7)), S_OK);
}

// Records that carry raw handles of this process (a preview image, a metafile) pass inside the
// process and are refused when they come from outside it.
TEST(TransportRecordCheck, HandleRecordsStayInsideTheProcess) {
  // The handles are made-up numbers, so these rows also expect the check to pass a record without
  // asking whether its handle is a live one. In the last row a flag is joined to the type, and it
  // must not hide the kind from the origin rule.
  const struct {
    const char* what;
    Record record;
  } rows[] = {
      {"preview image", Fixed(kRecordPreviewImage, 44).Put<uint64_t>(36, 0x1234)},
      {"metafile", Fixed(kRecordMetafile, 88).Put<uint32_t>(76, 1).Put<uint64_t>(80, 0x5678)},
      {"metafile with bit 30", Fixed(kRecordMetafile | kRecordIgnoreFailure, 88)},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(Check(row.record, RecordOrigin::kThisProcess), S_OK) << row.what;
    EXPECT_EQ(Check(row.record, RecordOrigin::kOutside), E_ACCESSDENIED) << row.what;
  }
  // 40 bytes end in the middle of the handle, which takes bytes 36 to 43. Both origins get
  // E_INVALIDARG, so a malformed record is reported as such before the question of where it came
  // from.
  EXPECT_EQ(Check(Fixed(kRecordPreviewImage, 40), RecordOrigin::kThisProcess), E_INVALIDARG);
  EXPECT_EQ(Check(Fixed(kRecordPreviewImage, 40), RecordOrigin::kOutside), E_INVALIDARG);
}

}  // namespace
