// SPDX-License-Identifier: GPL-3.0-or-later
// Styles sent as transport records through the support library's packers to a recording side:
// each record against the packer's own record of the values the conversion must pass, and the
// styles that send nothing.
#include "vexport/model/style_export.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "kba/orv_transport.h"
#include "kba/orv_unknown.h"
#include "kba/style_records.h"
#include "kba/styles.h"
#include "tests/support/test_support.h"
#include "vexport/model/tests/bitmap_store_fixture.h"

namespace {

using namespace vexport;
using Bytes = std::vector<uint8_t>;

// The side writes an id into each record it receives, while the packer's own record never meets a
// side. Zeroing the field in both lets the remaining bytes be compared as a whole.
constexpr size_t kIdAt = offsetof(tagORVTRANSPORTHEADER_RT, id);

// Keeps each record it receives (its id left out) and gives it the next id.
class RecordingSide final : public COrvUnknown<IOrvTransportSide, IID_IOrvTransportSide> {
 public:
  // Writing the id into the sender's record is how the export learns the number it returns. The
  // bytes are copied out, so a kept record does not depend on the sender's buffer.
  HRESULT Receive(tagORVTRANSPORTHEADER_RT* record, uint32_t, void* context) override {
    record->id = static_cast<uint32_t>(next_id_++);
    const auto* bytes = reinterpret_cast<const uint8_t*>(record);
    Bytes kept(bytes, bytes + record->size);
    std::memset(kept.data() + kIdAt, 0, sizeof record->id);
    records.push_back(kept);
    contexts.push_back(context);
    return S_OK;
  }
  HRESULT Begin(void**, intptr_t) override { return E_NOTIMPL; }
  HRESULT End(void*, intptr_t) override { return E_NOTIMPL; }
  HRESULT SetOption(void*, uint32_t, intptr_t) override { return E_NOTIMPL; }

  std::vector<Bytes> records;
  std::vector<void*> contexts;

 private:
  // Ids advance in step with the records, so the record at index i has id 500 + i. The tests work
  // out their expected ids from that.
  int32_t next_id_ = 500;
};

// The packer's record in a buffer of its own, its id left out.
template <typename Pack>
Bytes Packed(Pack pack) {
  // Eight-byte words give the record the alignment its header and pointers need, and 512 of them
  // make the 4096 bytes passed as the capacity.
  std::vector<uint64_t> buffer(512);
  const uint32_t size = pack(buffer.data(), static_cast<uint32_t>(buffer.size() * 8));
  const auto* bytes = reinterpret_cast<const uint8_t*>(buffer.data());
  Bytes out(bytes, bytes + size);
  // A packer that returns a size too small to reach the id leaves nothing to clear; the check
  // keeps memset inside the vector, and the comparison then fails normally.
  if (out.size() >= kIdAt + 4) std::memset(out.data() + kIdAt, 0, 4);
  return out;
}

// Shadow records keep floats and integers in the same 32-bit slots, so the expected floats are
// written as their bit patterns.
uint32_t Bits(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, 4);
  return bits;
}

struct Fixture : ::testing::Test {
  RecordingSide* side = new RecordingSide();
  // Only the address counts: it travels as the context, and the pen test checks that Receive was
  // given this same pointer.
  int style_map = 0;
  Fixture() { side->AddRef(); }  // the count starts at 0
  ~Fixture() override { side->Release(); }
};

using StyleExport = Fixture;

TEST_F(StyleExport, PensSendTheirDashesWidthColourAndLineEnds) {
  CPenStyle none;
  EXPECT_EQ(PenToTransport(side, &style_map, &none), -1);  // a new pen draws no line
  EXPECT_EQ(PenToTransport(side, &style_map, nullptr), -1);
  EXPECT_TRUE(side->records.empty());
  struct Case {
    int32_t kind;
    uint32_t dash1, dash2;
  };
  const Case cases[] = {{0, 0xFFFFFFFF, 0xFFFFFFFF}, {1, 0x80000003, 0x10C80000}, {2, 0x80000007, 0x18C80000},
                        {3, 0x8000030F, 0x38C80000}, {4, 0x8000318F, 0x44C80000}};
  for (const Case& c : cases) {
    CPenStyle pen;
    pen.SetKind(c.kind);
    pen.SetParamA(35);
    // A line end of 1 is sent as code 22. The other end stays at its default 0, whose code -1
    // appears in the expected record as 0xFFFFFFFF.
    pen.SetParamC(1);
    pen.SetColor(CColor(RGB(10, 20, 30)));
    const int32_t id = PenToTransport(side, &style_map, &pen);
    // The size is read after the call, so this also fails if a pen sends more than one record or
    // none.
    EXPECT_EQ(id, 500 + static_cast<int32_t>(side->records.size()) - 1);
    EXPECT_EQ(side->records.back(), Packed([&](void* b, uint32_t n) {
      return stylePackPen(b, n, c.dash1, c.dash2, 35, RGB(10, 20, 30), 0, 0, 2, 0, 0, 1.0f, 22, 0xFFFFFFFF, 0);
    })) << c.kind;
    EXPECT_EQ(side->contexts.back(), &style_map);
  }
}

TEST_F(StyleExport, LineEndCodes) {
  // Ends 1 and 101 share a code, as do 2 and 102, but 3 and 103 do not (14 against 10). Values
  // outside the two ranges, such as 0, 6 and 106, give -1.
  const std::pair<int32_t, int32_t> codes[] = {{1, 22},   {101, 22}, {2, 18},   {102, 18}, {3, 14}, {4, 15}, {5, 16},
                                               {103, 10}, {104, 11}, {105, 12}, {0, -1},   {6, -1}, {106, -1}};
  for (const auto& [end, code] : codes) EXPECT_EQ(ArrowEndTransportCode(end), code) << end;
}

TEST_F(StyleExport, FillsSendTheirRecordByType) {
  CFillStyle empty;
  EXPECT_EQ(FillToTransport(side, &style_map, &empty, kFillRoleObject), -1);
  empty.SetType(CFillStyle::kNoFill);
  EXPECT_EQ(FillToTransport(side, &style_map, &empty, kFillRoleObject), -1);
  EXPECT_TRUE(side->records.empty());

  CFillStyle solid;
  solid.SetType(CFillStyle::kSolid);
  const CColor red(RGB(255, 0, 0));
  solid.SetColor(&red);
  // The role ends up in the record: transparency is sent as 11 here, while the object role in the
  // later fills is sent as 10.
  EXPECT_EQ(FillToTransport(side, &style_map, &solid, kFillRoleTransparency), 500);
  EXPECT_EQ(side->records.back(), Packed([](void* b, uint32_t n) { return stylePackSolidFill(b, n, RGB(255, 0, 0), 11, 0); }));

  CFillStyle gradient;
  gradient.SetType(CFillStyle::kRadial);
  // The qualified call is needed because CFillStyle's own SetParamA hides this one and sets the
  // angle. The percentages 25 and 75 are sent as 0.25 and 0.75, and the angle of 90 degrees in
  // radians.
  gradient.CStyleWords::SetParamA(25);
  gradient.SetParamC(75);
  gradient.SetParamA(90);
  gradient.SetParamB(12);
  FillToTransport(side, &style_map, &gradient, kFillRoleObject);  // no stops: a count of 0
  // Multiplied as double and narrowed once; the records are compared byte for byte, so a
  // differently rounded last bit would fail.
  const float radians = static_cast<float>(90 * 0.017453292519943295);
  EXPECT_EQ(side->records.back(), Packed([&](void* b, uint32_t n) {
    return stylePackGradientFill(b, n, 3, 0.25f, 0.75f, radians, 12, 0, nullptr, 10, 1);
  }));
  CColor cmyk;
  cmyk.SetCMYK(0, 100, 0, 0);
  // The stop at 40 is added before the one at 0, yet the record lists them by position: 0 becomes
  // index 0 and 40 becomes index 1 at 0.4. The CMYK stop goes out as a packed CMYK value, not
  // converted to RGB.
  gradient.AddColorStop(cmyk, 40, 1);
  gradient.AddColorStop(CColor(RGB(1, 2, 3)), 0, 1);
  FillToTransport(side, &style_map, &gradient, kFillRoleObject);
  const tagORVGRADIENTSTOP stops[2] = {{0, RGB(1, 2, 3), 0, 0.0f}, {1, PackCmyk(0, 100, 0, 0), 0, 0.4f}};
  const Bytes expected = Packed([&](void* b, uint32_t n) {
    return stylePackGradientFill(b, n, 3, 0.25f, 0.75f, radians, 12, 2, stops, 10, 1);
  });
  // The stops lie at the record's end (the record's own addresses differ between the two).
  ASSERT_EQ(side->records.back().size(), expected.size());
  EXPECT_EQ(Bytes(side->records.back().end() - sizeof stops, side->records.back().end()),
            Bytes(expected.end() - sizeof stops, expected.end()));

  CFillStyle bitmap;
  bitmap.SetType(CFillStyle::kBitmap);
  bitmap.SetExtra(2, 1);
  bitmap.SetExtra(7, 300);
  bitmap.SetExtra(8, 200);
  const size_t before = side->records.size();
  const int32_t id = FillToTransport(side, &style_map, &bitmap, kFillRoleObject);
  ASSERT_EQ(side->records.size(), before + 2);  // the bitmap first, then the fill that names it
  // With `before` records already sent, the bitmap takes id 500 + before and the fill the next
  // one, which is why the fill's record must name id - 1.
  EXPECT_EQ(id, 500 + static_cast<int32_t>(before) + 1);
  EXPECT_EQ(side->records.back(), Packed([&](void* b, uint32_t n) {
    return stylePackBitmapFill(b, n, 1, 300, 200, static_cast<uint32_t>(id - 1), 10, 1);
  }));
}

// The bitmap record carries the image the fill's entry holds in its document's store; a number
// without an entry carries none.
TEST_F(StyleExport, BitmapFillsCarryTheImageOfTheirStoreEntry) {
  test::StoredDocument document((kelvo::test::MakeTempDir("style_export") / "bitmaps.kvd").string());
  CFillStyle bound;
  document.Bind(bound, 6);
  CFillStyle stale;
  // This fill belongs to the same document but its number 3 has no entry in the store, so the
  // expected image is 0. The bitmap record is sent all the same.
  stale.SetParent(&document.doc);
  stale.SetType(CFillStyle::kBitmap);
  stale.SetBitmapNumber(3);
  const std::pair<CFillStyle*, HIMAGE> cases[] = {{&bound, bound.GetBitmap()}, {&stale, 0}};
  for (const auto& [fill, image] : cases) {
    const size_t before = side->records.size();
    FillToTransport(side, &style_map, fill, kFillRoleObject);
    ASSERT_EQ(side->records.size(), before + 2);
    EXPECT_EQ(side->records[before], Packed([&](void* b, uint32_t n) {
      return stylePackBitmap(b, n, reinterpret_cast<void*>(image));
    }));
  }
  // If the bound fill had no image, both rows would expect the same empty record and the
  // comparison above would prove nothing.
  EXPECT_NE(bound.GetBitmap(), 0u);
  stale.SetBitmapNumber(0);
}

TEST_F(StyleExport, ShadowsSendTheirFortyByteRecord) {
  struct Case {
    int32_t mode, kind, x, y, tint;
    uint32_t flags, x_word, y_word, colour_word;
  };
  // Mode 1 sends offsets as fractions (5 becomes 0.05) and mode 0 as plain integers. Mode 7 sends
  // 0.1 for both, although 40 and 60 were set. The low digit of the flags follows the shadow kind,
  // and 0x10 is set in the two rows whose offsets are floats.
  const Case cases[] = {
      {1, 2, 5, -5, -30, 0x12, Bits(0.05f), Bits(-0.05f), Bits(-0.3f)},
      {0, 1, 40, 60, 0, 0x01, 40, 60, 0},             // the colour's kind (RGB) in the first colour word
      {7, 1, 40, 60, 0, 0x11, Bits(0.1f), Bits(0.1f), 0},
  };
  for (const Case& c : cases) {
    CShadowStyle shadow;
    shadow.SetOffsetMode(c.mode);
    shadow.SetShadowKind(c.kind);
    shadow.SetXOffset(c.x);
    shadow.SetYOffset(c.y);
    shadow.SetTint(c.tint);
    shadow.SetColor(CColor(RGB(7, 8, 9)));
    ASSERT_GE(ShadowToTransport(side, &style_map, &shadow), 500);
    // Ten words make the 40 bytes named in the first one; words not listed stay 0. Kind 1 carries
    // the colour in word 6, while kind 2 carries the tint in word 5 and leaves the shadow's own
    // colour out.
    uint32_t record[10] = {40, c.flags, c.x_word, c.y_word, 0, c.colour_word};
    if (c.kind == 1) record[6] = RGB(7, 8, 9);
    EXPECT_EQ(side->records.back(), Packed([&](void* b, uint32_t n) { return stylePackShadow(b, n, record); })) << c.mode;
  }
  const size_t sent = side->records.size();
  // Kinds on either side of 1 and 2 return -1 and must not reach the side, which the unchanged
  // record count confirms.
  for (int32_t kind : {0, 3}) {
    CShadowStyle shadow;
    shadow.SetShadowKind(kind);
    EXPECT_EQ(ShadowToTransport(side, &style_map, &shadow), -1) << kind;
  }
  EXPECT_EQ(side->records.size(), sent);
}

}  // namespace
