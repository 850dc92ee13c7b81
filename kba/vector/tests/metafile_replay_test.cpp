// SPDX-License-Identifier: GPL-3.0-or-later
// The metafile replay: enhanced and Windows metafiles, written byte by byte here, by the
// platform's recorders and by libEMF, turned into engine records. Checked against hand-computed
// placements, the records' own outlines and styles, and the DIB's pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "kba/kim.h"
#include "kba/registry.h"
#include "kba/vector/geometry/poly_polyline.h"
#include "kba/vector/metafile/xmf_replay.h"
#include "kba/vector/pen/user_dashes.h"
#include "kba/vector/transport/transport_records.h"
#include "kba/orv_transport.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/metafile.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/region.h"
#include "platform/gdi/text.h"
#include "platform/win/registry.h"
#include "tests/support/test_support.h"

namespace {

using Bytes = std::vector<uint8_t>;

uint32_t Word(const Bytes& b, size_t at) {
  uint32_t v = 0;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}
int32_t Int(const Bytes& b, size_t at) { return static_cast<int32_t>(Word(b, at)); }
uint32_t TypeOf(const Bytes& b) { return Word(b, 4) & 0xFFFF; }

// A receiver that keeps every record, numbers the styles it receives from 1000 on and keeps the
// rows of each bitmap style's image as it is handed over (the replay deletes it afterwards).
class ReplaySide final : public IOrvTransportSide {
 public:
  HRESULT QueryInterface(REFIID iid, void** out) override {
    *out = nullptr;
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IOrvTransportSide)) return E_NOINTERFACE;
    *out = static_cast<IOrvTransportSide*>(this);
    return S_OK;
  }
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  HRESULT Receive(tagORVTRANSPORTHEADER_RT* record, uint32_t, void* context) override {
    EXPECT_EQ(context, this);
    const auto* at = reinterpret_cast<const uint8_t*>(record);
    records.emplace_back(at, at + record->size);
    const uint32_t type = record->type & 0xFFFF;
    if (type == kRecordBitmap) {
      uint64_t image = 0;
      std::memcpy(&image, at + 44, 8);
      const BITMAPINFOHEADER* header = KIMGetBitmapInfoHeader(static_cast<HIMAGE>(image));
      const BYTE* bits = KIMGetBits(static_cast<HIMAGE>(image));
      image_header = *header;
      image_table.assign(reinterpret_cast<const uint8_t*>(header) + header->biSize,
                         reinterpret_cast<const uint8_t*>(header) + header->biSize + 4 * 256);
      image_bits.assign(bits, bits + header->biSizeImage);
    }
    if (type >= kRecordFill && type <= kRecordText) record->id = next_style++;
    if (type >= 50 && type <= 61 && ++objects == fail_object) return E_OUTOFMEMORY;
    return S_OK;
  }
  HRESULT Begin(void** context, intptr_t) override {
    *context = this;
    return S_OK;
  }
  HRESULT End(void*, intptr_t) override { return S_OK; }
  HRESULT SetOption(void*, uint32_t, intptr_t) override { return S_OK; }

  std::vector<Bytes> OfType(uint32_t type) const {
    std::vector<Bytes> found;
    for (const Bytes& r : records) {
      if (TypeOf(r) == type) found.push_back(r);
    }
    return found;
  }
  std::vector<uint32_t> Types() const {
    std::vector<uint32_t> types;
    for (const Bytes& r : records) types.push_back(TypeOf(r));
    return types;
  }

  std::vector<Bytes> records;
  uint32_t next_style = 1000;
  int objects = 0;
  int fail_object = 0;  // the object record answered E_OUTOFMEMORY, 1 the first; 0 none
  BITMAPINFOHEADER image_header{};
  Bytes image_table, image_bits;
};

// An enhanced metafile written record by record: header bounds given, end record added.
class EmfWriter {
 public:
  explicit EmfWriter(RECT bounds) : bounds_(bounds) {}
  EmfWriter& Add(uint32_t type, std::vector<uint32_t> words) {
    records_.push_back(type);
    records_.push_back(static_cast<uint32_t>(8 + 4 * words.size()));
    records_.insert(records_.end(), words.begin(), words.end());
    ++count_;
    return *this;
  }
  // A record whose stored size is `size`, however many words it holds.
  EmfWriter& AddSized(uint32_t type, uint32_t size, std::vector<uint32_t> words) {
    Add(type, std::move(words));
    records_[records_.size() - (size - 8) / 4 - 1] = size;
    return *this;
  }
  HENHMETAFILE Make(uint16_t handles = 4) const {
    std::vector<uint32_t> all = {1, 108, uint32_t(bounds_.left), uint32_t(bounds_.top), uint32_t(bounds_.right),
                                 uint32_t(bounds_.bottom), 0, 0, 0, 0, 0x464D4520, 0x10000, 0, count_ + 2, handles,
                                 0, 0, 0, 1920, 1080, 508, 286, 0, 0, 0, 508000, 286000};
    all.insert(all.end(), records_.begin(), records_.end());
    for (uint32_t w : {14u, 20u, 0u, 16u, 20u}) all.push_back(w);
    all[12] = static_cast<uint32_t>(all.size() * 4);
    return SetEnhMetaFileBits(static_cast<UINT>(all.size() * 4), reinterpret_cast<const BYTE*>(all.data()));
  }

 private:
  RECT bounds_;
  std::vector<uint32_t> records_;
  uint32_t count_ = 0;
};

uint32_t Pair(int16_t x, int16_t y) { return uint16_t(x) | uint32_t(uint16_t(y)) << 16; }

tagORVMETAFILE_RT MetafileRecord(HGDIOBJ metafile, RECT box, uint32_t enhanced = 1) {
  tagORVMETAFILE_RT record{};
  record.header = {sizeof record, kRecordMetafile, 0, 0, 0, 0, kNoRecordId};
  record.frame[0] = {box.left, box.top};
  record.frame[1] = {box.right, box.top};
  record.frame[2] = {box.right, box.bottom};
  record.frame[3] = {box.left, box.bottom};
  record.enhanced = enhanced;
  record.metafile = reinterpret_cast<uintptr_t>(metafile);
  return record;
}

// The lines of a curve record's packed outline: points, kinds and closure.
struct Line {
  std::vector<POINT> points;
  std::vector<int32_t> kinds;
  bool closed;
};
std::vector<Line> Outline(const Bytes& curve, size_t at = sizeof(tagORVCURVE_RT)) {
  const uint32_t length = Word(curve, at);
  std::vector<uint64_t> block((length + 7) / 8);
  std::memcpy(block.data(), curve.data() + at, length);
  auto* b = reinterpret_cast<uint8_t*>(block.data());
  EXPECT_TRUE(mpplMegaPackCheck(b, length));
  const tagMEGAPPLINE_RT mppl = mpplMegaPackRecord(b);
  std::vector<Line> lines;
  for (int32_t i = 0; i < mppl.count; ++i) {
    const tagMEGAPLINE_RT& l = mppl.lines[i];
    lines.push_back({{l.points, l.points + l.count}, {l.kinds, l.kinds + l.count}, l.flags != 0});
  }
  return lines;
}

// The four style ids of an object record.
std::vector<int32_t> Styles(const Bytes& record) {
  std::vector<int32_t> ids;
  const uint32_t count = Word(record, 12), at = Word(record, 16);
  for (uint32_t i = 0; i < count; ++i) ids.push_back(Int(record, at + 4 * i));
  return ids;
}

class MetafileReplay : public ::testing::Test {
 protected:
  // The preference lives under a root of this test's own, emptied before and after.
  static constexpr const char* kRoot = "Software\\KelvoTests\\MetafileReplay";
  void SetUp() override {
    RegDeleteTreeA(HKEY_CURRENT_USER, kRoot);
    KbaSetRegRoot(kRoot);
  }
  void TearDown() override {
    KbaSetRegRoot(nullptr);
    RegDeleteTreeA(HKEY_CURRENT_USER, kRoot);
  }

  HRESULT Play(HENHMETAFILE metafile, RECT box = {0, 0, 32000, 32000}) {
    const tagORVMETAFILE_RT record = MetafileRecord(metafile, box);
    return xmfPlayEnhMetaFile(&record, &side, 0, &side);
  }

  ReplaySide side;
};

TEST_F(MetafileReplay, AnEmptyMetafileIsAnEmptyGroupAndIsDeleted) {
  HENHMETAFILE metafile = EmfWriter({0, 0, 100, 100}).Make();
  ASSERT_NE(metafile, nullptr);
  EXPECT_EQ(Play(metafile), S_OK);
  EXPECT_EQ(side.Types(), (std::vector<uint32_t>{kRecordGroupBegin, kRecordGroupEnd}));
  EXPECT_EQ(GetObjectType(metafile), 0u);
}

// The box's longer side becomes 32000 target units; the metafile's bounds fill the box.
TEST_F(MetafileReplay, TheBoundsFillTheRecordsBox) {
  struct Case {
    RECT box;
    POINT right_bottom;  // where the bounds' far corner lands
  };
  const Case cases[] = {
      {{1000, 2000, 65000, 34000}, {65000, 34000}},  // twice as wide as tall: 32000 x 16000
      {{0, 0, 32000, 32000}, {32000, 32000}},         // square: the height branch
      {{-500, 0, 15500, 32000}, {15500, 32000}},      // taller than wide
  };
  for (const Case& c : cases) {
    side.records.clear();
    HENHMETAFILE metafile = EmfWriter({0, 0, 100, 100}).Add(43, {0, 0, 100, 100}).Make();
    ASSERT_EQ(Play(metafile, c.box), S_OK);
    const auto rectangles = side.OfType(kRecordRectangle);
    ASSERT_EQ(rectangles.size(), 1u);
    EXPECT_EQ(Int(rectangles[0], 44), c.box.left);
    EXPECT_EQ(Int(rectangles[0], 48), c.box.top);
    EXPECT_NEAR(Int(rectangles[0], 60), c.right_bottom.x, 2);
    EXPECT_NEAR(Int(rectangles[0], 64), c.right_bottom.y, 2);
  }
}

// The two placements: a window of 1000 with a viewport of half that over bounds of 250.
TEST_F(MetafileReplay, ThePreferenceChoosesTheOlderPlacement) {
  struct Case {
    int old_transform;
    int32_t right;  // where x = 500 lands in a box of 32000
  };
  // Window mode spreads the window (0..1000) over the box; the older one maps through the
  // viewport (500 becomes 250) and the bounds (250 fills the box): ((500·500/1000)·32000/250
  // + 0.5)·1 + 0.5 truncated.
  const Case cases[] = {{0, 16000}, {1, 32001}};
  for (const Case& c : cases) {
    side.records.clear();
    KbaSaveRegBOOLW(L"Preferences", L"UseOldXmfTransform", c.old_transform, 0);
    HENHMETAFILE metafile = EmfWriter({0, 0, 250, 250})
                                .Add(9, {1000, 1000})
                                .Add(10, {0, 0})
                                .Add(11, {500, 500})
                                .Add(12, {0, 0})
                                .Add(43, {0, 0, 500, 500})
                                .Make();
    ASSERT_EQ(Play(metafile), S_OK);
    const auto rectangles = side.OfType(kRecordRectangle);
    ASSERT_EQ(rectangles.size(), 1u);
    EXPECT_EQ(Int(rectangles[0], 52), c.right) << "old " << c.old_transform;
  }
}

// Lines, polygons and curves: one curve record each, with the kinds of their segments.
TEST_F(MetafileReplay, ShapesBecomeCurvesWithTheirKinds) {
  // Bounds of 32000 in a box of 32000: metafile units are document units (plus rounding).
  HENHMETAFILE metafile =
      EmfWriter({0, 0, 32000, 32000})
          .Add(3, {0, 0, 0, 0, 3, 100, 100, 300, 100, 200, 300})                 // polygon, open as stored
          .Add(3, {0, 0, 0, 0, 4, 100, 100, 300, 100, 200, 300, 100, 100})       // polygon, closed as stored
          .Add(2, {0, 0, 0, 0, 7, 0, 0, 10, 0, 20, 0, 30, 0, 40, 0, 50, 0, 60, 0})  // seven Bezier points
          .Add(27, {500, 500})                                                    // move
          .Add(6, {0, 0, 0, 0, 1, 600, 700})                                      // line-to of one point
          .Add(4, {0, 0, 0, 0, 1, 5, 5})                                          // a polyline of one point: nothing
          .Add(91, {0, 0, 0, 0, 2, 7, 3, 4, Pair(0, 0), Pair(10, 0), Pair(0, 10), Pair(20, 20), Pair(30, 20),
                    Pair(30, 30), Pair(20, 20)})                                   // 16-bit poly-polygon
          .Make();
  ASSERT_EQ(Play(metafile), S_OK);
  const auto curves = side.OfType(kRecordCurve);
  ASSERT_EQ(curves.size(), 5u);
  const auto open_polygon = Outline(curves[0]);
  ASSERT_EQ(open_polygon.size(), 1u);
  EXPECT_EQ(open_polygon[0].points.size(), 4u);  // the first point appended
  EXPECT_TRUE(open_polygon[0].closed);
  EXPECT_EQ(open_polygon[0].kinds, (std::vector<int32_t>{1, 1, 1, 100}));
  EXPECT_EQ(Outline(curves[1])[0].points.size(), 4u);  // as many as stored
  EXPECT_EQ(Outline(curves[2])[0].kinds, (std::vector<int32_t>{2, 3, 4, 2, 3, 4, 100}));
  const auto line_to = Outline(curves[3])[0];
  ASSERT_EQ(line_to.points.size(), 2u);
  EXPECT_NEAR(line_to.points[0].x, 500, 1);
  EXPECT_NEAR(line_to.points[1].y, 700, 1);
  const auto polygons = Outline(curves[4]);
  ASSERT_EQ(polygons.size(), 2u);
  EXPECT_EQ(polygons[0].points.size(), 4u);  // 3 points, the first appended
  EXPECT_EQ(polygons[1].points.size(), 4u);  // 4 points, closed as stored
  EXPECT_TRUE(polygons[1].closed);
}

// A pen and a brush are sent once for the shapes that use them; no pen and a hatched brush
// leave their slots empty.
TEST_F(MetafileReplay, StylesAreSentOnceAndShared) {
  HENHMETAFILE metafile = EmfWriter({0, 0, 32000, 32000})
                              .Add(38, {1, PS_DASH, 3, 0, 0x0000FF})  // pen at 1
                              .Add(39, {2, BS_SOLID, 0x00FF00, 0})    // brush at 2
                              .Add(37, {1})
                              .Add(37, {2})
                              .Add(43, {0, 0, 100, 100})
                              .Add(43, {200, 200, 300, 300})
                              .Add(37, {0x80000000u | NULL_PEN})
                              .Add(39, {3, BS_HATCHED, 0xFF0000, 0})
                              .Add(37, {3})
                              .Add(42, {0, 0, 100, 100})
                              .Make();
  ASSERT_EQ(Play(metafile), S_OK);
  EXPECT_EQ(side.OfType(kRecordPen).size(), 1u);
  EXPECT_EQ(side.OfType(kRecordFill).size(), 1u);
  const auto rectangles = side.OfType(kRecordRectangle);
  ASSERT_EQ(rectangles.size(), 2u);
  EXPECT_EQ(Styles(rectangles[0]), Styles(rectangles[1]));
  EXPECT_NE(Styles(rectangles[0])[0], -1);
  EXPECT_NE(Styles(rectangles[0])[2], -1);
  const auto ellipses = side.OfType(kRecordEllipse);
  ASSERT_EQ(ellipses.size(), 1u);
  EXPECT_EQ(Styles(ellipses[0]), (std::vector<int32_t>{-1, -1, -1, -1}));
}

// Pens by their style: dash words, caps, joins and widths of the pen styles sent.
// The dash words of a pen dashed 12 on, 4 off (in widths), as the pen's own dashes make them.
uint32_t UserDashes(int word) {
  uint32_t dashes[2] = {};
  const DWORD entries[] = {12, 4};
  penMakeUserDashes(dashes, entries, 2, 1);
  return dashes[word];
}

TEST_F(MetafileReplay, PensKeepTheirDashesCapsAndJoins) {
  struct Case {
    const char* what;
    uint32_t type;
    std::vector<uint32_t> words;  // behind the index
    uint32_t dash0, dash1, join, cap;
    int32_t width;
  };
  constexpr uint32_t kGeometric = 0x10000, kSquare = 0x100, kMiter = 0x2000;
  const Case cases[] = {
      {"a dashed pen", 38, {PS_DASH, 0, 0, 0xFF}, 0x80000007, 0x80000007, 2, 0, 0},
      {"an inside-frame pen is solid", 38, {PS_INSIDEFRAME, 40, 0, 0xFF}, 0xFFFFFFFF, 0xFFFFFFFF, 2, 0, 40},
      {"a geometric pen with square caps and miter joins", 95,
       {0, 0, 0, 0, kGeometric | kSquare | kMiter, 80, BS_SOLID, 0xFF, 0, 0}, 0xFFFFFFFF, 0xFFFFFFFF, 0, 1, 80},
      {"a cosmetic extended pen has no width", 95, {0, 0, 0, 0, PS_DOT, 1, BS_SOLID, 0xFF, 0, 0}, 0x80000003,
       0x80000003, 2, 0, 0},
      {"a thin pen's user style", 95, {0, 0, 0, 0, kSquare | kMiter | PS_USERSTYLE, 1, BS_SOLID, 0xFF, 0, 2, 12, 4},
       UserDashes(0), UserDashes(1), 2, 0, 0},
      {"a wide pen's user style, its lengths in widths", 95,
       {0, 0, 0, 0, kGeometric | kSquare | kMiter | PS_USERSTYLE, 40, BS_SOLID, 0xFF, 0, 2, 480, 160}, UserDashes(0),
       UserDashes(1), 0, 1, 40},
  };
  for (const Case& c : cases) {
    side.records.clear();
    std::vector<uint32_t> create = {1};
    create.insert(create.end(), c.words.begin(), c.words.end());
    HENHMETAFILE metafile =
        EmfWriter({0, 0, 32000, 32000}).Add(c.type, create).Add(37, {1}).Add(43, {0, 0, 100, 100}).Make();
    ASSERT_EQ(Play(metafile), S_OK) << c.what;
    const auto pens = side.OfType(kRecordPen);
    ASSERT_EQ(pens.size(), 1u) << c.what;
    EXPECT_EQ(Word(pens[0], 92), c.dash0) << c.what;
    EXPECT_EQ(Word(pens[0], 96), c.dash1) << c.what;
    EXPECT_EQ(Word(pens[0], 52), c.join) << c.what;
    EXPECT_EQ(Word(pens[0], 56), c.cap) << c.what;
    EXPECT_EQ(Int(pens[0], 64), c.width) << c.what;
  }
}

// A path read back from the reference context: M a, L b, L|C c closes on a.
TEST_F(MetafileReplay, PathsBecomeOneCurve) {
  HENHMETAFILE metafile = EmfWriter({0, 0, 32000, 32000})
                              .Add(59, {})
                              .Add(27, {100, 100})
                              .Add(54, {400, 100})
                              .Add(54, {400, 400})
                              .Add(61, {})
                              .Add(60, {})
                              .Add(62, {0, 0, 0, 0})
                              // types beginning with a line: nothing
                              .Add(56, {0, 0, 0, 0, 2, 10, 10, 20, 20, 0x0202})
                              .Make();
  ASSERT_EQ(Play(metafile), S_OK);
  const auto curves = side.OfType(kRecordCurve);
  ASSERT_EQ(curves.size(), 1u);
  const auto lines = Outline(curves[0]);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(lines[0].closed);
  EXPECT_EQ(lines[0].kinds, (std::vector<int32_t>{1, 1, 1, 100}));
  ASSERT_EQ(lines[0].points.size(), 4u);
  EXPECT_NEAR(lines[0].points[2].x, 400, 1);
  EXPECT_NEAR(lines[0].points[3].x, 100, 1);
}

// Texts of both kinds: styles, then a text object centred on its point; blanks make nothing.
TEST_F(MetafileReplay, TextsKeepTheirText) {
  // LOGFONTW of height -400 with the face "DejaVu Sans" (UTF-16).
  std::vector<uint32_t> font = {1, uint32_t(-400), 0, 0, 0, 400, 0, 0};
  const std::u16string face = u"DejaVu Sans";
  std::vector<uint16_t> units(32, 0);
  std::copy(face.begin(), face.end(), units.begin());
  for (size_t i = 0; i < 32; i += 2) font.push_back(units[i] | uint32_t(units[i + 1]) << 16);
  const auto text = [](uint32_t type, std::vector<uint32_t> string, uint32_t chars) {
    std::vector<uint32_t> w = {0, 0, 0, 0, 1, 0, 0, 1000, 1000, chars, 76, 0, 0, 0, 0, 0, 0};
    w.insert(w.end(), string.begin(), string.end());
    return std::pair{type, w};
  };
  const auto wide = text(84, {'a' | 'b' << 16, 'c'}, 3);
  const auto ansi = text(83, {'a' | 'b' << 8 | 'c' << 16}, 3);
  const auto blanks = text(84, {' ' | ' ' << 16}, 2);
  HENHMETAFILE metafile = EmfWriter({0, 0, 32000, 32000})
                              .Add(82, font)
                              .Add(37, {1})
                              .Add(22, {TA_CENTER | TA_BASELINE})
                              .Add(wide.first, wide.second)
                              .Add(ansi.first, ansi.second)
                              .Add(blanks.first, blanks.second)
                              .Make();
  ASSERT_EQ(Play(metafile), S_OK);
  const auto objects = side.OfType(kRecordTextFrameOlder);
  ASSERT_EQ(objects.size(), 2u);
  const auto texts = side.OfType(kRecordText);
  ASSERT_EQ(texts.size(), 2u);
  // The text records hold UTF-16 text.
  const auto holds = [](const Bytes& record, const std::u16string& s) {
    const auto* chars = reinterpret_cast<const uint8_t*>(s.c_str());
    return std::search(record.begin(), record.end(), chars, chars + s.size() * 2) != record.end();
  };
  EXPECT_TRUE(holds(texts[0], u"abc"));
  EXPECT_TRUE(holds(texts[1], u"abc"));
  // Centred: the box starts half its width left of the point.
  const int32_t width = Int(objects[0], 36);
  EXPECT_GT(width, 0);
  EXPECT_NEAR(Int(objects[0], 44), 1000 - width / 2, 1);
  EXPECT_EQ(Word(objects[0], 76), 0x20000000u);  // baseline
  EXPECT_EQ(side.OfType(kRecordFont).size(), 2u);  // none for the blanks
}

// A DIB keeps its pixels and colour table exactly, placed over the destination whatever the
// source rectangle.
TEST_F(MetafileReplay, BitmapsKeepTheirPixels) {
  // An 8-bit DIB of 4 x 2 pixels with a 256-entry table.
  std::vector<uint32_t> dib = {40, 4, 2, 0x00080001, 0, 0, 0, 0, 0, 0};
  for (uint32_t i = 0; i < 256; ++i) dib.push_back(i * 0x010203u);
  const std::vector<uint32_t> rows = {0x04030201, 0x08070605};
  std::vector<uint32_t> record = {0, 0, 0, 0, 100, 200, 1, 1, 1, 1, 80, uint32_t(dib.size() * 4),
                                  uint32_t(80 + dib.size() * 4), 8, DIB_RGB_COLORS, 0x00CC0020, 400, 300};
  record.insert(record.end(), dib.begin(), dib.end());
  record.insert(record.end(), rows.begin(), rows.end());
  HENHMETAFILE metafile = EmfWriter({0, 0, 32000, 32000})
                              .Add(81, record)
                              .Add(76, {0, 0, 0, 0, 10, 10, 50, 60, 0x00F00021, 0, 0, 0x3F800000, 0, 0, 0x3F800000,
                                        0, 0, 0, 0, 0, 0, 0, 0})  // brush copy without bitmap
                              .Make();
  ASSERT_EQ(Play(metafile), S_OK);
  EXPECT_EQ(side.image_header.biBitCount, 8);
  EXPECT_EQ(side.image_header.biWidth, 4);
  ASSERT_GE(side.image_bits.size(), 8u);
  EXPECT_EQ(Bytes(side.image_bits.begin(), side.image_bits.begin() + 8), (Bytes{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(Word(side.image_table, 4 * 200), 200 * 0x010203u);
  const auto bitmaps = side.OfType(kRecordBitmapObject);
  ASSERT_EQ(bitmaps.size(), 1u);
  EXPECT_NEAR(Int(bitmaps[0], 36), 400, 1);  // the destination's width, not the source's
  EXPECT_NEAR(Int(bitmaps[0], 40), 300, 1);
  EXPECT_EQ(Styles(bitmaps[0]).size(), 1u);
  const auto rectangles = side.OfType(kRecordRectangle);
  ASSERT_EQ(rectangles.size(), 1u);
  EXPECT_EQ(Styles(rectangles[0])[2], -1);  // filled, no outline
}

// With the enumeration refused onto the reference context, the records re-issued to it give the
// same objects, texts that continue at the current position among them.
BOOL RefuseWithDC(HDC dc, HENHMETAFILE metafile, ENHMFENUMPROC callback, LPVOID data, const RECT* rect) {
  if (dc) return FALSE;
  return EnumEnhMetaFile(nullptr, metafile, callback, data, rect);
}

TEST_F(MetafileReplay, ReissuedRecordsGiveTheSameObjects) {
  const auto make = [] {
    HDC dc = CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
    LOGFONTW font{};
    font.lfHeight = -20;
    std::wcscpy(font.lfFaceName, L"DejaVu Sans");
    HFONT face = CreateFontIndirectW(&font);
    SelectObject(dc, face);
    HPEN pen = CreatePen(PS_SOLID, 2, RGB(10, 20, 30));
    SelectObject(dc, pen);
    const POINT zigzag[] = {{10, 10}, {60, 40}, {110, 10}};
    Polyline(dc, zigzag, 3);
    const POINT triangle[] = {{10, 100}, {90, 100}, {50, 160}};
    Polygon(dc, triangle, 3);
    SetTextAlign(dc, TA_UPDATECP);
    MoveToEx(dc, 20, 200, nullptr);
    TextOutW(dc, 0, 0, L"first", 5);
    TextOutW(dc, 0, 0, L"second", 6);
    HENHMETAFILE metafile = CloseEnhMetaFile(dc);
    DeleteObject(face);
    DeleteObject(pen);
    return metafile;
  };
  const tagORVMETAFILE_RT played = MetafileRecord(make(), {0, 0, 32000, 20000});
  ASSERT_EQ(xmfPlayEnhMetaFile(&played, &side, 0, &side), S_OK);
  ReplaySide reissued;
  const tagORVMETAFILE_RT again = MetafileRecord(make(), {0, 0, 32000, 20000});
  ASSERT_EQ(xmfPlayEnhMetaFileWith(&again, &reissued, 0, &reissued, RefuseWithDC), S_OK);
  EXPECT_EQ(side.Types(), reissued.Types());
  ASSERT_EQ(side.records.size(), reissued.records.size());
  // Outlines and texts hold addresses of their own place: those records are compared by what
  // they say (outlines below, the text by its characters, a text object by its box and style).
  for (size_t i = 0; i < side.records.size(); ++i) {
    const Bytes& a = side.records[i];
    const Bytes& b = reissued.records[i];
    switch (TypeOf(a)) {
      case kRecordCurve: break;
      case kRecordText: EXPECT_EQ(Bytes(a.end() - 16, a.end()), Bytes(b.end() - 16, b.end())) << "record " << i; break;
      case kRecordTextFrameOlder:
        EXPECT_EQ(Bytes(a.begin(), a.begin() + 80), Bytes(b.begin(), b.begin() + 80)) << "record " << i;
        EXPECT_EQ(Bytes(a.end() - 8, a.end()), Bytes(b.end() - 8, b.end())) << "record " << i;
        break;
      default: EXPECT_EQ(a, b) << "record " << i; break;
    }
  }
  const auto curves = side.OfType(kRecordCurve), reissued_curves = reissued.OfType(kRecordCurve);
  ASSERT_EQ(curves.size(), 2u);
  for (size_t i = 0; i < curves.size(); ++i) {
    const auto a = Outline(curves[i]), b = Outline(reissued_curves[i]);
    ASSERT_EQ(a.size(), b.size());
    EXPECT_EQ(a[0].kinds, b[0].kinds);
    for (size_t k = 0; k < a[0].points.size(); ++k) EXPECT_EQ(a[0].points[k].x, b[0].points[k].x);
  }
  // The second text continues where the first ended.
  const auto texts = side.OfType(kRecordTextFrameOlder);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_GT(Int(texts[1], 44), Int(texts[0], 44) + Int(texts[0], 36) / 2);
}

// Saved states come back by level, and the world transform composes in the order of its mode.
TEST_F(MetafileReplay, SavedStatesAndWorldTransforms) {
  const uint32_t one = 0x3F800000, two = 0x40000000, hundred = 0x42C80000;  // 1.0, 2.0, 100.0
  struct Case {
    const char* what;
    std::vector<std::pair<uint32_t, std::vector<uint32_t>>> records;
    int32_t x;  // where x = 1000 lands
  };
  const Case cases[] = {
      {"the second most recent state comes back",
       {{9, {32000, 32000}}, {33, {}}, {9, {16000, 16000}}, {33, {}}, {9, {8000, 8000}}, {34, {uint32_t(-2)}}},
       1000},
      {"more levels than saved restore nothing",
       {{33, {}}, {9, {16000, 16000}}, {34, {uint32_t(-3)}}},
       2000},
      {"a left multiplication applies the record's transform first",
       {{35, {one, 0, 0, one, hundred, 0}}, {36, {two, 0, 0, two, 0, 0, 2}}},
       2100},
      {"a right multiplication applies it after",
       {{35, {one, 0, 0, one, hundred, 0}}, {36, {two, 0, 0, two, 0, 0, 3}}},
       2200},
      {"the identity turns the world transform off",
       {{35, {two, 0, 0, two, 0, 0}}, {36, {one, 0, 0, one, 0, 0, 1}}},
       1000},
  };
  for (const Case& c : cases) {
    side.records.clear();
    EmfWriter writer({0, 0, 32000, 32000});
    for (const auto& [type, words] : c.records) writer.Add(type, words);
    ASSERT_EQ(Play(writer.Add(43, {1000, 0, 3000, 10}).Make()), S_OK) << c.what;
    const auto rectangles = side.OfType(kRecordRectangle);
    ASSERT_EQ(rectangles.size(), 1u) << c.what;
    EXPECT_NEAR(Int(rectangles[0], 44), c.x, 1) << c.what;
  }
}

// A clip path cuts the curves drawn after it; rectangles and other objects go out as they are.
TEST_F(MetafileReplay, ClipPathsCutTheCurvesAfterThem) {
  using Records = std::vector<std::pair<uint32_t, std::vector<uint32_t>>>;
  const Records square = {{3, {0, 0, 0, 0, 4, 0, 0, 1000, 0, 1000, 1000, 0, 1000}}};
  struct Case {
    const char* what;
    Records clip;
    RECT box;  // of the polygon sent; an empty box: none sent
    size_t curves;  // the polygon and, without clip, the open line
  };
  const Case cases[] = {
      {"no clip", {}, {0, 0, 1000, 1000}, 2},
      {"an intersected rectangle", {{30, {0, 0, 500, 400}}}, {0, 0, 500, 400}, 1},
      {"an excluded rectangle leaves the clip path as it was",
       {{30, {0, 0, 500, 400}}, {29, {0, 0, 100, 100}}}, {0, 0, 500, 400}, 1},
      {"a second intersection replaces the first", {{30, {0, 0, 500, 400}}, {30, {200, 200, 2000, 2000}}},
       {200, 200, 1000, 1000}, 1},
      {"a region selection by copy drops it", {{30, {0, 0, 500, 400}}, {75, {0, RGN_COPY}}}, {0, 0, 1000, 1000}, 2},
      {"a clip outside the square leaves nothing", {{30, {3000, 3000, 4000, 4000}}}, {}, 0},
      {"a clip path from a path", {{59, {}}, {27, {0, 0}}, {54, {600, 0}}, {54, {0, 600}}, {61, {}}, {60, {}},
                                   {67, {RGN_AND}}}, {0, 0, 600, 600}, 1},
      {"the clip saved before a replacement comes back",
       {{30, {0, 0, 500, 400}}, {33, {}}, {30, {0, 0, 100, 100}}, {34, {uint32_t(-1)}}}, {0, 0, 500, 400}, 1},
  };
  for (const Case& c : cases) {
    side.records.clear();
    EmfWriter writer({0, 0, 32000, 32000});
    for (const auto& [type, words] : c.clip) writer.Add(type, words);
    for (const auto& [type, words] : square) writer.Add(type, words);
    writer.Add(42, {0, 0, 1000, 1000});                // an ellipse: never clipped
    writer.Add(4, {0, 0, 0, 0, 2, 0, 0, 2000, 2000});  // an open line alone: nothing when clipped
    ASSERT_EQ(Play(writer.Make()), S_OK) << c.what;
    const auto curves = side.OfType(kRecordCurve);
    ASSERT_EQ(curves.size(), c.curves) << c.what;
    if (c.curves > 0) {
      ASSERT_FALSE(curves.empty()) << c.what;
      EXPECT_NEAR(Int(curves[0], 44), c.box.left, 2) << c.what;
      EXPECT_NEAR(Int(curves[0], 48), c.box.top, 2) << c.what;
      EXPECT_NEAR(Int(curves[0], 60), c.box.right, 2) << c.what;
      EXPECT_NEAR(Int(curves[0], 64), c.box.bottom, 2) << c.what;
      EXPECT_EQ(Styles(curves[0]).size(), 4u) << c.what;
    }
    const auto ellipses = side.OfType(kRecordEllipse);
    ASSERT_EQ(ellipses.size(), 1u) << c.what;
    EXPECT_NEAR(Int(ellipses[0], 60), 1000, 2) << c.what;
  }
}

// Records whose counts or indexes exceed their data convert to nothing and the replay goes on;
// zero sizes keep defined values.
TEST_F(MetafileReplay, UnsoundRecordsAndZeroSizesAreDefined) {
  HENHMETAFILE metafile = EmfWriter({0, 0, 0, 0})  // bounds of no size
                              .Add(4, {0, 0, 0, 0, 1000, 1, 1, 2, 2})  // 1000 points claimed, 2 held
                              .Add(8, {0, 0, 0, 0, 1, 2, 50, 0, 0, 5, 5})  // a count beyond the points
                              .Add(37, {99})                               // an index beyond the table
                              .Add(40, {99})
                              .Add(32, {1, 0, 1, 0})  // zero denominators
                              .Add(9, {0, 0})         // a zero window extent
                              .Add(43, {0, 0, 10, 10})
                              .Make();
  ASSERT_NE(metafile, nullptr);
  ASSERT_EQ(Play(metafile, {0, 0, 0, 0}), S_OK);  // a box of no size
  EXPECT_TRUE(side.OfType(kRecordCurve).empty());
  const auto rectangles = side.OfType(kRecordRectangle);
  ASSERT_EQ(rectangles.size(), 1u);
  EXPECT_EQ(side.Types().back(), kRecordGroupEnd);
}

// A failure while a record is converted ends the replay: it is reported, and what was sent
// stays in the closed group.
TEST_F(MetafileReplay, AFailedConversionIsReportedWithTheGroupClosed) {
  side.fail_object = 2;
  HENHMETAFILE metafile = EmfWriter({0, 0, 32000, 32000})
                              .Add(43, {0, 0, 10, 10})
                              .Add(43, {20, 20, 30, 30})
                              .Add(43, {40, 40, 50, 50})
                              .Make();
  EXPECT_EQ(Play(metafile), E_OUTOFMEMORY);
  EXPECT_EQ(side.OfType(kRecordRectangle).size(), 2u);  // the third is never made
  EXPECT_EQ(side.Types().back(), kRecordGroupEnd);
  EXPECT_EQ(GetObjectType(metafile), 0u);
}

// A Windows metafile is converted and placed as an enhanced one, and both handles are released.
TEST_F(MetafileReplay, AWindowsMetafileIsPlacedAsAnEnhancedOne) {
  HDC dc = CreateMetaFileW(nullptr);
  Rectangle(dc, 0, 0, 200, 100);
  HMETAFILE windows = CloseMetaFile(dc);
  const tagORVMETAFILE_RT record = MetafileRecord(windows, {0, 0, 32000, 16000}, 0);
  ASSERT_EQ(xmfPlayWinMetaFile(&record, &side, 0, &side), S_OK);
  EXPECT_EQ(GetObjectType(windows), 0u);
  const auto rectangles = side.OfType(kRecordRectangle);
  ASSERT_EQ(rectangles.size(), 1u);
  EXPECT_EQ(Int(rectangles[0], 44), 0);
  EXPECT_NEAR(Int(rectangles[0], 60), 32000, 200);
  EXPECT_NEAR(Int(rectangles[0], 64), 16000, 200);
  const tagORVMETAFILE_RT empty = MetafileRecord(nullptr, {0, 0, 10, 10}, 0);
  EXPECT_EQ(xmfPlayWinMetaFile(&empty, &side, 0, &side), E_FAIL);
}

// libEMF's metafile (16-bit polygon and polyline records among them) replays into its shapes.
TEST_F(MetafileReplay, AnOutsideWritersMetafileReplays) {
  const std::filesystem::path dir = kelvo::test::MakeTempDir("metafile-replay");
  const std::filesystem::path file = dir / "libemf.emf";
  ASSERT_EQ(kelvo::test::RunProgram(std::filesystem::path(KELVO_TEST_DIR) / "libemf_scene", {file.string()}).exit_code, 0);
  HENHMETAFILE metafile = GetEnhMetaFileW(file.wstring().c_str());
  ASSERT_NE(metafile, nullptr);
  ASSERT_EQ(Play(metafile, {0, 0, 40000, 28000}), S_OK);
  EXPECT_EQ(side.OfType(kRecordRectangle).size(), 1u);
  EXPECT_EQ(side.OfType(kRecordEllipse).size(), 1u);
  const auto curves = side.OfType(kRecordCurve);
  ASSERT_EQ(curves.size(), 2u);
  EXPECT_TRUE(Outline(curves[0])[0].closed);   // the triangle
  EXPECT_FALSE(Outline(curves[1])[0].closed);  // the zigzag
  EXPECT_EQ(Outline(curves[1])[0].points.size(), 5u);
}

}  // namespace
