// SPDX-License-Identifier: GPL-3.0-or-later
// The text object: the records it takes and their size rules, the text-frame record round trip,
// the plain-text record, bounds from the laid-out glyphs, drawing through the draw context's
// text operation, the empty-text marker, and fitting the baseline to the text.
#include <cstring>

#include "kba/components.h"
#include "kba/text_data.h"
#include "kba/vector/geometry/outline_measures.h"
#include "kba/vector/geometry/poly_polyline.h"
#include "kba/vector/objects/device_type.h"
#include "kba/vector/objects/text_object.h"
#include "kba/vector/text/tests/text_fixture.h"
#include "kba/vector/text/tests/text_sink.h"

namespace {

using kelvo::test::TextFixture;

class TextObject : public TextFixture {
 protected:
  IOrvObject* NewObject() {
    void* made = nullptr;
    EXPECT_EQ(KgiCreateInstance(CLSID_TextObj, nullptr, CLSCTX_INPROC_SERVER, IID_IOrvObject, &made), S_OK);
    auto* object = static_cast<IOrvObject*>(made);
    EXPECT_EQ(object->SetDocument(document_), S_OK);
    return object;
  }
  // A text-frame record of the type for a frame from (0,0) of the width and height.
  std::vector<uint64_t> FrameRecord(uint32_t text, int32_t width, int32_t height, uint32_t flags,
                                    uint32_t type = 58) {
    const POINT p0{0, 0}, p1{width, 0}, p2{width, height}, p3{0, height};
    const uint32_t size = objPackTextFrame(nullptr, 0, kNoStyle, kNoStyle, text, &p0, &p1, &p2, &p3, flags);
    std::vector<uint64_t> words(size / 8 + 1);
    objPackTextFrame(words.data(), size, kNoStyle, kNoStyle, text, &p0, &p1, &p2, &p3, flags);
    reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(words.data())->type = type;
    return words;
  }
  static const tagORVTRANSPORTHEADER_RT* Record(const std::vector<uint64_t>& words) {
    return reinterpret_cast<const tagORVTRANSPORTHEADER_RT*>(words.data());
  }
  uint32_t Text(const wchar_t* text, uint32_t alignment = 0) {
    const uint32_t font = Font("DejaVu Sans", 12);
    uint32_t id = 0;
    EXPECT_EQ(styleCreateText(&id, Styles(), text, Paragraph(alignment, 1.0f, font)), S_OK);
    return id;
  }
};

TEST_F(TextObject, TakesItsRecordsBySizeAndOptions) {
  IOrvObject* object = NewObject();
  uint32_t size = 0;
  EXPECT_EQ(object->GetRecordSize(58, &size, 0), E_FAIL);  // no path yet
  EXPECT_EQ(object->GetType(), 6);
  struct Case {
    uint32_t type, options;
    HRESULT answer;
  };
  const Case cases[] = {{60, 2, S_OK}, {60, 1, S_FALSE}, {58, 0xFFFF, S_OK}, {58, 0x10000, S_FALSE},
                        {54, 0xC, S_OK}, {54, 1, S_FALSE}, {50, 0, S_FALSE}};
  for (const Case& c : cases) EXPECT_EQ(object->CanApplyRecord(c.type, c.options), c.answer) << c.type;
  object->Release();
}

TEST_F(TextObject, WritesBackTheFrameRecordItWasGiven) {
  const uint32_t text = Text(L"Round trip");
  IOrvObject* object = NewObject();
  const std::vector<uint64_t> record = FrameRecord(text, 80000, 20000, 0xA0000000);
  ASSERT_EQ(object->ApplyRecord(Record(record)), S_OK);
  uint32_t size = 0;
  ASSERT_EQ(object->GetRecordSize(58, &size, 0), S_OK);
  EXPECT_EQ(size, Record(record)->size);
  std::vector<uint64_t> packed(size / 8 + 1);
  auto* out = reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(packed.data());
  EXPECT_EQ(object->PackRecord(58, size - 1, out, 0), E_INVALIDARG);
  ASSERT_EQ(object->PackRecord(58, size, out, 0), S_OK);
  // Frame, flags, path and the text style reference (kind 6) come back.
  EXPECT_EQ(std::memcmp(reinterpret_cast<const uint8_t*>(out) + 36, reinterpret_cast<const uint8_t*>(record.data()) + 36,
                        44),
            0);
  IOrvObject* copy = NewObject();
  ASSERT_EQ(copy->ApplyRecord(out), S_OK);
  EXPECT_EQ(static_cast<CTextObj*>(copy)->TextStyle(), text);
  RECT a{}, b{};
  EXPECT_EQ(object->GetBounds(&a, kBoundsGeometry), S_OK);
  EXPECT_EQ(copy->GetBounds(&b, kBoundsGeometry), S_OK);
  EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
  // The glyphs of a 12-point line start at the frame's left edge and lie below its top.
  EXPECT_GE(a.left, 0);
  EXPECT_GT(a.bottom, 1000);
  EXPECT_LT(a.right, 80000);
  // The plain-text record: the characters with CR LF line ends, terminated.
  ASSERT_EQ(object->GetRecordSize(64, &size, 0), S_OK);
  BSTR plain = textExtractPlainTextFromHSTYLE(document_, text, 0);
  EXPECT_EQ(size, 38 + 2 * SysStringLen(plain));
  std::vector<uint8_t> bytes(size);
  EXPECT_EQ(object->PackRecord(64, size - 1, reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(bytes.data()), 0), E_FAIL);
  ASSERT_EQ(object->PackRecord(64, size, reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(bytes.data()), 0), S_OK);
  EXPECT_EQ(reinterpret_cast<const tagORVTRANSPORTHEADER_RT*>(bytes.data())->size, size);
  std::u16string units(reinterpret_cast<const char16_t*>(bytes.data() + 36), SysStringLen(plain));
  EXPECT_EQ(std::wstring(units.begin(), units.end()), std::wstring(plain));
  EXPECT_EQ(bytes[size - 1] | bytes[size - 2], 0);
  SysFreeString(plain);
  copy->Release();
  object->Release();
}

TEST_F(TextObject, DrawsItsTextAndMarksAnEmptyOne) {
  const uint32_t text = Text(L"Drawn");
  IOrvObject* object = NewObject();
  ASSERT_EQ(object->ApplyRecord(Record(FrameRecord(text, 80000, 20000, 0xA0000000))), S_OK);
  EXPECT_FALSE(static_cast<CTextObj*>(object)->Marked());
  TextSink sink;
  COrvMapper* mapper = new COrvMapper;
  mapper->AddRef();
  mapper->Apply(0.01, POINT{0, 0}, POINT{0, 0}, 0);
  const tagDEVICETYPE device{kOutputExport, 1, 6, 0x20004};
  IOrvDrawContext* context = nullptr;
  ASSERT_EQ(KvdCreateDrawContext(&context, 0, nullptr, mapper, document_, nullptr, &device, 0, 0, 0, &sink), S_OK);
  ASSERT_EQ(object->Draw(context), S_OK);
  ASSERT_EQ(sink.runs.size(), 1u);
  EXPECT_EQ(sink.runs[0].text, L"Drawn\r");
  // A type-62 record with an empty string leaves an empty text: marker and empty flag.
  std::vector<uint8_t> empty(40, 0);
  auto* header = reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(empty.data());
  header->size = 40;
  header->type = 62;
  header->id = kNoStyle;
  ASSERT_EQ(object->ApplyRecord(header), S_OK);
  EXPECT_TRUE(static_cast<CTextObj*>(object)->Marked());
  EXPECT_TRUE(static_cast<CTextObj*>(object)->Empty());
  context->Release();
  mapper->Release();
  object->Release();
}

TEST_F(TextObject, FitsTheBaselineToTheWidestParagraph) {
  for (uint32_t flags : {0x80000000u, 0xA0000000u}) {
    SCOPED_TRACE(flags);
    const uint32_t text = Text(L"A paragraph wider than the frame\rshort", 3);
    IOrvObject* object = NewObject();
    ASSERT_EQ(object->ApplyRecord(Record(FrameRecord(text, 10000, 4000, flags, 60))), S_OK);
    // The baseline now measures the widest paragraph plus the fitting's margin, split over both
    // ends for centred text.
    uint32_t size = 0;
    ASSERT_EQ(object->GetRecordSize(54, &size, 1), S_OK);
    std::vector<uint64_t> words(size / 8 + 1);
    auto* curve = reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(words.data());
    ASSERT_EQ(object->PackRecord(54, size, curve, 1), S_OK);
    // The path lies unaligned at offset 76: checked in a block of its own.
    const uint8_t* at = reinterpret_cast<const uint8_t*>(words.data()) + 76;
    uint32_t block_size = 0;
    std::memcpy(&block_size, at, 4);
    std::vector<uint64_t> block(block_size / 8 + 1);
    std::memcpy(block.data(), at, block_size);
    ASSERT_TRUE(mpplMegaPackCheck(reinterpret_cast<uint8_t*>(block.data()), block_size));
    tagMEGAPPLINE_RT path = mpplMegaPackRecord(reinterpret_cast<uint8_t*>(block.data()));
    COrvTextEngine* engine = Engine();
    tagTEXTPLACEMENT placement = Frame(1000000, 4000, flags);
    ASSERT_EQ(engine->RenderRichText(&placement, text, nullptr, IID_IOrvPath), S_OK);
    TEXTPARINFO widest{};
    widest.size = sizeof widest;
    ASSERT_EQ(engine->GetParagraphInfo(0, &widest), S_OK);
    engine->Release();
    const int32_t margin = (flags & kTextFrameText) ? 6000 : 500;
    EXPECT_NEAR(mpplLength(&path), widest.advance_scaled + margin, 4);
    // The frame grew to hold both lines.
    POINT* frame = nullptr;
    ASSERT_EQ(object->GetFramePoints(&frame), S_OK);
    EXPECT_GT(frame[3].y, 4000);
    object->Release();
  }
}

}  // namespace
